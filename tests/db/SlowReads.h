/*
 * Wraps the process's default SQLite VFS: the constructor copies its table, swaps in its own xOpen
 * and registers the copy as the default. Each file SQLite opens through it is one block, a File
 * header first and the base VFS's own file record right after it. Every method but xRead only
 * forwards to that inner record; xRead also counts the read and, while slowed, sleeps 2 ms first.
 * The destructor unregisters the copy and makes the base VFS the default again.
 */
#pragma once
// A disk whose reads are slow, as a worn stick's: while it lives, every SQLite connection of the
// process reads its files through it, and while it is slowed each read waits before it is
// done. It counts the reads, so a test tells by them how far a read got.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace dbtest {

class SlowReads {
public:
    SlowReads() {
        base_ = sqlite3_vfs_find(nullptr);
        // Copying the whole base table keeps every call not set below going straight to the base
        // VFS; only the name, file size, app data and xOpen differ.
        vfs_ = *base_;
        vfs_.zName = "slow-reads";
        // SQLite allocates szOsFile bytes for each open file, so this room holds the header plus
        // the base's record, which realOf finds at offset sizeof(File).
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = open;
        // Version 1 tells SQLite not to call the later members (shared memory, fetch), which stay
        // null here.
        methods_.iVersion = 1;
        methods_.xClose = [](sqlite3_file* f) {
            sqlite3_file* real = realOf(f);
            // A null inner pMethods means the base never opened the file, so there is nothing to
            // close; clearing the outer pMethods afterwards marks this file closed too.
            const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
            f->pMethods = nullptr;
            return rc;
        };
        methods_.xRead = [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
            SlowReads& self = *static_cast<File*>(static_cast<void*>(f))->owner;
            // The count is atomic and is raised before the wait, so a test polling Reads() from
            // another thread sees a read as soon as it starts.
            ++self.reads_;
            if (self.slow_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return realOf(f)->pMethods->xTruncate(realOf(f), n); };
        methods_.xSync = [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return realOf(f)->pMethods->xFileSize(realOf(f), n); };
        methods_.xLock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); };
        methods_.xUnlock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
        };
        // Registered as the default, so every connection opened afterwards without naming a VFS
        // reads through this one.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SlowReads() {
        sqlite3_vfs_unregister(&vfs_);
        // Unregistering the default would otherwise leave some other VFS, or none, as the default.
        sqlite3_vfs_register(base_, 1);
    }
    SlowReads(const SlowReads&) = delete;
    SlowReads& operator=(const SlowReads&) = delete;

    void Slow(bool slow) { slow_.store(slow); }
    long Reads() const { return reads_.load(); }

private:
    struct File {
        sqlite3_file base;
        SlowReads* owner;
    };
    static sqlite3_file* realOf(sqlite3_file* f) {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
    }
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<SlowReads*>(vfs->pAppData);
        auto* file = static_cast<File*>(static_cast<void*>(f));
        // Cleared first so that, if the base's xOpen fails, SQLite sees no methods and never calls
        // xClose; they are set only once the inner file is open.
        file->base.pMethods = nullptr;
        file->owner = self;
        sqlite3_file* real = realOf(f);
        real->pMethods = nullptr;
        const int rc = self->base_->xOpen(self->base_, name, real, flags, outFlags);
        if (real->pMethods) file->base.pMethods = &self->methods_;
        return rc;
    }

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    std::atomic<bool> slow_{false};
    std::atomic<long> reads_{0};
};

} // namespace dbtest
