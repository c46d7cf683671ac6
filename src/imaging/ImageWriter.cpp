#include "imaging/ImageWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <algorithm>

#include <zlib.h>

#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"
#include "platform/WorkerPool.h"

namespace vorlinde {

namespace {

// One row into 8-bit channels, either R,G,B (PNG) or B,G,R (BMP).
template <bool Rgb>
void ExpandRow(const uint8_t* s, int width, int depth, uint8_t* d)
{
    // Green is in the middle in both orders, so only the places of red and blue change.
    constexpr int r = Rgb ? 0 : 2;
    constexpr int b = Rgb ? 2 : 0;
    if (depth == 16) {
        for (int x = 0; x < width; ++x, d += 3) {
            const unsigned v = s[2 * x] | (s[2 * x + 1] << 8);
            const unsigned blue = v & 31, green = (v >> 5) & 31, red = (v >> 10) & 31;
            d[r] = uint8_t((red << 3) | (red >> 2));
            d[1] = uint8_t((green << 3) | (green >> 2));
            d[b] = uint8_t((blue << 3) | (blue >> 2));
        }
        return;
    }
    const int bytes = depth / 8;
    // Steps by the source pixel size, so the fourth byte of a 32-bit pixel is skipped.
    for (int x = 0; x < width; ++x, d += 3, s += bytes) {
        d[r] = s[2];
        d[1] = s[1];
        d[b] = s[0];
    }
}

bool Writable(const uint8_t* pixels, int width, int height, int depth)
{
    // These are the only depths ExpandRow can read. It takes width * depth / 8 bytes from each
    // row, so the caller's stride must be at least that.
    return pixels && width > 0 && height > 0 && (depth == 16 || depth == 24 || depth == 32);
}

} // namespace

std::vector<uint8_t> ToRgb888(const uint8_t* pixels, int width, int height, int stride, int depth)
{
    std::vector<uint8_t> out(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        ExpandRow<true>(pixels + size_t(y) * stride, width, depth, out.data() + size_t(y) * width * 3);
    return out;
}

// The PNG is assembled here rather than by libpng: libpng deflates in one
// stream on one thread, which for a large view costs more than the render and
// the decode together. Rows are filtered by their left neighbour and deflated
// at zlib's quickest level in strips on the worker pool; every strip but the
// last ends with a sync flush, which byte-aligns it without ending the stream,
// so the strips join into one valid zlib stream.
namespace {

constexpr int kRowsPerStrip = 64;
constexpr size_t kMaxChunkData = size_t(1) << 30;

struct PngStrip {
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

void DeflateStrip(const uint8_t* pixels, int width, int stride, int depth, int firstRow, int endRow, bool last,
                  PngStrip& strip)
{
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const size_t rowBytes = 1 + size_t(width) * 3;
    std::vector<uint8_t> rgb(size_t(width) * 3);
    std::vector<uint8_t> filtered(rowBytes);
    // Photographs deflate to about half; the buffer doubles when they do not.
    const size_t raw = rowBytes * size_t(endRow - firstRow);
    strip.deflated.resize(std::min<size_t>(deflateBound(&z, uLong(raw)) + 64, std::max<size_t>(raw / 2, 65536)));
    z.next_out = strip.deflated.data();
    z.avail_out = uInt(strip.deflated.size());
    bool ok = true;
    for (int y = firstRow; ok && y < endRow; ++y) {
        ExpandRow<true>(pixels + size_t(y) * stride, width, depth, rgb.data());
        filtered[0] = 1;  // Sub: each byte less the same channel of the pixel to its left
        std::memcpy(&filtered[1], rgb.data(), std::min<size_t>(3, rgb.size()));
        for (size_t i = 3; i < rgb.size(); ++i)
            filtered[1 + i] = uint8_t(rgb[i] - rgb[i - 3]);
        strip.adler = adler32(strip.adler, filtered.data(), uInt(rowBytes));
        strip.length += uLong(rowBytes);
        z.next_in = filtered.data();
        z.avail_in = uInt(rowBytes);
        const int flush = y + 1 < endRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (z.avail_out == 0) {
                const size_t used = strip.deflated.size();
                strip.deflated.resize(used * 2);
                z.next_out = strip.deflated.data() + used;
                z.avail_out = uInt(strip.deflated.size() - used);
            }
            const int status = deflate(&z, flush);
            if (status == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            // Done with this row once it is all taken and, when flushing, all given out.
            if (z.avail_in == 0 && z.avail_out > 0 && (flush == Z_NO_FLUSH || flush == Z_SYNC_FLUSH || status == Z_STREAM_END))
                break;
        }
    }
    strip.deflated.resize(strip.deflated.size() - z.avail_out);
    deflateEnd(&z);
    strip.ok = ok;
}

// One chunk: length, type, data, and the CRC of type and data.
bool WriteChunk(platform::CAtomicFile& file, const char* type, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> head;
    AppendBe32(head, uint32_t(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size)
        crc = crc32(crc, data, uInt(size));
    std::vector<uint8_t> tail;
    AppendBe32(tail, uint32_t(crc));
    return file.Write(head.data(), head.size()) && (size == 0 || file.Write(data, size)) &&
           file.Write(tail.data(), tail.size());
}

bool WriteData(platform::CAtomicFile& file, const std::vector<uint8_t>& data)
{
    for (size_t done = 0; done < data.size();) {
        const size_t n = std::min(kMaxChunkData, data.size() - done);
        if (!WriteChunk(file, "IDAT", data.data() + done, n))
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth,
              std::string* error)
{
    if (!Writable(pixels, width, height, depth))
        return false;
    platform::CAtomicFile file;
    errno = 0;
    if (!file.Open(path)) {
        if (error)
            *error = file.Error();
        return false;
    }
    CWorkerPool& pool = CWorkerPool::Shared();
    const int strips = std::max(1, std::min(pool.ThreadCount(), (height + kRowsPerStrip - 1) / kRowsPerStrip));
    std::vector<PngStrip> parts(size_t(strips), PngStrip{});
    pool.Run(strips, 1, strips, [&](int begin, int end) {
        for (int s = begin; s < end; ++s) {
            const int first = int(int64_t(height) * s / strips), last = int(int64_t(height) * (s + 1) / strips);
            DeflateStrip(pixels, width, stride, depth, first, last, s + 1 == strips, parts[size_t(s)]);
        }
    });
    bool ok = true;
    uLong adler = 1;
    for (const PngStrip& part : parts) {
        ok = ok && part.ok;
        adler = adler32_combine(adler, part.adler, z_off_t(part.length));
    }

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    AppendBe32(header, uint32_t(width));
    AppendBe32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    // zlib's two-byte header for a 32 KiB window at the fastest level.
    static const uint8_t kZlibHeader[2] = {0x78, 0x01};
    std::vector<uint8_t> first(kZlibHeader, kZlibHeader + 2);
    first.insert(first.end(), parts.front().deflated.begin(), parts.front().deflated.end());
    if (strips == 1)
        AppendBe32(first, uint32_t(adler));
    ok = ok && file.Write(kSignature, sizeof kSignature) && WriteChunk(file, "IHDR", header.data(), header.size()) &&
         WriteData(file, first);
    for (int s = 1; ok && s < strips; ++s) {
        std::vector<uint8_t>& data = parts[size_t(s)].deflated;
        if (s + 1 == strips)
            AppendBe32(data, uint32_t(adler));
        ok = WriteData(file, data);
    }
    ok = ok && WriteChunk(file, "IEND", nullptr, 0);
    if (!ok) {
        const int code = errno;
        file.Abandon();
        if (error)
            *error = std::string("cannot write: ") + (code ? std::strerror(code) : "the PNG encoder failed");
        return false;
    }
    if (!file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

bool WriteBmp(const std::string& path, const uint8_t* pixels, int width, int height, int stride, int depth,
              std::string* error)
{
    if (!Writable(pixels, width, height, depth))
        return false;
    // Pads each row to 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    platform::CAtomicFile file;
    if (!file.Open(path)) {
        if (error)
            *error = file.Error();
        return false;
    }
    std::vector<uint8_t> header;
    header.push_back('B'); header.push_back('M');
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
    AppendLe32(header, 54 + imageBytes); AppendLe32(header, 0); AppendLe32(header, 54);
    // A positive height marks the rows as bottom-up, which the descending loop below must match.
    AppendLe32(header, 40); AppendLe32(header, uint32_t(width)); AppendLe32(header, uint32_t(height));
    AppendLe16(header, 1); AppendLe16(header, 24); AppendLe32(header, 0); AppendLe32(header, imageBytes);
    AppendLe32(header, 2835); AppendLe32(header, 2835); AppendLe32(header, 0); AppendLe32(header, 0);
    bool ok = file.Write(header.data(), header.size());
    // Converted and written a row at a time: no second copy of the frame.
    std::vector<uint8_t> row(rowBytes, 0);
    // Starts from the last raster row and stops at the first failed write. ExpandRow fills only
    // width * 3 bytes, so the padding keeps the zeros it was created with.
    for (int y = height - 1; ok && y >= 0; --y) {
        ExpandRow<false>(pixels + size_t(y) * stride, width, depth, row.data());
        ok = file.Write(row.data(), rowBytes);
    }
    // Commit is not attempted after a failed write; either way the reason comes from the file
    // object.
    if (!ok || !file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

} // namespace vorlinde
