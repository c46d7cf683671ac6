#pragma once

namespace vorlinde {

// The receiver of a scene jump's cross-fade (the tour manager). The navigation
// controller calls these in order, one per frame, once the approach move has
// ended: BeginTransition, SetFadeFactor on every fading frame (from 1 down to
// exactly 0), SwitchToTarget, EndTransition.
class ITransitionTarget {
public:
    virtual ~ITransitionTarget() = default;
    // Renders the pending target scene once, for the fade to blend in.
    virtual void BeginTransition() = 0;
    // Weight of the old scene in the cross-fade: 1 at its start, 0 at its end.
    virtual void SetFadeFactor(double factor) = 0;
    // Makes the target scene current with the jump's destination view.
    virtual void SwitchToTarget() = 0;
    // Releases the fade's resources; the jump is over.
    virtual void EndTransition() = 0;
};

// The controller's owner (the tour manager), as far as the controller calls it.
class INavigatorOwner {
public:
    virtual ~INavigatorOwner() = default;
    // A click interrupted a jump's approach: give the pending target scene up
    // (hibernate and forget it). Nothing happens when no jump is pending.
    virtual void DropPendingTarget() = 0;
};

} // namespace vorlinde
