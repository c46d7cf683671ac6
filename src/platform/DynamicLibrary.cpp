#include "platform/DynamicLibrary.h"

#include <cstddef>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#endif

namespace vorlinde::platform {

namespace {

#if defined(__linux__)
// The folders the dynamic linker would search for a library the program
// itself asks for: LD_LIBRARY_PATH, the program's run path ($ORIGIN and
// $ORIGIN/../lib expanded) and the system folders. Asked for explicitly
// because dlopen takes the run path of whatever object calls it, and a
// sanitizer's dlopen wrapper is such an object.
std::vector<std::string> ProgramSearchFolders()
{
    std::vector<std::string> folders;
    void* program = ::dlopen(nullptr, RTLD_NOW);
    if (!program)
        return folders;
    Dl_serinfo size{};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
        info->dls_size = size.dls_size;
        info->dls_cnt = size.dls_cnt;
        if (::dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) {
                if (info->dls_serpath[i].dls_name && *info->dls_serpath[i].dls_name)
                    folders.emplace_back(info->dls_serpath[i].dls_name);
            }
        }
    }
    ::dlclose(program);
    return folders;
}
#endif

} // namespace

void* OpenDynamicLibrary(const std::string& path, std::string* reason)
{
#if defined(_WIN32)
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (!module)
        *reason = "LoadLibrary failed with error " + std::to_string(::GetLastError());
    return reinterpret_cast<void*>(module);
#else
    void* handle = nullptr;
#if defined(__linux__)
    // A bare name is looked for along the program's own search path first,
    // then by the linker's cache of system libraries.
    if (path.find('/') == std::string::npos) {
        for (const std::string& folder : ProgramSearchFolders()) {
            const std::string candidate = folder + "/" + path;
            if (::access(candidate.c_str(), F_OK) == 0) {
                handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
                if (handle)
                    return handle;
            }
        }
    }
#endif
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = ::dlerror();
        *reason = text ? text : "dlopen failed";
    }
    return handle;
#endif
}

void* DynamicSymbol(void* handle, const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return ::dlsym(handle, name);
#endif
}

void CloseDynamicLibrary(void* handle)
{
#if defined(_WIN32)
    ::FreeLibrary(static_cast<HMODULE>(handle));
#else
    ::dlclose(handle);
#endif
}

std::string SharedLibraryFileName(const std::string& base)
{
#if defined(_WIN32)
    return base + ".dll";
#elif defined(__APPLE__)
    return "lib" + base + ".dylib";
#else
    return "lib" + base + ".so";
#endif
}

} // namespace vorlinde::platform
