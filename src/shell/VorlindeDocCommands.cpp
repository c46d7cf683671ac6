// The document's commands: picture edits, projections, view commands, the
// scene list and the scene properties dialog.
#include "shell/VorlindeDoc.h"

#include "imaging/Projection.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "scene/Navigator.h"
#include "scene/SceneNode.h"
#include "shell/MainFrame.h"
#include "shell/ResourceLibrary.h"
#include "shell/ScenePropertiesDialog.h"
#include "shell/ShellResources.h"
#include "shell/VorlindeApp.h"

namespace vorlinde::shell {

namespace {

// Entries of the scene properties dialog's projection list, and one more the
// document also understands.
enum ProjectionChoice : int {
    // These values are what the dialog hands back in projectionIndex, and OnSceneProperties
    // switches on them. They are separate from the kProjection constants a scene takes, so a
    // choice runs through its command and not straight into SetProjection.
    kChoiceFullCylinder = 0,
    kChoicePartialCylinder = 1,
    kChoiceFlat = 2,
    kChoiceObjectMovie = 3,
    kChoiceSphere = 4,
};

} // namespace

void CVorlindeDoc::OnFlipVertical()
{
    if (CSceneNode* scene = tour.CurrentScene()) {
        scene->FlipImage();
        // Refresh steps the tour with a frame time of 0 and asks the view to repaint, so the edit
        // shows without moving time on.
        Refresh();
    }
}

void CVorlindeDoc::OnMirrorHorizontal()
{
    if (CSceneNode* scene = tour.CurrentScene()) {
        scene->MirrorImage();
        Refresh();
    }
}

void CVorlindeDoc::OnTurnImage(int direction)
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene)
        return;
    // The box has only an OK button: it delays the turn until it is closed but cannot cancel it.
    ShowResourceMessage(resources, res::kStrTurnImage, platform::kMbOk | platform::kMbIconInformation);
    scene->TurnImage(direction);
    tour.ClearSurface();
    Refresh();
}

void CVorlindeDoc::OnAutoSpin()
{
    if (!tour.HasScene())
        return;
    // A toggle: pressed while the view spins, it lets the view settle.
    if (tour.AutoSpinning()) {
        tour.StopAutoSpin();
        RequestAnimation();
    } else {
        tour.StartAutoSpin();
    }
}

bool CVorlindeDoc::AutoSpinning() const
{
    return tour.AutoSpinning();
}

void CVorlindeDoc::OnHomeView()
{
    if (!tour.HasScene())
        return;
    tour.ResetView();
    Refresh();
    RequestAnimation();
}

void CVorlindeDoc::OnBack()
{
    tour.Back();
    Refresh();
    RequestAnimation();
}

void CVorlindeDoc::OnProjectionFlat()
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene)
        return;
    scene->SetProjection(kProjectionFlat);
    // Binding comes after SetProjection so that it meets the new projection; the other projection
    // commands keep this order.
    tour.BindController();
    tour.ClearSurface();
    RequestAnimation();
}

void CVorlindeDoc::OnFullCylinder()
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene)
        return;
    scene->SetPanRange(360);
    scene->SetProjection(kProjectionCylinder);
    tour.BindController();
    RequestAnimation();
}

void CVorlindeDoc::OnProjectionSphere()
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene)
        return;
    scene->SetProjection(kProjectionSphere);
    // A switch from another projection leaves the picture without sprites;
    // the sphere shows its hotspots at once, as it does when it loads.
    scene->DrawHotspots();
    tour.BindController();
    RequestAnimation();
}

void CVorlindeDoc::OnPartialCylinder()
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene)
        return;
    // Projection, range 0 (derive it), projection again: the cylinder
    // renderer takes the derived range.
    scene->SetProjection(kProjectionCylinder);
    scene->SetPanRange(0);
    scene->SetProjection(kProjectionCylinder);
    // Starts at 0, so the cap below is skipped if the renderer gives no range. A derived 360 or
    // more becomes 359, while 200 stays 200.
    double range = 0;
    scene->GetPanRangeOfRenderer(&range);
    if (range >= 360)
        scene->SetPanRange(359);
    tour.BindController();
    RequestAnimation();
}

// Needs a current scene, which OnSceneProperties has already checked. The frame count goes in
// between two SetProjection calls, the same pattern OnPartialCylinder uses for its range.
void CVorlindeDoc::SetObjectMovie(int frameCount)
{
    CSceneNode* scene = tour.CurrentScene();
    scene->SetProjection(kProjectionObjectMovie);
    scene->SetRendererParameter(kRendererParamFrameCount, frameCount);
    scene->SetProjection(kProjectionObjectMovie);
    tour.BindController();
    tour.ClearSurface();
    RequestAnimation();
}

void CVorlindeDoc::OnObjectMovie()
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene || scene->GetProjection() == kProjectionObjectMovie)
        return;
    // Both values are read before the trial switch below, because cancelling the dialog puts them
    // back. The switch comes first so that the dialog opens on the object movie with 360 degrees.
    // On OK the dialog's own choice is applied, which may be another projection.
    const int projection = scene->GetProjection();
    const double panRange = scene->GetPanRange();
    scene->SetProjection(kProjectionObjectMovie);
    scene->SetPanRange(360);
    if (!OnSceneProperties()) {
        scene->SetProjection(projection);
        scene->SetPanRange(panRange);
    }
}

bool CVorlindeDoc::OnSceneProperties()
{
    CSceneNode* scene = tour.CurrentScene();
    if (!scene)
        return false;
    CdlgSceneProperties dialog(resources, app.MainFrame());
    dialog.panRange = scene->GetPanRange();
    int frameCount = 0;
    scene->GetRendererParameter(kRendererParamFrameCount, &frameCount);
    dialog.frameCount = frameCount;
    dialog.projection = scene->GetProjection();
    dialog.scene = scene;
    dialog.widthLabel = resources.Format(res::kStrPictureSize, static_cast<int>(scene->Image().width));
    dialog.heightLabel = resources.Format(res::kStrPictureSize, static_cast<int>(scene->Image().height));
    // Up to here the scene has only been read, so cancelling leaves it as it was.
    if (dialog.DoModal() != CDialog::kIdOk)
        return false;

    // Set before the switch, so a command that needs its own range can replace it: the full
    // cylinder always ends at 360, whatever was entered.
    scene->SetPanRange(dialog.panRange);
    tour.SetFov(180);
    switch (dialog.projectionIndex) {
    case kChoiceFullCylinder:
        OnFullCylinder();
        break;
    case kChoicePartialCylinder:
        OnPartialCylinder();
        // OnPartialCylinder has just replaced the range with the derived one, so the user's figure
        // is set again. With 180 entered and 200 derived, the scene ends at 180.
        scene->SetPanRange(dialog.panRange);
        break;
    case kChoiceFlat:
        OnProjectionFlat();
        break;
    case kChoiceObjectMovie:
        SetObjectMovie(dialog.frameCount);
        break;
    case kChoiceSphere:
        OnProjectionSphere();
        break;
    // An index outside the list keeps the projection, but the new pan range and field of view
    // still apply.
    default:
        break;
    }
    Refresh();
    return true;
}

void CVorlindeDoc::OnSceneListChanged()
{
    CMainFrame* frame = app.MainFrame();
    if (!frame)
        return;
    // -1 (nothing selected) counts as the first entry.
    const int selection = frame->GetSceneListSelection();
    // The list carries no keys, so its entries must stand in the order FirstScene and NextScene
    // give. Selection 2 takes two steps to the third scene; a selection past the end runs out of
    // scenes and changes nothing.
    CSceneNode* scene = tour.FirstScene();
    for (int i = 0; i < selection && scene; ++i)
        scene = tour.NextScene(scene);
    if (!scene)
        return;
    tour.GoToScene(scene->Key(), true);
    RequestAnimation();
}

} // namespace vorlinde::shell
