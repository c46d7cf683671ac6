#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "scene/TransitionTarget.h"

namespace vorlinde::test {

// Stands in for the tour manager as the controller's owner and transition
// target. Every call is logged by name; fade factors are kept with the clock
// reading at which they arrived. onSwitch runs inside SwitchToTarget (where
// the real tour makes the target scene current).
class FakeTour final : public ITransitionTarget, public INavigatorOwner {
public:
    struct Fade {
        double factor;
        std::uint32_t atMs;
    };

    void BeginTransition() override { calls.push_back("Begin"); }
    void SetFadeFactor(double factor) override
    {
        calls.push_back("Fade");
        fades.push_back({factor, platform::GetClock().Milliseconds()});
    }
    void SwitchToTarget() override
    {
        calls.push_back("Switch");
        if (onSwitch)
            onSwitch();
    }
    void EndTransition() override { calls.push_back("End"); }
    void DropPendingTarget() override { calls.push_back("Drop"); }

    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call == name;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<Fade> fades;
    std::function<void()> onSwitch;
};

} // namespace vorlinde::test
