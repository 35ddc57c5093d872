#include "support/OrdinaryUser.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace testsupport {

AsOrdinaryUser::AsOrdinaryUser(const std::string& folder) {
    if (::geteuid() != 0) {
        active_ = true;
        return;
    }
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* pw = ::getpwnam("nobody")) {
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    bool handed = ::lchown(folder.c_str(), uid, gid) == 0;
    for (auto it = fs::recursive_directory_iterator(folder, ec); handed && !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        handed = ::lchown(it->path().c_str(), uid, gid) == 0;
    if (!handed || ec) return;
    oldGid_ = ::getegid();
    // The group first: once the user is not root it may not change its group any more. The
    // saved user stays root, so root's rights can come back.
    if (::setegid(gid) != 0) return;
    if (::seteuid(uid) != 0) {
        if (::setegid(oldGid_) != 0) std::abort();
        return;
    }
    switched_ = true;
    active_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (!switched_) return;
    // A test process that stayed an ordinary user would fail every later test in odd ways.
    if (::seteuid(0) != 0 || ::setegid(oldGid_) != 0) std::abort();
}

} // namespace testsupport
