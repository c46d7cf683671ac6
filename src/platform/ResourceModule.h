#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlinde::platform {

// A loaded module's resources, reached by numeric id.
class IResourceModule {
public:
    virtual ~IResourceModule() = default;

    // The bytes of bitmap resource `id` as the module stores them: the
    // information header, its colour masks and colour table, then the bits
    // (no file header). False when the module has no such bitmap. The bytes
    // stay valid as long as the module.
    virtual bool FindBitmap(unsigned id, const uint8_t** data, size_t* size) const = 0;
};

} // namespace vorlinde::platform
