#pragma once
// Stands in for the data-set components' database exception (EDatabaseError, EDBEngineError).
// Every failure of the table layer surfaces as this one class, so a caller's catch around a
// table operation sees all of them; the code is SQLite's extended result code, or 0 when the
// layer itself refused (a closed table, a bad field name, a value the field cannot hold).
// The message is the layer's own English; a failure the user may meet in the program's normal
// use also carries its kind and the table file, from which the program words it in its language.
#include <stdexcept>
#include <string>

namespace db {

enum class TableFault {
    Other,   // no kind the program words itself: the message is all there is
    Missing, // the table file does not exist (removed under the program, or never made)
};

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const std::string& message, int code = 0)
        : std::runtime_error(message), code_(code) {}
    EDatabaseError(TableFault fault, const std::string& tablePath, const std::string& message, int code = 0)
        : std::runtime_error(message), code_(code), fault_(fault), tablePath_(tablePath) {}
    int code() const { return code_; }
    TableFault fault() const { return fault_; }
    // The table file the failure concerns; empty for TableFault::Other.
    const std::string& tablePath() const { return tablePath_; }

private:
    int code_;
    TableFault fault_ = TableFault::Other;
    std::string tablePath_;
};

// True when the table's volume (or the user's quota on it) had no room for the change; 13 is
// SQLite's SQLITE_FULL, kept here so that callers need not include SQLite.
inline bool IsDiskFull(const EDatabaseError& e) { return (e.code() & 0xFF) == 13; }

} // namespace db
