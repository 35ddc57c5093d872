/*
 * Checks the conversion between a log table record and the editor's text model. LoadLogModel fills
 * LogEditModel's texts and flags from a record, and StoreLogModel writes them back, throwing on
 * texts that do not convert. LoadLogById, StoreLogById, LowestFreeLogId and AppendNewLog work
 * against the open table that LogTableTest provides with add and fetch. NewLogDefaults builds a
 * new log's model from userCnf, and CheckRequiredFields names the first missing field.
 */
#include "LogEditFixture.h"

#include "morvane/editors/LogEditModel.h"
#include "morvane/editors/LogEditRecord.h"
#include "platform/sys/Codepage.h"

using namespace logedit;
using namespace logedittest;

namespace {

// This is noon of a fixed day passed as "today"; new-log defaults keep only its date part.
const TDateTime kToday = db::EncodeDate(2024, 3, 1) + 0.5;

class LogEditModelTest : public LogTableTest {};

TEST_F(LogEditModelTest, LoadThenStoreKeepsAFullLogUnchanged) {
    // The round trip runs once for each dive type value, 0 and 1.
    for (int diveType : {0, 1}) {
        SCOPED_TRACE(diveType);
        db::TRecord original = fullScubaLog(1);
        col(original, logcol::DiveType).SetAsInteger(diveType);
        if (diveType == 1) {
            // A skin log holds no scuba values, and a descent count instead.
            for (int c : {logcol::DiveNo, logcol::O2ATA, logcol::StopDepth, logcol::StopTime, logcol::O2Percent,
                          logcol::StartPres, logcol::EndPres, logcol::TankCapa, logcol::Consum})
                col(original, c).Clear();
            col(original, logcol::DiveCount).SetAsInteger(4);
        }
        // The store works on a copy, so the untouched original is there to compare every column
        // against.
        db::TRecord r = original;
        LogEditModel m;
        LoadLogModel(r, m, kToday);
        StoreLogModel(m, r);
        // Every column must come back with the same value, so any column that load leaves out or
        // store writes differently fails here, named in the message.
        for (int c = 0; c < kLogFieldCount; ++c)
            EXPECT_EQ(col(r, c).Value(), col(original, c).Value()) << LogFieldTable[c].name;
    }
}

TEST_F(LogEditModelTest, LoadShowsTheColumnsInTheirTextForms) {
    db::TRecord r = fullScubaLog(1);
    LogEditModel m;
    LoadLogModel(r, m, kToday);
    // Hours, minutes and seconds are held as separate two-digit texts, so joined they read
    // "010507".
    EXPECT_EQ(m[RestHour] + m[RestMin] + m[RestSec], "010507");
    EXPECT_EQ(m[AveDepth], "12.5");
    EXPECT_EQ(m[MaxDepth], "24");
    EXPECT_EQ(m[Alt], "1200");
    EXPECT_TRUE(m.nitrox);
    EXPECT_TRUE(m.altitude);
    EXPECT_FALSE(m.imperial);
    EXPECT_FALSE(m.watchData);
    EXPECT_TRUE(db::SameDateTime(m.date, db::EncodeDate(2023, 7, 14)));

    // Loading again with ',' as the decimal separator rewrites the same texts with that separator.
    LoadLogModel(r, m, kToday, ',');
    EXPECT_EQ(m[AveDepth], "12,5");
}

TEST_F(LogEditModelTest, LoadLeavesImplausibleAndUnsetValuesEmpty) {
    struct Case {
        const char* what;
        std::function<void(db::TRecord&)> change;
        Field field;
        const char* shown;
    };
    // Each helper returns a change to apply to a fresh fixture record, so every case alters only
    // what it tests.
    auto setF = [](int c, double v) { return [c, v](db::TRecord& r) { col(r, c).SetAsFloat(v); }; };
    auto setI = [](int c, int v) { return [c, v](db::TRecord& r) { col(r, c).SetAsInteger(v); }; };
    auto imperialMin = [](double v) {
        return [v](db::TRecord& r) {
            col(r, logcol::Mode).SetAsInteger(2);
            col(r, logcol::MinWater).SetAsFloat(v);
        };
    };
    auto skinCount = [](int v) {
        return [v](db::TRecord& r) {
            col(r, logcol::DiveType).SetAsInteger(1);
            col(r, logcol::DiveCount).SetAsInteger(v);
        };
    };
    auto times = [](int entryMin, int surfMin) {
        return [=](db::TRecord& r) {
            col(r, logcol::EntryTime).SetAsDateTime(db::EncodeTime(0, entryMin, 0, 0));
            col(r, logcol::SurfTime).SetAsDateTime(db::EncodeTime(0, surfMin, 0, 0));
        };
    };
    // Metric minimum water of -9.4 shows, while -9.5 and 40.1 do not. In Mode 2 it is 15 and 104
    // that show, while 14 and 105 do not. A skin descent count of 99 shows, while 0 and 100 do
    // not. A reserve of 6, which has the 4 bit set, leaves AveWater empty.
    const Case cases[] = {
        {"min water -9.4", setF(logcol::MinWater, -9.4), MinWater, "-9.4"},
        {"min water -9.5", setF(logcol::MinWater, -9.5), MinWater, ""},
        {"min water 40.1", setF(logcol::MinWater, 40.1), MinWater, ""},
        {"min water 14 F", imperialMin(14), MinWater, ""},
        {"min water 15 F", imperialMin(15), MinWater, "15"},
        {"min water 104 F", imperialMin(104), MinWater, "104"},
        {"min water 105 F", imperialMin(105), MinWater, ""},
        {"reserve bit 4", setI(logcol::Reserve, 6), AveWater, ""},
        {"skin count 0", skinCount(0), DiveCount, ""},
        {"skin count 100", skinCount(100), DiveCount, ""},
        {"skin count 99", skinCount(99), DiveCount, "99"},
        {"skin: no dive number", skinCount(3), DiveNo, ""},
        {"altitude unticked", setI(logcol::HighlandDive, 0), Alt, ""},
        {"rest 0:00:00", [](db::TRecord& r) { col(r, logcol::RestTime).SetAsDateTime(0); }, RestHour, ""},
        {"entry 0 surface 45", times(0, 45), EntryHour, "00"},
        {"entry 0 surface 45", times(0, 45), SurfMin, "45"},
        {"entry and surface 0", times(0, 0), SurfMin, ""},
        {"empty TodayNO", [](db::TRecord& r) { col(r, logcol::TodayNO).Clear(); }, TodayNo, "0"},
    };
    // Each case gets a fresh record and model, so no change leaks into the next case; the case
    // name is printed on failure.
    for (const Case& c : cases) {
        db::TRecord r = fullScubaLog(1);
        c.change(r);
        LogEditModel m;
        LoadLogModel(r, m, kToday);
        EXPECT_EQ(m[c.field], c.shown) << c.what;
    }
}

TEST_F(LogEditModelTest, StoreFollowsTheDiveTypeAndCutsToTheLimits) {
    // Store measures text in the ANSI code page, so 932 is set only around the store call and
    // reset to 0 before the checks.
    sys::setAnsiCodePage(932);
    db::TRecord r = fullScubaLog(1);
    LogEditModel m;
    LoadLogModel(r, m, kToday);
    // Switching to skin after loading a scuba log makes the store clear every scuba-only column
    // checked below.
    m.diveType = kSkin;
    m[DiveCount] = "3";
    m[RestHour] = "01";
    // With minutes cleared, "01" alone is not written, and the rest time's time of day reads 0 ms.
    m[RestMin].clear(); // a partly filled time is not recorded
    // Diver is cut to 20 characters, so the 26 letters become A to T.
    m[Diver] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    m[Memo] = std::string(397, 'x') + "\xE3\x81\x82\xE3\x81\x82"; // 397 + 2 x 2 bytes in code page 932
    m.altitude = false;                                           // Alt is still written whole
    StoreLogModel(m, r);
    sys::setAnsiCodePage(0);

    for (int c : {logcol::O2ATA, logcol::StopDepth, logcol::StopTime, logcol::O2Percent, logcol::StartPres,
                  logcol::EndPres, logcol::TankCapa, logcol::Consum})
        EXPECT_TRUE(col(r, c).IsNull()) << LogFieldTable[c].name;
    EXPECT_EQ(col(r, logcol::DiveCount).AsInteger(), 3);
    EXPECT_EQ(db::TimeOfDayMSecs(col(r, logcol::RestTime).AsDateTime()), 0);
    EXPECT_EQ(col(r, logcol::Diver).AsString(), "ABCDEFGHIJKLMNOPQRST");
    // 397 + 2 = 399 bytes fits. Adding the second two-byte character would make 401, so it is
    // dropped whole rather than split.
    EXPECT_EQ(col(r, logcol::Memo).AsString(), std::string(397, 'x') + "\xE3\x81\x82"); // the second one would pass 400 bytes
    // Unticking altitude stores HighlandDive 0 but keeps Alt's 1200.
    EXPECT_EQ(col(r, logcol::HighlandDive).AsInteger(), 0);
    EXPECT_EQ(col(r, logcol::Alt).AsInteger(), 1200);
}

// A scuba log keeps no descent count, so the 7 placed in the column is cleared by the store.
TEST_F(LogEditModelTest, StoreOfAScubaLogEmptiesTheDescentCount) {
    db::TRecord r = fullScubaLog(1);
    col(r, logcol::DiveCount).SetAsInteger(7);
    LogEditModel m;
    LoadLogModel(r, m, kToday);
    StoreLogModel(m, r);
    EXPECT_TRUE(col(r, logcol::DiveCount).IsNull());
}

TEST_F(LogEditModelTest, StoreRejectsTextsThatDoNotConvert) {
    // Each text fails a different conversion: trailing letters, hour 24, a non-number, and two
    // decimal points.
    const std::pair<Field, const char*> bad[] = {{MaxDepth, "1x"}, {RestHour, "24"}, {TodayNo, "a"}, {Alt, "1.2.3"}};
    for (const auto& [field, text] : bad) {
        db::TRecord r = fullScubaLog(1);
        LogEditModel m;
        LoadLogModel(r, m, kToday);
        m[field] = text;
        EXPECT_ANY_THROW(StoreLogModel(m, r)) << text;
    }
}

// With nothing written to userCnf, the model is scuba, without nitrox, metric, dated today, and
// the unit mode is 1.
TEST_F(LogEditModelTest, NewLogDefaultsComeFromUserCnf) {
    LogEditModel plain = NewLogDefaults(*userCnf, kToday);
    EXPECT_EQ(plain.diveType, kScuba);
    EXPECT_FALSE(plain.nitrox);
    EXPECT_FALSE(plain.imperial);
    EXPECT_TRUE(db::SameDateTime(plain.date, db::DateOf(kToday)));
    EXPECT_EQ(NewLogUnitMode(*userCnf), 1);

    // Dive Kind 1 turns nitrox on and Mode 2 turns imperial on. The user item and entry under key
    // "3" fill UArt3 and UArtCont3, while Weather and TodayNo are never filled from defaults.
    userCnf->WriteInteger("Default", "Dive Kind", 1);
    userCnf->WriteInteger("Measure", "Mode", 2);
    userCnf->WriteString("Default", "Diver", "Ann");
    userCnf->WriteString("Default", "Style - Water Body", "Lake");
    userCnf->WriteString("User Item", "3", "Camera");
    userCnf->WriteString("User Entry", "3", "Housing");
    LogEditModel m = NewLogDefaults(*userCnf, kToday);
    EXPECT_TRUE(m.nitrox);
    EXPECT_TRUE(m.imperial);
    EXPECT_EQ(NewLogUnitMode(*userCnf), 2);
    EXPECT_EQ(m[Diver], "Ann");
    EXPECT_EQ(m[Style2], "Lake");
    EXPECT_EQ(m[UArt3], "Camera");
    EXPECT_EQ(m[UArtCont3], "Housing");
    EXPECT_TRUE(m[Weather].empty());
    EXPECT_TRUE(m[TodayNo].empty());

    // "Dive Type" 2 gives kSkin, which turns nitrox off although "Dive Kind" is still 1. Mode 3
    // falls back to unit mode 1 and metric.
    userCnf->WriteInteger("Default", "Dive Type", 2);
    userCnf->WriteInteger("Measure", "Mode", 3);
    m = NewLogDefaults(*userCnf, kToday);
    EXPECT_EQ(m.diveType, kSkin);
    EXPECT_FALSE(m.nitrox); // a skin dive breathes no tank gas
    EXPECT_FALSE(m.imperial);
    EXPECT_EQ(NewLogUnitMode(*userCnf), 1);
}

// An empty TodayNo is reported first, with a different message for scuba and skin. With TodayNo
// filled, scuba also needs DiveNo and skin does not. A single space counts as filled.
TEST(RequiredFieldsTest, ScubaNeedsTheDiveNumberSkinDoesNot) {
    const struct {
        int diveType;
        const char *today, *diveNo;
        int message;
        Field focus;
    } cases[] = {{kScuba, "", "5", 508, TodayNo}, {kSkin, "", "", 509, TodayNo}, {kScuba, "1", "", 508, DiveNo},
                 {kSkin, "1", "", 0, TodayNo},    {kScuba, " ", "5", 0, TodayNo}};
    for (const auto& c : cases) {
        LogEditModel m;
        m.diveType = c.diveType;
        m[TodayNo] = c.today;
        m[DiveNo] = c.diveNo;
        Field focus = TodayNo;
        EXPECT_EQ(CheckRequiredFields(m, focus), c.message);
        // Focus is checked only when a message comes back, since a passing check has no field to
        // point at.
        if (c.message) {
            EXPECT_EQ(focus, c.focus);
        }
    }
}

class LogEditRecordTest : public LogTableTest {};

// A second table on the same file sets TravelID and moves its cursor. StoreLogById must start from
// the record as it now is on file, so TravelID 42 and the untouched GraphMaxDepthF survive the
// store.
TEST_F(LogEditRecordTest, StoreByIdKeepsWhatAnotherWindowChangedMeanwhile) {
    db::TRecord r = fullScubaLog(7);
    add(r);
    LogEditModel m;
    ASSERT_TRUE(LoadLogById(log, 7, m, kToday));

    // Another window (its own table on the file) files the log into a trip and moves its cursor.
    db::TTable other(logDir, "LogNx.db");
    other.Open();
    db::TRecord changed = other.NewRecord();
    // FetchRecord finds the row by its ID column and fills changed with it.
    ASSERT_TRUE(other.FetchRecord("ID", db::TValue{std::int64_t{7}}, changed));
    col(changed, logcol::TravelID).SetAsInteger(42);
    other.UpdateRecord(changed);
    other.Last();

    m[Weather] = "Rain";
    ASSERT_TRUE(StoreLogById(log, 7, m));
    db::TRecord stored = fetch(7);
    EXPECT_EQ(col(stored, logcol::Weather).AsString(), "Rain");
    EXPECT_EQ(col(stored, logcol::TravelID).AsInteger(), 42);
    EXPECT_EQ(col(stored, logcol::GraphMaxDepthF).AsInteger(), 80);
    other.Close();
}

// While memoUnreadable is set, a store leaves the memo's stored bytes as they are. Once it is
// cleared, the typed text is written, even when it is empty.
TEST_F(LogEditRecordTest, AnUnreadableMemoKeepsItsBytesUntilTheUserTypesOne) {
    // Bytes another tool wrote in code page 932: no text, so the memo cannot be read.
    const std::string bytes = "Reef \x82\xA0\x83\x7E end";
    db::TRecord r = fullScubaLog(7);
    col(r, logcol::Memo).SetAsString(bytes);
    add(r);
    // This reads the memo's raw stored value, and gives "" when that value is not a string.
    auto storedMemo = [this] {
        db::TRecord record = fetch(7);
        const auto value = col(record, logcol::Memo).Value();
        const std::string* stored = std::get_if<std::string>(&value);
        return stored ? *stored : std::string();
    };

    LogEditModel m;
    ASSERT_TRUE(LoadLogById(log, 7, m, kToday));
    EXPECT_TRUE(m.memoUnreadable);
    EXPECT_EQ(m[Memo], "");
    m[Weather] = "Rain";
    ASSERT_TRUE(StoreLogById(log, 7, m));
    db::TRecord stored = fetch(7);
    EXPECT_EQ(col(stored, logcol::Weather).AsString(), "Rain");
    EXPECT_EQ(storedMemo(), bytes);

    // What the user typed, even nothing left after typing, is what is stored.
    for (const char* typed : {"Calm", ""}) {
        m.memoUnreadable = false;
        m[Memo] = typed;
        ASSERT_TRUE(StoreLogById(log, 7, m));
        EXPECT_EQ(storedMemo(), typed);
    }
}

// A store whose text fails conversion returns false and leaves Weather at the fixture's "Sunny".
TEST_F(LogEditRecordTest, AFailedStoreWritesNothing) {
    db::TRecord r = fullScubaLog(7);
    add(r);
    LogEditModel m;
    ASSERT_TRUE(LoadLogById(log, 7, m, kToday));
    m[Weather] = "Rain";
    m[MaxDepth] = "1y"; // does not convert: the whole record rolls back
    EXPECT_FALSE(StoreLogById(log, 7, m));
    db::TRecord kept = fetch(7);
    EXPECT_EQ(col(kept, logcol::Weather).AsString(), "Sunny");

    // A log deleted meanwhile is not brought back, and no other log is written instead.
    m[MaxDepth] = "10";
    // This deletes the only log; storing ID 7 then fails instead of appending, and loading it
    // fails too.
    log.First();
    log.Delete();
    EXPECT_FALSE(StoreLogById(log, 7, m));
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    EXPECT_FALSE(LoadLogById(log, 7, m, kToday));
}

// LowestFreeLogId counts logs the filter hides: with IDs 1, 2 and 4 stored and only 4 visible, it
// returns 3.
TEST_F(LogEditRecordTest, NewLogTakesTheLowestFreeIdWhateverTheFilter) {
    for (int id : {1, 2, 4}) {
        db::TRecord r = fullScubaLog(id);
        add(r);
    }
    log.OnFilterRecord = [](db::TTable& t, bool& accept) { accept = t.FieldByName("ID").AsInteger() == 4; };
    log.SetFiltered(true);
    EXPECT_EQ(LowestFreeLogId(log), 3);
    LogEditModel m = NewLogDefaults(*userCnf, kToday);
    m.diveType = kSkin;
    m[TodayNo] = "1";
    m[Weather] = "Fog";
    // After appending with 2, WatchData and Mode both read 2, while TravelID and WatchID start at
    // 0.
    const int id = AppendNewLog(log, 2, m);
    ASSERT_EQ(id, 3);
    db::TRecord r = fetch(3);
    EXPECT_EQ(col(r, logcol::WatchData).AsInteger(), 2);
    EXPECT_EQ(col(r, logcol::TravelID).AsInteger(), 0);
    EXPECT_EQ(col(r, logcol::WatchID).AsInteger(), 0);
    EXPECT_EQ(col(r, logcol::Mode).AsInteger(), 2);
    EXPECT_EQ(col(r, logcol::DiveType).AsInteger(), kSkin);
    EXPECT_EQ(col(r, logcol::TodayNO).AsInteger(), 1);
    EXPECT_EQ(col(r, logcol::Weather).AsString(), "Fog");
    // With 3 now taken, the lowest free ID is 5.
    EXPECT_EQ(LowestFreeLogId(log), 5);

    // A text that does not convert appends nothing.
    m[MaxDepth] = "deep";
    // A failed append returns 0 and adds no row, so the unfiltered count stays 4.
    EXPECT_EQ(AppendNewLog(log, 1, m), 0);
    EXPECT_EQ(log.RecordCountUnfiltered(), 4);
}

} // namespace
