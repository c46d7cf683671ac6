#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlinde {

// Standard base64 (RFC 4648 alphabet, "=" padding), appended to out.
void AppendBase64(const uint8_t* data, std::size_t size, std::string& out);

// Characters AppendBase64 writes for size bytes.
constexpr std::size_t Base64Length(std::size_t size) { return (size + 2) / 3 * 4; }

} // namespace vorlinde
