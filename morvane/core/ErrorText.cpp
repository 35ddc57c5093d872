/*
 * Picks the error box text: a table error whose file is missing gets the catalogue's wording for
 * the locale, and every other exception keeps its own what() text.
 */
#include "morvane/core/ErrorText.h"

#include "common/Localestring.h"
#include "platform/db/DbError.h"

namespace {

// Only the first "%s" takes the path; a text without one comes back unchanged.
std::string withPath(std::string_view text, const std::string& path) {
    std::string out(text);
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, path);
    return out;
}

} // namespace

std::string ErrorText(std::int32_t lcid, const std::exception& e) {
    if (const auto* table = dynamic_cast<const db::EDatabaseError*>(&e)) {
        switch (table->fault()) {
        case db::TableFault::Missing:
            return withPath(catalogue::text(lcid, catalogue::Added::TableMissing), table->tablePath());
        case db::TableFault::Other:
            break;
        }
    }
    return e.what();
}
