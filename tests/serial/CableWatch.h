#pragma once
// The watch's side of the serial cable for tests: blocks as a ZENTH-line watch sends them, and
// a watch that plays them on the master end of a pseudo-terminal.
#include "morvane/transfer/SerialLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace cablewatch {

using Bytes = std::vector<std::uint8_t>;
using seriallog::kBlockSize;
using seriallog::kEndByte;

// A header block dated 2024-03-09, or 2023-12-31 with `yearEnd`; BCD as the watch sends it.
inline Bytes Header(std::uint8_t unit, std::uint8_t diveOfDay, bool yearEnd) {
    Bytes b(kBlockSize, 0x00);
    b[3] = 1;
    b[4] = unit;
    b[5] = 0x20;
    b[6] = yearEnd ? 0x23 : 0x24;
    b[7] = yearEnd ? 0x12 : 0x03;
    b[8] = yearEnd ? 0x31 : 0x09;
    b[9] = diveOfDay;
    b[10] = 0x09, b[11] = 0x40, b[12] = 0x15;  // entry 09:40:15
    b[13] = 0x10, b[14] = 0x25, b[15] = 0x00;  // surfacing 10:25:00
    b[16] = 0x01, b[17] = 0x30;                // rest 1:30
    b[18] = 0x12, b[19] = 0x32, b[20] = 0x45;  // max depth 123, min water 245
    b[21] = 0x06, b[22] = 0x78, b[23] = 0x90;  // average depth 067
    return b;
}

// The last block: the stream's bytes, then end bytes.
inline Bytes Samples(std::initializer_list<std::uint8_t> stream) {
    Bytes b(kBlockSize, kEndByte);
    std::copy(stream.begin(), stream.end(), b.begin());
    return b;
}

} // namespace cablewatch

// The watch's side of the cable on the master end of a pseudo-terminal. Each Play is one
// capture: the first byte wakes it, every later poll gets the next block, and the closing byte
// after the last block ends it. It also ends at Stop or after two seconds, whatever comes first.
class CableWatch {
public:
    CableWatch() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slavePath_ = ::ptsname(master_);
        // Keeps the slave open, so the master never sees a hang-up between two captures.
        keeper_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    }
    ~CableWatch() {
        Stop();
        if (keeper_ >= 0) ::close(keeper_);
        if (master_ >= 0) ::close(master_);
    }
    bool Ready() const { return master_ >= 0 && keeper_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }

    void Play(std::vector<cablewatch::Bytes> blocks) {
        Stop();
        stop_ = false;
        thread_ = std::thread([this, blocks = std::move(blocks)] { Run(blocks); });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run(const std::vector<cablewatch::Bytes>& blocks) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        bool awake = false;
        size_t next = 0;
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
            std::uint8_t byte;
            if (::read(master_, &byte, 1) != 1) continue;
            if (!awake) {
                awake = true;
                continue;
            }
            if (next == blocks.size()) {
                if (!blocks.empty()) return; // the closing byte
                continue;                    // a silent watch
            }
            const cablewatch::Bytes& b = blocks[next++];
            if (::write(master_, b.data(), b.size()) != static_cast<ssize_t>(b.size())) return;
        }
    }

    int master_ = -1, keeper_ = -1;
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};


} // namespace testsupport
