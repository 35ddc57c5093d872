// An export never writes into the log book's own folders: the log folder, the work folder, the
// user configuration, or any folder inside them, however the path to them is spelled (the
// comparison itself is tested with the other folder services, tests/sys).
#include "exchange/ExchangeBook.h"
#include "exchange/UserAlbum.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/transfer/ExchangeFormat.h"
#include "morvane/transfer/ExportLogs.h"
#include "platform/db/DateTime.h"
#include "platform/sys/Codepage.h"
#include "support/FolderSnapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace exchange;
using exchangetest::Book;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

using ExportTargetTest = testsupport::TempFolderTest;

// The export itself refuses the open log folder as its target, whoever calls it: the box says
// so and not one byte of the book changes.
TEST_F(ExportTargetTest, TheExportRefusesTheLogFolderAndLeavesItAsItWas) {
    sys::setAnsiCodePage(1252);
    Book book(folders.makeDir("Book"));
    for (const int id : {1, 2}) {
        book.log.Append();
        book.logCol(logcol::ID).SetAsInteger(id);
        book.logCol(logcol::Mode).SetAsInteger(1);
        book.logCol(logcol::Date).SetAsDateTime(db::EncodeDate(2024, 5, id));
        book.log.Post();
        writeFile(DiveFolderPath(book.logDir, id) + "Quen.log", "M,profile " + std::to_string(id) + "\r\n");
    }
    const std::string pictures = folders.makeDir("Pictures") + "/";
    writeFile(pictures + "a.jpg", exchangetest::Jpeg(64, 48, 3));
    exchangetest::WriteUserAlbum(DiveFolderPath(book.logDir, 1), {{pictures + "a.jpg", "a"}});
    const auto tree = [&] { return testsupport::FolderSnapshot::Of(book.logDir); };
    const auto before = tree();
    fs::create_symlink(book.logDir, folders.root() + "/BookLink");
    struct Case {
        const char* name;
        std::string target;
        bool trip;
    } cases[] = {
        {"the log folder", book.logDir, false},
        {"a dive folder in it", DiveFolderPath(book.logDir, 2), false},
        {"a link to it", folders.root() + "/BookLink/", false},
        {"the trip export, the log folder", book.logDir, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExchangeExport exp(book.log, &book.trip, book.logDir);
        std::vector<int> boxes;
        exp.Box = [&](int id, const std::string& text, unsigned) {
            boxes.push_back(id);
            EXPECT_EQ(text, "The selected folder belongs to the log book.\nSelect another folder.");
            return 1;
        };
        exp.TargetFolder = c.target;
        exp.LogItems = {{2, true, true}, {1, true, true}};
        EXPECT_TRUE(exp.TargetInLogBook());
        EXPECT_EQ(c.trip ? exp.WriteTripExport() : exp.WriteLogExport(true, true), kExportRefused);
        EXPECT_EQ(boxes, std::vector<int>{expmsg::IntoLogBook});
        EXPECT_TRUE(SameTree(before, tree()));
    }
    sys::setAnsiCodePage(0);
}

} // namespace
