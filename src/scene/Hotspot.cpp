#include "scene/Hotspot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "imaging/MemoryImage.h"
#include "platform/MessageBox.h"
#include "scene/SceneNode.h"
#include "scene/SceneOwner.h"
#include "scene/ShellUtils.h"

namespace vorlinde {

namespace {

constexpr int kHalf = CHotspot::kSpriteSize / 2;
// Source points are kept this far inside the int range so that the rectangle's
// bounds and the seam retry cannot overflow.
constexpr int kSourceLimit = 1 << 30;

struct SpriteSheet {
    CMemoryImage strip;
    std::array<uint8_t, CHotspot::kSpriteCells> mask{};
    int depth = 0;
};

SpriteSheet& Sheet()
{
    static SpriteSheet sheet;
    return sheet;
}

bool BlitDepth(int depth)
{
    return depth == 16 || depth == 24 || depth == 32;
}

// The sprite depth must be one the blend knows and the picture's own, with rows
// that hold the whole width.
bool CanBlit(const CMemoryImage& picture)
{
    const int depth = Sheet().depth;
    return BlitDepth(depth) && int(picture.depth) == depth &&
           uint64_t(picture.stride) >= uint64_t(picture.width) * uint64_t(depth / 8);
}

uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}

void WritePixel(uint8_t* p, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// Each channel becomes (s * a + d * (255 - a)) / 256, rounded down: the 5-bit
// fields of a 5-5-5 pixel, the three bytes of a 24- or 32-bit one (whose top
// byte becomes 0xFF).
uint32_t Mix(uint32_t sprite, uint32_t under, uint32_t alpha, int depth)
{
    const auto mix = [alpha](uint32_t s, uint32_t d) { return (s * alpha + d * (255 - alpha)) / 256; };
    if (depth == 16) {
        return mix((sprite >> 10) & 31, (under >> 10) & 31) << 10 | mix((sprite >> 5) & 31, (under >> 5) & 31) << 5 |
               mix(sprite & 31, under & 31);
    }
    uint32_t out = mix(sprite & 255, under & 255) | mix((sprite >> 8) & 255, (under >> 8) & 255) << 8 |
                   mix((sprite >> 16) & 255, (under >> 16) & 255) << 16;
    if (depth == 32)
        out |= 0xFF000000u;
    return out;
}

// Picture rows run around the panorama: any row index lands in 0 .. rows - 1.
uint32_t WrapRow(int64_t row, int64_t rows)
{
    row %= rows;
    if (row < 0)
        row += rows;
    return uint32_t(row);
}

// Sprite cell (r, c) of a blit that starts at source point (panStart,
// tiltStart) in a sphere's row-major picture: r runs along the columns (round
// a full turn, clipped otherwise) and c up the rows, so the sprite's first
// column is its bottom row; null off the picture.
uint8_t* RowMajorCell(CMemoryImage& picture, int64_t panStart, int64_t tiltStart, int r, int c, bool wraps)
{
    const int64_t width = picture.width;
    const int64_t height = picture.height;
    int64_t column = panStart + r;
    if (wraps)
        column = WrapRow(column, width);
    const int64_t row = tiltStart + (CHotspot::kSpriteSize - 1 - c);
    if (column < 0 || column >= width || row < 0 || row >= height)
        return nullptr;
    return picture.Pixels() + size_t(row) * picture.stride + size_t(column) * size_t(Sheet().depth / 8);
}

// Frame `frame` of the strip at the sprite depth, or null when the strip lacks it.
const uint8_t* FramePixels(int frame)
{
    const CMemoryImage& strip = Sheet().strip;
    if (!strip.HasPixels() || frame < 0 || int(strip.depth) != Sheet().depth || strip.width < uint32_t(kHalf * 2))
        return nullptr;
    const uint64_t firstRow = uint64_t(frame) * CHotspot::kSpriteSize;
    if (firstRow + CHotspot::kSpriteSize > strip.height)
        return nullptr;
    return strip.Pixels() + firstRow * strip.stride;
}

// Saves the picture pixels under the sprite's first `columns` columns when
// needsSave asks for it, then blends frame `frame` against that copy, so
// drawing again gives the same pixels. at(r, c) is the picture pixel of
// sprite cell (r, c), null off the picture. False when no copy can be made.
template <typename CellAt>
bool SaveAndBlend(std::unique_ptr<uint32_t[]>& saved, bool& needsSave, int frame, int columns, CellAt at)
{
    const int depth = Sheet().depth;
    const int bytes = depth / 8;
    if (needsSave) {
        if (!saved)
            saved.reset(new (std::nothrow) uint32_t[CHotspot::kSpriteCells]);
        if (!saved)
            return false;
        for (int r = 0; r < CHotspot::kSpriteSize; ++r) {
            for (int c = 0; c < columns; ++c) {
                const uint8_t* p = at(r, c);
                saved[size_t(r * CHotspot::kSpriteSize + c)] = p ? ReadPixel(p, bytes) : 0;
            }
        }
        needsSave = false;
    }
    if (const uint8_t* pixels = FramePixels(frame)) {
        const uint8_t* mask = Sheet().mask.data();
        const size_t stripStride = Sheet().strip.stride;
        for (int r = 0; r < CHotspot::kSpriteSize; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int cell = r * CHotspot::kSpriteSize + c;
                const uint32_t alpha = mask[cell];
                uint8_t* p = alpha != 0 ? at(r, c) : nullptr;
                if (!p)
                    continue;
                const uint32_t sprite = ReadPixel(pixels + size_t(r) * stripStride + size_t(c) * bytes, bytes);
                WritePixel(p, alpha == 255 ? sprite : Mix(sprite, saved[size_t(cell)], alpha, depth), bytes);
            }
        }
    }
    return true;
}

} // namespace

// ---- The sprite strip ----

void CHotspot::LoadHotspotSprites(const platform::IResourceModule* module, int depth, unsigned resourceId)
{
    SpriteSheet& sheet = Sheet();
    if (sheet.strip.HasPixels())
        return;
    sheet.depth = depth;
    if (sheet.strip.LoadBitmapResource(module, resourceId) != kImageOk)
        return;
    if (sheet.strip.depth != 24) {
        platform::ShowMessage("Strip MUST be 24 bits", "Vor Internal Error", platform::kMbOk);
        return;
    }
    if (sheet.strip.width >= uint32_t(kSpriteSize) && sheet.strip.height >= uint32_t(kSpriteSize)) {
        for (int i = 0; i < kSpriteCells; ++i) {
            const uint8_t* pixel =
                sheet.strip.Pixels() + size_t(i / kSpriteSize) * sheet.strip.stride + size_t(i % kSpriteSize) * 3;
            sheet.mask[size_t(i)] = pixel[1];
        }
    } else {
        DebugPrint("Hotspot strip is smaller than one sprite\n");
    }
    sheet.strip.ConvertToDepth(uint32_t(depth), nullptr);
}

void CHotspot::ResetHotspotSprites()
{
    SpriteSheet& sheet = Sheet();
    sheet.strip.Free();
    sheet.mask.fill(0);
    sheet.depth = 0;
}

int CHotspot::SpriteDepth()
{
    return Sheet().depth;
}

const CMemoryImage& CHotspot::SpriteStrip()
{
    return Sheet().strip;
}

const uint8_t* CHotspot::AlphaMask()
{
    return Sheet().mask.data();
}

// ---- Position and hit test ----

void CHotspot::SetPan(double value)
{
    pan = value;
    SetPosition(pan, tilt);
}

void CHotspot::SetTilt(double value)
{
    tilt = value;
    SetPosition(pan, tilt);
}

void CHotspot::SetPosition(double panDegrees, double tiltDegrees)
{
    pan = panDegrees;
    tilt = tiltDegrees;
    if (!node)
        return;
    // A renderer that maps nothing leaves the point, and so the rectangle, where it was.
    int u = rowMin + kHalf, v = colMin + kHalf;
    node->AnglesToSourcePoint(pan, tilt, &u, &v);
    u = std::clamp(u, -kSourceLimit, kSourceLimit);
    v = std::clamp(v, -kSourceLimit, kSourceLimit);
    rowMin = u - kHalf;
    rowMax = u + kHalf;
    colMin = v - kHalf;
    colMax = v + kHalf;
}

bool CHotspot::InsideRect(int row, int column) const
{
    return rowMin < row && row < rowMax && colMin < column && column < colMax;
}

bool CHotspot::HitTest(int row, int column) const
{
    if (!node)
        return false;
    if (InsideRect(row, column))
        return true;
    if (node->GetPanRange() != 360)
        return false;
    // Near the seam of a full circle the point is tried once more on the other side.
    const CMemoryImage& picture = node->Image();
    const int64_t rows = node->GetProjection() == kProjectionSphere ? picture.width : picture.height;
    const int64_t a = std::clamp(row, -kSourceLimit, kSourceLimit);
    if (a > rows - kSpriteSize)
        return InsideRect(int(a - rows), column);
    if (a < kSpriteSize)
        return InsideRect(int(a + rows), column);
    return false;
}

// ---- Drawing ----

int CHotspot::Draw()
{
    if (!node)
        return 0;
    CMemoryImage& picture = node->Image();
    if (picture.HasPixels() && node->GetProjection() == kProjectionSphere)
        return DrawRowMajor(picture);
    // Otherwise sprites are drawn only into the column-major picture of a cylinder.
    if (!picture.HasPixels() || node->GetProjection() != kProjectionCylinder)
        return 0;
    SetPosition(pan, tilt);
    const int64_t width = picture.width;
    const int64_t height = picture.height;
    if (width == 0 || height == 0)
        return 0;

    int col0 = colMin;
    const int row0 = rowMin;
    if (col0 < 0) {
        DebugPrint("Should not happen. Destination x0 = 0");
        col0 = 0;
    }
    // The saved pixels belong to the last place drawn: moving takes the old sprite off first.
    if (!needsSave && !blit.Empty() && (blit.destRow != row0 || blit.destColumn != col0))
        Erase();
    if (col0 >= width) {
        blit = BlitRecord{};
        return 1;
    }
    const int count = col0 + kSpriteSize >= width ? int(width - col0) : kSpriteSize;
    if (!CanBlit(picture)) {
        DebugPrint("Unsupported format for blitting sprites");
        return 1;
    }

    const int bytes = Sheet().depth / 8;
    const auto at = [&](int r, int c) {
        return picture.Pixels() + size_t(WrapRow(int64_t(row0) + r, height)) * picture.stride +
               size_t(col0 + c) * size_t(bytes);
    };
    if (!SaveAndBlend(saved, needsSave, currentFrame, count, at))
        return 0;

    blit.x0 = 0;
    blit.y0 = 0;
    blit.x1 = count;
    blit.y1 = kSpriteSize;
    blit.cellStride = kSpriteSize;
    blit.destColumn = col0;
    blit.destRow = row0;
    return 1;
}

int CHotspot::DrawRowMajor(CMemoryImage& picture)
{
    SetPosition(pan, tilt);
    if (picture.width == 0 || picture.height == 0)
        return 0;
    const int panStart = rowMin;
    const int tiltStart = colMin;
    if (!needsSave && !blit.Empty() && (!blit.rowMajor || blit.destRow != panStart || blit.destColumn != tiltStart))
        Erase();
    if (!CanBlit(picture)) {
        DebugPrint("Unsupported format for blitting sprites");
        return 1;
    }
    const bool wraps = node->GetPanRange() == 360;
    const auto at = [&](int r, int c) { return RowMajorCell(picture, panStart, tiltStart, r, c, wraps); };
    if (!SaveAndBlend(saved, needsSave, currentFrame, kSpriteSize, at))
        return 0;
    blit = BlitRecord{
        .x1 = kSpriteSize, .y1 = kSpriteSize, .destColumn = tiltStart, .destRow = panStart, .rowMajor = true};
    return 1;
}

bool CHotspot::Erase()
{
    if (!node)
        return false;
    CMemoryImage& picture = node->Image();
    if (!picture.HasPixels())
        return false;
    if (!CanBlit(picture)) {
        DebugPrint("Unsupported format for blitting sprites");
        return true;
    }
    const int64_t width = picture.width;
    const int64_t height = picture.height;
    const int bytes = Sheet().depth / 8;
    if (blit.rowMajor && width > 0 && height > 0 && saved) {
        const bool wraps = node->GetPanRange() == 360;
        for (int r = std::max(blit.y0, 0); r < std::min(blit.y1, kSpriteSize); ++r) {
            for (int c = std::max(blit.x0, 0); c < std::min(blit.x1, kSpriteSize); ++c) {
                if (uint8_t* p = RowMajorCell(picture, blit.destRow, blit.destColumn, r, c, wraps))
                    WritePixel(p, saved[size_t(r * kSpriteSize + c)], bytes);
            }
        }
    } else if (width > 0 && height > 0 && saved) {
        for (int i = 0; i < blit.y1 - blit.y0; ++i) {
            uint8_t* row = picture.Pixels() + size_t(WrapRow(int64_t(blit.destRow) + i, height)) * picture.stride;
            for (int j = blit.x0; j < blit.x1; ++j) {
                const int64_t column = int64_t(blit.destColumn) + j;
                const int64_t cell = int64_t(blit.y0 + i) * blit.cellStride + j;
                if (column < 0 || column >= width || cell < 0 || cell >= kSpriteCells)
                    continue;
                WritePixel(row + size_t(column) * bytes, saved[size_t(cell)], bytes);
            }
        }
    }
    needsSave = true;
    // Restored once: a second Erase must not put back pixels that are no longer under the sprite.
    blit = BlitRecord{};
    // Off the picture, the copy is of no use until the next draw saves again.
    saved.reset();
    return true;
}

void CHotspot::DiscardSavedPixels()
{
    needsSave = true;
    blit = BlitRecord{};
    saved.reset();
}

// ---- Events ----

int CHotspot::OnEvent(int code)
{
    const int before = state;
    bool click = false;
    bool showHint = false;
    switch (state) {
    case kStateAtRest:
        if (code == kHotspotEnter) {
            state = kStateUnderPointer;
            showHint = true;
        }
        break;
    case kStateUnderPointer:
        if (code == kHotspotPress) {
            OnDown();
            state = kStatePressed;
        } else if (code == kHotspotLeave) {
            HideHint();
            state = kStateAtRest;
        }
        break;
    case kStatePressed:
        if (code == kHotspotRelease) {
            state = kStateUnderPointer;
            click = true;
        } else if (code == kHotspotLeave) {
            HideHint();
            state = kStateAtRest;
        }
        break;
    default:
        DebugPrint("currentState not defined!\n");
        return 0;
    }
    if (state != before) {
        currentFrame = state == kStatePressed ? pressedFrame : normalFrame;
        // With hotspots hidden a hotspot shows only while the pointer is over it.
        if (state == kStateAtRest && !(owner && owner->ShowsHotspots()))
            Erase();
        else
            Draw();
    }
    if (click)
        OnUp();
    if (showHint)
        ShowHint();
    return 1;
}

void CHotspot::OnAwaken() {}

void CHotspot::Reset()
{
    OnEvent(kHotspotLeave);
}

int CHotspot::OnUp()
{
    DebugPrint("%s OnUp\n", name.c_str());
    return 1;
}

void CHotspot::OnDown()
{
    DebugPrint("%s OnDown\n", name.c_str());
}

void CHotspot::ShowHint()
{
    if (owner)
        owner->SetHintText(hintText);
}

void CHotspot::HideHint()
{
    if (owner)
        owner->SetHintText(std::string());
}

} // namespace vorlinde
