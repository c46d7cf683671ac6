#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scene/HotspotEvents.h"
#include "scene/NamedObject.h"

namespace vorlinde {

class CMemoryImage;
class CSceneNode;
class ISceneOwner;
namespace platform { class IResourceModule; }

// A 24 x 24 sprite button at a pan and tilt of a cylinder or sphere scene.
// The sprite is blended straight into the scene's picture, so the renderer
// warps it with the panorama; the pixels under it are saved at the first draw
// and every later draw blends against that copy, so redraws never accumulate.
// Source points are (along pan, along tilt): on a cylinder the (row, column)
// of its column-major picture, the row wrapping at the picture's row count;
// on a sphere the (column, row) of its equirectangular picture, the column
// wrapping at the picture's width. Sprite row r lies r cells along pan from
// the sprite's start and sprite column c lies c cells up, so the button shows
// the same way up in both.
//
// All hotspots share one sprite strip: 24 pixels wide, frames of 24 rows;
// frame 0 carries the alpha mask in its green channel, frame 1 is the button
// at rest and under the pointer, frame 2 pressed.
class CHotspot : public CNamedObject, public IHotspotTarget {
public:
    static constexpr int kSpriteSize = 24;
    static constexpr int kSpriteCells = kSpriteSize * kSpriteSize;
    // Resource id of the sprite strip in the resource library.
    static constexpr unsigned kSpriteStripResource = 201;

    // Values of State().
    static constexpr int kStatePressed = 10;
    static constexpr int kStateUnderPointer = 20;
    static constexpr int kStateAtRest = 30;

    // The part of the sprite last drawn: columns x0 .. x1 - 1 of rows y0 .. y1 - 1,
    // with sprite cell (0, 0) at source point (destRow, destColumn), destRow
    // before wrapping; rowMajor when it went into a sphere's picture.
    struct BlitRecord {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int destColumn = 0, destRow = 0;
        int cellStride = kSpriteSize;
        bool rowMajor = false;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
    };

    CHotspot() = default;
    ~CHotspot() override = default;
    CHotspot(const CHotspot&) = delete;
    CHotspot& operator=(const CHotspot&) = delete;

    // Moves the hotspot along pan or tilt (SetPosition with the other angle kept).
    virtual void SetPan(double value);
    virtual void SetTilt(double value);
    // Stores the angles and recomputes the hit rectangle through the node's renderer.
    virtual void SetPosition(double panDegrees, double tiltDegrees);
    // True when source point (row, column) lies strictly inside the hit
    // rectangle; on a full circle a point within 24 rows of the seam is also
    // tried on the seam's other side.
    virtual bool HitTest(int row, int column) const;
    // Blends the current frame into the node's picture at the current position.
    // 1 drawn (or nothing to draw), 0 without a node or picture.
    virtual int Draw();
    // Called on every hotspot after its node has awakened; nothing here.
    virtual void OnAwaken();
    // The leave event (the node hibernates).
    virtual void Reset();
    // The click; the kinds run their action here.
    virtual int OnUp();
    // The button went down on the hotspot.
    virtual void OnDown();
    // The owner shows the hint text while the pointer is over the hotspot.
    virtual void ShowHint();
    virtual void HideHint();

    // Event state machine (HotspotEvent codes); 0 for an undefined state.
    int OnEvent(int code) override;
    // Puts the saved pixels back; the next Draw saves again. False without a node or picture.
    bool Erase();
    // The picture the background was saved from is gone: forget the saved pixels
    // and the last blit without touching any picture.
    void DiscardSavedPixels();

    // The process-wide sprite strip. Only the first call that finds pixels acts:
    // loads bitmap resource `resourceId`, takes the alpha mask from frame 0 and
    // converts the strip to `depth` (the screen depth, 16, 24 or 32).
    static void LoadHotspotSprites(const platform::IResourceModule* module, int depth, unsigned resourceId);
    // Drops the strip and clears the mask, so the next LoadHotspotSprites acts again (tests).
    static void ResetHotspotSprites();
    static int SpriteDepth();
    static const CMemoryImage& SpriteStrip();
    // 576 bytes, row by row.
    static const uint8_t* AlphaMask();

    void SetNode(CSceneNode* scene) { node = scene; }
    CSceneNode* Node() const { return node; }
    void SetOwner(ISceneOwner* tour) { owner = tour; }
    ISceneOwner* Owner() const { return owner; }
    void SetHintText(const std::string& text) { hintText = text; }
    const std::string& HintText() const { return hintText; }

    double Pan() const { return pan; }
    double Tilt() const { return tilt; }
    int State() const { return state; }
    int CurrentFrame() const { return currentFrame; }
    int NormalFrame() const { return normalFrame; }
    int PressedFrame() const { return pressedFrame; }
    bool NeedsSave() const { return needsSave; }
    // Whether the hotspot holds a copy of the pixels under its sprite.
    bool HoldsSavedPixels() const { return saved != nullptr; }
    const BlitRecord& LastBlit() const { return blit; }
    // The hit rectangle, exclusive bounds.
    int RowMin() const { return rowMin; }
    int RowMax() const { return rowMax; }
    int ColMin() const { return colMin; }
    int ColMax() const { return colMax; }

protected:
    int normalFrame = 1;
    int pressedFrame = 2;
    int currentFrame = 1;

private:
    bool InsideRect(int row, int column) const;
    // Draw for a sphere's row-major picture.
    int DrawRowMajor(CMemoryImage& picture);

    int state = kStateAtRest;
    CSceneNode* node = nullptr;
    ISceneOwner* owner = nullptr;
    BlitRecord blit;
    bool needsSave = true;
    // Picture pixels under the sprite, zero-extended from the picture's depth.
    // Made when the sprite is drawn and dropped when it comes off the picture
    // or the picture goes, so a hotspot of a scene that is not shown costs
    // only its fields.
    std::unique_ptr<uint32_t[]> saved;
    double tilt = 0;
    double pan = 0;
    int rowMin = 0;
    int colMax = 0;
    int rowMax = 0;
    int colMin = 0;
    std::string hintText = "...";
};

} // namespace vorlinde
