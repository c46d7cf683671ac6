#include "imaging/JpegDcPreview.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "imaging/ImageStatus.h"

namespace vorlinde {

namespace {

constexpr int kMaxBlocks = 10;   // per MCU, as the library allows
constexpr int kFastBits = 11;    // Huffman codes up to this long decode by one lookup
constexpr size_t kPadBytes = 1024; // zeros after the data: a block reads at most 248 bytes past its start

// ---- The headers, read by the library itself ----

struct CHeaderError {
    jpeg_error_mgr mgr; // first member: the library hands back a pointer to it
    std::jmp_buf recovery;
};

[[noreturn]] void HeaderErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<CHeaderError*>(cinfo->err)->recovery, 1);
}

// A warning fails the library's own decode, so it ends this one too.
void HeaderMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        HeaderErrorExit(cinfo);
}

void QuietOutput(j_common_ptr) {}

struct CComponent {
    int h = 1, v = 1;    // sampling factors
    int scaled = 1;      // samples per block side at 1/8: 1, or 2 where the library enlarges chroma by its 2x2 transform
    int16_t quant[64] = {}; // natural order, as the library's multiplier table holds it
    int dcTable = 0, acTable = 0;
};

struct CHuffman {
    uint16_t fast[1 << kFastBits] = {}; // (length << 8) | symbol; 0: longer code
    int32_t acFast[1 << kFastBits] = {}; // whole AC coefficients: (value << 16) | (run << 8) | bits; 0: none
    int32_t maxCode[18] = {};
    int32_t offset[17] = {};
    uint8_t values[256] = {};

    // The canonical codes of `table`, refused where the library refuses them.
    bool Build(const JHUFF_TBL& table, bool dc)
    {
        int count = 0;
        for (int l = 1; l <= 16; ++l)
            count += table.bits[l];
        if (count > 256)
            return false;
        std::memcpy(values, table.huffval, sizeof values);
        int32_t code = 0;
        int k = 0;
        for (int l = 1; l <= 16; ++l) {
            offset[l] = k - code;
            for (int i = 0; i < table.bits[l]; ++i, ++k, ++code) {
                const uint8_t symbol = table.huffval[k];
                if ((dc && symbol > 15) || code >= (1 << l))
                    return false;
                if (l <= kFastBits) {
                    const int first = code << (kFastBits - l);
                    for (int j = 0; j < 1 << (kFastBits - l); ++j) {
                        fast[first + j] = uint16_t(l << 8 | symbol);
                        const int size = symbol & 15;
                        if (!dc && size != 0 && l + size <= kFastBits) {
                            const int raw = j >> (kFastBits - l - size);
                            const int value = raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
                            acFast[first + j] = int32_t(uint32_t(value) << 16 | uint32_t(symbol >> 4) << 8 | uint32_t(l + size));
                        }
                    }
                }
            }
            maxCode[l] = table.bits[l] ? code - 1 : -1;
            if (code >= (1 << l))
                return false;
            code <<= 1;
        }
        maxCode[17] = INT32_MAX;
        return true;
    }

    // The symbol at the top of `peek`, or -1 for no code of up to 16 bits.
    int Decode(uint64_t peek, int& length) const
    {
        const int e = fast[peek >> (64 - kFastBits)];
        if (e) {
            length = e >> 8;
            return e & 255;
        }
        for (int l = kFastBits + 1; l <= 16; ++l) {
            const int32_t code = int32_t(peek >> (64 - l));
            if (code <= maxCode[l]) {
                length = l;
                return values[(code + offset[l]) & 255];
            }
        }
        return -1;
    }
};

struct CLayout {
    uint32_t width = 0, height = 0;
    int components = 0;
    int hMax = 1, vMax = 1;
    CComponent comp[3];
    CHuffman dc[4], ac[4];
    int restartInterval = 0;
    size_t entropyStart = 0;
    // The MCU: its blocks in scan order.
    int blocks = 0;
    int blockComp[kMaxBlocks] = {};
    int blockH[kMaxBlocks] = {}, blockV[kMaxBlocks] = {};
    int recordField[kMaxBlocks] = {}; // where each block's values start in an MCU's record
    int stride = 0;                   // 32-bit values per MCU record
    uint32_t mcuCols = 0, mcuRows = 0;
};

// Reads the headers up to the scan with the library and keeps what a 1/8
// decode needs; false for anything the parallel decoder leaves to it.
bool ReadLayout(const uint8_t* data, size_t size, const CImageLimits& limits, CLayout& out)
{
    struct State {
        jpeg_decompress_struct cinfo{};
        CHeaderError error{};
    };
    std::unique_ptr<State> state(new (std::nothrow) State);
    if (!state)
        return false;
    j_decompress_ptr cinfo = &state->cinfo;
    cinfo->err = jpeg_std_error(&state->error.mgr);
    state->error.mgr.error_exit = HeaderErrorExit;
    state->error.mgr.emit_message = HeaderMessage;
    state->error.mgr.output_message = QuietOutput;
    // Nothing with a destructor is created between here and the last jump.
    if (setjmp(state->error.recovery)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    bool ok = jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK && !cinfo->progressive_mode && !cinfo->arith_code &&
              cinfo->data_precision == 8 && cinfo->Ss == 0 && cinfo->Se == 63 && cinfo->Ah == 0 && cinfo->Al == 0 &&
              cinfo->comps_in_scan == cinfo->num_components &&
              ((cinfo->num_components == 3 && cinfo->jpeg_color_space == JCS_YCbCr) ||
               (cinfo->num_components == 1 && cinfo->jpeg_color_space == JCS_GRAYSCALE));
    if (ok) {
        out.width = cinfo->image_width;
        out.height = cinfo->image_height;
        out.components = cinfo->num_components;
        out.restartInterval = int(cinfo->restart_interval);
        out.entropyStart = size - cinfo->src->bytes_in_buffer;
        for (int c = 0; c < out.components; ++c) {
            out.hMax = std::max(out.hMax, cinfo->comp_info[c].h_samp_factor);
            out.vMax = std::max(out.vMax, cinfo->comp_info[c].v_samp_factor);
        }
        out.blocks = 0;
        for (int s = 0; ok && s < cinfo->comps_in_scan; ++s) {
            const jpeg_component_info* info = cinfo->cur_comp_info[s];
            const int c = int(info - cinfo->comp_info);
            CComponent& comp = out.comp[c];
            // Table numbers are checked by the library only when decoding starts.
            if (info->quant_tbl_no < 0 || info->quant_tbl_no >= NUM_QUANT_TBLS || info->dc_tbl_no < 0 ||
                info->dc_tbl_no >= NUM_HUFF_TBLS || info->ac_tbl_no < 0 || info->ac_tbl_no >= NUM_HUFF_TBLS) {
                ok = false;
                break;
            }
            const JQUANT_TBL* quant = cinfo->quant_tbl_ptrs[info->quant_tbl_no];
            const JHUFF_TBL* dc = cinfo->dc_huff_tbl_ptrs[info->dc_tbl_no];
            const JHUFF_TBL* ac = cinfo->ac_huff_tbl_ptrs[info->ac_tbl_no];
            // Missing tables: the library would make up defaults; left to it.
            if (!quant || !dc || !ac || !out.dc[info->dc_tbl_no].Build(*dc, true) ||
                !out.ac[info->ac_tbl_no].Build(*ac, false)) {
                ok = false;
                break;
            }
            comp.h = info->h_samp_factor;
            comp.v = info->v_samp_factor;
            comp.dcTable = info->dc_tbl_no;
            comp.acTable = info->ac_tbl_no;
            for (int i = 0; i < 64; ++i)
                comp.quant[i] = int16_t(quant->quantval[i]);
            // The library enlarges a component by its own transform as far as
            // whole powers of two of the subsampling allow.
            int scaled = 1;
            while (scaled < 8 && out.hMax % (comp.h * scaled * 2) == 0 && out.vMax % (comp.v * scaled * 2) == 0)
                scaled *= 2;
            comp.scaled = scaled;
            const bool single = out.components == 1;
            const int bh = single ? 1 : comp.h, bv = single ? 1 : comp.v;
            if (scaled > 2 || out.hMax % (comp.h * scaled) != 0 || out.vMax % (comp.v * scaled) != 0 ||
                out.blocks + bh * bv > kMaxBlocks) {
                ok = false;
                break;
            }
            for (int y = 0; y < bv; ++y)
                for (int x = 0; x < bh; ++x) {
                    out.blockComp[out.blocks] = c;
                    out.blockH[out.blocks] = x;
                    out.blockV[out.blocks] = y;
                    ++out.blocks;
                }
        }
    }
    jpeg_destroy_decompress(cinfo);
    // The rows are built with the first component at the output's full
    // resolution; a file whose other components are sampled more finely is
    // left to the library.
    if (ok && out.components == 3 && (out.comp[0].h != out.hMax || out.comp[0].v != out.vMax))
        ok = false;
    if (!ok)
        return false;
    const uint32_t outWidth = (out.width + 7) / 8, outHeight = (out.height + 7) / 8;
    if (!limits.Accepts(outWidth, outHeight, uint64_t{outWidth} * 3) ||
        uint64_t{out.width} * out.height > limits.JpegPixelCapacity(size, false))
        return false;
    if (out.components == 1) {
        out.hMax = out.vMax = out.comp[0].h = out.comp[0].v = 1;
        out.mcuCols = outWidth;
        out.mcuRows = outHeight;
    } else {
        out.mcuCols = (out.width + 8 * out.hMax - 1) / (8 * out.hMax);
        out.mcuRows = (out.height + 8 * out.vMax - 1) / (8 * out.vMax);
    }
    // Record, in 32-bit values: bit position, the DC predictors at the MCU's
    // start, then per block its DC and, for 2x2 blocks, what its AC
    // coefficients add.
    int field = 1 + 3;
    for (int b = 0; b < out.blocks; ++b) {
        out.recordField[b] = field;
        field += out.comp[out.blockComp[b]].scaled == 2 ? 5 : 1;
    }
    out.stride = field;
    return true;
}

// Calls work(i) for every i below `items` on up to `threads` threads (the
// calling one among them); false when any call was false or threw.
template <typename F>
bool RunParallel(size_t items, int threads, F&& work)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto loop = [&] {
        try {
            for (size_t i = next++; i < items && !failed; i = next++)
                if (!work(i))
                    failed = true;
        } catch (const std::exception&) {
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    const size_t helpers = items ? std::min<size_t>(items, size_t(std::max(threads, 1))) - 1 : 0;
    try {
        for (size_t t = 0; t < helpers; ++t)
            pool.emplace_back(loop);
    } catch (const std::exception&) {
        // Fewer threads; the calling one still does the rest.
    }
    loop();
    for (auto& t : pool)
        t.join();
    return !failed;
}

// ---- The entropy-coded data ----

struct CSegment {
    size_t begin = 0, end = 0; // in the unstuffed bytes
};

// The scan's bytes without byte stuffing, cut at its restart markers, with
// zeros after them for the bit reader's look-ahead.
struct CCleanData {
    std::unique_ptr<uint8_t[]> bytes;
    std::vector<CSegment> segments;
};

// A run of 0xFF bytes at `at` and the byte after it.
struct CMarkEvent {
    size_t at;
    size_t run;
    uint8_t code;
};

// Unstuffs in two parallel passes over pieces that never split a 0xFF from
// what follows it: one finds the marks and so every piece's place, the other
// copies. Restart markers must come in order, and the marker after the scan
// must be the end of the picture. Fill bytes are skipped as the library
// skips them.
bool Unstuff(const uint8_t* data, size_t size, size_t start, bool restarts, int threads, CCleanData& out)
{
    const size_t pieces = std::clamp<size_t>((size - start) / 65536, 1, size_t(threads) * 2);
    std::vector<size_t> bounds(pieces + 1, size);
    bounds[0] = start;
    for (size_t i = 1; i < pieces; ++i) {
        size_t b = std::max(bounds[i - 1], start + (size - start) / pieces * i);
        while (b < size && data[b - 1] == 0xFF)
            ++b;
        bounds[i] = b;
    }
    struct Piece {
        std::vector<CMarkEvent> marks;
        bool ends = false;     // holds the marker after the scan (its last mark)
        bool complete = true;  // no 0xFF run runs off its end
    };
    std::vector<Piece> found(pieces);
    auto ending = [&](uint8_t code) { return code != 0 && !(restarts && code >= 0xD0 && code <= 0xD7); };
    if (!RunParallel(pieces, threads, [&](size_t i) {
            Piece& piece = found[i];
            const uint8_t* p = data + bounds[i];
            const uint8_t* end = data + bounds[i + 1];
            while (p < end) {
                const uint8_t* ff = static_cast<const uint8_t*>(std::memchr(p, 0xFF, size_t(end - p)));
                if (!ff)
                    break;
                const uint8_t* q = ff + 1;
                while (q < end && *q == 0xFF)
                    ++q;
                if (q == end) {
                    piece.complete = false;
                    break;
                }
                piece.marks.push_back({size_t(ff - data), size_t(q - ff), *q});
                p = q + 1;
                if (ending(*q)) {
                    piece.ends = true;
                    break;
                }
            }
            return true;
        }))
        return false;
    // Where each piece's bytes go, up to the piece with the scan's end.
    std::vector<size_t> places(pieces + 1, 0);
    size_t used = 0;
    int next = 0;
    size_t cleanSize = 0;
    bool terminated = false;
    CSegment segment;
    for (; used < pieces; ++used) {
        const Piece& piece = found[used];
        if (!piece.complete)
            return false;
        size_t place = places[used];
        size_t from = bounds[used];
        for (const CMarkEvent& mark : piece.marks) {
            place += mark.at - from;
            if (mark.code == 0) {
                ++place;
            } else {
                segment.end = place;
                out.segments.push_back(segment);
                segment.begin = place;
                if (!ending(mark.code)) {
                    if (mark.code != 0xD0 + next)
                        return false;
                    next = (next + 1) & 7;
                } else if (mark.code != 0xD9) {
                    return false;
                }
            }
            from = mark.at + mark.run + 1;
        }
        if (piece.ends) {
            cleanSize = place;
            terminated = true;
            ++used;
            break;
        }
        places[used + 1] = place + (bounds[used + 1] - from);
    }
    if (!terminated)
        return false;
    out.bytes.reset(new (std::nothrow) uint8_t[cleanSize + kPadBytes]);
    if (!out.bytes)
        return false;
    std::memset(out.bytes.get() + cleanSize, 0, kPadBytes);
    return RunParallel(used, threads, [&](size_t i) {
        uint8_t* to = out.bytes.get() + places[i];
        size_t from = bounds[i];
        for (const CMarkEvent& mark : found[i].marks) {
            std::memcpy(to, data + from, mark.at - from);
            to += mark.at - from;
            if (mark.code == 0)
                *to++ = 0xFF;
            else if (ending(mark.code))
                return true;
            from = mark.at + mark.run + 1;
        }
        std::memcpy(to, data + from, bounds[i + 1] - from);
        return true;
    });
}

// ---- Decoding MCUs ----

inline uint64_t LoadBigEndian(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// The next bits, most significant first, in a register refilled whole
// bytes at a time; bits below the count are zero or already the next ones.
struct CBitReader {
    const uint8_t* next; // the first byte not yet wholly in the buffer
    uint64_t buffer = 0;
    int count = 0;

    CBitReader(const uint8_t* data, uint64_t pos) : next(data + (pos >> 3))
    {
        Refill();
        Skip(int(pos & 7));
    }
    void Refill()
    {
        buffer |= LoadBigEndian(next) >> count;
        next += (63 - count) >> 3;
        count |= 56;
    }
    void Skip(int bits)
    {
        buffer <<= bits;
        count -= bits;
    }
    uint64_t Position(const uint8_t* data) const { return uint64_t(next - data) * 8 - uint64_t(count); }
};

inline int32_t Extend(uint32_t raw, int size)
{
    return raw < (1u << (size - 1)) ? int32_t(raw) - (1 << size) + 1 : int32_t(raw);
}

// Zig-zag position to natural position, with the library's spill-over of
// runs past the end onto the last coefficient.
struct CNaturalOrder {
    uint8_t index[64 + 16];
    CNaturalOrder()
    {
        int k = 0;
        for (int s = 0; s < 15; ++s) {
            for (int i = 0; i < 8; ++i) {
                const int j = s - i;
                if (j < 0 || j > 7)
                    continue;
                const int row = s % 2 ? i : j, col = s % 2 ? j : i;
                index[k++] = uint8_t(row * 8 + col);
            }
        }
        for (int i = 64; i < 80; ++i)
            index[i] = 63;
    }
};
const CNaturalOrder kNatural;

enum : int { kMcuOk = 0, kMcuBadCode = 1, kMcuDataEnd = 2 };

inline bool FitsShort(int64_t v)
{
    return v >= INT16_MIN && v <= INT16_MAX;
}

// The library's 2x2 transform without the DC, which its result depends on
// only through a sum: column 0's first pass gives 4 * dc + a[row], and the
// second pass adds or subtracts t[row] for the two columns. The library's
// vector code holds the products and the first pass in 16 bits and the
// second pass in 32, so where a block leaves those ranges (corrupt data
// only) the two could differ, and false leaves the picture to the library.
bool TwoByTwoTerms(const int16_t* coef, const int16_t* quant, int32_t* out)
{
    static constexpr int kColumns[4] = {1, 3, 5, 7};
    bool fits = true;
    int64_t ws[2][8] = {};
    auto z = [&](int r, int c) {
        const int64_t v = int64_t(coef[r * 8 + c]) * quant[r * 8 + c];
        fits = fits && FitsShort(v);
        return v;
    };
    auto odd = [&](int c) { return z(7, c) * -5906 + z(5, c) * 6967 + z(3, c) * -10426 + z(1, c) * 29692; };
    const int64_t odd0 = odd(0);
    const int64_t terms[2] = {(odd0 + 4096) >> 13, (-odd0 + 4096) >> 13};
    for (int c : kColumns) {
        const int64_t even = z(0, c) * 32768;
        const int64_t o = odd(c);
        ws[0][c] = (even + o + 4096) >> 13;
        ws[1][c] = (even - o + 4096) >> 13;
        fits = fits && FitsShort(ws[0][c]) && FitsShort(ws[1][c]);
    }
    if (!fits || !FitsShort(terms[0]) || !FitsShort(terms[1]))
        return false;
    out[0] = int32_t(terms[0]);
    out[1] = int32_t(terms[1]);
    for (int r = 0; r < 2; ++r)
        out[2 + r] = int32_t(ws[r][7] * -5906 + ws[r][5] * 6967 + ws[r][3] * -10426 + ws[r][1] * 29692);
    return true;
}

class CMcuDecoder {
public:
    CMcuDecoder(const CLayout& layout, const uint8_t* bytes) : l(layout), data(bytes) {}

    // Decodes the MCU at `pos` into `record` (its position and predictors
    // first); `pos` and `pred` advance only on success.
    int Decode(uint64_t& pos, uint64_t endBits, uint32_t* pred, int32_t* record)
    {
        CBitReader bits(data, pos);
        uint32_t dc[3] = {pred[0], pred[1], pred[2]};
        record[0] = int32_t(uint32_t(pos));
        for (int c = 0; c < 3; ++c)
            record[1 + c] = int32_t(dc[c]);
        for (int b = 0; b < l.blocks; ++b) {
            if (bits.Position(data) > endBits)
                return kMcuDataEnd;
            const int c = l.blockComp[b];
            const CComponent& comp = l.comp[c];
            int32_t diff = 0;
            int32_t* field = record + l.recordField[b];
            const bool ok = comp.scaled == 2 ? Block<true>(l.dc[comp.dcTable], l.ac[comp.acTable], bits, diff)
                                             : Block<false>(l.dc[comp.dcTable], l.ac[comp.acTable], bits, diff);
            if (!ok)
                return kMcuBadCode;
            dc[c] += uint32_t(diff);
            field[0] = int32_t(dc[c]);
            if (comp.scaled == 2) {
                const bool fits = TwoByTwoTerms(coef, comp.quant, field + 1);
                std::memset(coef, 0, sizeof coef);
                if (!fits)
                    return kMcuBadCode;
            }
        }
        const uint64_t end = bits.Position(data);
        if (end > endBits)
            return kMcuDataEnd;
        pos = end;
        for (int c = 0; c < 3; ++c)
            pred[c] = dc[c];
        return kMcuOk;
    }

private:
    // One block; a coefficient takes at most 16 + 15 bits, so one refill
    // below 32 bits is enough for each.
    template <bool kStore>
    bool Block(const CHuffman& dcTable, const CHuffman& acTable, CBitReader& bits, int32_t& diff)
    {
        bits.Refill();
        int length = 0;
        const int size = dcTable.Decode(bits.buffer, length);
        if (size < 0)
            return false;
        bits.Skip(length);
        if (size) {
            diff = Extend(uint32_t(bits.buffer >> (64 - size)), size);
            bits.Skip(size);
        }
        for (int k = 1; k < 64; ++k) {
            if (bits.count < 32)
                bits.Refill();
            const int32_t e = acTable.acFast[bits.buffer >> (64 - kFastBits)];
            if (e) {
                k += (e >> 8) & 15;
                if constexpr (kStore)
                    coef[kNatural.index[k]] = int16_t(e >> 16);
                bits.Skip(e & 255);
                continue;
            }
            const int symbol = acTable.Decode(bits.buffer, length);
            if (symbol < 0)
                return false;
            const int run = symbol >> 4, magnitude = symbol & 15;
            bits.Skip(length);
            if (magnitude) {
                k += run;
                const int32_t value = Extend(uint32_t(bits.buffer >> (64 - magnitude)), magnitude);
                if constexpr (kStore)
                    coef[kNatural.index[k]] = int16_t(value);
                bits.Skip(magnitude);
            } else {
                if (run != 15)
                    break;
                k += 15;
            }
        }
        return true;
    }

    const CLayout& l;
    const uint8_t* data;
    int16_t coef[64] = {};
};

// ---- Chunks and how they join ----

struct CChunk {
    uint64_t begin = 0, end = 0; // the region, in bits
    std::vector<int32_t> own;    // MCUs decoded from the region's start (or a later guess)
    std::vector<int32_t> extra;  // MCUs decoded past the region's end
    uint64_t pos = 0;            // after the last decoded MCU
    uint32_t pred[3] = {};
    bool open = false;           // stopped at a region's end: decoding may go on
    size_t target = 0;           // the chunk whose region the extra MCUs reach into
    bool met = false;            // an extra MCU start met one of target's own
    size_t meetIndex = 0;
    uint32_t meetPred[3] = {};
    // Filled when the chunks are joined.
    bool used = false;
    size_t validFrom = 0;
    uint64_t firstMcu = 0;
    uint32_t offset[3] = {};

    size_t OwnCount(int stride) const { return own.size() / size_t(stride); }
    size_t ExtraCount(int stride) const { return extra.size() / size_t(stride); }
    size_t Valid(int stride) const { return OwnCount(stride) - validFrom + ExtraCount(stride); }
    const int32_t* Record(size_t t, int stride) const
    {
        const size_t ownValid = OwnCount(stride) - validFrom;
        return t < ownValid ? own.data() + (validFrom + t) * size_t(stride)
                            : extra.data() + (t - ownValid) * size_t(stride);
    }
};

class CParallelDecode {
public:
    CParallelDecode(const CLayout& layout, const CCleanData& clean, int threadCount, size_t chunkBytes)
        : l(layout), data(clean.bytes.get()), segments(clean.segments), threads(threadCount), chunkSize(chunkBytes)
    {
        total = uint64_t{l.mcuCols} * l.mcuRows;
        endBits = uint64_t(segments.back().end) * 8;
        budget = int64_t(total) * 2 + 4096;
    }

    bool Run(std::vector<std::vector<uint8_t>>& planes)
    {
        if (l.restartInterval > 0) {
            const uint64_t intervals = (total + uint64_t(l.restartInterval) - 1) / uint64_t(l.restartInterval);
            if (intervals != segments.size())
                return false;
            const size_t count = std::min<size_t>(segments.size(), size_t(threads) * 4);
            chunks.resize(count);
            if (!RunParallel(count, threads, [&](size_t i) { return Intervals(i, count); }))
                return false;
        } else {
            // A few chunks per thread for balance.
            const uint64_t bytes = segments.back().end;
            const size_t count = size_t(std::clamp<uint64_t>(bytes / chunkSize, 1, uint64_t(threads) * 4));
            chunks.resize(count);
            for (size_t i = 0; i < count; ++i) {
                chunks[i].begin = bytes * i / count * 8;
                chunks[i].end = i + 1 == count ? endBits : bytes * (i + 1) / count * 8;
            }
            if (!RunParallel(count, threads, [&](size_t i) { return Guess(i); }))
                return false;
            if (!RunParallel(count - 1, threads, [&](size_t i) {
                    Overrun(chunks[i], i + 1);
                    return true;
                }))
                return false;
            if (!Join())
                return false;
        }
        return Place(planes);
    }

private:
    // Room for `records` more MCU records, within the bound all chunks share.
    bool Spend(int64_t records) { return (budget -= records) >= 0; }

    // Appends one MCU to `list`, kept only when the result is kMcuOk.
    int Step(CMcuDecoder& decoder, std::vector<int32_t>& list, uint64_t& pos, uint64_t end, uint32_t* pred)
    {
        const size_t at = list.size();
        list.resize(at + size_t(l.stride));
        const int result = decoder.Decode(pos, end, pred, list.data() + at);
        if (result != kMcuOk)
            list.resize(at);
        return result;
    }

    // A group of restart intervals: each starts afresh at its own segment
    // and must fill it to its last byte.
    bool Intervals(size_t i, size_t count)
    {
        CChunk& chunk = chunks[i];
        const size_t first = segments.size() * i / count, last = segments.size() * (i + 1) / count;
        chunk.used = true;
        chunk.firstMcu = uint64_t(first) * uint64_t(l.restartInterval);
        const uint64_t lastMcu = std::min<uint64_t>(total, uint64_t(last) * uint64_t(l.restartInterval));
        // An MCU takes at least two bits a block: no more room than the bytes can fill.
        const uint64_t room = uint64_t(segments[last - 1].end - segments[first].begin) * 4 + 1;
        chunk.own.reserve(size_t(std::min(lastMcu - chunk.firstMcu, room)) * size_t(l.stride));
        CMcuDecoder decoder(l, data);
        for (size_t s = first; s < last; ++s) {
            const uint64_t mcus = std::min<uint64_t>(uint64_t(l.restartInterval), total - s * uint64_t(l.restartInterval));
            if (!Spend(int64_t(mcus)))
                return false;
            uint64_t pos = uint64_t(segments[s].begin) * 8;
            const uint64_t end = uint64_t(segments[s].end) * 8;
            uint32_t pred[3] = {};
            for (uint64_t m = 0; m < mcus; ++m)
                if (Step(decoder, chunk.own, pos, end, pred) != kMcuOk)
                    return false;
            if ((pos + 7) / 8 != segments[s].end)
                return false;
        }
        return true;
    }

    // The region decoded from its start as if an MCU began there; after a
    // code that cannot be, the guess starts again at the next byte. The
    // first chunk is no guess, and a bad code there is the end.
    bool Guess(size_t i)
    {
        CChunk& chunk = chunks[i];
        CMcuDecoder decoder(l, data);
        uint64_t start = chunk.begin;
        const size_t cap = size_t(total + 1) * size_t(l.stride);
        int64_t spent = 0;
        // Room for the region's share of the MCUs and a little more, so the
        // records rarely move.
        const uint64_t share = total * (chunk.end - chunk.begin) / std::max<uint64_t>(endBits, 1);
        chunk.own.reserve(size_t(std::min<uint64_t>(share + share / 4 + 64, total + 1)) * size_t(l.stride));
        while (start < chunk.end) {
            uint64_t pos = start;
            uint32_t pred[3] = {};
            chunk.own.clear();
            int result = kMcuOk;
            while (pos < chunk.end && chunk.own.size() < cap) {
                if (++spent % 1024 == 0 && !Spend(1024))
                    return false;
                result = Step(decoder, chunk.own, pos, endBits, pred);
                if (result != kMcuOk)
                    break;
            }
            chunk.pos = pos;
            std::copy(pred, pred + 3, chunk.pred);
            if (result == kMcuBadCode && i > 0) {
                start = (pos / 8 + 1) * 8;
                continue;
            }
            chunk.open = result == kMcuOk && pos >= chunk.end;
            return true;
        }
        chunk.own.clear();
        return true;
    }

    // Decodes on from where `chunk` stopped until an MCU starts where one of
    // chunk k's own does, or past k's region.
    void Overrun(CChunk& chunk, size_t k)
    {
        chunk.target = k;
        if (!chunk.open)
            return;
        const CChunk& next = chunks[k];
        const size_t records = next.OwnCount(l.stride);
        const size_t cap = size_t(total + 1) * size_t(l.stride);
        CMcuDecoder decoder(l, data);
        size_t j = 0;
        int64_t spent = 0;
        while (chunk.pos < next.end) {
            while (j < records && uint64_t(uint32_t(next.own[j * size_t(l.stride)])) < chunk.pos)
                ++j;
            if (j < records && uint64_t(uint32_t(next.own[j * size_t(l.stride)])) == chunk.pos) {
                chunk.met = true;
                chunk.meetIndex = j;
                std::copy(chunk.pred, chunk.pred + 3, chunk.meetPred);
                return;
            }
            if (chunk.extra.size() >= cap || (++spent % 1024 == 0 && !Spend(1024)) ||
                Step(decoder, chunk.extra, chunk.pos, endBits, chunk.pred) != kMcuOk) {
                chunk.open = false;
                return;
            }
        }
    }

    // Follows the true decode from the first chunk through the meetings,
    // decoding on in order where a chunk was never met.
    bool Join()
    {
        size_t cur = 0;
        chunks[0].used = true;
        while (true) {
            CChunk& c = chunks[cur];
            const uint64_t have = c.firstMcu + c.Valid(l.stride);
            if (have >= total)
                return EndsAtData(c, total - c.firstMcu);
            if (c.met) {
                CChunk& k = chunks[c.target];
                k.used = true;
                k.validFrom = c.meetIndex;
                k.firstMcu = have;
                const int32_t* record = k.own.data() + c.meetIndex * size_t(l.stride);
                for (int ch = 0; ch < 3; ++ch)
                    k.offset[ch] = c.offset[ch] + c.meetPred[ch] - uint32_t(record[1 + ch]);
                cur = c.target;
                continue;
            }
            if (!c.open || c.target + 1 >= chunks.size())
                return false;
            Overrun(c, c.target + 1);
        }
    }

    // The last MCU, the picture's, must end in the scan's last byte.
    bool EndsAtData(const CChunk& c, uint64_t count)
    {
        const uint64_t end = count < c.Valid(l.stride) ? uint64_t(uint32_t(c.Record(size_t(count), l.stride)[0])) : c.pos;
        return (end + 7) / 8 == segments.back().end;
    }

    // Every MCU's samples into the components' planes.
    bool Place(std::vector<std::vector<uint8_t>>& planes)
    {
        static const struct CRange {
            uint8_t limit[1024];
            CRange()
            {
                for (int t = 0; t < 1024; ++t)
                    limit[t] = uint8_t(t < 128 ? 128 + t : t < 512 ? 255 : t < 896 ? 0 : t - 896);
            }
        } range;
        uint32_t planeWidth[3] = {};
        planes.resize(size_t(l.components));
        for (int c = 0; c < l.components; ++c) {
            const CComponent& comp = l.comp[c];
            planeWidth[c] = l.mcuCols * uint32_t(comp.h * comp.scaled);
            planes[size_t(c)].assign(size_t(planeWidth[c]) * l.mcuRows * uint32_t(comp.v * comp.scaled), 0);
        }
        return RunParallel(chunks.size(), threads, [&](size_t i) {
            const CChunk& chunk = chunks[i];
            if (!chunk.used)
                return true;
            const size_t count = std::min<uint64_t>(chunk.Valid(l.stride), total - std::min(total, chunk.firstMcu));
            for (size_t t = 0; t < count; ++t) {
                const int32_t* record = chunk.Record(t, l.stride);
                const uint64_t mcu = chunk.firstMcu + t;
                const uint32_t mx = uint32_t(mcu % l.mcuCols), my = uint32_t(mcu / l.mcuCols);
                for (int b = 0; b < l.blocks; ++b) {
                    const int c = l.blockComp[b];
                    const CComponent& comp = l.comp[c];
                    const int32_t* field = record + l.recordField[b];
                    const int32_t dc = int16_t(uint32_t(field[0]) + chunk.offset[c]);
                    const int32_t z = dc * int32_t(comp.quant[0]);
                    const uint32_t bx = mx * uint32_t(comp.h) + uint32_t(l.blockH[b]);
                    const uint32_t by = my * uint32_t(comp.v) + uint32_t(l.blockV[b]);
                    uint8_t* plane = planes[size_t(c)].data();
                    if (comp.scaled == 1) {
                        plane[size_t(by) * planeWidth[c] + bx] = range.limit[((z + 4) >> 3) & 1023];
                        continue;
                    }
                    // Within the ranges the library's vector code keeps to, as above.
                    if (!FitsShort(z))
                        return false;
                    for (int r = 0; r < 2; ++r) {
                        const int64_t ws = int64_t(z) * 4 + field[1 + r];
                        const int64_t even = ws * 32768, odd = field[3 + r];
                        if (!FitsShort(ws) || even + odd < INT32_MIN || even + odd > INT32_MAX ||
                            even - odd < INT32_MIN || even - odd > INT32_MAX)
                            return false;
                        // Beyond +-512 the plain code's table wraps round where the
                        // vector code saturates.
                        const int64_t left = (even + odd + (1 << 19)) >> 20, right = (even - odd + (1 << 19)) >> 20;
                        if (left < -512 || left > 511 || right < -512 || right > 511)
                            return false;
                        uint8_t* out = plane + size_t(by * 2 + uint32_t(r)) * planeWidth[c] + bx * 2;
                        out[0] = range.limit[left & 1023];
                        out[1] = range.limit[right & 1023];
                    }
                }
            }
            return true;
        });
    }

    const CLayout& l;
    const uint8_t* data;
    const std::vector<CSegment>& segments;
    int threads;
    size_t chunkSize;
    uint64_t total = 0;
    uint64_t endBits = 0;
    std::atomic<int64_t> budget{0};
    std::vector<CChunk> chunks;
};

// The library's integer YCbCr tables.
struct CColourTables {
    int crR[256], cbB[256];
    int32_t crG[256], cbG[256];
    CColourTables()
    {
        constexpr int64_t kHalf = int64_t{1} << 15;
        auto fix = [](double x) { return int64_t(x * 65536 + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const int64_t x = i - 128;
            crR[i] = int((fix(1.40200) * x + kHalf) >> 16);
            cbB[i] = int((fix(1.77200) * x + kHalf) >> 16);
            crG[i] = int32_t(-fix(0.71414) * x);
            cbG[i] = int32_t(-fix(0.34414) * x + kHalf);
        }
    }
};

inline uint8_t Clamp(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

int CJpegDcPreview::ThreadsBesideFullDecode()
{
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores <= 2)
        return 0;
    return int(std::min(cores - 1, 16u));
}

int CJpegDcPreview::Decode(const uint8_t* data, size_t size, IJpegRowSink& sink, int threads,
                           const CImageLimits& limits, size_t chunkBytes)
{
    // Bit positions are kept in 32 bits.
    if (!data || size < 4 || size > kMaxBytes || threads < 1)
        return kImageUnsupported;
    std::vector<std::vector<uint8_t>> planes;
    std::unique_ptr<CLayout> layout(new (std::nothrow) CLayout);
    if (!layout || !ReadLayout(data, size, limits, *layout))
        return kImageUnsupported;
    const CLayout& l = *layout;
    try {
        CCleanData clean;
        if (!Unstuff(data, size, l.entropyStart, l.restartInterval > 0, threads, clean))
            return kImageUnsupported;
        CParallelDecode decode(l, clean, threads, std::max<size_t>(chunkBytes, 1));
        if (!decode.Run(planes))
            return kImageUnsupported;
    } catch (const std::bad_alloc&) {
        return kImageUnsupported;
    }

    static const CColourTables tables;
    const uint32_t width = (l.width + 7) / 8, height = (l.height + 7) / 8;
    int steps[3][2] = {};
    uint32_t planeWidth[3] = {};
    for (int c = 0; c < l.components; ++c) {
        const CComponent& comp = l.comp[c];
        steps[c][0] = l.hMax / (comp.h * comp.scaled);
        steps[c][1] = l.vMax / (comp.v * comp.scaled);
        planeWidth[c] = l.mcuCols * uint32_t(comp.h * comp.scaled);
    }
    // The sink's pixels: blue, green, red, and 255 for 4-byte pixels.
    const size_t bytes = sink.PixelBytes() == 4 ? 4 : 3;
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[size_t(width) * bytes]);
    // Each output column's sample in every component's plane.
    std::unique_ptr<uint32_t[]> columns(new (std::nothrow) uint32_t[size_t(width) * 3]);
    if (!scratch || !columns)
        return kImageUnsupported;
    for (int c = 0; c < l.components; ++c)
        for (uint32_t x = 0; x < width; ++x)
            columns[size_t(c) * width + x] = x / uint32_t(steps[c][0]);
    const uint32_t* cbColumn = columns.get() + width;
    const uint32_t* crColumn = columns.get() + 2 * size_t(width);
    const int status = sink.Begin(width, height);
    if (status != kImageOk)
        return status;
    for (uint32_t y = 0; y < height; ++y) {
        if (!sink.WantsRow(y))
            continue;
        uint8_t* row = sink.RowTarget(y);
        if (!row)
            row = scratch.get();
        const uint8_t* luma = planes[0].data() + size_t(y / uint32_t(steps[0][1])) * planeWidth[0];
        if (l.components == 1) {
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t* pixel = row + bytes * x;
                pixel[0] = pixel[1] = pixel[2] = luma[x];
                if (bytes == 4)
                    pixel[3] = 255;
            }
        } else {
            const uint8_t* cb = planes[1].data() + size_t(y / uint32_t(steps[1][1])) * planeWidth[1];
            const uint8_t* cr = planes[2].data() + size_t(y / uint32_t(steps[2][1])) * planeWidth[2];
            for (uint32_t x = 0; x < width; ++x) {
                const int Y = luma[x];
                const int u = cb[cbColumn[x]], v = cr[crColumn[x]];
                uint8_t* pixel = row + bytes * x;
                pixel[0] = Clamp(Y + tables.cbB[u]);
                pixel[1] = Clamp(Y + int((tables.cbG[u] + tables.crG[v]) >> 16));
                pixel[2] = Clamp(Y + tables.crR[v]);
                if (bytes == 4)
                    pixel[3] = 255;
            }
        }
        sink.Row(y, row);
    }
    return kImageOk;
}

int DecodeJpegPreview(std::FILE* file, IJpegRowSink& sink, IProgress* progress, const CImageLimits& limits,
                      const CJpegDecodeOptions& options)
{
    const int threads = CJpegDcPreview::ThreadsBesideFullDecode();
    const long start = file ? std::ftell(file) : -1;
    if (threads >= 2 && options.scaleDenominator == 8 && start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (end > start && uint64_t(end - start) <= CJpegDcPreview::kMaxBytes && std::fseek(file, start, SEEK_SET) == 0) {
            const size_t size = size_t(end - start);
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
            if (bytes && std::fread(bytes.get(), 1, size, file) == size) {
                const int status = CJpegDcPreview::Decode(bytes.get(), size, sink, threads, limits);
                if (status != kImageUnsupported)
                    return status;
            }
        }
        if (std::fseek(file, start, SEEK_SET) != 0)
            return kImageFailed;
    }
    return DecodeJpeg(file, sink, progress, limits, options);
}

} // namespace vorlinde
