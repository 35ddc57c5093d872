/*
 * Builds the common setup for the older-generation import tests. It takes the base fixture's log
 * table and folders, adds a source folder, and creates a TImportSession on that table with no trip
 * table. The session's Box callback records every text and caption. Tests write old-format files
 * into source, run one of the session's readers, then compare rows() and boxTexts(). blankRecord,
 * put and the two separator tables lay out fixed-width records; qt2Record and qt3Record fill a
 * valid record of each kind, which tests then spoil with put.
 */
#pragma once
// A log folder with an empty log table, a session on it whose boxes are recorded, and builders
// of the older generations' records and files.
#include "intake/LogTableFixture.h"
#include "morvane/transfer/ImportSession.h"
#include "platform/db/Database.h"

#include <string>
#include <vector>

namespace importtest {

// One shown box: its text and the caption number passed with it.
struct Box {
    std::string text;
    int caption;
};

class ImportTest : public intaketest::LogTableTest {
protected:
    void SetUp() override {
        LogTableTest::SetUp();
        source = folders.makeDir("source");
        ImportUi ui;
        // Every box is recorded and answered with 1, so a reader that asks never waits; the third
        // argument is ignored.
        ui.Box = [this](const std::string& text, int caption, unsigned) {
            boxes.push_back({text, caption});
            return 1;
        };
        // nullptr stands for the trip table, so trip IDs cannot be handed out by this session.
        session = std::make_unique<TImportSession>(log, nullptr, logDir, ui);
    }
    void TearDown() override {
        // The session is destroyed first, while the log table the base fixture set up still
        // exists.
        session.reset();
        LogTableTest::TearDown();
    }
    // Counts every row, whatever filter the log has set.
    int rows() { return log.RecordCountUnfiltered(); }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes) out.push_back(b.text);
        return out;
    }
    // Adds rows from..to inclusive, committed once as a single transaction.
    void addRows(int from, int to) {
        db::TTransaction t(log.Database());
        for (int id = from; id <= to; ++id) addRow(id);
        t.Commit();
    }

    std::string source;
    std::vector<Box> boxes;
    std::unique_ptr<TImportSession> session;
};

// A record of `size` blanks with ',' at each separator, then fields put at their offsets.
inline std::string blankRecord(size_t size, const std::vector<int>& separators) {
    std::string r(size, ' ');
    for (int s : separators) r[static_cast<size_t>(s)] = ',';
    return r;
}
// replace swaps exactly text.size() characters, so the record keeps its length; a text longer than
// its field runs over the next separator.
inline void put(std::string& r, size_t offset, const std::string& text) { r.replace(offset, text.size(), text); }

// Comma offsets of a 545-byte Ver.2 record; the last, 543, is followed by the newline put at 544.
inline const std::vector<int> kQT2Seps = {4,   6,   17,  19,  28,  37,  43,  49,  55,  61,  70,  79,
                                          81,  102, 123, 144, 157, 162, 167, 172, 183, 188, 193, 198,
                                          206, 219, 240, 253, 274, 287, 308, 321, 342, 543};
// Comma offsets of a 956-byte 2001 record; the last, 955, is its final byte, so these records
// follow each other with no newline.
inline const std::vector<int> kQT3Seps = {
    4,   13,  15,  17,  22,  28,  31,  42,  45,  66,  87,  108, 129, 150, 171, 180, 189, 198, 207,
    213, 219, 225, 229, 233, 246, 251, 257, 263, 268, 273, 284, 295, 306, 311, 316, 321, 329, 350,
    371, 376, 387, 398, 411, 432, 445, 466, 479, 500, 513, 534, 935, 940, 945, 954, 955};

// A valid "Ver.2" record of source number `number`.
inline std::string qt2Record(int number, const std::string& unit = "M", const std::string& today = "1") {
    std::string r = blankRecord(545, kQT2Seps);
    char n[8];
    // The source number becomes four zero-padded digits at offsets 0 to 3, ahead of the separator
    // at 4: 7 gives "0007".
    std::snprintf(n, sizeof n, "%04d", number);
    put(r, 0, n);
    put(r, 5, unit);
    put(r, 7, "2001/05/06");
    put(r, 18, today);
    put(r, 20, "10:20:30");
    put(r, 29, "11:00:00");
    put(r, 38, "12.5");
    // This field holds a decimal comma between the separators at 43 and 49; the Ver.2 test expects
    // MaxDepth 18.2 from it.
    put(r, 44, "18,2");
    put(r, 80, "1");
    put(r, 82, "Diver");
    put(r, 343, "memo text");
    r[544] = '\n';
    return r;
}

// A valid "2 V21 / 2001" record.
inline std::string qt3Record(int number, const std::string& watch = "00000000") {
    std::string r = blankRecord(956, kQT3Seps);
    char n[8];
    std::snprintf(n, sizeof n, "%04d", number);
    put(r, 0, n);
    put(r, 5, watch);
    put(r, 14, "1");
    put(r, 16, "M");
    put(r, 23, "12");
    put(r, 29, "0");
    put(r, 32, "2001.05.06");
    put(r, 43, "2");
    put(r, 181, "09.15.00");
    put(r, 199, "00:45:00");
    put(r, 214, "21.3");
    put(r, 230, "1");
    // Two memo lines joined by two bytes that the 2001 test expects back in Memo as CRLF.
    put(r, 535, "line one\xFE\xFFline two");
    put(r, 936, "0");
    put(r, 941, "0");
    return r;
}

} // namespace importtest
