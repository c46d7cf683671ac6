/*
 * Drives a real About dialog through simulated clicks and checks what it shows, what it opens and
 * how it ends. The fixture installs in-memory settings and a recording opener before the dialog is
 * built, so a click on the link is recorded as a call that the test can inspect. Closing is read
 * back through HasEnded and Result.
 */
#include "shell/AboutDialog.h"

#include <QLabel>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "Version.h"
#include "platform/Settings.h"
#include "resources/ResourceIds.h"
#include "support/RecordingShellOpener.h"
#include "support/ScopedService.h"

namespace vorlinde::shell {
namespace {

using test::Library;
using ScopedSettings = vorlinde::test::ScopedService<platform::ISettings, platform::SetSettings>;

class AboutDialogTest : public ::testing::Test {
protected:
    AboutDialogTest() : useSettings(settings), useOpener(opener)
    {
        // ASSERT macros return from the function and so cannot be used in a constructor; hence
        // EXPECT.
        EXPECT_TRUE(dialog.Create());
        test::Show(dialog);
    }

    QLabel* Label(unsigned id) const { return dialog.Control<QLabel>(id); }

    // Members are built in this order and destroyed in reverse. Each service must precede the
    // scoped object that takes it, and the dialog comes last so that both are in place for its
    // whole life.
    platform::CMemorySettings settings;
    ScopedSettings useSettings;
    vorlinde::test::RecordingShellOpener opener;
    vorlinde::test::ScopedShellOpener useOpener;
    CdlgAbout dialog{Library()};
};

TEST_F(AboutDialogTest, ShowsTheProgramsVersion)
{
    const QString expected = Library().Format(res::kStrVersionLine, QStringLiteral(VORLINDE_VERSION_STRING));
    EXPECT_EQ(dialog.versionText, expected);
    ASSERT_NE(Label(res::kCtlAboutVersion), nullptr);
    EXPECT_EQ(Label(res::kCtlAboutVersion)->text(), expected);
    EXPECT_TRUE(expected.contains(QStringLiteral(VORLINDE_VERSION_STRING))) << expected.toStdString();
}

TEST_F(AboutDialogTest, ShowsTheApplicationIcon)
{
    EXPECT_FALSE(dialog.Window()->windowIcon().isNull());
    auto* icon = dialog.Window()->findChild<QLabel*>(QStringLiteral("appIcon"));
    ASSERT_NE(icon, nullptr);
    const QImage picture = icon->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    // The image is measured in device pixels, so at a pixel ratio of 2 it is twice kIconSize wide.
    EXPECT_EQ(picture.width(), qRound(CdlgAbout::kIconSize * picture.devicePixelRatio()));
    // An opaque centre pixel shows that a picture was really drawn, not just an empty transparent
    // pixmap of the right size.
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
    EXPECT_TRUE(icon->isVisible());
}

TEST_F(AboutDialogTest, LinkIsDrawnInItsColour)
{
    QLabel* link = Label(res::kCtlAboutLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(16, 33, 140));
    for (QLabel* label : dialog.Window()->findChildren<QLabel*>())
        EXPECT_FALSE(label->autoFillBackground()) << label->objectName().toStdString();
}

TEST_F(AboutDialogTest, LinkOpensTheConfiguredAddressAndKeepsTheDialog)
{
    QTest::mouseClick(Label(res::kCtlAboutLink), Qt::LeftButton);
    EXPECT_TRUE(opener.calls.empty()) << "no address configured";
    // The address is written after the dialog was created, so the click has to look the setting up
    // at that moment.
    platform::WriteSetting(settings, platform::kMakerWebAddress, "http://example.invalid/");
    QTest::mouseClick(Label(res::kCtlAboutLink), Qt::LeftButton);
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].target, "http://example.invalid/");
    EXPECT_FALSE(dialog.HasEnded());
}

TEST(AboutDialogLink, IsOfferedOnlyOnceTheMakersAddressIsSet)
{
    // Visibility is checked on a dialog created after the address is written. The fixture builds
    // its dialog before the test body runs, so this test makes its own for each address.
    for (const char* address : {"", "http://example.invalid/"}) {
        platform::CMemorySettings settings;
        ScopedSettings useSettings(settings);
        platform::WriteSetting(settings, platform::kMakerWebAddress, address);
        CdlgAbout dialog{Library()};
        ASSERT_TRUE(dialog.Create());
        test::Show(dialog);
        EXPECT_EQ(dialog.Control<QLabel>(res::kCtlAboutLink)->isVisible(), *address != '\0') << address;
    }
}

TEST_F(AboutDialogTest, ClickOnTheDialogClosesItWithZero)
{
    QTest::mouseClick(dialog.Window(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_TRUE(dialog.HasEnded());
    EXPECT_EQ(dialog.Result(), 0);
    EXPECT_FALSE(dialog.Window()->isVisible());
}

TEST_F(AboutDialogTest, ClickOnAStaticTextClosesItToo)
{
    // The click goes to the label rather than the window, so closing must also work from a child
    // control.
    QTest::mouseClick(Label(res::kCtlAboutVersion), Qt::LeftButton);
    ASSERT_TRUE(dialog.HasEnded());
    EXPECT_EQ(dialog.Result(), 0);
}

TEST_F(AboutDialogTest, RightClickLeavesItOpen)
{
    QTest::mouseClick(dialog.Window(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(dialog.HasEnded());
}

TEST_F(AboutDialogTest, OkEndsItWithOk)
{
    test::Click(dialog, res::kCtlOk);
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
}

} // namespace
} // namespace vorlinde::shell
