/*
 * Gives each logbook test a temporary log folder and a TLogBook built on the recording
 * FakeServices, with free disk space read from the freeSpace member. SetUp builds the book before
 * any folder is chosen, and open() then points it at dir and closes the busy level that the switch
 * leaves behind. The inline helpers build backup records byte by byte in the fixed slot layout, so
 * tests can hand the restore any file they like. fill writes log and trip rows in one transaction,
 * and ids reads a table's IDs back in sorted order. TearDown destroys the book before it removes
 * the disk space override.
 */
#pragma once
// A log folder with a TLogBook on the recording fake: no pauses, plenty of disk space unless a
// test says otherwise, text boxes recorded like the others. Helpers fill the tables and make
// backup records by hand.
#include "FakeServices.h"
#include "morvane/core/LogBook.h"
#include "platform/db/DateTime.h"
#include "platform/sys/DiskSpace.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace logbooktest {

// Multiplied with freeSpace, so a test can give the free space in whole mebibytes.
inline constexpr std::uint64_t MiB = 1024 * 1024;

// One backup record with the given slot texts (column, text); every other slot blank.
inline std::string backupRecord(const FieldDesc* fields, int count, const std::vector<std::pair<int, std::string>>& slots) {
    std::string rec(static_cast<size_t>(BackupRecordLength(fields, count)), ' ');
    for (int c = 0; c < count; ++c) rec[static_cast<size_t>(BackupSlotStart(fields, c + 1) - 1)] = ',';
    rec[rec.size() - 2] = '\r';
    rec[rec.size() - 1] = '\n';
    for (const auto& [c, text] : slots) rec.replace(static_cast<size_t>(BackupSlotStart(fields, c)), text.size(), text);
    return rec;
}
// Slot 0 holds the ID in decimal and is written first. An entry in more that also names slot 0 is
// applied later and overwrites it.
inline std::string logRecord(int id, const std::vector<std::pair<int, std::string>>& more = {}) {
    std::vector<std::pair<int, std::string>> slots{{0, std::to_string(id)}};
    slots.insert(slots.end(), more.begin(), more.end());
    return backupRecord(LogFieldTable, kLogFieldCount, slots);
}
// Slot 0 is the trip ID and slot 1 the title. An empty title writes nothing, so that slot stays
// blank.
inline std::string tripRecord(int id, const std::string& title = "") {
    return backupRecord(TripFieldTable, kTripFieldCount, {{0, std::to_string(id)}, {1, title}});
}

class LogBookTest : public testsupport::TempFolderTest {
protected:
    // Each test starts with 1024 MiB free. The override lambda reads freeSpace on every call, so a
    // test that lowers freeSpace after SetUp changes what the book sees from then on.
    void SetUp() override {
        dir = folders.makeDir("Log");
        freeSpace = 1024 * MiB;
        sys::setFreeDiskSpaceOverride([this](const std::string&) { return freeSpace; });
        book = makeBook(svc);
    }
    // The book goes first, while the disk space override is still set. The empty function then
    // removes the override for later tests.
    void TearDown() override {
        book.reset();
        sys::setFreeDiskSpaceOverride({});
    }

    // A zero FilePause keeps the tests from waiting. ShowTextBox is routed to services.TextBox, so
    // the book's text boxes land in boxes with messageId 0 and take their answers from the same
    // script. The lambda captures services by reference, so services must outlive the returned
    // book.
    std::unique_ptr<TLogBook> makeBook(FakeServices& services) {
        auto b = std::make_unique<TLogBook>(services);
        b->FilePause = std::chrono::milliseconds(0);
        b->ShowTextBox = [&services](const std::string& text, unsigned flags) { return services.TextBox(text, flags); };
        return b;
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    bool has(const std::string& name) const { return std::filesystem::exists(path(name)); }
    std::string read(const std::string& name) const { return testsupport::readFile(path(name)); }
    void write(const std::string& name, const std::string& bytes) const { testsupport::writeFile(path(name), bytes); }
    // The backup files of the folder, sorted.
    std::vector<std::string> backupFiles() const {
        std::vector<std::string> names;
        // directory_iterator yields entries in no set order, hence the sort below.
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".nxb") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Switches to the folder and closes the busy level the switch leaves for the idle handler.
    void open(TLogBook& b, FakeServices& s) {
        // EndWork lowers svc.busy by one. Without it, a test that expects busy to be 0 after
        // open() would still see the level the switch left open.
        b.SetLogFolder(dir);
        b.FolderChangePending = false;
        s.EndWork(true);
    }
    void open() { open(*book, svc); }

    // Logs 1..n (every third without a trip) and trips 1..m, with values in many column kinds.
    static void fill(TLogBook& b, int logs, int trips) {
        db::TTable& log = b.LogTable();
        db::TTable& trip = b.TravelTable();
        db::TTransaction tx(log.Database());
        for (int id = 1; id <= logs; ++id) {
            log.Append();
            log.FieldByName("ID").SetAsInteger(id);
            log.FieldByName("WatchID").SetAsInteger(0x1a2b3c4d);
            log.FieldByName("Mode").SetAsInteger(id % 2 ? 1 : 2);
            log.FieldByName("TravelID").SetAsInteger(id % 3 ? (id % trips) + 1 : 0);
            log.FieldByName("DiveNo").SetAsInteger(id);
            log.FieldByName("Date").SetAsDateTime(db::EncodeDate(2011, 12, 13) + id);
            log.FieldByName("DiveTime").SetAsDateTime(db::EncodeTime(0, 45, id % 60, 0));
            log.FieldByName("MaxDepth").SetAsFloat(25.3);
            log.FieldByName("Diver").SetAsString("Diver " + std::to_string(id));
            log.FieldByName("StopTime").SetAsInteger(3);
            log.FieldByName("Memo").SetAsString("memo of " + std::to_string(id) + ",\r\nsecond line");
            log.FieldByName("Attr").SetAsInteger(0x0102);
            log.Post();
        }
        for (int id = 1; id <= trips; ++id) {
            trip.Append();
            trip.FieldByName("ID").SetAsInteger(id);
            trip.FieldByName("Title").SetAsString("Trip " + std::to_string(id));
            trip.FieldByName("Start").SetAsDateTime(db::EncodeDate(2011, 1, 1) + (trips - id));
            trip.FieldByName("Memo").SetAsString("trip memo");
            trip.Post();
        }
        tx.Commit();
    }

    // Walks the whole table from First and leaves its cursor at Eof. Sorting makes the result
    // independent of the table's order, so it can be compared with a list such as {3}.
    static std::vector<int> ids(db::TTable& t) {
        std::vector<int> out;
        for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName("ID").AsInteger());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Returns 1..n, and an empty list when n is 0 or below.
    static std::vector<int> range(int n) {
        std::vector<int> v;
        for (int i = 1; i <= n; ++i) v.push_back(i);
        return v;
    }

    std::string dir;
    // Read by the disk space override on each call; SetUp sets it.
    std::uint64_t freeSpace = 0;
    FakeServices svc;
    std::unique_ptr<TLogBook> book;
};

} // namespace logbooktest
