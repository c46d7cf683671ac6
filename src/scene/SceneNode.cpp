/*
 * Holds a scene's picture, its hotspots and four renderers, and points one renderer at the picture
 * according to the projection. Awaken gets the pixels through ReadPicture, SetProjection attaches
 * the renderer to them, and RenderView can then draw; Hibernate offers the pixels to the owner or
 * frees them. Hotspot sprites are painted into the picture's own pixels, so steps that turn, edit
 * or hand over the picture take them off first. The flag loaded gates rendering and sprite
 * drawing, and pictureAsRead tells whether the pixels still match what was read.
 */
#include "scene/SceneNode.h"

#include <climits>
#include <cstdio>
#include <utility>

#include "imaging/PackageReader.h"
#include "imaging/ScenePicture.h"
#include "platform/Executable.h"
#include "platform/FileHandle.h"
#include "platform/ScreenDepth.h"
#include "scene/JumpHotspot.h"
#include "scene/LinkHotspot.h"
#include "scene/SceneOwner.h"
#include "scene/ShellUtils.h"

namespace vorlinde {

namespace {

// Source point of a view pixel that no renderer mapped: far from every hit rectangle.
constexpr int kNoSourcePoint = INT_MIN / 2;

// A plain range test on the enum's values: a projection numbered outside cylinder to sphere would
// be refused by SetProjection until this is widened.
bool KnownProjection(int type)
{
    return type >= kProjectionCylinder && type <= kProjectionSphere;
}

// An equirectangular picture spans the whole turn, whatever its shape.
constexpr double kSphereRange = 360;

} // namespace

// The screen is sampled once here; reading, preparing and keeping a picture later pass these
// stored values on in a PictureSetup.
CSceneNode::CSceneNode()
    : needsPalette(platform::ScreenBitsPerPixel() == 8), screenDepth(platform::ScreenDepth())
{
}

CSceneNode::~CSceneNode()
{
    // Hotspots go first: they point into the picture and the renderers.
    hotspots.clear();
}

// Reaches the hotspots already present; Adopt gives the current owner to those added later.
void CSceneNode::SetOwner(ISceneOwner* tour)
{
    owner = tour;
    for (const auto& hotspot : hotspots)
        hotspot->SetOwner(tour);
}

bool CSceneNode::ShowsHotspots() const
{
    return owner && owner->ShowsHotspots();
}

// ---- Set-up ----

void CSceneNode::SetTiltSpan(double topTilt, double bottomTilt)
{
    // Goes to the sphere renderer whatever projection is active, so the span can be set before the
    // scene becomes a sphere.
    sphereRenderer.SetCoverage(topTilt, bottomTilt);
}

// Changes the horizontal extent, where 0 asks for a derived one: the whole turn for a sphere,
// otherwise a value worked out from the pixels. On a cylinder with an owner, the hotspots are
// rescaled so that they stay on the same spot of the picture.
int CSceneNode::SetPanRange(double degrees)
{
    requestedPanRange = degrees;
    // With no renderer yet the range is just stored; SetProjection passes it to Attach later.
    if (!activeRenderer) {
        panRange = degrees;
        return 1;
    }
    double value = degrees;
    if (value == 0 && projection == kProjectionSphere) {
        value = kSphereRange;
    } else if (value == 0) {
        // Derived from the pixels when there are any; otherwise 0 stays and the
        // next read derives it.
        double derived = 0;
        // The qualifier is needed because the member of the same name hides the free function. The
        // result goes to a local, so panRange keeps the old extent for the ratio below.
        vorlinde::DerivePanRange(image, derived);
        value = derived;
    }

    // Both old extents must be taken before the renderer accepts the new range, or the hotspot
    // ratios would compare the new extent with itself.
    const double oldRange = panRange;
    const double oldVertical = activeRenderer->GetMaxVerticalFov();
    // A range the renderer refuses is still remembered, but hotspots and controller are left as
    // they were, and the result is 1 here too.
    if (activeRenderer->SetPanRange(value) != kRenderOk) {
        panRange = value;
        return 1;
    }
    const double newVertical = activeRenderer->GetMaxVerticalFov();
    if (projection == kProjectionCylinder && owner) {
        const bool shown = owner->ShowsHotspots();
        if (shown)
            EraseHotspots();
        // Angles scale with the extent: a hotspot at pan 90 of 360 moves to 90 / 360 * 180 = 45
        // when the range becomes 180. Tilt follows the vertical field in the same way, 10 of 50
        // becoming 5 of 25.
        for (const auto& hotspot : hotspots) {
            // A ratio without a known old extent keeps that angle.
            const double pan = oldRange != 0 ? hotspot->Pan() / oldRange * value : hotspot->Pan();
            const double tilt = oldVertical != 0 ? hotspot->Tilt() / oldVertical * newVertical : hotspot->Tilt();
            hotspot->SetPosition(pan, tilt);
        }
        if (shown)
            DrawHotspots();
    }
    if (owner)
        owner->BindController();
    panRange = value;
    return 1;
}

// Makes the renderer for the type active and attaches it to the current pixels, turning the
// picture when the cylinder is entered or left. Called with the current projection, as ReadPicture
// does, it turns nothing and just attaches again, so pixels read for a cylinder must arrive
// already turned.
void CSceneNode::SetProjection(int type)
{
    // An unknown type would leave the active renderer on pixels that the
    // transposition below has just replaced.
    if (!KnownProjection(type))
        return;
    // The sprites come off a sphere's picture before another renderer reads it.
    if (projection == kProjectionSphere && type != kProjectionSphere)
        EraseHotspots();
    // The cylinder works on the transposed picture: one shown as 4000 x 1000 is held 1000 wide and
    // 4000 high. Sprites must come off before the turn, because their saved backgrounds fit the
    // old layout.
    if (projection == kProjectionCylinder && type != kProjectionCylinder) {
        EraseHotspots();
        image.Transpose(1);
        pictureAsRead = false;
    } else if (projection != kProjectionCylinder && type == kProjectionCylinder) {
        image.Transpose(0);
        pictureAsRead = false;
    }

    const int depth = int(image.depth);
    switch (type) {
    case kProjectionCylinder:
        activeRenderer = &cylinderRenderer;
        // The cylinder renderer gets the bare pixel address and sizes, not the image object, so it
        // has to be attached again whenever the pixel buffer is replaced. The sizes are read after
        // any turn above.
        cylinderRenderer.Attach(image.Pixels(), int(image.width), int(image.height), int(image.stride),
                                int(viewWidth), int(viewHeight), depth, panRange);
        break;
    case kProjectionFlat:
        activeRenderer = &flatRenderer;
        flatRenderer.Attach(&image, panRange, depth);
        break;
    case kProjectionObjectMovie:
        activeRenderer = &objectRenderer;
        objectRenderer.Attach(&image, panRange, depth);
        break;
    default:
        // A sphere without a known range would be held at pan 0.
        if (panRange == 0)
            panRange = kSphereRange;
        activeRenderer = &sphereRenderer;
        sphereRenderer.Attach(&image, panRange, depth);
        break;
    }
    activeRenderer->SetOutputSize(int(viewWidth), int(viewHeight));
    // A switch to another projection leaves the picture free of sprites; a
    // sphere draws its own after loading and when set up again as a sphere.
    const bool redraw = type == kProjectionCylinder || projection == kProjectionSphere;
    // This has to stand between the two uses around it: redraw above needs the old projection,
    // while DrawHotspots tests the new one.
    projection = type;
    if (redraw)
        DrawHotspots();
}

// Without a renderer nothing is stored, although the result is still 1; Awaken therefore sets the
// view size fields itself before reading.
int CSceneNode::SetViewSize(uint32_t width, uint32_t height)
{
    if (!activeRenderer)
        return 1;
    activeRenderer->SetOutputSize(int(width), int(height));
    viewWidth = width;
    viewHeight = height;
    return 1;
}

void CSceneNode::SetInitialView(double pan, double tilt, double fov)
{
    initialPan = pan;
    initialTilt = tilt;
    initialFov = fov;
}

void CSceneNode::GetInitialView(double* pan, double* tilt, double* fov) const
{
    if (pan)
        *pan = initialPan;
    if (tilt)
        *tilt = initialTilt;
    if (fov)
        *fov = initialFov;
}

// ---- Awakening and hibernating ----

int CSceneNode::Awaken(uint32_t width, uint32_t height, const std::string& path, IProgress* progress)
{
    // A zero size with an owner just adopts the owner's view size: no picture is read and loaded
    // stays as it was. Negative sizes become 0 before the conversion to unsigned, where they would
    // turn into huge values.
    if (width == 0 && height == 0 && owner) {
        viewWidth = uint32_t(std::max(owner->ViewWidth(), 0));
        viewHeight = uint32_t(std::max(owner->ViewHeight(), 0));
        return 1;
    }
    viewWidth = width;
    viewHeight = height;
    // An awake scene is resized and has its sprites drawn; the picture is not read again and
    // OnAwaken is not repeated.
    if (loaded) {
        SetViewSize(viewWidth, viewHeight);
        DrawHotspots();
        return 1;
    }
    if (!ReadPicture(path, progress))
        return 0;
    SetViewSize(viewWidth, viewHeight);
    // Must come before DrawHotspots, which does nothing while this is false. For the same reason
    // the SetProjection call during the read above painted no sprites.
    loaded = true;
    DrawHotspots();
    for (const auto& hotspot : hotspots)
        hotspot->OnAwaken();
    DebugPrint("Awaken\n");
    return 1;
}

// Clearing loaded first stops rendering before the pixels go. Hotspots are reset while the picture
// is still there, since ReleasePicture may free it.
int CSceneNode::Hibernate()
{
    loaded = false;
    DebugPrint(" %s hibernates\n", image.path.c_str());
    for (const auto& hotspot : hotspots)
        hotspot->Reset();
    ReleasePicture();
    return 1;
}

int CSceneNode::ReadPicture(const std::string& path, IProgress* progress)
{
    // An empty path means the picture's present path, so a hibernated scene can be awakened again
    // without naming its file.
    const std::string source = path.empty() ? image.path : path;
    if (!progress && owner)
        progress = owner->ProgressSink();

    if (IsMemoryImagePath(source)) {
        // Nothing to read; the renderer is pointed at whatever pixels the picture holds.
        SetProjection(projection);
        return 1;
    }

    // The owner is asked only for the path this picture already carries. The setup goes in with
    // the node's settings, and its pan range is taken back before the renderer is attached.
    PictureSetup kept{screenDepth, needsPalette, projection, panRange};
    if (owner && source == image.path && owner->TakePreparedPicture(image, kept)) {
        panRange = kept.panRange;
        SetProjection(projection);
        pictureAsRead = true;
        return 1;
    }

    // In package mode the picture is an entry of the running program's own file. The order of the
    // chained calls matters: the entry must be found before the JPEG is loaded from the stream's
    // position. The loaded JPEG still needs PreparePicture, unlike the file read further down.
    if (archiveIndex != -1 && owner && owner->InPackageMode()) {
        const std::string program = platform::ExecutablePath();
        const platform::FileHandle file = program.empty() ? nullptr : platform::OpenFile(program, "rb");
        if (!file)
            return 0;
        CPackageReader reader;
        const bool read = reader.Verify(file.get()) == 1 && reader.SeekEntry(file.get(), archiveIndex) == 1 &&
                          image.LoadJpegFromStream(file.get(), source.c_str(), progress) == kImageOk;
        if (!read)
            return 0;
        PreparePicture(progress);
        pictureAsRead = true;
        return 1;
    }

    // The read works on a local setup, so a failure leaves panRange unchanged.
    PictureSetup setup{screenDepth, needsPalette, projection, panRange};
    PreviewRequest preview;
    preview.sink = picturePreview;
    if (ReadPreparedPicture(image, source, setup, progress, preview) != kImageOk)
        return 0;
    panRange = setup.panRange;
    SetProjection(projection);
    pictureAsRead = true;
    return 1;
}

// The setup carries the pan range in and the possibly changed one out. SetProjection follows so
// that the renderer is attached to the pixels as they are after preparation.
void CSceneNode::PreparePicture(IProgress* progress)
{
    PictureSetup setup{screenDepth, needsPalette, projection, panRange};
    vorlinde::PreparePicture(image, setup, progress);
    panRange = setup.panRange;
    SetProjection(projection);
}

bool CSceneNode::TrimGreyBand()
{
    return vorlinde::TrimGreyBand(image);
}

// Goes back to a derived range, recorded as a request of 0 just as SetPanRange(0) does. The
// renderer is not told here; it takes the value when SetProjection next attaches it.
void CSceneNode::DerivePanRange()
{
    requestedPanRange = 0;
    if (projection == kProjectionSphere)
        panRange = kSphereRange;
    else
        vorlinde::DerivePanRange(image, panRange);
}

void CSceneNode::ReleasePicture()
{
    if (IsMemoryImagePath(image.path)) {
        // No file to read these pixels back from: they stay, clean of sprites.
        for (auto it = hotspots.rbegin(); it != hotspots.rend(); ++it)
            (*it)->Erase();
        return;
    }
    // Pixels edited since the read no longer match the file and are not offered. The sprites are
    // erased directly because Hibernate has already cleared loaded, which would make EraseHotspots
    // return at once.
    if (pictureAsRead && owner && image.HasPixels()) {
        // Offered as read: the sprites come off, last drawn first.
        for (auto it = hotspots.rbegin(); it != hotspots.rend(); ++it)
            (*it)->Erase();
        const PictureSetup setup{screenDepth, needsPalette, projection, panRange};
        owner->KeepPreparedPicture(image, setup);
    }
    pictureAsRead = false;
    // Saved backgrounds belong to the pixels about to go; kept, they could be put back into a
    // picture read later.
    for (const auto& hotspot : hotspots)
        hotspot->DiscardSavedPixels();
    image.Free();
}

// ---- Hotspots ----

void CSceneNode::Adopt(std::unique_ptr<CHotspot> hotspot, const std::string& name, const std::string& hint,
                       double pan, double tilt)
{
    // The list takes ownership here, and the caption is refreshed once the hotspot is in it.
    // Nothing is painted: the sprite appears with the next DrawHotspots.
    hotspot->SetNode(this);
    hotspot->SetOwner(owner);
    hotspot->name = name;
    hotspot->SetHintText(hint);
    hotspot->SetPosition(pan, tilt);
    hotspots.push_back(std::move(hotspot));
    if (owner)
        owner->RefreshCaption();
}

CLinkHotspot* CSceneNode::AddLinkHotspot(const std::string& name, const std::string& hint, double pan, double tilt,
                                         const std::string& target, int linkType, int resourceIndex)
{
    auto hotspot = std::make_unique<CLinkHotspot>();
    // The plain pointer stays valid after the move below, since only ownership passes to the list.
    // The fields are filled first so that Adopt's caption refresh meets a complete hotspot.
    CLinkHotspot* link = hotspot.get();
    link->target = target;
    link->linkType = linkType;
    link->resourceIndex = resourceIndex;
    Adopt(std::move(hotspot), name, hint, pan, tilt);
    return link;
}

CJumpHotspot* CSceneNode::AddJumpHotspot(const std::string& name, const std::string& hint, double pan,
                                         double tilt, const std::string& target, double approachPan,
                                         double approachTilt, double approachFov, double destinationPan,
                                         double destinationTilt, double destinationFov, double targetPanRange,
                                         int tag, double speed)
{
    auto hotspot = std::make_unique<CJumpHotspot>();
    CJumpHotspot* jump = hotspot.get();
    jump->target = target;
    jump->approachPan = approachPan;
    jump->approachTilt = approachTilt;
    jump->approachFov = approachFov;
    jump->destinationPan = destinationPan;
    jump->destinationTilt = destinationTilt;
    jump->destinationFov = destinationFov;
    jump->targetPanRange = targetPanRange;
    jump->tag = tag;
    // A speed of -1 keeps the value the hotspot was constructed with.
    if (speed != -1)
        jump->speed = speed;
    Adopt(std::move(hotspot), name, hint, pan, tilt);
    return jump;
}

CHotspot* CSceneNode::Hotspot(int index) const
{
    if (index < 0 || index >= int(hotspots.size()))
        return nullptr;
    return hotspots[size_t(index)].get();
}

// Turns the view point into a row and column of the picture, then searches backwards: where two
// hotspots overlap, the one added later was drawn on top and is the one found.
CHotspot* CSceneNode::HotspotAt(int x, int y)
{
    if (!activeRenderer || hotspots.empty())
        return nullptr;
    int row = kNoSourcePoint, column = kNoSourcePoint;
    if (activeRenderer->ScreenToSource(&row, &column, x, y) != kRenderOk)
        return nullptr;
    for (auto it = hotspots.rbegin(); it != hotspots.rend(); ++it)
        if ((*it)->HitTest(row, column))
            return it->get();
    return nullptr;
}

void CSceneNode::DrawHotspots()
{
    // Sprites live only in the pictures of cylinders and spheres.
    if (!owner || !loaded || !owner->ShowsHotspots() ||
        (projection != kProjectionCylinder && projection != kProjectionSphere))
        return;
    // Drawn in the order added, so a later sprite may save part of an earlier one as its
    // background. The same angles are set again first because the renderer or its size may have
    // changed since.
    for (const auto& hotspot : hotspots) {
        hotspot->SetPosition(hotspot->Pan(), hotspot->Tilt());
        hotspot->Draw();
    }
}

// Works in reverse of the drawing order: if B was drawn over A, B must come off first, or A's
// restored background would be overwritten with A's sprite.
void CSceneNode::EraseHotspots()
{
    if (!loaded)
        return;
    // A hovered hotspot may be drawn even without a tour; erasing one that is
    // not drawn changes nothing.
    for (auto it = hotspots.rbegin(); it != hotspots.rend(); ++it)
        (*it)->Erase();
    if (owner)
        owner->SetHintText(std::string());
}

// ---- Rendering and the renderer's limits ----

int CSceneNode::RenderView(uint8_t* dst, int dstStride, double pan, double tilt, double fov)
{
    // A hibernated picture's pixels are gone while the renderer still points at them.
    if (!activeRenderer || !loaded)
        return 0;
    activeRenderer->Draw(dst, dstStride, pan, tilt, fov);
    return 1;
}

// The active renderer is recognised by its address, so a further renderer needs a branch here and
// in GetRenderedTilt, or both would report 0.
double CSceneNode::GetRenderedPan() const
{
    if (activeRenderer == &cylinderRenderer)
        return cylinderRenderer.Pan();
    if (activeRenderer == &flatRenderer)
        return flatRenderer.Pan();
    if (activeRenderer == &objectRenderer)
        return objectRenderer.Pan();
    if (activeRenderer == &sphereRenderer)
        return sphereRenderer.Pan();
    return 0;
}

double CSceneNode::GetRenderedTilt() const
{
    if (activeRenderer == &cylinderRenderer)
        return cylinderRenderer.Tilt();
    if (activeRenderer == &flatRenderer)
        return flatRenderer.Tilt();
    if (activeRenderer == &objectRenderer)
        return objectRenderer.Tilt();
    if (activeRenderer == &sphereRenderer)
        return sphereRenderer.Tilt();
    return 0;
}

// Until SetProjection has chosen a renderer the answer is 0, as in the forwarding calls below that
// test activeRenderer; their output parameters are then left untouched.
int CSceneNode::SetRendererParameter(int code, int value)
{
    return activeRenderer ? activeRenderer->SetParameter(code, value) : 0;
}

int CSceneNode::GetRendererParameter(int code, int* value)
{
    return activeRenderer ? activeRenderer->GetParameter(code, value) : 0;
}

int CSceneNode::GetPanRangeOfRenderer(double* degrees)
{
    return activeRenderer ? activeRenderer->GetPanRange(degrees) : 0;
}

int CSceneNode::TiltLimitForFov(double* tiltLimit, double fov)
{
    return activeRenderer ? activeRenderer->SetFov(tiltLimit, fov) : 0;
}

int CSceneNode::TiltRangeForFov(double* low, double* high, double fov)
{
    // A sphere may reach further up than down, as set by SetTiltSpan, so it gives its own two
    // limits; the other projections use the interface's default. Note that fov comes first in the
    // renderer's call.
    if (activeRenderer == &sphereRenderer)
        return sphereRenderer.TiltRangeForFov(fov, low, high);
    return INavigableScene::TiltRangeForFov(low, high, fov);
}

int CSceneNode::GetMaxFov(double* degrees)
{
    return activeRenderer ? activeRenderer->GetMaxFov(degrees) : 0;
}

int CSceneNode::GetMinFov(double* degrees)
{
    return activeRenderer ? activeRenderer->GetMinFov(degrees) : 0;
}

int CSceneNode::GetPanMargin(double* degrees)
{
    return activeRenderer ? activeRenderer->GetPanMargin(degrees) : 0;
}

int CSceneNode::AnglesToSourcePoint(double pan, double tilt, int* row, int* column)
{
    // The renderer gets the addresses of this method's own copies, so changes it makes to the
    // angles do not reach the caller.
    return activeRenderer ? activeRenderer->AnglesToSource(row, column, &pan, &tilt) : 0;
}

int CSceneNode::StepFrame(int direction)
{
    return objectRenderer.StepFrame(direction);
}

// Takes the edit for a picture lying as shown and its counterpart for a turned one. Mirroring a
// view 4000 columns wide sends column 0 to 3999; in the turned picture those are rows, so the same
// result needs a vertical flip.
void CSceneNode::EditAsShown(int (CMemoryImage::*shown)(), int (CMemoryImage::*turned)())
{
    // The cylinder holds the picture turned: its rows run along the pan.
    EraseHotspots();
    (image.*(projection == kProjectionCylinder ? turned : shown))();
    // Edited pixels must not be offered to the owner as the file's when the scene hibernates.
    pictureAsRead = false;
    DrawHotspots();
}

void CSceneNode::MirrorImage() { EditAsShown(&CMemoryImage::MirrorHorizontal, &CMemoryImage::FlipVertical); }

void CSceneNode::FlipImage() { EditAsShown(&CMemoryImage::FlipVertical, &CMemoryImage::MirrorHorizontal); }

// The result is 0 whether or not the picture was turned, so callers cannot tell from it.
int CSceneNode::TurnImage(int direction)
{
    if (!activeRenderer)
        return 0;
    // The saved backgrounds describe the picture as it lies now.
    EraseHotspots();
    image.Transpose(direction);
    pictureAsRead = false;
    // The projection is unchanged, so this turns nothing further: it attaches the renderer to the
    // new pixels and size, and redraws the sprites of a cylinder or sphere.
    SetProjection(projection);
    return 0;
}

} // namespace vorlinde
