#pragma once

#include <memory>
#include <string>

#include "platform/ResourceModule.h"

extern "C" struct VorlindeResource;

namespace vorlinde::platform {

// The resource library reached without any toolkit: its bitmaps by id, for
// programs that render without a window (the hotspot sprite strip).
class CResourceLibraryModule final : public IResourceModule {
public:
    // Loads the library by name through the program's library search; null
    // with a reason when it is not there or is not a resource library.
    static std::unique_ptr<CResourceLibraryModule> Load(std::string* reason);
    ~CResourceLibraryModule() override;

    bool FindBitmap(unsigned id, const uint8_t** data, size_t* size) const override;

private:
    using FindFunction = const ::VorlindeResource* (*)(unsigned kind, unsigned id);
    CResourceLibraryModule(void* library, FindFunction find) : library(library), find(find) {}
    [[maybe_unused]] void* library; // never unloaded, see the destructor
    FindFunction find;
};

} // namespace vorlinde::platform
