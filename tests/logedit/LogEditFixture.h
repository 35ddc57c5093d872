/*
 * Gives each log editor test a fresh "Log" folder holding a LogNx.db built from the log schema and
 * opened for use, plus a USER.CNF ini under "USERCONF". fullScubaLog builds an unsaved record with
 * every editor column filled. add appends a record and fetch reads one back by its ID, so a test
 * can store a log, drive the editor and check what was written. TearDown closes the table opened
 * in SetUp.
 */
#pragma once
// A log folder with a "LogNx.db" made from the log field table and a "USER.CNF", shared by the
// log editor's tests.
#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "platform/db/DateTime.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace logedittest {

// Tests build the table through the same schema function as the program, so column names and kinds
// match.
inline void defineLogTable(db::TTable& t) { schema::DefineLogTable(t); }

// Looks a column up by its name in LogFieldTable. c must be a valid index into that table.
inline db::TField col(db::TRecord& r, int c) { return r.FieldByName(LogFieldTable[c].name); }

class LogTableTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        // Both folder paths end in "/", and logDir is handed to the table as its database name in
        // that form.
        logDir = folders.makeDir("Log") + "/";
        uconfDir = folders.makeDir("USERCONF") + "/";
        log.SetDatabaseName(logDir);
        log.SetTableName("LogNx.db");
        defineLogTable(log);
        log.CreateTable();
        log.Open();
        // Made anew for every test, so defaults one test writes into USER.CNF never reach another.
        userCnf = std::make_unique<TMemIniFile>(uconfDir + "USER.CNF");
    }
    void TearDown() override { log.Close(); }

    // A full scuba log: every column the editor shows holds a value.
    db::TRecord fullScubaLog(int id) {
        // The record has the table's shape but stays outside the table until add appends it.
        db::TRecord r = log.NewRecord();
        auto i = [&](int c, int v) { col(r, c).SetAsInteger(v); };
        auto f = [&](int c, double v) { col(r, c).SetAsFloat(v); };
        auto s = [&](int c, const char* v) { col(r, c).SetAsString(v); };
        auto t = [&](int c, int h, int m, int sec) { col(r, c).SetAsDateTime(db::EncodeTime(h, m, sec, 0)); };
        using namespace logcol;
        i(ID, id); i(WatchID, 77); i(WatchData, 2); i(Mode, 1); i(TravelID, 5); i(DiveNo, 123); i(DiveType, 0);
        col(r, Date).SetAsDateTime(db::EncodeDate(2023, 7, 14));
        i(TodayNO, 2);
        s(Diver, "Ann"); s(Location, "Reef"); s(Point, "North Wall"); s(DiveServ, "Blue"); s(Guide, "Bob");
        s(Buddy, "Cy");
        t(RestTime, 1, 5, 7); t(EntryTime, 10, 0, 0); t(SurfTime, 10, 45, 0); t(DiveTime, 0, 45, 0);
        f(AveDepth, 12.5); f(MaxDepth, 24); f(StopDepth, 5); i(StopTime, 3);
        s(Weather, "Sunny"); f(Temp, 28.5); f(AveWater, 26); f(MinWater, 25.5); f(ClarityH, 20); f(ClarityV, 15);
        s(Style1, "Boat"); s(Style2, "Sea"); s(SeaCond, "Calm"); f(TankCapa, 12); f(StartPres, 200);
        f(EndPres, 50); f(Consum, 1.5); s(Suit, "Wet 5mm"); s(Inner, "Vest"); f(Weight, 6); s(TankMat, "Alu");
        s(Material, "Own");
        s(UArt1, "Camera"); s(UArtCont1, "Housing"); s(UArt2, "Light"); s(UArtCont2, "Big");
        s(UArt3, "Knife"); s(UArtCont3, "Small"); s(UArt4, "Computer"); s(UArtCont4, "Watch");
        s(Memo, "Turtles\r\nand rays");
        // Decompression and GraphMaxTime are stored as times of day built with EncodeTime, like
        // the other time columns.
        i(Attr, 0x10); i(Reserve, 0); col(r, Decompression).SetAsDateTime(db::EncodeTime(0, 3, 0, 0));
        i(O2Percent, 32); f(O2ATA, 1.4); i(Nx, 1); i(HighlandDive, 1); i(Alt, 1200);
        col(r, GraphMaxTime).SetAsDateTime(db::EncodeTime(0, 46, 0, 0)); f(GraphMaxDepthM, 24.3);
        f(GraphMaxWaterM, 27); f(GraphMinWaterM, 25.5); i(GraphMaxDepthF, 80); i(GraphMaxWaterF, 81);
        i(GraphMinWaterF, 78);
        return r;
    }
    void add(db::TRecord& r) { log.AppendRecord(r); }
    // EXPECT rather than ASSERT: a missing ID fails the test, but the empty record is still
    // returned, so later checks report their own failures.
    db::TRecord fetch(int id) {
        db::TRecord r = log.NewRecord();
        EXPECT_TRUE(log.FetchRecord(LogFieldTable[logcol::ID].name, db::TValue{std::int64_t{id}}, r));
        return r;
    }

    std::string logDir, uconfDir;
    db::TTable log;
    std::unique_ptr<TMemIniFile> userCnf;
};

} // namespace logedittest
