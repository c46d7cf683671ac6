// Writes the fuzzers' seed corpora: a few tiny valid pictures of each kind.
// Build and run from the project folder:
//   c++ -std=c++20 -I tests fuzz/corpus/MakeSeeds.cpp -ljpeg -o /tmp/make-seeds && /tmp/make-seeds fuzz/corpus
#include <cstdio>
#include <string>
#include <vector>

#include "support/BmpWriter.h"
#include "support/JpegWriter.h"

using namespace vorlinde::test;

namespace {

// Creates or truncates the file. A file that cannot be opened is reported and skipped, so the rest
// are still written and main still returns 0. The folder has to exist already, since fopen creates
// none.
void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
}

// Plain unsigned arithmetic that wraps, so every run writes the same pixels. Mix(1, 2) is 37 + 182
// + 15 = 234.
uint32_t Mix(uint32_t x, uint32_t y) { return x * 37 + y * 91 + (x ^ y) * 5; }

// A negative h asks for a top-down picture: the header keeps the sign, while PackRows gets the
// positive row count.
BmpSpec Indexed(uint16_t bitCount, uint32_t w, int32_t h)
{
    BmpSpec s;
    s.width = static_cast<int32_t>(w);
    s.height = h;
    s.bitCount = bitCount;
    // 8-bit pictures get 16 colours instead of 256; 1 and 4 bits get the full 2 and 16. Pixels are
    // taken modulo this count, so each index has a table entry: 234 % 16 is 10.
    const uint32_t colours = bitCount == 8 ? 16 : 1u << bitCount;
    for (uint32_t i = 0; i < colours; ++i)
        s.colorTable.push_back((i * 0x112233) & 0xFFFFFF);
    s.bits = PackRows(w, static_cast<uint32_t>(h < 0 ? -h : h), bitCount,
                      [&](uint32_t x, uint32_t y) { return Mix(x, y) % colours; });
    return s;
}

BmpSpec Direct(uint16_t bitCount, uint32_t w, int32_t h)
{
    BmpSpec s;
    s.width = static_cast<int32_t>(w);
    s.height = h;
    s.bitCount = bitCount;
    // Mix stays small for such tiny pictures, so the multiplication carries its bits into the
    // upper part of 24- and 32-bit pixels.
    s.bits = PackRows(w, static_cast<uint32_t>(h < 0 ? -h : h), bitCount, [](uint32_t x, uint32_t y) { return Mix(x, y) * 2654435761u; });
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : "fuzz/corpus";
    const std::string bmp = root + "/bitmap_loader/";
    Write(bmp + "indexed1.bmp", BmpFile(Indexed(1, 13, 5)));
    Write(bmp + "indexed4.bmp", BmpFile(Indexed(4, 7, 4)));
    Write(bmp + "indexed8_topdown.bmp", BmpFile(Indexed(8, 6, -5)));
    BmpSpec core = Indexed(8, 5, 3);
    // 12 bytes is the old core header, with 16-bit dimensions and three-byte colour entries.
    core.headerSize = 12;
    Write(bmp + "core8.bmp", BmpFile(core));
    Write(bmp + "rgb555.bmp", BmpFile(Direct(16, 5, 3)));
    Write(bmp + "bgr24.bmp", BmpFile(Direct(24, 3, 4)));
    Write(bmp + "bgrx32.bmp", BmpFile(Direct(32, 4, 3)));
    BmpSpec rgb565 = Direct(16, 4, 4);
    rgb565.compression = kBitfields;
    // Green has six bits here, so the loader has to rescale it to reach 5-5-5.
    rgb565.masks[0] = 0xF800;
    rgb565.masks[1] = 0x07E0;
    rgb565.masks[2] = 0x001F;
    Write(bmp + "bitfields565.bmp", BmpFile(rgb565));
    BmpSpec v5 = Direct(32, 3, -3);
    v5.compression = kBitfields;
    v5.headerSize = 124;
    // Red lies in the lowest byte, the reverse of the loader's B,G,R order, so its 32-bit
    // conversion runs, alpha included.
    v5.masks[0] = 0xFF;
    v5.masks[1] = 0xFF00;
    v5.masks[2] = 0xFF0000;
    v5.masks[3] = 0xFF000000;
    Write(bmp + "bitfields_v5.bmp", BmpFile(v5));
    BmpSpec rle8 = Indexed(8, 8, 4);
    rle8.compression = kRle8;
    // Row 0 is filled by 5 + 3 pixels. The delta then goes from row 1 to column 2 of row 2,
    // leaving row 1 unset, and the last run fills row 3. In all 19 of 32 pixels are set.
    rle8.bits = RleCodes(false).Run(5, 1).Absolute({2, 3, 4}).EndOfLine().Delta(2, 1).Run(3, 9).EndOfLine()
                    .Run(8, 7).EndOfBitmap().Bytes();
    Write(bmp + "rle8.bmp", BmpFile(rle8));
    BmpSpec rle4 = Indexed(4, 9, 3);
    rle4.compression = kRle4;
    // The run alternates 1 and 2 over all nine pixels. Five literal pixels take three bytes and a
    // padding byte; the delta then leads to column 6 of the last row.
    rle4.bits = RleCodes(true).Run(9, 0x12).EndOfLine().Absolute({3, 4, 5, 6, 7}).Delta(1, 1).Run(2, 0xAB)
                    .EndOfBitmap().Bytes();
    Write(bmp + "rle4.bmp", PackedDib(rle4)); // also a packed resource

    const std::string jpg = root + "/jpeg_loader/";
    // The factor c + 1 makes the channels differ; the cast keeps the low eight bits.
    auto colour = [](uint32_t x, uint32_t y, int c) { return static_cast<uint8_t>(Mix(x, y) * (c + 1)); };
    JpegSpec base;
    base.width = 8;
    base.height = 8;
    base.quality = 50;
    Write(jpg + "baseline420.jpg", EncodeJpeg(base, MakeSamples(8, 8, 3, colour)));
    JpegSpec full = base;
    full.width = 9;
    full.height = 5;
    full.fullChroma = true;
    Write(jpg + "baseline444.jpg", EncodeJpeg(full, MakeSamples(9, 5, 3, colour)));
    JpegSpec progressive = base;
    progressive.width = 16;
    progressive.height = 12;
    progressive.progressive = true;
    Write(jpg + "progressive.jpg", EncodeJpeg(progressive, MakeSamples(16, 12, 3, colour)));
    JpegSpec grey = base;
    grey.components = 1;
    grey.input = JCS_GRAYSCALE;
    Write(jpg + "grey.jpg", EncodeJpeg(grey, MakeSamples(8, 8, 1, colour)));
    JpegSpec cmyk = base;
    cmyk.components = 4;
    cmyk.input = JCS_CMYK;
    Write(jpg + "cmyk.jpg", EncodeJpeg(cmyk, MakeSamples(8, 8, 4, colour)));

    // The preview decoder's: every sampling it decodes itself, restart
    // markers, and one it leaves to the library.
    const std::string dc = root + "/jpeg_dc_preview/";
    JpegSpec wide = base;
    // Neither side is a multiple of 8, so the right and bottom blocks are only partly covered by
    // the picture.
    wide.width = 37;
    wide.height = 21;
    Write(dc + "baseline420.jpg", EncodeJpeg(wide, MakeSamples(37, 21, 3, colour)));
    JpegSpec half = wide;
    half.lumaV = 1;
    Write(dc + "baseline422.jpg", EncodeJpeg(half, MakeSamples(37, 21, 3, colour)));
    JpegSpec whole = wide;
    whole.fullChroma = true;
    Write(dc + "baseline444.jpg", EncodeJpeg(whole, MakeSamples(37, 21, 3, colour)));
    JpegSpec restarts = wide;
    restarts.restartRows = 1;
    Write(dc + "restarts420.jpg", EncodeJpeg(restarts, MakeSamples(37, 21, 3, colour)));
    JpegSpec greyWide = grey;
    greyWide.width = 30;
    greyWide.height = 11;
    Write(dc + "grey.jpg", EncodeJpeg(greyWide, MakeSamples(30, 11, 1, colour)));
    Write(dc + "progressive.jpg", EncodeJpeg(progressive, MakeSamples(16, 12, 3, colour)));
    return 0;
}
