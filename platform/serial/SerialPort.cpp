#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace serial {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the descriptor is ready for `events` or the deadline passes.
bool waitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, remainingMs(deadline));
        if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

} // namespace

unsigned baudConstant(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
    }
}

SerialPort::~SerialPort() { close(); }

bool SerialPort::open(const std::string& devicePath) {
    close();
    if (devicePath.empty()) return false;
    // Non-blocking so that a port waiting for carrier never hangs the open; reads and writes
    // wait through poll with their own time-outs.
    sys::TUniqueFd fd(::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd || !::isatty(fd.get()) || ::ioctl(fd.get(), TIOCEXCL) != 0) return false;
    fd_ = std::move(fd);
    return true;
}

bool SerialPort::configure(const PortSettings& s) {
    if (!fd_) return false;
    const unsigned speed = baudConstant(s.baud);
    if (speed == 0 || s.dataBits < 5 || s.dataBits > 8 || (s.stopBits != 1 && s.stopBits != 2)) return false;
    termios t{};
    if (::tcgetattr(fd_.get(), &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[s.dataBits - 5] | CREAD | CLOCAL;
    if (s.parity != Parity::None) {
        t.c_cflag |= PARENB;
        if (s.parity == Parity::Odd) t.c_cflag |= PARODD;
        t.c_iflag |= INPCK;
    }
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    // With VMIN 0 an empty read returns 0 and could not be told from a hang-up; with VMIN 1 the
    // non-blocking read says EAGAIN, and poll does the waiting.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
    if (::tcsetattr(fd_.get(), TCSANOW, &t) != 0) return false;
    readTimeoutMs_ = s.readTimeoutMs < 0 ? 0 : s.readTimeoutMs;
    writeTimeoutMs_ = s.writeTimeoutMs < 0 ? 0 : s.writeTimeoutMs;
    if (!purge()) return false;
    return setModemLine(TIOCM_RTS, s.rts) && setModemLine(TIOCM_DTR, s.dtr);
}

long SerialPort::write(const void* data, size_t size) {
    if (!fd_) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    const auto* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_.get(), p + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return done ? static_cast<long>(done) : -1;
        if (!waitReady(fd_.get(), POLLOUT, deadline)) break;
    }
    return static_cast<long>(done);
}

long SerialPort::read(void* data, size_t size) {
    if (!fd_) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(readTimeoutMs_);
    auto* p = static_cast<unsigned char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_.get(), p + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // End of file: the other end hung up; no more will come.
        if (n == 0) break;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return done ? static_cast<long>(done) : -1;
        if (!waitReady(fd_.get(), POLLIN, deadline)) break;
    }
    return static_cast<long>(done);
}

bool SerialPort::purge() { return fd_ && ::tcflush(fd_.get(), TCIOFLUSH) == 0; }

bool SerialPort::setModemLine(int line, bool on) {
    if (!fd_) return false;
    if (::ioctl(fd_.get(), on ? TIOCMBIS : TIOCMBIC, &line) == 0) return true;
    // A pseudo-terminal has no modem control lines at all.
    return errno == ENOTTY || errno == EINVAL;
}

bool SerialPort::setDtr(bool on) { return setModemLine(TIOCM_DTR, on); }

void SerialPort::close() {
    if (!fd_) return;
    // Let the last bytes go out before the line drops, then discard what came in. Flushing the
    // output instead could throw away the closing byte the other end still waits for.
    ::tcdrain(fd_.get());
    setModemLine(TIOCM_DTR, false);
    ::tcflush(fd_.get(), TCIFLUSH);
    // The exclusive hold lives with the terminal, not with this descriptor.
    ::ioctl(fd_.get(), TIOCNXCL);
    fd_.reset();
}

} // namespace serial
