#pragma once
// Stands in for Windows delay loading: a library is bound by name on the first call of one of
// its functions. A library or entry point that cannot be bound raises BindError, which ends the
// action in the standard error box (the application object catches it), never a crash.
#include <mutex>
#include <stdexcept>
#include <string>

namespace sys {

class BindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DelayLoad {
public:
    // `fileName` is the library's file ("libOstrane.so"); it is looked for beside the
    // executable first, then on the usual search path.
    explicit DelayLoad(std::string fileName);
    ~DelayLoad();
    DelayLoad(const DelayLoad&) = delete;
    DelayLoad& operator=(const DelayLoad&) = delete;

    // The address of `symbol`, loading the library on first use: a name the library itself
    // exports, never one of a library it links. Throws BindError.
    void* resolve(const char* symbol);

    template <class Fn>
    Fn* proc(const char* symbol) {
        return reinterpret_cast<Fn*>(resolve(symbol));
    }

    const std::string& fileName() const { return fileName_; }

private:
    std::string fileName_;
    void* handle_ = nullptr;
    std::mutex mutex_;
};

} // namespace sys
