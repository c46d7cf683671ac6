/*
 * Checks both ways ShowMessage can answer: with no provider installed it prints "caption: text" to
 * stderr and picks the cautious answer, otherwise the provider receives the call.
 * ScriptedMessageBox installs itself when built and steps down when destroyed, so the block a box
 * lives in decides who answers. The provider is shared by the whole process, so a test has to
 * leave the default in place for the next one.
 */
#include "platform/MessageBox.h"

#include <string>

#include <gtest/gtest.h>

#include "support/ScriptedMessageBox.h"

namespace vorlinde::platform {
namespace {

struct HeadlessCase {
    unsigned style;
    int answer;
};

class HeadlessMessageTest : public ::testing::TestWithParam<HeadlessCase> {};

// Without a user to ask, questions get the answer that changes nothing.
TEST_P(HeadlessMessageTest, PrintsCaptionAndTextAndGivesTheCautiousAnswer)
{
    ::testing::internal::CaptureStderr();
    const int answer = ShowMessage("Overwrite the file?", "Export", GetParam().style);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Export: Overwrite the file?\n");
    EXPECT_EQ(answer, GetParam().answer);
}

// The style number becomes the test name, such as Style52, so two cases with the same style would
// clash.
INSTANTIATE_TEST_SUITE_P(Styles, HeadlessMessageTest,
                         ::testing::Values(HeadlessCase{kMbOk, kIdOk}, HeadlessCase{kMbOk | kMbIconError, kIdOk},
                                           HeadlessCase{kMbYesNo, kIdNo},
                                           HeadlessCase{kMbYesNo | kMbIconWarning, kIdNo}, // 52
                                           HeadlessCase{kMbOkCancel, kIdCancel},
                                           HeadlessCase{kMbYesNoCancel, kIdCancel},
                                           HeadlessCase{kMbRetryCancel, kIdCancel},
                                           HeadlessCase{kMbAbortRetryIgnore, kIdAbort}),
                         [](const auto& info) { return "Style" + std::to_string(info.param.style); });

TEST(MessageBoxTest, StyleNumbersAreTheToolkitOnes)
{
    EXPECT_EQ(kMbYesNo | kMbIconWarning, 52u);
    EXPECT_EQ(kIdOk, 1);
    EXPECT_EQ(kIdYes, 6);
    EXPECT_EQ(kIdNo, 7);
}

TEST(MessageBoxTest, InstalledProviderReceivesMessagesUntilItIsRemoved)
{
    {
        test::ScriptedMessageBox box;
        // Answers are handed out in the order they are queued: the first question gets kIdYes, the
        // second kIdNo.
        box.Answer(kIdYes);
        box.Answer(kIdNo);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessage("first", "A", kMbYesNo), kIdYes);
        EXPECT_EQ(ShowMessage("second", "B", kMbYesNo | kMbIconWarning), kIdNo);
        EXPECT_EQ(ShowMessage("third", "C", kMbOk), kIdOk); // script used up
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        // Stops the test here on a wrong count, because the next lines index calls[1].
        ASSERT_EQ(box.calls.size(), 3u);
        EXPECT_EQ(box.calls[1].text, "second");
        EXPECT_EQ(box.calls[1].caption, "B");
        EXPECT_EQ(box.calls[1].style, 52u);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessage("again", "Headless", kMbYesNo), kIdNo);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Headless: again\n");
}

TEST(MessageBoxTest, NestedProvidersRestoreInOrder)
{
    test::ScriptedMessageBox outer;
    {
        test::ScriptedMessageBox inner;
        ShowMessage("to inner", "x", kMbOk);
        EXPECT_EQ(inner.calls.size(), 1u);
    }
    ShowMessage("to outer", "x", kMbOk);
    // A count of one also shows that the message sent to the inner box never reached this one.
    ASSERT_EQ(outer.calls.size(), 1u);
    EXPECT_EQ(outer.calls[0].text, "to outer");
}

TEST(MessageBoxTest, NullRestoresTheHeadlessDefault)
{
    test::ScriptedMessageBox box;
    // The setter returns the provider it replaces.
    EXPECT_EQ(SetMessageBoxProvider(nullptr), &box);
    EXPECT_NE(&MessageBoxProvider(), &box);
    ::testing::internal::CaptureStderr();
    ShowMessage("text", "caption", kMbOk);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "caption: text\n");
    EXPECT_TRUE(box.calls.empty());
    // Puts the box back so that its destructor starts from the state its constructor left.
    SetMessageBoxProvider(&box);
}

} // namespace
} // namespace vorlinde::platform
