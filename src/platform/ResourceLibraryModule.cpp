#include "platform/ResourceLibraryModule.h"

#include "platform/DynamicLibrary.h"
#include "resources/ResourceFormats.h"

namespace vorlinde::platform {

std::unique_ptr<CResourceLibraryModule> CResourceLibraryModule::Load(std::string* reason)
{
    std::string why;
    void* library = OpenDynamicLibrary(SharedLibraryFileName("VorlindeRes"), &why);
    if (!library) {
        if (reason)
            *reason = why;
        return nullptr;
    }
    auto find = reinterpret_cast<FindFunction>(DynamicSymbol(library, res::kResFindSymbol));
    if (!find) {
        CloseDynamicLibrary(library);
        if (reason)
            *reason = "not a resource library";
        return nullptr;
    }
    return std::unique_ptr<CResourceLibraryModule>(new CResourceLibraryModule(library, find));
}

// The library stays loaded for the rest of the process: the toolkit it links
// keeps data of its own that an unload would strand.
CResourceLibraryModule::~CResourceLibraryModule() = default;

bool CResourceLibraryModule::FindBitmap(unsigned id, const uint8_t** data, size_t* size) const
{
    const VorlindeResource* found = find(res::kResBitmap, id);
    if (!found || !data || !size)
        return false;
    *data = found->data;
    *size = found->size;
    return true;
}

} // namespace vorlinde::platform
