// A large picture shows a first frame before its load ends: its preview, decoded
// at 1/8 scale beside the full decode, drawn by the scene's renderer exactly as
// the scaled picture itself is drawn at that view; once the full picture is
// there the view shows it alone, as a load without any preview does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <QImage>
#include <QProgressBar>

#include "imaging/ScenePicture.h"
#include "scene/ViewControlBar.h"
#include "shell/HeadlessFrame.h"
#include "shell/VorlindeView.h"
#include "shell/ViewerRig.h"

namespace vorlinde::test {
namespace {

// Large enough to get a preview (16 Mpx), small enough to stay quick; smooth
// areas with edges, so that a frame drawn at another view or scale differs.
constexpr uint32_t kWidth = 8192;
constexpr uint32_t kHeight = 2048;

std::string LargePicture(ViewerRig& rig, const std::string& name)
{
    test::JpegSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.quality = 85;
    const auto samples = test::MakeSamples(kWidth, kHeight, 3, [](uint32_t x, uint32_t y, int c) {
        const uint32_t cell = ((x / 256) + (y / 128)) % 2;
        const uint32_t v = c == 0 ? x / 32 : c == 1 ? y / 8 + cell * 60 : (x / 16 + y / 4) % 256;
        return uint8_t(v & 0xff);
    });
    return rig.folder.Write(name, test::EncodeJpeg(spec, samples));
}

QImage SurfaceImage(const CDibSurface& surface)
{
    return shell::CQtDeviceContext::WrapSurface(surface).convertToFormat(QImage::Format_RGB32).copy();
}

// Watches a load: each paint of the view keeps what it presents (the tour's
// surface) and whether a preview had been drawn by then; each paint of the
// progress bar holds the full decode back until the preview is drawn, so that
// it comes while rows are still being decoded on a busy machine too.
class LoadWatch : public QObject {
public:
    explicit LoadWatch(ViewerRig& rig) : rig(rig) { qApp->installEventFilter(this); }
    ~LoadWatch() override { qApp->removeEventFilter(this); }

    struct Paint {
        bool loading;
        int previews;
        QImage frame;
    };
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || inside)
            return false;
        QProgressBar* progress = rig.Frame().ProgressBar();
        const int previews = rig.Doc().Preview().FramesShown();
        const int arrived = previews + rig.Doc().Preview().PreviewsPassedOver();
        if (watched == &rig.View() && rig.Doc().HasScene()) {
            // What the paint presents, once it has rendered it.
            CSceneNode* scene = rig.Tour().CurrentScene();
            const bool loading = !scene->IsLoaded();
            inside = true;
            static_cast<QObject*>(watched)->event(event);
            inside = false;
            paints.push_back({loading, previews, SurfaceImage(rig.Tour().Surface())});
            return true;
        }
        if (progress && watched == progress && arrived == 0 && waited < 400) {
            ++waited;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

private:
    ViewerRig& rig;
    int waited = 0;
    bool inside = false;
};

// The 1/8-scale picture drawn by a windowless tour of the viewer's size, as
// a scene of its own with the full picture's pan range, bound and stepped
// once as every open is.
QImage DirectScaledFrame(const std::string& path, CTourManager& shown, const CPreferences& prefs)
{
    CSceneNode* scene = shown.CurrentScene();
    PictureSetup setup;
    setup.screenDepth = shown.ScreenDepth();
    setup.projection = scene->GetProjection();
    setup.panRange = scene->GetPanRange();
    CMemoryImage scaled;
    if (ReadPreparedPreview(scaled, path, setup, 8) != kImageOk)
        return QImage();

    CTourManager tour;
    tour.ApplyPreferences(prefs);
    tour.SetViewSize(nullptr, shown.Surface().Width(), shown.Surface().Height());
    const std::string key = std::string(kMemoryImageMarker) + "scaled";
    CSceneNode* node = tour.OpenScene(key, setup.panRange, false, setup.projection);
    const size_t bytes = size_t(scaled.stride) * scaled.height;
    auto pixels = AllocatePixels(bytes);
    std::memcpy(pixels.get(), scaled.Pixels(), bytes);
    node->Image().Adopt(std::move(pixels), scaled.width, scaled.height, scaled.stride, scaled.depth);
    tour.GoToScene(key, true);
    CompleteTourOpen(tour, prefs);
    tour.RenderFrame();
    return SurfaceImage(tour.Surface());
}

// Pixels that differ between two frames, above the control bar's row.
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height() - CViewControlBar::kButtonSize; ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

struct PreviewCase {
    const char* name;
    const char* file;
    int depth;
};

class PreviewLoad : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewLoad, AFirstFrameFromThePreviewThenOnlyTheFullPicture)
{
    const PreviewCase& c = GetParam();
    ViewerRig rig(c.depth);
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    ASSERT_TRUE(rig.Start());
    const std::string path = LargePicture(rig, c.file);

    LoadWatch watch(rig);
    ASSERT_TRUE(rig.App().OpenDocumentFile(path));
    const CPreviewFrame& preview = rig.Doc().Preview();
    ASSERT_EQ(preview.FramesShown(), 1);
    CSceneNode* scene = rig.Tour().CurrentScene();
    ASSERT_TRUE(scene->IsLoaded());
    EXPECT_DOUBLE_EQ(preview.LastPanRange(), scene->GetPanRange());

    // Painted while the picture was still loading, and it is the scaled
    // picture drawn at the view the full picture was then bound at.
    const auto found = std::find_if(watch.paints.begin(), watch.paints.end(),
                                    [](const LoadWatch::Paint& p) { return p.previews == 1; });
    ASSERT_NE(found, watch.paints.end()) << "the preview was never painted";
    const LoadWatch::Paint first = *found;
    EXPECT_TRUE(first.loading);
    EXPECT_DOUBLE_EQ(preview.LastView().tilt, rig.Tour().CurrentTilt());
    const QImage direct = DirectScaledFrame(path, rig.Tour(), rig.App().Preferences());
    ASSERT_FALSE(direct.isNull());
    EXPECT_EQ(Differing(first.frame, direct), 0);

    // From then on the view shows the full picture, as a windowless tour
    // without a preview draws it at that view; nothing comes from the
    // preview again.
    const size_t painted = watch.paints.size();
    ASSERT_GE(rig.FramesUntilRest(), 0);
    ASSERT_GT(watch.paints.size(), painted);
    const QImage normal = RenderHeadless(path, rig.Tour(), rig.App().Preferences());
    ASSERT_FALSE(normal.isNull());
    for (size_t i = painted; i < watch.paints.size(); ++i) {
        EXPECT_FALSE(watch.paints[i].loading);
        EXPECT_EQ(Differing(watch.paints[i].frame, normal), 0) << "paint " << i;
    }
    EXPECT_EQ(Differing(rig.View().grab().toImage().convertToFormat(QImage::Format_RGB32), normal), 0);
    EXPECT_GT(Differing(first.frame, normal), 0) << "the preview has less detail";
    EXPECT_EQ(preview.FramesShown(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewLoad,
                         ::testing::Values(PreviewCase{"cylinder32", "wide.jpg", 32},
                                           PreviewCase{"sphere16", "wide_vts_360.jpg", 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// Paints of the viewer's view during start-up, before the test can reach the
// frame: whether one showed the preview while the picture was still read.
class StartWatch : public QObject {
public:
    explicit StartWatch(ViewerRig& rig) : rig(rig) { qApp->installEventFilter(this); }
    ~StartWatch() override { qApp->removeEventFilter(this); }
    bool previewOnScreen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* view = dynamic_cast<shell::CVorlindeView*>(watched);
        if (event->type() == QEvent::Paint && view && view->isVisible() && rig.Doc().HasScene()) {
            const CSceneNode* scene = rig.Tour().CurrentScene();
            previewOnScreen |= !scene->IsLoaded() && rig.Doc().Preview().FramesShown() == 1;
        }
        return false;
    }

private:
    ViewerRig& rig;
};

// Named on the command line, the picture is read before the main window is
// first shown; its preview brings the window up instead of a wait for the
// whole read with nothing on the screen.
TEST(PreviewLoad, APictureNamedOnTheCommandLineBringsTheWindowUpWithItsPreview)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    const std::string path = LargePicture(rig, "wide.jpg");
    StartWatch watch(rig);
    ASSERT_TRUE(rig.Start({path}));
    if (rig.Doc().Preview().FramesShown() == 0)
        GTEST_SKIP() << "the whole picture was read before its preview";
    EXPECT_TRUE(watch.previewOnScreen);
    EXPECT_TRUE(rig.Frame().isVisible());
    EXPECT_TRUE(rig.Tour().CurrentScene()->IsLoaded());
    // The window works as usual once the read is over.
    ASSERT_GE(rig.FramesUntilRest(), 0);
    EXPECT_EQ(Differing(rig.View().grab().toImage().convertToFormat(QImage::Format_RGB32),
                        RenderHeadless(path, rig.Tour(), rig.App().Preferences())),
              0);
}

TEST(PreviewLoad, AJumpTargetReadBehindTheShownSceneDrawsNoPreview)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.App().OpenDocumentFile(rig.Picture("small.jpg")));
    rig.Frames(2);
    const QImage shown = SurfaceImage(rig.Tour().Surface());
    // The large picture read as a jump's target while the small one is on
    // screen; the read waits at its progress steps until the preview came.
    const std::string path = LargePicture(rig, "target.jpg");
    LoadWatch watch(rig);
    CSceneNode* target = rig.Tour().OpenScene(path, 0, false, kProjectionCylinder);
    ASSERT_NE(target, rig.Tour().CurrentScene());
    ASSERT_EQ(target->Awaken(uint32_t(rig.Tour().ViewWidth()), uint32_t(rig.Tour().ViewHeight())), 1);
    EXPECT_EQ(rig.Doc().Preview().PreviewsPassedOver(), 1);
    EXPECT_EQ(rig.Doc().Preview().FramesShown(), 0);
    EXPECT_EQ(Differing(SurfaceImage(rig.Tour().Surface()), shown), 0);
}

} // namespace
} // namespace vorlinde::test
