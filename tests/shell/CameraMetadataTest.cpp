// A camera's equirectangular picture, named without a marker, opens in the
// viewer as a sphere at the start view its metadata names.
#include <gtest/gtest.h>

#include "scene/Navigator.h"
#include "scene/SceneNode.h"
#include "shell/ViewerRig.h"
#include "support/XmpFixture.h"

namespace vorlinde::test {
namespace {

TEST(CameraMetadata, AnUnmarkedSphereOpensAsASphereAtItsHeading)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    ASSERT_TRUE(rig.Start());
    const std::string path = (rig.folder / "IMG_20261218_pano.jpg").string();
    rig.folder.Write("IMG_20261218_pano.jpg", testing::EquirectangularWithMetadata(8000, 4000, 250));
    ASSERT_TRUE(rig.App().OpenDocumentFile(path));
    ASSERT_TRUE(rig.Tour().HasScene());
    CSceneNode* scene = rig.Tour().CurrentScene();
    EXPECT_EQ(scene->GetProjection(), 3);
    EXPECT_EQ(scene->GetPanRange(), 360);
    EXPECT_NEAR(rig.Tour().CurrentPan(), 250, 1e-9);
    rig.Frames(3);
    // The first frames are drawn from there, and going home returns there.
    EXPECT_NEAR(rig.Tour().CurrentPan(), 250, 1e-9);
    rig.Tour().Controller()->pan = 10;
    rig.Tour().ResetView();
    EXPECT_NEAR(rig.Tour().CurrentPan(), 250, 1e-9);
}

TEST(CameraMetadata, ACroppedSphereStopsTheViewAtThePicturesEdges)
{
    ViewerRig rig;
    rig.settings.SetInt("Settings", "AutoSpinFlag", 0);
    ASSERT_TRUE(rig.Start());
    // The left half of the turn, from tilt 45 down to 0.
    const std::string path = (rig.folder / "PANO_crop.jpg").string();
    rig.folder.Write("PANO_crop.jpg", testing::CroppedEquirectangularWithMetadata(2048, 1024, 0, 256, 1024, 256));
    ASSERT_TRUE(rig.App().OpenDocumentFile(path));
    ASSERT_TRUE(rig.Tour().HasScene());
    CSceneNode* scene = rig.Tour().CurrentScene();
    EXPECT_EQ(scene->GetProjection(), 3);
    EXPECT_EQ(scene->GetPanRange(), 180);
    CNavigator* view = rig.Tour().Controller();
    rig.Frames(2);
    // The field shrinks until the view fits the picture's 45 degrees of tilt.
    EXPECT_LT(view->fov, 100);
    const double low = view->GetTiltLow(), high = view->GetTiltLimit(), margin = view->GetPanMargin();
    EXPECT_GT(low, 0);
    EXPECT_LT(high, 45);
    EXPECT_LE(low, high);
    EXPECT_GT(margin, 0);
    struct Case {
        double pan, tilt, wantPan, wantTilt;
    };
    const Case cases[] = {
        {90, 80, 90, high}, {90, -60, 90, low}, {0, low, margin, low}, {179, high, 180 - margin, high},
    };
    for (const Case& c : cases) {
        view->pan = c.pan;
        view->tilt = c.tilt;
        view->Step(0.02);
        EXPECT_NEAR(view->pan, c.wantPan, 1e-9) << c.pan << "," << c.tilt;
        EXPECT_NEAR(view->tilt, c.wantTilt, 1e-9) << c.pan << "," << c.tilt;
    }
}

} // namespace
} // namespace vorlinde::test
