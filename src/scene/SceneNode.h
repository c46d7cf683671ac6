#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/MemoryImage.h"
#include "render/CylinderRenderer.h"
#include "render/FlatRenderer.h"
#include "render/ObjectRenderer.h"
#include "render/SphereRenderer.h"
#include "scene/Hotspot.h"
#include "scene/NamedObject.h"
#include "scene/NavigableScene.h"

namespace vorlinde {

class CJumpHotspot;
class CLinkHotspot;
class IPicturePreview;
class IProgress;
class ISceneOwner;

// One panorama of a tour: its picture, how it is projected (one renderer of
// each kind, one of them active), where the view starts, its texts and its
// hotspots. The picture's path is the node's key within its tour.
//
// A node holds pixels only while it is shown: Awaken reads and prepares the
// picture (grey band trimmed, converted to the screen depth, turned
// column-major for the cylinder, pan range derived from its shape when none is
// known), Hibernate gives the pixels up again. Hotspots are drawn into the
// picture of a loaded cylinder node while the owner shows them.
class CSceneNode : public CNamedObject, public INavigableScene {
public:
    CSceneNode();
    ~CSceneNode() override;
    CSceneNode(const CSceneNode&) = delete;
    CSceneNode& operator=(const CSceneNode&) = delete;

    // Set-up. SetPanRange answers 1; 0 derives the range from the picture.
    int SetPanRange(double degrees);
    // Turns the picture to suit the type (column-major for the cylinder) and
    // makes that type's renderer active; an unknown type changes no renderer.
    void SetProjection(int type);
    int GetProjection() const override { return projection; }
    double GetPanRange() const override { return panRange; }
    // The range last asked for, before any picture filled in a 0 from its
    // shape: what the tour's records say, and what a saved tour keeps.
    double RequestedPanRange() const { return requestedPanRange; }
    // Passes the size to the active renderer and stores it; nothing without one. → 1.
    int SetViewSize(uint32_t width, uint32_t height);
    void SetInitialView(double pan, double tilt, double fov);
    // A sphere whose picture is a crop: the latitudes of its top and bottom
    // edges; its columns cover the pan range. The view stops at its edges and
    // what lies beyond is drawn black.
    void SetTiltSpan(double topTilt, double bottomTilt);
    void GetInitialView(double* pan, double* tilt, double* fov) const;

    // Makes the node ready to show, reading its picture when it holds none;
    // an empty path reads the picture's own path, a null progress uses the
    // owner's. Width and height both 0 inside a tour only take the tour's view
    // size. 1 ready, 0 when the picture cannot be read (the node stays unloaded).
    int Awaken(uint32_t width, uint32_t height, const std::string& path = std::string(),
               IProgress* progress = nullptr);
    // Gives the pixels up; projection, pan range and hotspots stay. → 1.
    int Hibernate();

    // The picture cycle.
    // Reads the picture (file, package entry or memory image) and prepares it. 1 or 0.
    int ReadPicture(const std::string& path, IProgress* progress);
    // Where a small version of a large JPEG picture goes while the picture
    // itself is still being read (not owned; none by default).
    void SetPicturePreview(IPicturePreview* sink) { picturePreview = sink; }
    // Trim, depth, palette, turn and pan range, then re-attaches the renderer.
    void PreparePicture(IProgress* progress);
    // Drops the grey band some cameras leave at the picture's end; true when found.
    bool TrimGreyBand();
    // Pan range from the picture's shape, 10 to 360 degrees; a sphere's
    // equirectangular picture always spans 360.
    void DerivePanRange();
    // The pixel part of Hibernate.
    void ReleasePicture();

    // Hotspots. Adding places the hotspot but does not draw it.
    CLinkHotspot* AddLinkHotspot(const std::string& name, const std::string& hint, double pan, double tilt,
                                 const std::string& target, int linkType, int resourceIndex);
    CJumpHotspot* AddJumpHotspot(const std::string& name, const std::string& hint, double pan, double tilt,
                                 const std::string& target, double approachPan, double approachTilt,
                                 double approachFov, double destinationPan, double destinationTilt,
                                 double destinationFov, double targetPanRange, int tag, double speed);
    // Topmost hotspot under view pixel (x, y): the one added last wins.
    CHotspot* HotspotAt(int x, int y) override;
    int HotspotCount() const { return int(hotspots.size()); }
    CHotspot* Hotspot(int index) const;
    // Draws every hotspot, first to last, when the node is a loaded cylinder in
    // a tour that shows hotspots.
    void DrawHotspots() override;
    // Takes every hotspot off the picture of a loaded node, last to first,
    // and clears the owner's hint text.
    void EraseHotspots() override;

    // Rendering and the renderer's view limits (renderer statuses; 0 and
    // outputs untouched without an active renderer).
    // Draws the view into dst (the renderer's layout at the picture's depth). 1, or 0 when not loaded.
    int RenderView(uint8_t* dst, int dstStride, double pan, double tilt, double fov);
    // The pan and tilt the active renderer last drew with; 0 without one.
    double GetRenderedPan() const;
    double GetRenderedTilt() const;
    int SetRendererParameter(int code, int value) override;
    int GetRendererParameter(int code, int* value);
    int GetPanRangeOfRenderer(double* degrees) override;
    int TiltLimitForFov(double* tiltLimit, double fov) override;
    int TiltRangeForFov(double* low, double* high, double fov) override;
    int GetMaxFov(double* degrees) override;
    int GetMinFov(double* degrees) override;
    int GetPanMargin(double* degrees) override;
    // Source point (row, column) of the picture at (pan, tilt).
    int AnglesToSourcePoint(double pan, double tilt, int* row, int* column);
    // Object movie: +1 next frame, anything else the previous one; 1 at a
    // non-wrapping movie's first or last frame.
    int StepFrame(int direction) override;
    // Mirror left to right and turn upside down as the viewer shows the
    // picture, whichever way the projection holds it in memory.
    void MirrorImage();
    void FlipImage();
    // Turns the picture (a document command) and sets the projection up again. → 0.
    int TurnImage(int direction);

    // Fields the tour sets.
    void SetOwner(ISceneOwner* tour);
    ISceneOwner* Owner() const { return owner; }
    void SetArchiveIndex(int index) { archiveIndex = index; }
    int ArchiveIndex() const { return archiveIndex; }
    CMemoryImage& Image() { return image; }
    const CMemoryImage& Image() const { return image; }
    // The node's key within its tour: its picture's path.
    const std::string& Key() const { return image.path; }

    bool IsLoaded() const { return loaded; }
    uint32_t ViewWidth() const { return viewWidth; }
    uint32_t ViewHeight() const { return viewHeight; }
    int ScreenDepth() const { return screenDepth; }
    bool NeedsPalette() const { return needsPalette; }
    CViewRenderer* ActiveRenderer() const { return activeRenderer; }

    std::string storyText;
    // Projection and pan range came from the picture's own metadata.
    bool geometryFromMetadata = false;
    // Until the scene is first drawn, binding the view takes the initial view
    // (a picture's metadata names its start view).
    bool startAtInitialView = false;
    std::string caption;
    // An object movie's parameter from its world record; carried, not used.
    double objectParameter = 0;

private:
    // The hotspot's node, owner and place; then it joins the list.
    void Adopt(std::unique_ptr<CHotspot> hotspot, const std::string& name, const std::string& hint, double pan,
               double tilt);
    bool ShowsHotspots() const;
    // One of the picture's own edits, or the other on a cylinder's turned picture.
    void EditAsShown(int (CMemoryImage::*shown)(), int (CMemoryImage::*turned)());

    CMemoryImage image;
    double panRange = 0;
    double requestedPanRange = 0;
    double initialPan = 0;
    double initialTilt = 0;
    double initialFov = 180;
    bool needsPalette = false;
    ISceneOwner* owner = nullptr;
    bool loaded = false;
    uint32_t viewWidth = 100;
    uint32_t viewHeight = 100;
    int screenDepth = 32;
    int archiveIndex = -1;
    std::vector<std::unique_ptr<CHotspot>> hotspots;
    CViewRenderer* activeRenderer = nullptr;
    CCylinderRenderer cylinderRenderer;
    CFlatRenderer flatRenderer;
    CObjectRenderer objectRenderer;
    CSphereRenderer sphereRenderer;
    int projection = kProjectionNone;
    IPicturePreview* picturePreview = nullptr;
    // The pixels are the picture as reading prepared it (no edit, no turn
    // since): only such a picture may be kept for the scene's return.
    bool pictureAsRead = false;
};

} // namespace vorlinde
