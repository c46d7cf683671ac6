#pragma once

namespace vorlinde {

// Receiver of the view window's mouse input and of the frame loop's time.
// flags are the mouse message's key flags (kInputShift among them); x and y
// are view pixels; dt is the frame time in seconds.
class CInputHandler {
public:
    static constexpr int kInputShift = 0x0004;

    virtual int OnLButtonDown(int flags, int x, int y) = 0;
    virtual int OnLButtonUp(int flags, int x, int y) = 0;
    virtual int OnRButtonDown(int flags, int x, int y) = 0;
    virtual int OnRButtonUp(int flags, int x, int y) = 0;
    virtual int OnMouseMove(int flags, int x, int y) = 0;
    // One frame of motion; answers 1 while more frames are wanted.
    virtual int Step(double dt) = 0;
    virtual ~CInputHandler() = default;
};

} // namespace vorlinde
