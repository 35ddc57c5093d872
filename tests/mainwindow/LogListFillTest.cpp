// The log list's background fill through the real main window: the status text it shows, the
// rows' pictures of albums and trips, and the cells a row keeps.
#include "morvane/core/DiveFolder.h"
#include "platform/db/Table.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

std::vector<DiveRow> dives(int count, int trip = 0) {
    std::vector<DiveRow> rows;
    for (int i = 1; i <= count; ++i) {
        DiveRow d;
        d.id = i;
        d.diveNo = i;
        d.travelId = trip;
        rows.push_back(d);
    }
    return rows;
}

class LogListFillTest : public MainWindowTest {
protected:
    // Idle passes until the list job has run, so that the fill is all that is left.
    void untilListed() {
        while (main()->LogListDirty || main()->StartingUp) pump::runIdleUntilDone(1);
    }
    QString status() const { return main()->StatusPanel[1]->text(); }
    TLogListItem* rowOf(int logId) const {
        for (int i = 0; i < list().RowCount(); ++i)
            if (list().Row(i)->Data.logId == logId) return list().Row(i);
        return nullptr;
    }
    void writeAlbum(const std::string& folderName, const std::string& fileName, int count) {
        writeFile(logDir() + folderName + "/" + fileName, "[List]\r\nCount=" + std::to_string(count) + "\r\n");
    }
};

TEST_F(LogListFillTest, StatusTextFollowsTheFillAndWaitsOutAPauseBetweenChanges) {
    withHelpFolder();
    MakeLogBook(logDir(), dives(400));
    ASSERT_TRUE(start());
    untilListed();
    ASSERT_EQ(list().RowCount(), 400);
    ASSERT_LT(main()->BufferedCount, 398);
    const QRegularExpression counting("^Buffered : \\d+\\(\\d+\\)$");
    EXPECT_TRUE(counting.match(status()).hasMatch()) << status().toStdString();

    // Each change of the text lays the status bar out again, so a count that changes right
    // after it was shown waits for a pause to end; the pause's end shows the count of then.
    // Messages are let through without idle passes, which would fill on meanwhile; the rows on
    // screen are drawn, and so filled, first.
    list().viewport()->repaint();
    const auto text = [this](int count) {
        return QString::fromStdString(loglist::BufferedText(count, main()->FillCursor, list().RowCount()));
    };
    const auto shownAfterAPause = [this](const QString& wanted) {
        for (const QDeadlineTimer limit(10000); status() != wanted && !limit.hasExpired();) pump::pumpMessages();
        return status() == wanted;
    };
    const int filled = main()->BufferedCount;
    main()->SetBufferedCount(filled + 1);
    ASSERT_TRUE(shownAfterAPause(text(filled + 1))) << status().toStdString();
    main()->SetBufferedCount(filled + 2);
    EXPECT_EQ(status(), text(filled + 1)) << "shown again at once";
    main()->SetBufferedCount(filled);
    EXPECT_EQ(status(), text(filled + 1));
    EXPECT_TRUE(shownAfterAPause(text(filled))) << status().toStdString();

    // Row by row the count changes; the text keeps counting to the last row.
    int passes = 0;
    while (main()->BufferedCount < list().RowCount() && passes++ < 100000) {
        pump::runIdleUntilDone(1);
        if (main()->BufferedCount < list().RowCount()) {
            EXPECT_TRUE(counting.match(status()).hasMatch()) << status().toStdString();
        }
    }
    EXPECT_EQ(main()->BufferedCount, 400);
    EXPECT_EQ(status(), "All Buffered."); // at once when the last row is filled

    // A row emptied again is counted at once.
    bool removed = true;
    list().scrollToBottom();
    main()->RefreshLogRow(list().Row(0)->Data.logId, removed);
    EXPECT_FALSE(removed);
    EXPECT_EQ(main()->BufferedCount, 399);
    EXPECT_TRUE(counting.match(status()).hasMatch()) << status().toStdString();
    idle();
    EXPECT_EQ(status(), "All Buffered.");
}

TEST_F(LogListFillTest, RowsShowTheirAlbumAndTripFoundInAnySpelling) {
    withHelpFolder();
    std::vector<DiveRow> rows = dives(6);
    rows[1].travelId = 1;
    rows[2].travelId = 1;
    MakeLogBook(logDir(), rows, 1);
    writeAlbum(DiveFolderName(1), "Quen.alb", 2);
    writeAlbum(DiveFolderName(2), "QUEN.ALB", 1);
    writeAlbum("QNNX0004.NXL", "quen.alb", 1);
    writeAlbum(DiveFolderName(5), "Quen.alb", 0);
    fs::create_directories(logDir() + DiveFolderName(6));
    ASSERT_TRUE(start());
    idle();
    list().viewport()->repaint();

    struct Case {
        int logId;
        int picture; // -1 none, 0 album, 1 in a trip, 2 both
    };
    const Case cases[] = {{1, 0}, {2, 2}, {3, 1}, {4, 0}, {5, -1}, {6, -1}};
    for (const auto& c : cases) {
        TLogListItem* row = rowOf(c.logId);
        ASSERT_NE(row, nullptr) << c.logId;
        EXPECT_EQ(row->StateIndex, c.picture) << "log " << c.logId;
        EXPECT_EQ(row->data(0, Qt::DecorationRole).value<QIcon>().isNull(), c.picture < 0) << "log " << c.logId;
    }

    // Log 2 leaves its trip and log 1's album is emptied; the rows refreshed show it.
    db::TTable& logs = main()->LogTable();
    ASSERT_TRUE(logs.Locate("ID", {std::int64_t{2}}));
    logs.Edit();
    logs.FieldByName("TravelID").SetAsInteger(0);
    logs.Post();
    writeAlbum(DiveFolderName(1), "Quen.alb", 0);
    bool removed = false;
    for (int id : {1, 2}) main()->RefreshLogRow(id, removed);
    idle();
    list().viewport()->repaint();
    EXPECT_EQ(rowOf(1)->StateIndex, -1);
    EXPECT_EQ(rowOf(2)->StateIndex, 0);
}

// Every cell the background fill writes reads as the log's value through FormatLogCell, for
// dives of every kind with values of every column's type (nulls, zeros, long and Japanese
// texts, dates, times, short and long decimals).
TEST_F(LogListFillTest, FilledRowsShowEveryValueAsTheCellRulesSay) {
    withHelpFolder();
    std::vector<DiveRow> rows = dives(60);
    MakeLogBook(logDir(), rows);
    {
        std::mt19937 random(5);
        const std::string texts[] = {"", "Ann", "\xe6\xb2\x96\xe7\xb8\x84", std::string(300, 'w'),
                                     std::string(254, 'a') + "\xc3\xa9"};
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        for (logs.First(); !logs.Eof(); logs.Next()) {
            logs.Edit();
            for (int column = 0; column < kLogFieldCount; ++column) {
                const FieldDesc& desc = LogFieldTable[column];
                if (column == logcol::ID || column == logcol::TravelID) continue;
                db::TField field = logs.FieldByName(desc.name);
                const unsigned pick = random() % 6;
                if (pick == 0) {
                    field.Clear();
                    continue;
                }
                switch (desc.type) {
                case fieldtype::String:
                case fieldtype::Memo: field.SetAsString(texts[random() % std::size(texts)].substr(0, desc.width)); break;
                case fieldtype::Float:
                    field.SetAsFloat(pick == 1 ? 0.0 : pick == 2 ? 1.0 / 3.0 : static_cast<int>(random() % 20001 - 10000) / 100.0);
                    break;
                case fieldtype::Date: field.SetAsDateTime(db::EncodeDate(1990 + static_cast<int>(random() % 40), 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28))); break;
                case fieldtype::Time:
                case fieldtype::GraphTime:
                    field.SetAsDateTime(pick == 1 ? 0.0 : db::EncodeTime(static_cast<int>(random() % 24), static_cast<int>(random() % 60), static_cast<int>(random() % 60), 0));
                    break;
                case fieldtype::UnitMode: field.SetAsInteger(1 + static_cast<int>(random() % 2)); break;
                default: field.SetAsInteger(pick == 1 ? 0 : static_cast<int>(random() % 3)); break;
                }
            }
            logs.Post();
        }
    }
    ASSERT_TRUE(start());
    idle();
    ASSERT_EQ(status(), "All Buffered.");
    ASSERT_EQ(list().RowCount(), 60);
    ASSERT_EQ(list().columnCount(), kLogListColumnCount);

    db::TTable& logs = main()->LogTable();
    const std::string fixed = "DiveType;Nx;HighlandDive;DiveTime;SurfTime";
    int compared = 0;
    for (int r = 0; r < list().RowCount(); ++r) {
        TLogListItem* row = list().Row(r);
        std::vector<db::TValue> facts;
        ASSERT_TRUE(logs.Lookup("ID", {std::int64_t{row->Data.logId}}, fixed, facts));
        const auto number = [](const db::TValue& v) {
            if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
            if (const auto* d = std::get_if<double>(&v)) return *d;
            return 0.0;
        };
        for (int c = 0; c < list().columnCount(); ++c) {
            const int column = list().ColumnTags[static_cast<size_t>(c)];
            std::vector<db::TValue> value;
            ASSERT_TRUE(logs.Lookup("ID", {std::int64_t{row->Data.logId}}, LogFieldTable[column].name, value));
            loglist::CellValue cell;
            loglist::CellValueOf(db::CellOf(value[0]), column, cell);
            TLogListItem::Cells expected;
            expected.Add(main()->FormatLogCell(column, cell, static_cast<int>(number(facts[0])),
                                               static_cast<int>(number(facts[1])), static_cast<int>(number(facts[2])),
                                               number(facts[3]), number(facts[4])));
            ASSERT_EQ(row->text(c), QString::fromStdString(expected.text))
                << "log " << row->Data.logId << " column " << LogFieldTable[column].name;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 60 * kLogListColumnCount);
}

TEST(LogListCells, ARowKeepsItsCellsWholeAndCutsOnlyAtACharacter) {
    const std::string longText(300, 'x');
    const std::string accentAtTheCut = std::string(254, 'a') + "\xc3\xa9"; // é across byte 255
    struct Case {
        std::string cell;
        std::string shown;
    };
    const Case cases[] = {
        {"12.5", "12.5"},
        {"", ""},
        {"Great Barrier Reef", "Great Barrier Reef"},
        {"\xe6\xb2\x96\xe7\xb8\x84", "\xe6\xb2\x96\xe7\xb8\x84"}, // Japanese text
        {longText, std::string(255, 'x')},
        {accentAtTheCut, std::string(254, 'a')},
        {"Air", "Air"},
    };
    TLogListItem::Cells cells;
    for (const auto& c : cases) cells.Add(c.cell);
    TLogListItem row;
    row.SetCells(cells);
    ASSERT_EQ(row.CellCount(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < row.CellCount(); ++i)
        EXPECT_EQ(row.text(i).toStdString(), cases[i].shown) << "cell " << i;
    EXPECT_EQ(row.text(static_cast<int>(std::size(cases))), "");
    row.ClearCells(); // the caption stays
    EXPECT_EQ(row.CellCount(), 1);
    EXPECT_EQ(row.text(0), "12.5");
    EXPECT_EQ(row.text(1), "");
}

// A row written in place keeps the very cells a row set from collected cells keeps: random
// rows of empty, short, long and multi-byte cells, cut anywhere, and rows of fewer cells
// than there is room for.
TEST(LogListCells, ARowWrittenInPlaceShowsWhatItsCollectedCellsShow) {
    std::mt19937 random(20261213);
    const std::string pieces[] = {"", "a", "12.5", "\xc3\xa9", "\xe6\xb2\x96", "Great Barrier Reef", std::string(97, 'z')};
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    TLogListItem::BlockWriter writer; // reused from row to row, as the fill does
    for (int round = 0; round < 400; ++round) {
        const size_t room = round % 60;
        const size_t added = round % 7 == 0 ? room / 2 : room;
        TLogListItem::Cells cells;
        writer.Begin(room);
        for (size_t c = 0; c < added; ++c) {
            std::string cell;
            for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n) cell += pieces[piece(random)];
            cells.Add(cell);
            writer.Add(cell);
        }
        for (size_t c = added; c < room; ++c) cells.Add("");
        if (added == room) writer.Add("beyond the room"); // no cell beyond the room
        TLogListItem expected, written;
        expected.SetCells(cells);
        written.SetCells(writer);
        ASSERT_EQ(written.CellCount(), static_cast<int>(room)) << "round " << round;
        for (int c = 0; c <= written.CellCount(); ++c)
            ASSERT_EQ(written.CellText(c), expected.CellText(c)) << "round " << round << " cell " << c;
    }
}

} // namespace
