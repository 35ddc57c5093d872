// The transfer road: the dialog fetching a watch's files over OBEX (TCP to a local server),
// storing them through the intake callback, its error lines, and hostile file lists.
#include "support/QuietMainServices.h"
#include "morvane/transfer/ObexUnit.h"
#include "morvane/transfer/ProfRecv.h"
#include "obex/ObexTestServer.h"
#include "obex/WatchFiles.h"
#include "pellivar/Pellivar.h"
#include "platform/obex/Obex.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"
#include "common/Qncommon.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using testsupport::BoxScript;
using testsupport::ObexTestServer;
using namespace testsupport::watchfiles;

namespace {

// Counts the BeginWork/EndWork nesting in depth and the log-list rebuild requests; depth back at 0
// shows that every BeginWork made by the transfer was matched by an EndWork.
class FakeServices : public testsupport::QuietMainServices {
public:
    void BeginWork() override { ++depth; }
    void EndWork(bool) override { --depth; }
    void RequestLogListRebuild() override { ++rebuilds; }
    int depth = 0, rebuilds = 0;
};

// One call of the intake callback: the profile info, the path of the profile file handed over, the
// watch's name, and the temperature flag.
struct StoredDive {
    ProfileInfo info;
    std::string profile, watchName;
    int hasTemperature;
};

class ProfRecvTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        // A short timeout lets the tests that fail to connect end quickly; TearDown puts it back
        // to 10000 ms because the setting is global to obx.
        obx::setTimeoutMs(500);
        set_prof_time("Config", "Device", 1, "QUENTARO.INI");
        work = folders.makeDir("program/Work");
        // The watch is known: no binding dialog.
        testsupport::writeFile(folders.programDir() + "/USERCONF/RECONG.IND",
                               "[Config]\r\nCount=1\r\n[List]\r\n12345678=Mika\r\n");
    }
    void TearDown() override {
        obx::setTcpEndpoint(std::nullopt);
        obx::setTimeoutMs(10000);
    }
    // The intake records every dive, then answers with the front of storeResults, removing it, so
    // dive n receives the nth answer and Stored once the list is used up; before/after count the
    // two hooks, and the last callback notes only whether a water-temperature function was set.
    profrecv::TTransferHost host() {
        return profrecv::TTransferHost{
            services,
            [this](const ProfileInfo& info, const std::string& path, const std::string& name, int hasTemp) {
                stored.push_back({info, path, name, hasTemp});
                if (storeResults.empty()) return IntakeResult::Stored;
                const IntakeResult r = storeResults.front();
                storeResults.erase(storeResults.begin());
                return r;
            },
            [this] { ++before; }, [this] { ++after; }, {},
            [this](AverageWaterTempFn fn) { waterTempSet = static_cast<bool>(fn); }};
    }
    // Clicks Start; if that did not close the dialog (result still 0), clicks End as well, and
    // hands the result to BoxScript.
    static int pressStart(QDialog& d) {
        auto& f = static_cast<TFormProfRecv&>(d);
        f.BtnStartClick();
        if (f.result() == 0) f.BtnEndClick();
        return f.result();
    }

    FakeServices services;
    std::vector<StoredDive> stored;
    std::vector<IntakeResult> storeResults; // what the intake answers, dive by dive; then Stored
    int before = 0, after = 0;
    bool waterTempSet = false;
    std::string work;
};

// Six list entries, of which only two logs (.skn and .scb) have profiles; notes.txt and the
// zero-sized E.prf are left out, as the requested list below shows.
TEST_F(ProfRecvTest, ObexTransferStoresEveryListedDiveOfANitroxWatch) {
    const std::string list = fileListEntry("D001.skn", 44) + fileListEntry("D001.prf", 8) +
                             fileListEntry("D002.scb", 44) + fileListEntry("D002.prf", 8) +
                             fileListEntry("notes.txt", 5) + fileListEntry("E.prf", 0);
    ObexTestServer server(std::map<std::string, std::string>{
        {"/watch/devinfo.bin", devInfo("K384X", 0x12345678)},
        {"/halvorn/pgm/filelist.dat", list},
        {"D001.skn", nxLog("D001.prf", 1)},
        {"D001.prf", samples()},
        {"D002.scb", nxLog("D002.prf", 2)},
        {"D002.prf", samples()}});
    // Every OBEX connection in this test goes over TCP to the local server instead of a device.
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", server.port()});

    BoxScript script;
    // The two message boxes are expected in this order after the dialog closes.
    script.expectDialog(pressStart).expect("Data receiving completed").expect("2 new profile data received");
    auto h = host();
    // The return value is the count of new dives stored, here 2.
    EXPECT_EQ(profrecv::RunDataTransfer(nullptr, h, 10), 2);

    ASSERT_EQ(stored.size(), 2u);
    for (const StoredDive& d : stored) {
        // Both dives carry the watch ID from devinfo.bin, and RECONG.IND maps 12345678 to Mika, so
        // no binding dialog is shown.
        EXPECT_EQ(d.info.WatchID, 0x12345678u);
        EXPECT_EQ(d.info.Nx, 1);
        EXPECT_EQ(d.info.O2Percent, 32);
        EXPECT_EQ(d.watchName, "Mika");
        EXPECT_EQ(d.hasTemperature, 1);
        EXPECT_TRUE(std::filesystem::exists(d.profile)) << d.profile;
    }
    // Device info comes first, then the file list, then each log immediately followed by the
    // profile it names, in list order.
    EXPECT_EQ(server.requested(), (std::vector<std::string>{"/watch/devinfo.bin", "/halvorn/pgm/filelist.dat",
                                                            "D001.skn", "D001.prf", "D002.scb", "D002.prf"}));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // Each hook runs exactly once, the work nesting is balanced, the log list is rebuilt once, and
    // no water-temperature function is installed.
    EXPECT_EQ(services.depth, 0);
    EXPECT_EQ(services.rebuilds, 1);
    EXPECT_FALSE(waterTempSet);
}

// Every dive the intake refuses is named after the transfer, with its reason, in the memo of
// the dialog shown again; a duplicate is no refusal and is not named.
TEST_F(ProfRecvTest, DivesThatCannotBeStoredAreNamedWithTheirReasons) {
    // Dive n gets a log D00n.skn naming D00n.prf; the log's time is 10:0n, as the expected lines
    // below show.
    std::map<std::string, std::string> files{{"/watch/devinfo.bin", devInfo("K384X", 0x12345678)}};
    std::string list;
    for (int n = 1; n <= 6; ++n) {
        const std::string log = "D00" + std::to_string(n) + ".skn", prf = "D00" + std::to_string(n) + ".prf";
        list += fileListEntry(log, 44) + fileListEntry(prf, 8);
        files[log] = nxLog(prf, n);
        files[prf] = samples();
    }
    files["/halvorn/pgm/filelist.dat"] = list;
    ObexTestServer server(files);
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", server.port()});
    // One answer per dive: dive 1 stored, dive 2 BookFull, dive 3 Duplicate, dives 4 to 6 the
    // three other failures; only one dive therefore counts as new.
    storeResults = {IntakeResult::Stored,       IntakeResult::BookFull,  IntakeResult::Duplicate,
                    IntakeResult::FolderFailed, IntakeResult::RowFailed, IntakeResult::ProfileUnreadable};

    std::string memo;
    BoxScript script;
    script.expectDialog(pressStart).expect("Data receiving completed");
    // The dialog shown again can only be closed: Start and Interface are disabled.
    script.expectDialog([&](QDialog& d) {
        auto& f = static_cast<TFormProfRecv&>(d);
        memo = f.CommunicateLog->toPlainText().toStdString();
        EXPECT_FALSE(f.BtnStart->isEnabled());
        EXPECT_FALSE(f.BtnInterface->isEnabled());
        f.BtnEndClick();
        return f.result();
    });
    script.expect("1 new profile data received");
    auto h = host();
    EXPECT_EQ(profrecv::RunDataTransfer(nullptr, h, 10), 1);

    std::vector<std::string> named;
    // at + 6 skips the six characters of "Error:", and the substring runs to the end of the line.
    for (size_t at = memo.find("Error:"); at != std::string::npos; at = memo.find("Error:", at + 1))
        named.push_back(memo.substr(at + 6, memo.find('\n', at) - at - 6));
    // The date is formatted by the same function the dialog uses, so the expectation holds in any
    // locale.
    const std::string day = FormatShortDate(QDate(2020, 5, 6)).toStdString();
    EXPECT_EQ(named, (std::vector<std::string>{
                         day + " 10:02 : Exceeded the limit of the log register.",
                         day + " 10:04 : File creation failed",
                         day + " 10:05 : Failed to save data.",
                         day + " 10:06 : Failed to read the file.",
                     }))
        << memo;
}

TEST_F(ProfRecvTest, FailedConnectionIsLoggedAndEndCancels) {
    // Nothing listens on this port, so the connection fails.
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", testsupport::closedLocalPort()});
    std::string memo;
    BoxScript script;
    script.expectDialog([&](QDialog& d) {
        auto& f = static_cast<TFormProfRecv&>(d);
        f.BtnStartClick();
        memo = f.CommunicateLog->toPlainText().toStdString();
        // After the failure Start and End are both still enabled, so the user can retry or leave;
        // the run returns -1 and the before hook never fires.
        EXPECT_TRUE(f.BtnStart->isEnabled());
        EXPECT_TRUE(f.BtnEnd->isEnabled());
        f.BtnEndClick();
        return f.result();
    });
    auto h = host();
    EXPECT_EQ(profrecv::RunDataTransfer(nullptr, h, 10), -1);
    EXPECT_NE(memo.find("Interface : USB"), std::string::npos) << memo;
    EXPECT_NE(memo.find("Error:Failed to connect with watch"), std::string::npos) << memo;
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(before, 0);
}

TEST_F(ProfRecvTest, MissingFileListEndsTheFetchWithTheOpenError) {
    // Only the device info is served, so opening the file list fails and the memo names the
    // failing step "(Open)".
    ObexTestServer server(std::map<std::string, std::string>{{"/watch/devinfo.bin", devInfo("K100", 0x12345678)}});
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", server.port()});
    std::string memo;
    BoxScript script;
    script.expectDialog([&](QDialog& d) {
        auto& f = static_cast<TFormProfRecv&>(d);
        f.BtnStartClick();
        memo = f.CommunicateLog->toPlainText().toStdString();
        f.BtnEndClick();
        return f.result();
    });
    auto h = host();
    EXPECT_EQ(profrecv::RunDataTransfer(nullptr, h, 0), -1);
    EXPECT_NE(memo.find("(Open)"), std::string::npos) << memo;
}

TEST_F(ProfRecvTest, IdentityModeReadsOnlyTheDeviceInformation) {
    ObexTestServer server(std::map<std::string, std::string>{{"/watch/devinfo.bin", devInfo("K100", 0xCAFE)}});
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", server.port()});
    BoxScript script;
    script.expectDialog(pressStart);
    // Identity mode returns the watch ID from devinfo.bin and requests nothing else.
    EXPECT_EQ(profrecv::ReadWatchIdentity(nullptr), std::optional<std::uint32_t>(0xCAFE));
    EXPECT_EQ(server.requested(), std::vector<std::string>{"/watch/devinfo.bin"});
}

TEST(WatchFileSelection, HostileListsNeverNameAPathOutsideWork) {
    // Name and size alternate; the trailing "orphan" has no size.
    const std::vector<std::string> pairs{
        "../evil.skn", "10",  "a/b.prf", "10",   "c:x.scb",  "10", "..",        "10", "x.prf\\y.prf", "10",
        "ok.skn",      "10",  "OK.SKN",  "10",   "up.PRF",   "10", "z.prf",     "0",  "n.prf",        "abc",
        "big.prf",     "4294967295", "v.prf.bak", "10", "w.scb", "-5", "last.prf", "1", "orphan"};
    const auto files = profrecv::SelectWatchFiles(pairs, -1);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.Name);
    // Names with a path part, a drive colon, a backslash or "..", the second spelling OK.SKN,
    // up.PRF, v.prf.bak, and sizes that are 0, non-numeric or negative are all dropped.
    EXPECT_EQ(names, (std::vector<std::string>{"ok.skn", "big.prf", "last.prf"}));
    // A size above the 32-bit signed range is kept in full.
    EXPECT_EQ(files[1].Size, 4294967295LL);
}

TEST(WatchFileSelection, DiveLogsStopAtTheRoomLeft) {
    // With room 1 the first log a.skn is taken together with its profile; b.scb and c.skn find no
    // room, yet b.prf is still selected. With room 0 only two names remain.
    const std::vector<std::string> pairs{"a.skn", "1", "a.prf", "1", "b.scb", "1", "b.prf", "1", "c.skn", "1"};
    std::vector<std::string> names;
    for (const auto& f : profrecv::SelectWatchFiles(pairs, 1)) names.push_back(f.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.skn", "a.prf", "b.prf"}));
    EXPECT_TRUE(profrecv::SelectWatchFiles(pairs, 0).size() == 2u);
}

TEST(ProfRecvErrors, EachCodeHasItsLine) {
    // Known codes map to their message; an unknown code comes back as its own number in text.
    EXPECT_EQ(profrecv::ErrorText(-5005), "Failed to transfer data(Close)");
    EXPECT_EQ(profrecv::ErrorText(-1032), "-1032");
}

// The progress line of one download: one memo line, rewritten block by block.
class LinesLog : public TSerialLog {
public:
    void Add(const std::string& line) override { lines.push_back(line); }
    // SetLast overwrites the last memo line and keeps each rewrite in history, so the test sees
    // every progress step.
    void SetLast(const std::string& line) override { lines.back() = line; history.push_back(line); }
    std::vector<std::string> lines, history;
};

TEST_F(ProfRecvTest, ObexUnitKeepsOneProgressLinePerFile) {
    // The server sends blocks of 256 bytes, so 600 bytes arrive as 256, 256 and 88.
    ObexTestServer server(std::map<std::string, std::string>{{"/f", std::string(600, 'x')}, {"/e", ""}}, 256);
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", server.port()});
    LinesLog log;
    TObexUnit unit(1, log);
    ASSERT_EQ(unit.Connect(), 0);
    EXPECT_EQ(unit.GetFile(work + "/f", "/f", 600), 0);
    // Three blocks give three rewrites of one line, each showing the running total against the
    // size given.
    EXPECT_EQ(log.history, (std::vector<std::string>{"256/600 byte", "512/600 byte", "600/600 byte"}));
    EXPECT_EQ(unit.GetFile(work + "/e", "/e", -1), 0);
    // An empty file with size -1 ends with the line "0 byte".
    EXPECT_EQ(log.lines.back(), "0 byte");
    EXPECT_EQ(std::filesystem::file_size(work + "/f"), 600u);
    // A file the server does not have gives kOpenFailed; a local folder that does not exist gives
    // kCannotCreate.
    EXPECT_EQ(unit.GetFile(work + "/missing", "/missing", -1), obexunit::kOpenFailed);
    EXPECT_EQ(unit.GetFile(work + "/no/such/folder/f", "/f", -1), obexunit::kCannotCreate);
}

} // namespace
