#pragma once
// Reading a table file's rows before anyone opens it: a program that knows early which tables
// it will open (the log book at start-up) has them read on a thread of its own while it does
// other work. The read is a load as an open's (RowLoader.h: in parts where large, with the
// file's own field layout, a large file quick_checked beside), all inside one read transaction
// on read-only connections.
// The next open of that path takes the rows (and the check's finding) only when they are what
// a read at that moment would give: the read ahead ran to its end; the file is the same file
// (device, inode) with the same size, modification time and change time; and its header's
// change counter and its field layout are those the read ahead saw, looked at once the
// table's own connection holds the file and has played back any journal a crash left. Any
// other open of the path (another file there now, a table opened inside a transaction, rows
// handed over) waits for the read ahead to end and drops it; so does the first open of
// another file of the same folder. A read-only connection cannot play a journal back, so a
// file a crash left a journal beside is never read ahead: the read fails and the open reads as
// always. What a table holds and every error it tells thus never depend on a read ahead.
// The read belongs to whoever started it: the end of its TReadAhead stops it at once (every
// connection of the read is interrupted) and drops what no open took.
#include "platform/db/FieldDefs.h"
#include "platform/db/RowLoader.h"

#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace db {

namespace detail {
class TAhead;
}

class TReadAhead {
public:
    TReadAhead() = default;
    // Starts reading the table file at `tablePath` (a regular file under exactly that name;
    // nothing happens otherwise, nor when that path is being read ahead already). Never throws.
    explicit TReadAhead(const std::string& tablePath);
    ~TReadAhead() { Drop(); }
    TReadAhead(TReadAhead&& other) noexcept = default;
    TReadAhead& operator=(TReadAhead&& other) noexcept;
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;
    // Stops the read at once and drops what it read, unless an open took it already.
    void Drop() noexcept;

private:
    std::shared_ptr<detail::TAhead> ahead_;
};

namespace detail {

// For TTable's open of `path`, attached to `conn` as `schema` with `fields` read from it:
// the rows read ahead when they are provably what a read now gives and `usable` (the
// connection is outside a transaction); nothing otherwise. An open of another path of the
// same folder drops that folder's reads ahead. Waits for a read ahead of the path to end.
std::optional<TLoadedRows> TakeReadAhead(const std::string& path, sqlite3* conn, const std::string& schema,
                                         const TFields& fields, bool usable) noexcept;
// Stops any read ahead of `path` and drops it.
void DropReadAhead(const std::string& path) noexcept;

bool SameFields(const TFields& a, const TFields& b);

} // namespace detail
} // namespace db
