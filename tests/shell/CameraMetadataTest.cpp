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
    rig.folder.Write("IMG_20261218_pano.jpg", vorlinde::test::EquirectangularWithMetadata(8000, 4000, 250));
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

} // namespace
} // namespace vorlinde::test
