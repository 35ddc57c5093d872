/*
 * Captures one dive over the serial cable. ReceiveSerialProfile guards against a second capture,
 * opens and configures the COM port, creates the output file and passes both to
 * CaptureSerialBlocks. That function wakes the watch, polls blocks into a buffer pre-filled with
 * end bytes, writes the header line from the first block at once, and reports progress through
 * TSerialLog. After the last block it decodes the rest of the buffer as the sample stream. The
 * port and file opened in ReceiveSerialProfile are closed on each of its returns after they were
 * opened.
 */
#include "morvane/transfer/SerialRecv.h"

#include "platform/sys/FileHandle.h"
#include "common/Localestring.h"
#include "platform/serial/ComPorts.h"
#include "platform/serial/SerialPort.h"
#include "platform/sys/Locale.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>

using namespace seriallog;

namespace {

// Set while a capture runs; the capture pumps messages, so a second Start can arrive.
bool g_captureBusy = false;

void Sleep(int ms) {
    // Waits of zero or less are skipped, so tests can pass 0.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string InterfaceText() {
    const CLocaleString fallback(sys::userLocaleId());
    // Takes the catalogue string from AppLocale when one is set, otherwise from the user's locale.
    return (AppLocale ? *AppLocale : fallback).GetString(kMsgInterface);
}

bool ConfigureSerialPort(serial::SerialPort& port, const TSerialTimings& t) {
    serial::PortSettings s;
    s.baud = 4800;
    s.dataBits = 8;
    s.parity = serial::Parity::None;
    s.stopBits = 1;
    s.dtr = true;
    s.rts = true;
    s.readTimeoutMs = t.ReadTimeout;
    // The write timeout reuses ReadTimeout.
    s.writeTimeoutMs = t.ReadTimeout;
    return port.configure(s);
}

bool OpenSerialPort(serial::SerialPort& port, int number, const TSerialTimings& t) {
    if (!port.open(serial::comDevicePath(number))) return false;
    if (ConfigureSerialPort(port, t)) return true;
    // A port that cannot be configured is closed, so the caller never gets a half-set port.
    port.close();
    return false;
}

void CloseSerialPort(serial::SerialPort& port) { port.close(); }

bool SendSerialByte(serial::SerialPort& port, uint8_t byte) { return port.write(&byte, 1) == 1; }

// The poll protocol: a poll byte, then one whole block; repeated a few times with a short wait.
bool ReadSerialBlock(serial::SerialPort& port, uint8_t* block, const TSerialTimings& t) {
    // Up to kPollAttempts tries: the first sends kPollFirst and each repeat sends kPollRepeat. A
    // failed byte write ends the polling at once. A short read counts as a miss, and the next try
    // reads into the same block from its start.
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        if (!SendSerialByte(port, attempt == 0 ? kPollFirst : kPollRepeat)) return false;
        if (port.read(block, kBlockSize) == static_cast<long>(kBlockSize)) return true;
        Sleep(t.RetryWait);
    }
    return false;
}

void SetProgressLine(TSerialLog& log, const std::string& text) { log.SetLast(text); }

int CaptureSerialBlocks(serial::SerialPort& port, TextOut& out, TSerialLog& log, const TSerialTimings& t) {
    // The wake-up byte is kPollRepeat; if it cannot be sent, the watch counts as not answering.
    if (!SendSerialByte(port, kPollRepeat)) return kNoAnswer;
    Sleep(t.WakeWait);

    // Filled with end bytes so the sample stream always ends. Even if all 223 blocks arrive
    // without an end byte, 223 * 32 = 7136 bytes leave the last 32 as 0xFF.
    auto buffer = std::make_unique<std::array<uint8_t, kCaptureBufferSize>>();
    buffer->fill(kEndByte);
    static_assert(kMaxBlocks * kBlockSize < kCaptureBufferSize, "the last block must stay end bytes");

    int total = 0, step = 1, previous = 0;
    for (int n = 0; n < kMaxBlocks; ++n) {
        uint8_t* block = buffer->data() + static_cast<size_t>(n) * kBlockSize;
        if (!ReadSerialBlock(port, block, t)) return kNoAnswer;
        if (n == 0) {
            // The header is written as soon as block 0 arrives, so a bad unit byte stops the
            // capture before any further polling.
            const int r = WriteSerialHeader(out, std::span<const uint8_t>(block, kBlockSize));
            if (r < 0) return r;
            // Byte 3 of the header block gives the total for the progress text. The step is a
            // tenth of it, at least 1: a total of 45 gives a step of 4.
            total = block[3];
            step = std::max(total / 10, 1);
        }
        // A block whose last byte is an end byte is the last one, block 0 included; the progress
        // text then shows total/total.
        if (block[kBlockSize - 1] == kEndByte) {
            SetProgressLine(log, std::to_string(total) + "/" + std::to_string(total));
            break;
        }
        const int mod = n % step;
        // True when n % step wraps around. With step 4, n = 0 to 8 gives mod 0, 1, 2, 3, 0, 1, 2,
        // 3, 0, so progress is shown at blocks 0, 4 and 8. With step 1 it is shown at every block.
        if (mod <= previous) {
            SetProgressLine(log, total == 0 ? std::to_string(n) : std::to_string(n) + "/" + std::to_string(total));
            Sleep(t.StepWait);
        } else {
            Sleep(t.BlockWait);
        }
        previous = mod;
        // Lets the dialog process messages mid-capture, which is how a second start can arrive
        // while this one runs.
        log.Pump();
    }
    // Whether this byte was sent does not change the result.
    SendSerialByte(port, kPollFirst);
    // Decodes everything after the header block; decoding stops at the first end byte, which the
    // pre-filled buffer guarantees.
    return WriteSerialSamples(out, std::span<const uint8_t>(buffer->data() + kBlockSize, buffer->size() - kBlockSize));
}

} // namespace

int ReceiveSerialProfile(TSerialLog& log, int port, const std::string& outputPath, const TSerialTimings& timings) {
    // A capture started while another one pumps messages is refused.
    if (g_captureBusy) return kCaptureBusy;
    g_captureBusy = true;
    // The guard's destructor clears the flag on every return and on an exception.
    struct Clear {
        ~Clear() { g_captureBusy = false; }
    } clear;

    log.Add(InterfaceText() + " : COM" + std::to_string(port));
    serial::SerialPort serialPort;
    if (!OpenSerialPort(serialPort, port, timings)) return kPortFailed;

    // Binary, with CR LF written by TextOut, as the platform's text mode writes it.
    sys::TUniqueFile file(std::fopen(outputPath.c_str(), "wb"));
    if (!file) {
        CloseSerialPort(serialPort);
        return kCannotCreate;
    }
    log.Add("");
    TextOut out(file.get());
    int result = CaptureSerialBlocks(serialPort, out, log, timings);
    // A failed close turns success into kWriteFailed; an earlier failure code is kept.
    if (!sys::CloseFile(file) && result == kOk) result = kWriteFailed;
    CloseSerialPort(serialPort);
    return result;
}
