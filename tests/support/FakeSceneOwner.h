/*
 * Plays the owner that scenes and hotspots talk to: the public switches a test sets beforehand
 * decide what the queries answer, and each request coming back is counted or stored in call order.
 * Nothing is acted on, so a jump or report changes no other state here and tests read the outcome
 * from the recorded fields.
 */
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/Progress.h"
#include "scene/SceneOwner.h"

namespace vorlinde::test {

// A tour for scene nodes and hotspots: fixed switches, recorded requests and
// scripted answers to the safety question.
class FakeSceneOwner final : public ISceneOwner {
public:
    struct ReportCall {
        int style;
        int index;
        std::string argument;
    };
    struct JumpCall {
        std::string key;
        double approachPan, approachTilt, approachFov;
        double destinationPan, destinationTilt, destinationFov;
        double targetPanRange, speed;
    };

    int ViewWidth() const override { return viewWidth; }
    int ViewHeight() const override { return viewHeight; }
    // Null unless a test supplies a sink; the pointer is only passed on, so the test keeps
    // ownership and must keep the sink alive.
    IProgress* ProgressSink() override { return progress; }
    bool InPackageMode() const override { return packageMode; }
    bool ShowsHotspots() const override { return showHotspots; }
    void SetHintText(const std::string& text) override
    {
        hintText = text;
        // The history keeps repeated and empty texts too, so a hint that was set and then cleared
        // can still be seen after hintText has been overwritten.
        hintHistory.push_back(text);
    }
    void RefreshCaption() override { ++captionRefreshes; }
    void BindController() override { ++controllerBinds; }
    int Report(int style, int index, const std::string& argument) override
    {
        reports.push_back({style, index, argument});
        return reportAnswer;
    }
    // Answers 1 whatever the key, since no scene is looked up; a test has to check the stored key
    // itself.
    int JumpTo(const std::string& key, double approachPan, double approachTilt, double approachFov,
               double destinationPan, double destinationTilt, double destinationFov, double targetPanRange,
               double speed) override
    {
        // Aggregate initialisation goes by position, so this order must match JumpCall's fields;
        // swapping two of the doubles would still compile.
        jumps.push_back({key, approachPan, approachTilt, approachFov, destinationPan, destinationTilt,
                         destinationFov, targetPanRange, speed});
        return 1;
    }

    int viewWidth = 320;
    int viewHeight = 240;
    IProgress* progress = nullptr;
    bool packageMode = false;
    bool showHotspots = true;
    int reportAnswer = 7;   // No

    std::string hintText;
    std::vector<std::string> hintHistory;
    int captionRefreshes = 0;
    int controllerBinds = 0;
    std::vector<ReportCall> reports;
    std::vector<JumpCall> jumps;
};

} // namespace vorlinde::test
