#pragma once
// A test seam for a full disk under the table files: SQLite's writes that would grow them fail
// as on a volume without room.
#include <sqlite3.h>

#include <map>
#include <utility>
#include <string>

namespace testsupport {

// SQLite's files under a folder run out of space: a VFS over the default one whose writes that
// would grow those files fail with SQLITE_FULL, as SQLite's own do when the kernel says ENOSPC.
// It must be in place before the tables of the folder are opened; made disarmed, it lets the
// tables be made and opened with room, until Arm.
class TableDiskFull {
public:
    explicit TableDiskFull(std::string folder, bool armed = true) {
        folder_() = std::move(folder);
        armed_() = armed;
        real_() = sqlite3_vfs_find(nullptr);
        vfs_ = *real_();
        vfs_.zName = "diskfull";
        vfs_.xOpen = &open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~TableDiskFull() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_(), 1);
    }

    void Arm(bool on) { armed_() = on; }

private:
    static bool& armed_() {
        static bool a = true;
        return a;
    }
    static std::string& folder_() {
        static std::string f;
        return f;
    }
    static sqlite3_vfs*& real_() {
        static sqlite3_vfs* v = nullptr;
        return v;
    }
    // The methods each wrapped file had, and one wrapped copy per kind of methods (the table
    // files and their journals differ).
    static std::map<sqlite3_file*, const sqlite3_io_methods*>& originals_() {
        static std::map<sqlite3_file*, const sqlite3_io_methods*> m;
        return m;
    }
    static std::map<const sqlite3_io_methods*, sqlite3_io_methods>& wrapped_() {
        static std::map<const sqlite3_io_methods*, sqlite3_io_methods> m;
        return m;
    }
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        const int rc = real_()->xOpen(real_(), name, file, flags, outFlags);
        if (rc != SQLITE_OK || !file->pMethods || !name || std::string(name).rfind(folder_(), 0) != 0) return rc;
        const sqlite3_io_methods* original = file->pMethods;
        auto [it, added] = wrapped_().try_emplace(original, *original);
        if (added) {
            // Only a write that needs new room fails: pages already in the file are rewritten in
            // place, as a rollback does on a full disk.
            it->second.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
                const sqlite3_io_methods* m = originals_().at(f);
                sqlite3_int64 size = 0;
                if (armed_() && (m->xFileSize(f, &size) != SQLITE_OK || offset + amount > size)) return SQLITE_FULL;
                return m->xWrite(f, data, amount, offset);
            };
            it->second.xClose = [](sqlite3_file* f) {
                const sqlite3_io_methods* m = originals_().at(f);
                originals_().erase(f);
                f->pMethods = m;
                return m->xClose(f);
            };
        }
        originals_()[file] = original;
        file->pMethods = &it->second;
        return rc;
    }
    sqlite3_vfs vfs_{};
};

} // namespace testsupport
