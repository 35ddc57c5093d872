#pragma once
// Stands in for the Windows serial-port functions (open "\\.\COMn", comm state, buffers, purge,
// time-outs, DTR, read and write) on a POSIX terminal device through termios.
//
// What it promises: an opened port is held exclusively (TIOCEXCL), never becomes the
// controlling terminal and is always closed by the destructor. Reads and writes are bounded by
// their total time-outs, as the Windows comm time-outs "total constant, no multiplier, no
// interval limit" are: a read returns when the asked bytes are in or the time is up, with the
// bytes that came. No Qt.
#include "platform/sys/FileHandle.h"

#include <cstddef>
#include <string>

namespace serial {

enum class Parity { None, Odd, Even };

struct PortSettings {
    int baud = 4800;
    int dataBits = 8;           // 5 to 8
    Parity parity = Parity::None;
    int stopBits = 1;           // 1 or 2
    bool dtr = true;            // DTR raised once set up
    bool rts = true;            // RTS raised once set up
    int readTimeoutMs = 900;    // total time a read may take
    int writeTimeoutMs = 900;   // total time a write may take
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing terminal device for reading and writing, not shared. False when the
    // path is no terminal, does not exist, or another program holds it.
    bool open(const std::string& devicePath);
    bool isOpen() const { return static_cast<bool>(fd_); }
    // Raw mode with the given line settings, no flow control of any kind, both directions
    // purged, the modem lines set. Any failing step fails the set-up.
    bool configure(const PortSettings& settings);
    // Writes within the write time-out; the bytes written (possibly fewer), -1 on an error.
    long write(const void* data, size_t size);
    // Reads up to size bytes within the read time-out; the bytes read, -1 on an error.
    long read(void* data, size_t size);
    // Discards what is pending in both directions.
    bool purge();
    // Raises or lowers DTR. A line without modem control lines (a pseudo-terminal) takes it as
    // done.
    bool setDtr(bool on);
    // Waits for the output to be sent, lowers DTR, discards pending input and closes; safe to
    // call twice.
    void close();

private:
    bool setModemLine(int line, bool on);

    sys::TUniqueFd fd_;
    int readTimeoutMs_ = 900;
    int writeTimeoutMs_ = 900;
};

// The termios speed constant of a baud rate; 0 for a rate the platform does not know.
unsigned baudConstant(int baud);

} // namespace serial
