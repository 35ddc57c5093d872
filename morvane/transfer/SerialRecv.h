#pragma once
// The serial cable's receiver: one capture downloads one dive from a watch of the cable line,
// polling it block by block at 4800 baud, 8N1, and writes it at once as a profile text.
//
// The dialog's memo is reached through TSerialLog, so the receiver runs without a window; it
// pumps messages through it after every block, and a second capture started meanwhile gets
// seriallog::kCaptureBusy.
#include "morvane/transfer/SerialLog.h"

#include <string>

// The transfer dialog's memo lines as the capture writes them.
class TSerialLog {
public:
    virtual ~TSerialLog() = default;
    virtual void Add(const std::string& line) = 0;
    // Replaces the last line (the progress line).
    virtual void SetLast(const std::string& line) = 0;
    // Processes pending messages, so the dialog stays responsive.
    virtual void Pump() {}
};

// The capture's waits in milliseconds. The watch needs these; tests shorten them.
struct TSerialTimings {
    int ReadTimeout = 900;   // total time for one block or one byte written
    int WakeWait = 1200;     // after the wake-up byte
    int RetryWait = 20;      // after a poll the watch did not answer in full
    int StepWait = 10;       // after a block that starts a progress step
    int BlockWait = 15;      // after any other block
};

namespace seriallog {
// Poll bytes: the first attempt at a block, and every repeat (also the wake-up).
inline constexpr uint8_t kPollFirst = 0xFF;
inline constexpr uint8_t kPollRepeat = 0x7F;
inline constexpr int kPollAttempts = 7;
// The capture buffer holds 224 blocks and keeps the last one as end bytes.
inline constexpr size_t kCaptureBufferSize = 7168;
inline constexpr int kMaxBlocks = 223;
// The memo's interface line takes catalogue message 19.
inline constexpr int kMsgInterface = 19;
} // namespace seriallog

// Captures one dive from "COM<port>" into outputPath (created, or replaced). Results:
// 1 captured and written; -1032 a capture is running; -3002 the port cannot be opened or set
// up; -1002 the output file cannot be created; -3003 the watch does not answer; -3001 the
// header's unit byte is unknown; -1005 a write to the output file failed. On a failure the file
// keeps what was written so far.
int ReceiveSerialProfile(TSerialLog& log, int port, const std::string& outputPath,
                         const TSerialTimings& timings = {});
