#include "morvane/transfer/SerialRecv.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace seriallog;
using testsupport::readFile;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Block(std::initializer_list<std::pair<size_t, uint8_t>> bytes, bool last = false) {
    Bytes b(kBlockSize, 0x00);
    for (auto [i, v] : bytes) b[i] = v;
    b[kBlockSize - 1] = last ? kEndByte : 0x00;
    return b;
}

Bytes Header(uint8_t unit, uint8_t total, bool last = false) {
    return Block({{3, total}, {4, unit}, {5, 0x20}, {6, 0x24}, {7, 0x03}, {8, 0x09}, {9, 1}, {10, 0x09}, {13, 0x09},
                  {14, 0x40}, {18, 0x12}, {19, 0x32}, {20, 0x45}, {21, 0x06}, {22, 0x78}, {23, 0x90}},
                 last);
}

// The watch's side of the cable on the master end of a pseudo-terminal: it takes the first
// byte as the wake-up and answers every later poll with the next block, unless told otherwise.
class FakeWatch {
public:
    struct Answer {
        Bytes block;
        int ignoredPolls = 0;  // polls left unanswered before this block is sent
        size_t firstCut = 0;   // when set, the first answer is cut to this many bytes
    };

    FakeWatch() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slavePath_ = ::ptsname(master_);
        // Held open so the master never sees a hang-up between our opens and the receiver's.
        keeper_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    }
    ~FakeWatch() {
        Stop();
        if (keeper_ >= 0) ::close(keeper_);
        if (master_ >= 0) ::close(master_);
    }

    bool Ready() const { return master_ >= 0 && keeper_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }

    void Start(std::vector<Answer> answers) {
        answers_ = std::move(answers);
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    Bytes Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    void Run() {
        size_t next = 0;
        int ignored = 0;
        bool cut = false;
        for (;;) {
            // Once told to stop, the bytes the receiver wrote last are still read, so the
            // record of what it sent never depends on how fast this thread was scheduled.
            const bool stopping = stop_;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, stopping ? 100 : 10) <= 0 || !(p.revents & POLLIN)) {
                if (stopping) return;
                continue;
            }
            uint8_t byte;
            if (::read(master_, &byte, 1) != 1) continue;
            bool wake = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(byte);
                wake = received_.size() == 1;
            }
            if (wake || next >= answers_.size()) continue;
            Answer& a = answers_[next];
            if (ignored < a.ignoredPolls) {
                ++ignored;
                continue;
            }
            size_t size = a.block.size();
            if (a.firstCut && !cut) {
                size = a.firstCut;
                cut = true;
            } else {
                ++next;
                ignored = 0;
                cut = false;
            }
            if (::write(master_, a.block.data(), size) != static_cast<ssize_t>(size)) return;
        }
    }

    int master_ = -1, keeper_ = -1;
    std::string slavePath_;
    std::vector<Answer> answers_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Bytes received_;
};

class MemoLines : public TSerialLog {
public:
    std::vector<std::string> lines;
    std::function<void()> onPump;
    void Add(const std::string& line) override { lines.push_back(line); }
    void SetLast(const std::string& line) override { lines.back() = line; }
    void Pump() override {
        if (onPump) onPump();
    }
};

constexpr TSerialTimings kFast{200, 10, 1, 0, 0};
constexpr int kPort = 3;

class SerialRecvTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(watch.Ready());
        ::setenv("MORVANE_COM3", watch.SlavePath().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("MORVANE_COM3"); }

    int Capture(std::vector<FakeWatch::Answer> answers) {
        watch.Start(std::move(answers));
        const int r = ReceiveSerialProfile(memo, kPort, out, kFast);
        watch.Stop();
        return r;
    }

    FakeWatch watch;
    MemoLines memo;
    std::string out = folders.root() + "/quen0000.log";
};

TEST_F(SerialRecvTest, CapturesHeaderAndSamplesIntoAProfileText) {
    const Bytes samples = Block({{0, 0x01}, {1, 0x00}, {2, 0x20}, {3, 0xEF}, {4, 0x25}, {5, 0x00}, {6, 0xFF}}, true);
    // The watch answers the sample block's poll only on the third attempt.
    EXPECT_EQ(Capture({{Header(kUnitMetric, 1)}, {samples, 2}}), kOk);
    EXPECT_EQ(readFile(out), "M,2024,3,9,1,9,0,0,9,40,0,0,0,123,245,67,890\r\n\r\n010\r\n020\r\n\r\n250\r\n");

    ASSERT_EQ(memo.lines.size(), 2u);
    EXPECT_NE(memo.lines[0].find(" : COM3"), std::string::npos);
    EXPECT_EQ(memo.lines[1], "1/1");
    // Wake-up, the header's poll, three polls for the samples, and the closing byte.
    EXPECT_EQ(watch.Received(), (Bytes{0x7F, 0xFF, 0xFF, 0x7F, 0x7F, 0xFF}));
}

TEST_F(SerialRecvTest, AShortBlockIsPolledAgain) {
    EXPECT_EQ(Capture({{Header(kUnitImperial, 0, true), 0, 20}}), kOk);
    EXPECT_EQ(readFile(out), "F,2024,3,9,1,9,0,0,9,40,0,0,0,123,245,67,890\r\n\r\n");
    EXPECT_EQ(watch.Received(), (Bytes{0x7F, 0xFF, 0x7F, 0xFF}));
}

TEST_F(SerialRecvTest, ASilentWatchTimesOutAfterSevenPolls) {
    EXPECT_EQ(Capture({}), kNoAnswer);
    EXPECT_EQ(watch.Received(), (Bytes{0x7F, 0xFF, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(readFile(out), "");
}

TEST_F(SerialRecvTest, AnUnknownUnitRejectsTheCapture) {
    EXPECT_EQ(Capture({{Header(0x41, 1)}}), kBadUnit);
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(readFile(out), "");
}

TEST_F(SerialRecvTest, WithoutAnEndMarkerTheCaptureStopsAfter223Blocks) {
    std::vector<FakeWatch::Answer> answers{{Header(kUnitMetric, 0)}};
    for (int i = 1; i < 240; ++i) answers.push_back({Block({{0, 0x01}, {1, 0x00}, {2, 0x20}})});
    EXPECT_EQ(Capture(answers), kOk);
    // 222 sample blocks of 32 bytes make 4736 values; the 224th block of the buffer ends them.
    std::string text = readFile(out);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 2u + 222u * 32u * 2u / 3u);
    EXPECT_EQ(watch.Received().size(), 1u + 223u + 1u);
    EXPECT_EQ(memo.lines.back(), "222");
}

TEST_F(SerialRecvTest, PortAndFileFailuresHaveTheirCodes) {
    ::setenv("MORVANE_COM3", (folders.root() + "/no-such-tty").c_str(), 1);
    EXPECT_EQ(ReceiveSerialProfile(memo, kPort, out, kFast), kPortFailed);
    testsupport::writeFile(folders.root() + "/plain", "x");
    ::setenv("MORVANE_COM3", (folders.root() + "/plain").c_str(), 1);
    EXPECT_EQ(ReceiveSerialProfile(memo, kPort, out, kFast), kPortFailed);
    EXPECT_FALSE(std::filesystem::exists(out));

    ::setenv("MORVANE_COM3", watch.SlavePath().c_str(), 1);
    EXPECT_EQ(ReceiveSerialProfile(memo, kPort, folders.root() + "/missing/quen0000.log", kFast), kCannotCreate);
}

TEST_F(SerialRecvTest, ASecondCaptureWhileOneRunsIsRefused) {
    std::vector<int> nested;
    memo.onPump = [&] { nested.push_back(ReceiveSerialProfile(memo, kPort, out, kFast)); };
    EXPECT_EQ(Capture({{Header(kUnitMetric, 2)}, {Block({})}, {Block({}, true)}}), kOk);
    EXPECT_EQ(nested, (std::vector<int>{kCaptureBusy, kCaptureBusy}));
    // The flag is cleared afterwards: the port is free again (the watch has nothing left).
    memo.onPump = nullptr;
    EXPECT_EQ(ReceiveSerialProfile(memo, kPort, out, kFast), kNoAnswer);
}

} // namespace
