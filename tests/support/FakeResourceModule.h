/*
 * Answers bitmap lookups by id from byte vectors that a test registers beforehand, handing out
 * pointers into its own storage instead of copies.
 */
#pragma once

// A resource module whose bitmaps are byte vectors held in memory.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ResourceModule.h"

namespace vorlinde::test {

class FakeResourceModule final : public platform::IResourceModule {
public:
    void AddBitmap(unsigned id, std::vector<uint8_t> bytes) { bitmaps_[id] = std::move(bytes); }

    // On a miss neither output is written. On a hit the pointer stays valid until the same id is
    // added again or the module is destroyed.
    bool FindBitmap(unsigned id, const uint8_t** data, size_t* size) const override
    {
        const auto it = bitmaps_.find(id);
        if (it == bitmaps_.end())
            return false;
        *data = it->second.data();
        *size = it->second.size();
        return true;
    }

private:
    std::map<unsigned, std::vector<uint8_t>> bitmaps_;
};

} // namespace vorlinde::test
