#pragma once
// No exception may cross the C boundary of the library: a failure inside (a full memory, a
// file-system error) becomes the function's failure result.
#include <new>
#include <string>

namespace pellivar {

template <class R, class F>
R guarded(R failure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The same for the listing functions, which report a full memory with their own code.
template <class R, class F>
R guardedAlloc(R failure, R noMemory, F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return noMemory;
    } catch (...) {
        return failure;
    }
}

inline std::string str(const char* s) { return s ? std::string(s) : std::string(); }

} // namespace pellivar
