#pragma once

#include <cstdint>
#include <vector>

#include "scene/Navigator.h"
#include "support/FakeClock.h"
#include "support/FakeNavigatorListener.h"
#include "support/FakeScene.h"
#include "support/FakeTour.h"
#include "support/RecordingDebugOutput.h"

namespace vorlinde::test {

// A navigation controller wired to fakes of its scene, tour and listener, on a
// fake clock, with a record of every step. The view starts at pan 0, tilt 0
// and the scene's maximum fov of 100, so pan and tilt rates are unscaled.
class NavigatorRig {
public:
    // The controller after one step.
    struct Snapshot {
        int result;
        int state;
        double pan, tilt, fov;
        double panVelocity, tiltVelocity, zoomVelocity;
        int spinDirection;
        bool limitsChecked;   // the step reached the limit checks (ViewChanged)
    };

    NavigatorRig()
    {
        nav.SetOwner(&tour);
        nav.SetListener(&listener);
        nav.SetNode(&scene);
        nav.SetFov(100.0);
    }

    int Step(double dt)
    {
        const int changesBefore = listener.viewChanges;
        const int result = nav.Step(dt);
        trace.push_back({result, nav.GetState(), nav.pan, nav.tilt, nav.fov, nav.GetPanVelocity(),
                         nav.GetTiltVelocity(), nav.GetZoomVelocity(), nav.GetSpinDirection(),
                         listener.viewChanges != changesBefore});
        return result;
    }
    void Steps(int count, double dt)
    {
        for (int i = 0; i < count; ++i)
            Step(dt);
    }

    // One scripted input: a mouse event, steps of the frame loop, or time passing.
    struct Op {
        enum Kind { kLDown, kLUp, kRDown, kRUp, kMove, kSteps, kAdvance } kind;
        int x = 0, y = 0, flags = 0;
        int count = 1;
        double dt = 0.0;
        std::uint32_t ms = 0;
    };
    static Op LDown(int x, int y, int flags = 0) { return {Op::kLDown, x, y, flags}; }
    static Op LUp(int x, int y) { return {Op::kLUp, x, y}; }
    static Op RDown(int x, int y) { return {Op::kRDown, x, y}; }
    static Op RUp(int x, int y) { return {Op::kRUp, x, y}; }
    static Op Move(int x, int y) { return {Op::kMove, x, y}; }
    static Op Frames(int count, double dt) { return {Op::kSteps, 0, 0, 0, count, dt}; }
    static Op Advance(std::uint32_t ms) { return {Op::kAdvance, 0, 0, 0, 1, 0.0, ms}; }

    void Run(const std::vector<Op>& script)
    {
        for (const Op& op : script) {
            switch (op.kind) {
            case Op::kLDown: nav.OnLButtonDown(op.flags, op.x, op.y); break;
            case Op::kLUp: nav.OnLButtonUp(op.flags, op.x, op.y); break;
            case Op::kRDown: nav.OnRButtonDown(op.flags, op.x, op.y); break;
            case Op::kRUp: nav.OnRButtonUp(op.flags, op.x, op.y); break;
            case Op::kMove: nav.OnMouseMove(op.flags, op.x, op.y); break;
            case Op::kSteps: Steps(op.count, op.dt); break;
            case Op::kAdvance: clock.Advance(op.ms); break;
            }
        }
    }

    FakeClock clock;
    ScopedClock useClock{clock};
    RecordingDebugOutput debug;
    ScopedDebugOutput useDebug{debug};
    FakeScene scene;
    FakeTour tour;
    FakeNavigatorListener listener;
    CNavigator nav;
    std::vector<Snapshot> trace;
};

} // namespace vorlinde::test
