#pragma once

#include <string>

#include "scene/ControlBarTour.h"

namespace vorlinde {

class CSceneNode;

// What the tour manager asks of the document that holds it. None of these is
// owned by the tour; each outlives it.

// The idle-time frame loop.
class IAnimationHost {
public:
    virtual ~IAnimationHost() = default;
    // Starts the frame loop if it is not running.
    virtual void RequestAnimation() = 0;
    // The next frames take no frame-time measure (a load or resize just took long).
    virtual void RestartFrameTiming() = 0;
};

// Told after every scene switch.
class ISceneListener {
public:
    virtual ~ISceneListener() = default;
    // previous is null for the first scene shown.
    virtual void SceneChanged(CSceneNode* previous, CSceneNode* current) = 0;
};

// Shows the program's messages to the user.
class IMessageReporter {
public:
    virtual ~IMessageReporter() = default;
    // Message `index` with `argument` in a box of `style` (message-box buttons
    // and icon); answers the button pressed.
    virtual int Report(int style, int index, const std::string& argument) = 0;
};

} // namespace vorlinde
