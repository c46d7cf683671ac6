#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "scene/TransitionTarget.h"

namespace vorlinde::test {

// Stands in for the tour manager as the controller's owner and transition
// target. Every call is logged by name; the clock reading is kept at the
// fade's beginning and with every fade factor. onSwitch runs inside SwitchToTarget (where
// the real tour makes the target scene current).
class FakeTour final : public ITransitionTarget, public INavigatorOwner {
public:
    struct Fade {
        double factor;
        std::uint32_t atMs;
    };

    void BeginTransition() override
    {
        calls.push_back("Begin");
        beginMs = platform::GetClock().Milliseconds();
    }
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
    std::uint32_t beginMs = 0;
    std::function<void()> onSwitch;
};

} // namespace vorlinde::test
