// Real, scoped transactions on one connection per folder, spanning the log and trip tables.
#include "DbFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/TableFile.h"

#include <filesystem>
#include <stdexcept>

using namespace db;

namespace {
int rowsInFile(const std::string& folder, const std::string& name) {
    TTable fresh(folder, name);
    fresh.Open();
    return fresh.RecordCount();
}
} // namespace

class TransactionTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        createWithRows(log, "LogNx.db", {1, 2});
        createWithRows(trip, "DiaNx.db", {1});
    }
    TTable log, trip;
};

TEST_F(TransactionTest, LogAndTripTablesShareOneDatabase) {
    EXPECT_EQ(&log.Database(), &trip.Database());
    TTable other(folder + "/", "LogNx.db"); // another spelling of the same folder
    EXPECT_EQ(&other.Database(), &log.Database());
}

TEST_F(TransactionTest, AnExceptionRollsBackBothTablesAndTheirCursors) {
    try {
        TTransaction tx(log.Database());
        dbtest::appendRow(log, 3, "row 3");
        log.Locate("ID", {std::int64_t{1}});
        log.Delete();
        dbtest::appendRow(trip, 2, "trip 2");
        throw std::runtime_error("failed half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(log.Database().InTransaction());
    EXPECT_EQ(log.RecordCount(), 2); // the cursors show the rolled-back rows again
    EXPECT_TRUE(log.Locate("ID", {std::int64_t{1}}));
    EXPECT_FALSE(log.Locate("ID", {std::int64_t{3}}));
    EXPECT_EQ(trip.RecordCount(), 1);
    EXPECT_EQ(rowsInFile(folder, "LogNx.db"), 2);
    EXPECT_EQ(rowsInFile(folder, "DiaNx.db"), 1);
}

TEST_F(TransactionTest, CommitWritesBothTables) {
    {
        TTransaction tx(trip.Database());
        dbtest::appendRow(log, 3, "row 3");
        dbtest::appendRow(trip, 2, "trip 2");
        // While the transaction runs, its journal lies beside the file.
        EXPECT_FALSE(CompanionFiles(path("LogNx.db")).empty());
        tx.Commit();
    }
    EXPECT_TRUE(CompanionFiles(path("LogNx.db")).empty());
    EXPECT_EQ(rowsInFile(folder, "LogNx.db"), 3);
    EXPECT_EQ(rowsInFile(folder, "DiaNx.db"), 2);
}

TEST_F(TransactionTest, ExplicitStartCommitAndRollback) {
    TDatabase& db = log.Database();
    db.StartTransaction();
    EXPECT_THROW(db.StartTransaction(), EDatabaseError);
    dbtest::appendRow(log, 3, "row 3");
    db.Rollback();
    EXPECT_EQ(log.RecordCount(), 2);
    EXPECT_THROW(db.Commit(), EDatabaseError);

    // Batches: what was committed stays when a later batch is rolled back.
    db.StartTransaction();
    dbtest::appendRow(log, 3, "row 3");
    db.Commit();
    db.StartTransaction();
    dbtest::appendRow(log, 4, "row 4");
    db.Rollback();
    EXPECT_EQ(rowsInFile(folder, "LogNx.db"), 3);
}

TEST_F(TransactionTest, NoNewTableFileOpensDuringATransaction) {
    TTable depth;
    create(depth, "Extra.db");
    TTransaction tx(log.Database());
    EXPECT_THROW(depth.Open(), EDatabaseError);
    TTable second(folder, "LogNx.db"); // a file already open is fine
    second.Open();
    EXPECT_EQ(second.RecordCount(), 2);
}

TEST_F(TransactionTest, AClosedTableReleasesItsFile) {
    // The log file is the connection's main file; closing it must let it go all the same.
    log.Close();
    EXPECT_FALSE(TDatabase::FileInUse(path("LogNx.db")));
    EXPECT_TRUE(TDatabase::FileInUse(path("DiaNx.db")));
    log.DeleteTable();
    EXPECT_FALSE(std::filesystem::exists(path("LogNx.db")));
    dbtest::appendRow(trip, 2, "trip 2"); // the trip table still works
    EXPECT_EQ(rowsInFile(folder, "DiaNx.db"), 2);
    EXPECT_THROW(trip.CreateTable(), EDatabaseError); // an open table is not replaced
    TTable replacing(folder, "DiaNx.db");
    dbtest::defineTable(replacing);
    EXPECT_THROW(replacing.CreateTable(), EDatabaseError); // nor a file another table holds
    TTable again;
    create(again, "LogNx.db");
    again.Open();
    EXPECT_EQ(again.RecordCount(), 0);
}

// Tables written whole before they take their names (a rebuild): a commit across both leaves no
// journal or super-journal on the disk, a rollback still undoes its batch, and the rows are in
// the files once synced and closed; a later open writes as every table does.
TEST_F(TransactionTest, ScratchTablesCommitWithoutJournalsOnDiskAndRollBackAllTheSame) {
    log.WriteAsScratch();
    trip.WriteAsScratch();
    const auto companions = [&] {
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.find("-journal") != std::string::npos || name.find("-mj") != std::string::npos)
                all.push_back(name);
        }
        return all;
    };
    {
        TTransaction tx(log.Database());
        dbtest::appendRow(log, 3, "row 3");
        dbtest::appendRow(trip, 2, "trip 2");
        EXPECT_TRUE(companions().empty());
        tx.Commit();
    }
    EXPECT_TRUE(companions().empty());
    try {
        TTransaction tx(log.Database());
        dbtest::appendRow(log, 4, "row 4");
        dbtest::appendRow(trip, 3, "trip 3");
        throw std::runtime_error("a bad record");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(log.RecordCount(), 3);
    EXPECT_EQ(trip.RecordCount(), 2);
    log.Close();
    trip.Close();
    EXPECT_TRUE(SyncTableFile(path("LogNx.db")));
    EXPECT_TRUE(SyncTableFile(path("DiaNx.db")));
    EXPECT_FALSE(SyncTableFile(path("Missing.db")));
    EXPECT_EQ(rowsInFile(folder, "LogNx.db"), 3);
    EXPECT_EQ(rowsInFile(folder, "DiaNx.db"), 2);

    // Opened again, the table keeps its journal beside the file as before.
    log.Open();
    {
        TTransaction tx(log.Database());
        dbtest::appendRow(log, 4, "row 4");
        EXPECT_FALSE(CompanionFiles(path("LogNx.db")).empty());
        tx.Commit();
    }
    EXPECT_THROW(TTable(folder, "DiaNx.db").WriteAsScratch(), EDatabaseError); // a closed table
}
