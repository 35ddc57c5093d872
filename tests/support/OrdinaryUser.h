#pragma once
// Root reads and writes every file whatever its permissions, and CI runs the tests as root. A
// test of what the program does with a file its user may not read becomes an ordinary user for
// as long as it needs: the test's folder is handed to that user, and root's rights come back
// when the object ends. A test not run as root is an ordinary user already.
#include <string>
#include <sys/types.h>

namespace testsupport {

class AsOrdinaryUser {
public:
    // `folder` and everything in it is given to the ordinary user ("nobody").
    explicit AsOrdinaryUser(const std::string& folder);
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // False when the process runs as root and may not give its rights up here.
    bool Active() const { return active_; }

private:
    bool active_ = false;
    bool switched_ = false;
    gid_t oldGid_ = 0;
};

} // namespace testsupport
