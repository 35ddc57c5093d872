#pragma once
// Stands in for the data-set components' database exception (EDatabaseError, EDBEngineError).
// Every failure of the table layer surfaces as this one class, so a caller's catch around a
// table operation sees all of them; the code is SQLite's extended result code, or 0 when the
// layer itself refused (a closed table, a bad field name, a value the field cannot hold).
#include <stdexcept>
#include <string>

namespace db {

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const std::string& message, int code = 0)
        : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// True when the table's volume (or the user's quota on it) had no room for the change; 13 is
// SQLite's SQLITE_FULL, kept here so that callers need not include SQLite.
inline bool IsDiskFull(const EDatabaseError& e) { return (e.code() & 0xFF) == 13; }

} // namespace db
