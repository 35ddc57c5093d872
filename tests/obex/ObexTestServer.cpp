/*
 * Implements the test server: a loopback listener on a port the kernel picks, and a background
 * thread that accepts one connection at a time and answers its packets. Each packet is read as a
 * one-byte opcode plus a two-byte big-endian length that counts those three bytes. The connect,
 * disconnect and abort opcodes get fixed replies, while a get that names a known file starts
 * sending it in chunks of chunk_ bytes. The Behaviour chosen at construction holds back replies or
 * closes the link at a set point. Reads wait in 50 ms polls, so either the stop flag or the
 * lifetime deadline can end the thread with no client involved.
 */
#include "obex/ObexTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace testsupport {

namespace {

// Binds port 0 on the loopback address so the kernel picks a free port, then reads that port back
// with getsockname. On any failure it closes the socket, returns -1 and leaves port unchanged.
int listenLocal(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

bool waitReadable(int fd, int ms) {
    // True only if poll reports an event within ms; a timeout or a poll error both give false.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

bool readExact(int fd, std::uint8_t* buf, size_t n, std::chrono::steady_clock::time_point deadline,
               const std::atomic<bool>& stop) {
    size_t got = 0;
    while (got < n) {
        // Checked before every wait, so a stop request or a passed deadline ends a blocked read
        // within one 50 ms slice.
        if (stop || std::chrono::steady_clock::now() > deadline) return false;
        if (!waitReadable(fd, 50)) continue;
        const ssize_t r = ::read(fd, buf + got, n - got);
        // 0 means the client closed the link and a negative value means an error. Either way the
        // packet is given up and the session ends.
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

void sendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE in the test process. A
        // failed send stops sending the rest.
        const ssize_t w = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (w <= 0) return;
        sent += static_cast<size_t>(w);
    }
}

std::vector<std::uint8_t> packet(std::uint8_t code, const std::vector<std::uint8_t>& body = {}) {
    // The length counts the three header bytes too, so an empty reply is 3 bytes with length bytes
    // 0x00 0x03.
    const size_t len = 3 + body.size();
    std::vector<std::uint8_t> p(len);
    p[0] = code;
    p[1] = std::uint8_t(len >> 8);
    p[2] = std::uint8_t(len);
    std::copy(body.begin(), body.end(), p.begin() + 3);
    return p;
}

// The NAME header's UTF-16 big-endian text, read as Latin-1 (the tests use ASCII names).
std::string nameOf(const std::vector<std::uint8_t>& headers) {
    size_t i = 0;
    while (i < headers.size()) {
        const std::uint8_t hi = headers[i];
        // The top two bits of the header id set its form. Kind 2 is the id plus one byte, kind 3
        // is the id plus four bytes, and the other kinds carry their own two-byte length after the
        // id.
        const int kind = hi >> 6;
        if (kind == 2) { i += 2; continue; }
        if (kind == 3) { i += 5; continue; }
        if (i + 3 > headers.size()) break;
        const size_t len = (size_t(headers[i + 1]) << 8) | headers[i + 2];
        // A length under 3 or one reaching past the end stops the scan, so a malformed header
        // gives an empty name instead of a read out of range.
        if (len < 3 || i + len > headers.size()) break;
        if (hi == 0x01) {
            std::string name;
            // Keeps only the low byte of each 16-bit unit and stops at a zero unit or at the
            // header's end; an odd trailing byte is ignored.
            for (size_t k = i + 3; k + 1 < i + len; k += 2) {
                const unsigned u = (unsigned(headers[k]) << 8) | headers[k + 1];
                if (u == 0) break;
                name.push_back(static_cast<char>(u));
            }
            return name;
        }
        i += len;
    }
    return {};
}

} // namespace

ObexTestServer::ObexTestServer(std::map<std::string, std::string> files, size_t chunk, Behaviour behaviour,
                               std::chrono::milliseconds lifetime)
    : files_(std::move(files)), chunk_(chunk), behaviour_(behaviour),
      deadline_(std::chrono::steady_clock::now() + lifetime) {
    listenFd_ = listenLocal(port_);
    // The thread starts only if the listener came up. Otherwise port_ stays 0, which useServer
    // asserts against.
    if (listenFd_ >= 0) thread_ = std::thread([this] { run(); });
}

ObexTestServer::~ObexTestServer() {
    // Setting stop_ before the join lets run and any read in progress notice within 50 ms, instead
    // of running on to the lifetime deadline.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::vector<std::string> ObexTestServer::requested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
}

void ObexTestServer::run() {
    // Clients are served one after another: serve returns before the next accept, and the socket
    // is closed after each session.
    while (!stop_ && std::chrono::steady_clock::now() < deadline_) {
        if (!waitReadable(listenFd_, 50)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd);
        ::close(fd);
    }
}

void ObexTestServer::serve(int fd) {
    // Per-connection state: the file being sent, how much of it has gone out, and whether a chunk
    // went out, which the mid-file behaviours check.
    std::string current;
    size_t offset = 0;
    bool sentChunk = false;
    for (;;) {
        std::uint8_t head[3];
        if (!readExact(fd, head, 3, deadline_, stop_)) return;
        const size_t len = (size_t(head[1]) << 8) | head[2];
        // A length below 3 cannot even cover its own header, so the connection is dropped.
        if (len < 3) return;
        std::vector<std::uint8_t> rest(len - 3);
        if (!rest.empty() && !readExact(fd, rest.data(), rest.size(), deadline_, stop_)) return;
        const std::uint8_t op = head[0];
        if (op == 0x80) {
            // Staying silent means the request is consumed and the loop waits for the next one
            // with no reply sent.
            if (behaviour_ == Behaviour::SilentOnConnect) continue;
            sendAll(fd, packet(0xA0, {0x10, 0x00, 0x20, 0x00}));
        } else if (op == 0x81) {
            ++disconnects_;
            sendAll(fd, packet(0xA0));
            // Returning lets run close the socket, which ends the session.
            return;
        } else if (op == 0xFF) {
            ++aborts_;
            current.clear();
            offset = 0;
            sendAll(fd, packet(0xA0));
        } else if (op == 0x03) {
            sendAll(fd, packet(0x90)); // more request headers to come
        } else if (op == 0x83) {
            // A request that names a file restarts the transfer from offset 0. One without a name
            // goes on with the current file at offset.
            const std::string name = rest.empty() ? std::string() : nameOf(rest);
            if (!name.empty()) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requested_.push_back(name);
                }
                auto it = files_.find(name);
                if (it == files_.end()) {
                    sendAll(fd, packet(0xC4)); // not found
                    continue;
                }
                current = it->second;
                offset = 0;
                sentChunk = false;
            }
            if (behaviour_ == Behaviour::SilentOnGet) continue;
            if (sentChunk && behaviour_ == Behaviour::SilentMidFile) continue;
            // Returning after the first chunk makes run close the socket, so the client sees the
            // link drop mid-file.
            if (sentChunk && behaviour_ == Behaviour::DropMidFile) return;
            // Worked example: 1000 bytes in chunks of 200 are sent from offsets 0, 200, 400, 600
            // and 800, and the fifth is marked last. An empty file gives n = 0 and last at once,
            // so only one empty end body is sent.
            const size_t n = std::min(chunk_, current.size() - offset);
            const bool last = offset + n >= current.size();
            std::vector<std::uint8_t> body{std::uint8_t(last ? 0x49 : 0x48), std::uint8_t((n + 3) >> 8),
                                           std::uint8_t(n + 3)};
            body.insert(body.end(), current.begin() + offset, current.begin() + offset + n);
            offset += n;
            sentChunk = true;
            sendAll(fd, packet(last ? 0xA0 : 0x90, body));
        } else {
            sendAll(fd, packet(0xD1)); // not implemented
        }
    }
}

int closedLocalPort() {
    int port = 0;
    const int fd = listenLocal(port);
    // Closing the socket right after binding leaves a port number with no listener, so a connect
    // to it is refused.
    if (fd >= 0) ::close(fd);
    return port;
}

} // namespace testsupport
