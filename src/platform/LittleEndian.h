#pragma once

#include <cstdint>

namespace vorlinde {

// Little-endian field access on raw bytes, whatever the host order: the one
// place file formats (bitmaps, packages, world files, resources) read and
// write their integers. JPEG's and PNG's big-endian fields are at the end.
inline uint16_t LoadLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LoadLe32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline int32_t LoadLe32Signed(const uint8_t* p)
{
    return static_cast<int32_t>(LoadLe32(p));
}

inline void StoreLe32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Appends to any byte container with push_back (vectors, strings, QByteArray).
template <class Bytes>
void AppendLe16(Bytes& out, unsigned value)
{
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(value & 0xFF));
    out.push_back(static_cast<Byte>((value >> 8) & 0xFF));
}

template <class Bytes>
void AppendLe32(Bytes& out, uint32_t value)
{
    using Byte = typename Bytes::value_type;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<Byte>((value >> (8 * i)) & 0xFF));
}

// The big-endian fields: JPEG's segments read them, PNG's chunks write them.
inline uint16_t LoadBe16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t LoadBe32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

template <class Bytes>
void AppendBe32(Bytes& out, uint32_t value)
{
    using Byte = typename Bytes::value_type;
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<Byte>((value >> (8 * i)) & 0xFF));
}

} // namespace vorlinde
