// The words of an error for the standard error box: a table file gone is named in the
// program's language with its path, as the table layer reports it; every other error keeps its
// own text.
#include "morvane/core/ErrorText.h"

#include "common/Localestring.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

constexpr std::int32_t kEnglishLcid = 1033;

class ErrorTextTest : public testsupport::TempFolderTest {};

TEST_F(ErrorTextTest, ATableFileGoneIsNamedInTheProgramsLanguageAndOtherErrorsKeepTheirText) {
    const std::string dir = folders.makeDir("Log");
    const std::string path = dir + "/LogNx.db";
    // The error as the table layer throws it, for a table whose file is not there.
    db::EDatabaseError missing("");
    try {
        db::TTable logs(dir, "LogNx.db");
        logs.Open();
        FAIL() << "a table without its file opened";
    } catch (const db::EDatabaseError& e) {
        missing = e;
    }
    const db::EDatabaseError key("SQL failed: Key violation (UNIQUE constraint failed: t.ID)", 2067);
    const std::runtime_error plain("The picture cannot be read");
    const struct Case {
        const char* name;
        std::int32_t lcid;
        const std::exception& error;
        std::string expected;
    } cases[] = {
        {"a table file gone, in English", kEnglishLcid, missing, "The table file " + path + " does not exist."},
        {"a table file gone, in Japanese", catalogue::kJapaneseLcid, missing,
         "テーブルファイル " + path + " が存在しません。"},
        {"another table error", catalogue::kJapaneseLcid, key, key.what()},
        {"an error of no table", catalogue::kJapaneseLcid, plain, plain.what()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorText(c.lcid, c.error), c.expected);
    }
}

} // namespace
