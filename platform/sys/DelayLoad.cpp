#include "platform/sys/DelayLoad.h"

#include "platform/sys/Folders.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <vector>

namespace sys {

DelayLoad::DelayLoad(std::string fileName) : fileName_(std::move(fileName)) {}

DelayLoad::~DelayLoad() {
    // Libraries stay loaded for the rest of the run, as delay-loaded DLLs do: code of theirs
    // may still be referenced by objects that outlive this binder.
}

void* DelayLoad::resolve(const char* symbol) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!handle_) {
        std::vector<std::string> candidates;
        if (const char* bin = std::getenv("MORVANE_BIN_DIR"); bin && *bin)
            candidates.push_back(std::string(bin) + "/" + fileName_);
        candidates.push_back(executableDir() + "/" + fileName_);
        candidates.push_back(fileName_);
        std::string lastError;
        for (const auto& c : candidates) {
            if (c.find('/') != std::string::npos && !std::filesystem::exists(c)) continue;
            handle_ = ::dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle_) break;
            const char* e = ::dlerror();
            lastError = e ? e : "";
        }
        if (!handle_)
            throw BindError("The library " + fileName_ + " could not be loaded." +
                            (lastError.empty() ? "" : " (" + lastError + ")"));
    }
    ::dlerror();
    void* p = ::dlsym(handle_, symbol);
    // dlsym also finds names of the libraries this one links (the platform's, the C library's);
    // only the library's own exports are bound, as GetProcAddress binds a DLL's.
    link_map* own = nullptr;
    link_map* owner = nullptr;
    Dl_info info{};
    if (p && (::dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
              !::dladdr1(p, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != own))
        p = nullptr;
    if (!p)
        throw BindError("The entry point " + std::string(symbol) + " was not found in the library " +
                        fileName_ + ".");
    return p;
}

} // namespace sys
