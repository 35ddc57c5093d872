// The File > Print actions on a real log book: which records reach the print libraries (their
// entry points replaced by recorders), the cap of eight log sheets, the list print's order,
// the trip print, and the common-data bracket around the call.
#include "common/Qncommon.h"
#include "platform/sys/DelayLoad.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QAction>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Builds n dive rows with ids 1..n. For n = 12, 7 and 12 share no factor, so the dive numbers are
// a shuffle of 1..12: id 1 gets 8, id 2 gets 3 and id 12 gets 1. A window that printed in table
// order instead of list order would therefore fail the order checks.
std::vector<DiveRow> dives(int n) {
    std::vector<DiveRow> rows;
    for (int i = 1; i <= n; ++i) {
        DiveRow d;
        d.id = i;
        d.diveNo = (i * 7) % n + 1; // list order differs from table order
        // Ids 1 to 3 belong to trip 1, which the list print uses in trip display. Only id 2 has an
        // altitude; -1 marks none.
        d.travelId = i <= 3 ? 1 : 0;
        d.alt = i == 2 ? 1200 : -1;
        rows.push_back(d);
    }
    return rows;
}

// Collects what the replaced print entry points received. calls counts all three entry points
// together, and count stays -1 until a log or list print sets it.
struct PrintRecorder {
    int calls = 0;
    int count = -1;
    std::vector<LogStruct> logs;
    TravelStruct trip;
    bool hadRecord = false;
    bool hadOwner = false;
};

class PrintTest : public MainWindowTest {
protected:
    void SetUp() override {
        withHelpFolder();
        MakeLogBook(logDir(), dives(12), 2);
        ASSERT_TRUE(start());
        idle();
        // The entry points are replaced after start(), so each action below reaches these
        // recorders instead of the print libraries.
        TPrintEntries& e = main()->PrintEntries;
        e.InvokeDlg = [this](LogStruct* logs, int count, CommonData* data, QWidget* owner, WId) {
            ++rec.calls;
            rec.count = count;
            rec.logs.assign(logs, logs + count);
            // True only when the record passed in is the one the window holds open at that moment,
            // which shows the call sits inside the common-data bracket.
            rec.hadRecord = data != nullptr && _QuenCommonData == data;
            rec.hadOwner = owner == main();
            return true;
        };
        e.InvokeTravelDlg = [this](TravelStruct* trip, CommonData* data, QWidget*, WId) {
            ++rec.calls;
            rec.trip = *trip;
            rec.hadRecord = data != nullptr;
            return true;
        };
        e.LinePrinter = [this](std::vector<LogStruct> logs, int count, CommonData* data, QWidget*) {
            ++rec.calls;
            rec.count = count;
            rec.logs = std::move(logs);
            rec.hadRecord = data != nullptr;
            return true;
        };
    }

    // Clears first, so each pass selects exactly the first n rows in list order and nothing is
    // left from the pass before.
    void selectRows(int n) {
        list().clearSelection();
        for (int i = 0; i < n; ++i) list().Row(i)->setSelected(true);
    }
    std::vector<int> ids(const std::vector<LogStruct>& logs) const {
        std::vector<int> out;
        for (const LogStruct& l : logs) out.push_back(l.ID);
        return out;
    }
    // A stray file in Work; the print actions must remove it whether or not a library is called.
    std::string workFile() const { return folders.programDir() + "/Work/left.tmp"; }

    PrintRecorder rec;
};

TEST_F(PrintTest, LogSheetsGetTheSelectedLogsInListOrderUpToEight) {
    // One log and eight logs are the two ends of the allowed range.
    for (const int n : {1, 8}) {
        rec = {};
        selectRows(n);
        writeFile(workFile(), "x");
        main()->ActionFilePrintLogExecute();
        EXPECT_EQ(rec.calls, 1) << n;
        EXPECT_EQ(rec.count, n);
        const std::vector<int> listed = listedIds();
        // Logs must arrive as the list shows them, so they are compared with the first n listed
        // ids, not with ids 1..n.
        EXPECT_EQ(ids(rec.logs), std::vector<int>(listed.begin(), listed.begin() + n));
        EXPECT_TRUE(rec.hadRecord);
        EXPECT_TRUE(rec.hadOwner);
        EXPECT_FALSE(fs::exists(workFile())) << "Work is emptied after the print";
    }
    // The fields travel as the table holds them.
    const LogStruct& first = rec.logs.front();
    EXPECT_EQ(first.Memo, "memo " + std::to_string(first.ID));
    EXPECT_EQ(first.Diver, "Diver");
    EXPECT_EQ(first.MaxDepth, "10");
    EXPECT_EQ(first.Weight, "");
    // Null again after the call: the window closes the record it opened for the print.
    EXPECT_EQ(_QuenCommonData, nullptr);

    rec = {};
    // One over the cap of eight.
    selectRows(9);
    main()->ActionFilePrintLogExecute();
    EXPECT_EQ(rec.calls, 0) << "nine logs give no dialog at all";
}

TEST_F(PrintTest, TheListPrintPassesEveryListedLogInListOrder) {
    selectRows(2); // selected or not, every row goes
    main()->ActionFilePrintListExecute();
    EXPECT_EQ(rec.calls, 1);
    // All twelve logs arrive, though only two rows are selected.
    EXPECT_EQ(rec.count, 12);
    EXPECT_EQ(ids(rec.logs), listedIds());
    // The stored -1 reaches the library as an empty text, and 1200 as "1200".
    for (const LogStruct& l : rec.logs) EXPECT_EQ(l.Alt, l.ID == 2 ? "1200" : "") << l.ID;

    // In trip display only the trip's logs are listed, and only they are printed.
    rec = {};
    main()->SelectTrip(1);
    idle();
    ASSERT_EQ(list().RowCount(), 3);
    main()->ActionFilePrintListExecute();
    EXPECT_EQ(rec.count, 3);
    EXPECT_EQ(ids(rec.logs), listedIds());
}

TEST_F(PrintTest, TheTripPrintGetsTheCurrentTripAndNothingWithoutOne) {
    main()->ActionFilePrintTravelExecute();
    EXPECT_EQ(rec.calls, 0);

    // Trip 2 holds none of the twelve dives, yet the trip print still runs for it.
    main()->SelectTrip(2);
    idle();
    main()->ActionFilePrintTravelExecute();
    EXPECT_EQ(rec.calls, 1);
    EXPECT_EQ(rec.trip.ID, 2);
    EXPECT_EQ(rec.trip.Title, "Trip 2");
    EXPECT_TRUE(rec.hadRecord);
}

TEST_F(PrintTest, AnOpenRecordKeepsTheLibraryUncalledButWorkIsStillEmptied) {
    // The record stays open in the test's hands, so both print actions find it taken.
    CommonData* open = main()->OpenCommonData();
    ASSERT_NE(open, nullptr);
    selectRows(1);
    writeFile(workFile(), "x");
    main()->ActionFilePrintLogExecute();
    main()->ActionFilePrintListExecute();
    EXPECT_EQ(rec.calls, 0);
    EXPECT_FALSE(fs::exists(workFile()));
    // Closed here so that later code can open it again.
    main()->CloseCommonData(open);
}

TEST_F(PrintTest, ABindingErrorClosesTheRecordBeforeItEndsTheAction) {
    // An entry point that fails to bind. The throw must leave the action only after the record is
    // closed, which the reopening below confirms.
    main()->PrintEntries.LinePrinter = [](std::vector<LogStruct>, int, CommonData*, QWidget*) -> bool {
        throw sys::BindError("libDavrelle.so: _LinePrinter not found");
    };
    EXPECT_THROW(main()->ActionFilePrintListExecute(), sys::BindError);
    EXPECT_EQ(_QuenCommonData, nullptr);
    CommonData* again = main()->OpenCommonData();
    EXPECT_NE(again, nullptr);
    main()->CloseCommonData(again);
}

} // namespace
