#pragma once
// Stands in for "OBEX.DLL": the six calls through which the transfer dialog fetches files from
// a watch, built on openobex. A connection is an OBEX session on one transport: USB (the first
// USB OBEX interface found), infrared (fails at once where the kernel has no IrDA sockets) or,
// when a TCP endpoint is set, TCP for every device, which is how tests reach a local server.
//
// Every wait is bounded: connecting, each request and each block read give up after the
// timeout and report failure, so a silent watch never hangs the dialog; a wait hook keeps
// the dialog's events flowing meanwhile. Handles are small
// positive numbers; 0 means none. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace obx {

enum Device : std::uint8_t { DeviceIrDA = 0, DeviceUsb = 1 };

// obx_get's results besides a byte count.
inline constexpr int kGetEnd = -2;
inline constexpr int kGetError = -1;

struct TcpEndpoint {
    std::string Host; // a numeric IPv4 address
    int Port = 0;
};

// The TCP transport. Unset, the environment's MORVANE_OBEX_TCP ("host:port") decides; unset
// there too, the device's own transport is used.
void setTcpEndpoint(std::optional<TcpEndpoint> endpoint);
std::optional<TcpEndpoint> tcpEndpoint();

// The longest wait for any answer, in milliseconds (default 10000).
void setTimeoutMs(int ms);
int timeoutMs();

// Runs between the short slices of every wait while an answer is awaited (at least every
// kWaitSliceMs), so the caller's window keeps painting while a watch is slow or silent. The
// caller keeps everything that could start another call disabled meanwhile. Unset: nothing.
inline constexpr int kWaitSliceMs = 50;
void setWaitHook(std::function<void()> hook);

// Parses "host:port"; nullopt when malformed.
std::optional<TcpEndpoint> parseEndpoint(const std::string& text);

} // namespace obx

// A connection handle, or 0 when no connection could be made.
int obx_connect(std::uint8_t device);
// Starts fetching a remote file (a GET of `remotePath`; mode 1 reads). A file handle, or 0.
int obx_open(int connection, const char* remotePath, int mode);
// Up to `size` bytes of the file into buffer: the count (0 to size), obx::kGetEnd at the end
// of the file, obx::kGetError on a failure or timeout.
int obx_get(int connection, int file, std::uint8_t* buffer, int size);
// Ends a file read to its end: 0 when the watch confirmed it, anything else a failure.
int obx_close(int connection, int file);
// Abandons a file after an error; the connection then only disconnects.
void obx_abort(int connection, int file);
// Ends the session and frees the connection.
void obx_disconnect(int connection);
