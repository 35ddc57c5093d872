// The transfer dialog's serial-cable road: captures from a watch simulated on a pseudo-terminal,
// stored through the intake callback after End, and the failures the memo reports.
#include "support/QuietMainServices.h"
#include "morvane/transfer/ProfRecv.h"
#include "pellivar/Pellivar.h"
#include "platform/db/DateTime.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"
#include "serial/CableWatch.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using testsupport::BoxScript;
using testsupport::readFile;
using namespace seriallog;
using testsupport::CableWatch;
using testsupport::cablewatch::Bytes;
using testsupport::cablewatch::Header;
using testsupport::cablewatch::Samples;

namespace {

// Counts nested BeginWork and EndWork calls; a depth of 0 at the end shows every begin was
// matched.
class FakeServices : public testsupport::QuietMainServices {
public:
    void BeginWork() override { ++depth; }
    void EndWork(bool) override { --depth; }
    int depth = 0;
};

// The arguments of one intake call, kept so the test can inspect them after the transfer.
struct StoredDive {
    ProfileInfo info;
    std::string path, watchName;
    int hasTemperature;
};

constexpr TSerialTimings kFast{200, 10, 1, 0, 0};

class ProfRecvSerialTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(watch.Ready());
        // The stored device and serial port 7, together with MORVANE_COM7 set next to the watch's
        // pseudo-terminal, send the dialog to the simulated watch.
        set_prof_time("Config", "Device", TFormProfRecv::DeviceSerial, "QUENTARO.INI");
        set_prof_int("Config", "Serial Port", 10, 7, "QUENTARO.INI");
        ::setenv("MORVANE_COM7", watch.SlavePath().c_str(), 1);
        // An empty device tree: a cable plugged into this machine must not move the port.
        ::setenv("MORVANE_SYSFS_ROOT", folders.makeDir("sys").c_str(), 1);
        // The capture files are expected under this work folder, named quen0000.log, quen0001.log
        // and so on.
        work = folders.makeDir("program/Work");
    }
    void TearDown() override {
        ::unsetenv("MORVANE_COM7");
        ::unsetenv("MORVANE_SYSFS_ROOT");
    }
    // The intake callback records each dive and answers Stored; the remaining four host members
    // are left empty.
    profrecv::TTransferHost host() {
        return profrecv::TTransferHost{
            services,
            [this](const ProfileInfo& info, const std::string& path, const std::string& name, int hasTemp) {
                stored.push_back({info, path, name, hasTemp});
                return IntakeResult::Stored;
            },
            {}, {}, {}, {}};
    }
    // Presses Start against the watch playing `blocks`; the memo afterwards.
    std::string Capture(TFormProfRecv& f, std::vector<Bytes> blocks) {
        // Timings are set before every capture; Start returns only once the capture is over, so
        // the watch is stopped and the memo read right after it.
        f.SetSerialTimings(kFast);
        watch.Play(std::move(blocks));
        f.BtnStartClick();
        watch.Stop();
        return f.CommunicateLog->toPlainText().toStdString();
    }
    static bool AllButtonsEnabled(const TFormProfRecv& f) {
        return f.BtnStart->isEnabled() && f.BtnEnd->isEnabled() && f.BtnInterface->isEnabled() &&
               f.BtnHelp->isEnabled();
    }

    CableWatch watch;
    FakeServices services;
    std::vector<StoredDive> stored;
    std::string work;
};

TEST_F(ProfRecvSerialTest, TwoCapturesAreStoredAfterEnd) {
    std::string memo;
    BoxScript script;
    script
        .expectDialog([&](QDialog& d) {
            // The dialog the script receives is the transfer form, so it is cast to reach its
            // buttons.
            auto& f = static_cast<TFormProfRecv&>(d);
            EXPECT_EQ(f.Device(), TFormProfRecv::DeviceSerial);
            // Depths 150 200 120 050, temperatures 250 250.
            Capture(f, {Header(kUnitMetric, 1, false), Samples({0x15, 0x02, 0x00, 0x12, 0x00, 0x50, kSeparatorByte,
                                                                 0x25, 0x02, 0x50})});
            // After a capture the dialog stays open for the next watch, with the interface locked.
            EXPECT_TRUE(f.BtnStart->isEnabled());
            EXPECT_TRUE(f.BtnEnd->isEnabled());
            EXPECT_FALSE(f.BtnInterface->isEnabled());
            // Depths 005 002 (one deeper than 3 ft), temperatures 077 075.
            memo = Capture(f, {Header(kUnitImperial, 2, true),
                               Samples({0x00, 0x50, 0x02, kSeparatorByte, 0x07, 0x70, 0x75})});
            EXPECT_FALSE(f.BtnInterface->isEnabled());
            // End closes the dialog, and its result is handed back through the script to
            // RunDataTransfer.
            f.BtnEndClick();
            return f.result();
        })
        .expect("Data receiving completed")
        .expect("Data receiving completed")
        .expect("2 new profile data received");
    auto h = host();
    // With 10 as the last argument the book has room for both captures, and the return is the
    // count stored.
    EXPECT_EQ(profrecv::RunDataTransfer(nullptr, h, 10), 2);

    // The progress line replaces the capture's empty line, not the interface line before it.
    EXPECT_NE(memo.find("Interface : COM7\n1/1\nData receiving completed\n\n"), std::string::npos) << memo;
    EXPECT_EQ(memo.find("Error:"), std::string::npos) << memo;
    const std::string first = work + "/quen0000.log", second = work + "/quen0001.log";
    // The metric header gives the leading M and the imperial one F; depths and then temperatures
    // follow, each after a blank line, every line ending in CRLF.
    EXPECT_EQ(readFile(first), "M,2024,3,9,1,9,40,15,10,25,0,1,30,123,245,67,890\r\n\r\n"
                               "150\r\n200\r\n120\r\n050\r\n\r\n250\r\n250\r\n");
    EXPECT_EQ(readFile(second), "F,2023,12,31,2,9,40,15,10,25,0,1,30,123,245,67,890\r\n\r\n"
                                "005\r\n002\r\n\r\n077\r\n075\r\n");

    ASSERT_EQ(stored.size(), 2u);
    const ProfileInfo& a = stored[0].info;
    EXPECT_EQ(stored[0].path, first);
    EXPECT_EQ(a.Mode, 1);
    EXPECT_TRUE(db::SameDateTime(a.Date, db::EncodeDate(2024, 3, 9)));
    EXPECT_EQ(a.TodayNO, 1);
    EXPECT_TRUE(db::SameDateTime(a.EntryTime, db::EncodeTime(9, 40, 15, 0)));
    EXPECT_TRUE(db::SameDateTime(a.SurfTime, db::EncodeTime(10, 25, 0, 0)));
    EXPECT_TRUE(db::SameDateTime(a.RestTime, db::EncodeTime(1, 30, 0, 0)));
    EXPECT_TRUE(db::SameDateTime(a.DiveTime, db::EncodeTime(0, 0, 20, 0)));
    EXPECT_EQ(a.MaxDepth, 123);
    EXPECT_EQ(a.MinWater, 245);
    EXPECT_EQ(a.AveDepth, 67);
    // A serial dive carries no watch ID, so the intake's duplicate test never matches it.
    EXPECT_EQ(a.WatchID, 0u);
    EXPECT_EQ(a.Nx, 0);
    EXPECT_EQ(a.O2Percent, 0);

    const ProfileInfo& b = stored[1].info;
    EXPECT_EQ(stored[1].path, second);
    EXPECT_EQ(b.Mode, 2);
    EXPECT_TRUE(db::SameDateTime(b.Date, db::EncodeDate(2023, 12, 31)));
    EXPECT_EQ(b.TodayNO, 2);
    EXPECT_TRUE(db::SameDateTime(b.DiveTime, db::EncodeTime(0, 0, 5, 0)));
    for (const StoredDive& d : stored) {
        EXPECT_EQ(d.watchName, "");
        EXPECT_EQ(d.hasTemperature, 1);
    }
    // Every BeginWork the transfer made was matched by an EndWork.
    EXPECT_EQ(services.depth, 0);
}

TEST_F(ProfRecvSerialTest, CapturesStopAtTheRoomLeftInTheLogBook) {
    BoxScript script;
    script
        .expectDialog([&](QDialog& d) {
            auto& f = static_cast<TFormProfRecv&>(d);
            Capture(f, {Header(kUnitMetric, 1, false), Samples({0x15, 0x00, 0x00})});
            // After one capture the book is full, so Start is disabled while End stays enabled.
            EXPECT_FALSE(f.BtnStart->isEnabled());
            EXPECT_TRUE(f.BtnEnd->isEnabled());
            f.BtnEndClick();
            return f.result();
        })
        .expect("Data receiving completed")
        .expect("1 new profile data received");
    auto h = host();
    // With kMaxLogRows - 1 as the last argument exactly one capture fits, and one is stored.
    EXPECT_EQ(profrecv::RunDataTransfer(nullptr, h, profrecv::kMaxLogRows - 1), 1);
}

TEST_F(ProfRecvSerialTest, ASilentWatchIsLoggedAndTheDialogStaysUsable) {
    std::string memo;
    bool enabled = false;
    BoxScript script;
    script.expectDialog([&](QDialog& d) {
        auto& f = static_cast<TFormProfRecv&>(d);
        // No blocks at all: the watch stays silent for the whole capture.
        memo = Capture(f, {});
        enabled = AllButtonsEnabled(f);
        f.BtnEndClick();
        return f.result();
    });
    auto h = host();
    // A transfer that ends with nothing received returns -1 rather than 0.
    EXPECT_EQ(profrecv::RunDataTransfer(nullptr, h, 10), -1);
    EXPECT_TRUE(enabled);
    EXPECT_NE(memo.find("Error:Failed to transfer data\n"), std::string::npos) << memo;
    EXPECT_TRUE(stored.empty());
}

TEST_F(ProfRecvSerialTest, ABadFirstBlockIsRefusedAndTheNextWatchStillComesIn) {
    std::string memo;
    bool enabled = false;
    BoxScript script;
    script
        .expectDialog([&](QDialog& d) {
            auto& f = static_cast<TFormProfRecv&>(d);
            // A header with a unit byte that is neither unit constant, and no samples.
            memo = Capture(f, {Header(0x41, 1, false), Samples({})});
            enabled = AllButtonsEnabled(f);
            // The next capture on the same dialog still succeeds after the refused one.
            Capture(f, {Header(kUnitMetric, 3, false), Samples({0x15, 0x00, 0x00})});
            f.BtnEndClick();
            return f.result();
        })
        .expect("Data receiving completed")
        .expect("1 new profile data received");
    auto h = host();
    EXPECT_EQ(profrecv::RunDataTransfer(nullptr, h, 10), 1);
    EXPECT_TRUE(enabled);
    EXPECT_NE(memo.find("Error:Failed to connect with watch"), std::string::npos) << memo;
    // The refused capture's empty file keeps its name; only the good one is stored.
    EXPECT_EQ(readFile(work + "/quen0000.log"), "");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].path, work + "/quen0001.log");
    EXPECT_EQ(stored[0].info.TodayNO, 3);
}

} // namespace
