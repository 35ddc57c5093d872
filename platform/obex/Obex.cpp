/*
 * Runs file fetches from a watch over openobex as a table of numbered sessions: obx_connect opens
 * a transport and sends CONNECT, obx_open starts a streamed GET by name, obx_get hands the body
 * out in the caller's block sizes, and obx_close, obx_abort and obx_disconnect end the file and
 * the session. The library's event callback is the only writer of a session's flags and body
 * buffer. Every call that needs an answer pumps the library through workUntil until the flags it
 * watches change or the time runs out. One file may be open per session at a time, and a session
 * marked broken is refused new files.
 */
#include "platform/obex/Obex.h"

#include <openobex/obex.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Body bytes held between two reads. Each event delivers at most one packet, and reads only
// pump while nothing is held, so this is never reached by a sound peer.
constexpr size_t kMaxPending = 1 << 20;
// The answer to a disconnect is only waited for this long: it ends a session that may
// already be broken.
constexpr int kFarewellMs = 1000;

// An endpoint set in code; while none is set, tcpEndpoint reads the environment on every call.
std::optional<obx::TcpEndpoint> g_endpoint;
bool g_endpointSet = false;
// Milliseconds for every ordinary wait; setTimeoutMs keeps it at least 1.
int g_timeoutMs = 10000;
std::function<void()> g_waitHook;

// One session's state. The event callback finds it through the library's user data, so its address
// must stay fixed from connectTransport until release; the table holds it by unique_ptr, which
// keeps it in place as the table changes.
struct Connection {
    obex_t* Handle = nullptr;
    bool LinkError = false;
    // Cleared before each request and set by its completion, an abort or a link failure; request
    // waits on it.
    bool RequestDone = false;
    // The last request's response code, or -1 after an abort or link failure.
    int LastResponse = 0;
    // The remote file being read.
    int FileId = 0;
    // The running GET's object; comparing with it tells that GET's completion apart from other
    // requests'.
    obex_object_t* FileObject = nullptr;
    bool FileDone = false;
    int FileResponse = 0;
    // Set when a packet would push the held bytes past kMaxPending; the open file then only fails.
    bool Overflow = false;
    // Body bytes received but not yet handed out; PendingPos counts those obx_get has already
    // copied.
    std::vector<std::uint8_t> Pending;
    size_t PendingPos = 0;

    size_t Available() const { return Pending.size() - PendingPos; }
};

// Live sessions by handle, built on first use.
std::map<int, std::unique_ptr<Connection>>& connections() {
    static std::map<int, std::unique_ptr<Connection>> table;
    return table;
}
// Source of both session and file handles; it starts at 1 and only rises, so it does not give out
// 0, which means none.
int g_nextHandle = 1;

Connection* find(int handle) {
    auto it = connections().find(handle);
    return it == connections().end() ? nullptr : it->second.get();
}

// The library's callback, run from inside OBEX_Work. It only records what happened in the
// session's flags and buffer; the waiting code reads them after each slice.
void onEvent(obex_t* handle, obex_object_t* object, int /*mode*/, int event, int command, int response) {
    auto* c = static_cast<Connection*>(OBEX_GetUserData(handle));
    if (!c) return;
    switch (event) {
    case OBEX_EV_REQDONE:
        c->RequestDone = true;
        c->LastResponse = response;
        // Only the current GET's completion ends the file; a CONNECT completing sets just
        // RequestDone and LastResponse.
        if (command == OBEX_CMD_GET && object == c->FileObject) {
            c->FileDone = true;
            c->FileResponse = response;
        }
        break;
    case OBEX_EV_STREAMAVAIL: {
        const std::uint8_t* data = nullptr;
        const int n = OBEX_ObjectReadStream(handle, object, &data);
        if (n <= 0 || !data) break;
        // Once every held byte is handed out the buffer restarts, so it does not grow with the
        // file: 300 held with PendingPos 300 empties it before the new packet.
        if (c->PendingPos == c->Pending.size()) {
            c->Pending.clear();
            c->PendingPos = 0;
        }
        // The packet is dropped whole, not cut, and the flag makes the next wait and read fail.
        if (c->Pending.size() + static_cast<size_t>(n) > kMaxPending) {
            c->Overflow = true;
            break;
        }
        c->Pending.insert(c->Pending.end(), data, data + n);
        break;
    }
    // A broken link or an unreadable packet ends both waits with -1 and marks the session broken,
    // so later waits stop at once.
    case OBEX_EV_LINKERR:
    case OBEX_EV_PARSEERR:
        c->LinkError = true;
        c->RequestDone = true;
        c->LastResponse = -1;
        // FileId is nonzero only while a GET is running, so a failure during CONNECT or DISCONNECT
        // leaves the file flags alone.
        if (c->FileId) {
            c->FileDone = true;
            c->FileResponse = -1;
        }
        break;
    // An abort ends the waits as a failure but does not mark the link broken.
    case OBEX_EV_ABORT:
        c->RequestDone = true;
        c->LastResponse = -1;
        if (c->FileId) {
            c->FileDone = true;
            c->FileResponse = -1;
        }
        break;
    default:
        break;
    }
}

// Runs the protocol until `done` holds; false on a broken link or when `ms` ran out.
bool workUntil(Connection& c, int ms, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (c.LinkError) return false;
        // Each slice is at most kWaitSliceMs, so the hook runs at least that often even when
        // nothing arrives; with 120 ms left the slices are about 50, 50 and 20.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        OBEX_SetTimeout(c.Handle, std::min<std::int64_t>(left, obx::kWaitSliceMs));
        // A library error counts as a broken link, so every later wait on this session fails at
        // once.
        if (OBEX_Work(c.Handle) < 0) {
            c.LinkError = true;
            return false;
        }
        if (g_waitHook) g_waitHook();
    }
    return true;
}

// Sends a request without body and waits for its answer; the response code, -1 on failure.
int request(Connection& c, std::uint8_t command, int ms) {
    obex_object_t* object = OBEX_ObjectNew(c.Handle, command);
    if (!object) return -1;
    // Reset before sending so a completion left from an earlier request cannot end this wait.
    c.RequestDone = false;
    if (OBEX_Request(c.Handle, object) < 0) {
        OBEX_ObjectDelete(c.Handle, object);
        return -1;
    }
    if (!workUntil(c, ms, [&] { return c.RequestDone; })) return -1;
    return c.LastResponse;
}

// The NAME header's text: UTF-16 big-endian with its terminator. Bytes that are no valid UTF-8
// stand for themselves, as in the 8-bit text the watch's names come from.
std::vector<std::uint8_t> unicodeName(const char* text) {
    std::vector<std::uint8_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const size_t n = std::strlen(text);
    auto put = [&](std::uint32_t u) {
        // Code points above 16 bits become a surrogate pair: U+1F600 gives D8 3D DE 00.
        if (u >= 0x10000) {
            u -= 0x10000;
            const std::uint32_t hi = 0xD800 + (u >> 10), lo = 0xDC00 + (u & 0x3FF);
            out.insert(out.end(), {std::uint8_t(hi >> 8), std::uint8_t(hi), std::uint8_t(lo >> 8), std::uint8_t(lo)});
        } else {
            out.insert(out.end(), {std::uint8_t(u >> 8), std::uint8_t(u)});
        }
    };
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
        // 4; any other lead byte gets 0 and falls back to the byte alone.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // The lead byte's payload bits; each continuation byte shifts in six more.
        std::uint32_t u = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else u = (u << 6) | (s[i + k] & 0x3F);
        }
        // A bad or cut-off sequence emits only its first byte as a code unit and resumes at the
        // next byte: a lone 0xE9 becomes 00 E9, and so does the UTF-8 pair C3 A9.
        if (!ok) {
            put(b);
            ++i;
        } else {
            put(u);
            i += len;
        }
    }
    // Two zero bytes end the name.
    put(0);
    return out;
}

// Opens a session's link: a TCP endpoint wins over the device, then IrDA, else the first USB OBEX
// interface found. A false return may leave Handle set, which release cleans up.
bool connectTransport(Connection& c, std::uint8_t device) {
    if (const auto ep = obx::tcpEndpoint()) {
        c.Handle = OBEX_Init(OBEX_TRANS_INET, onEvent, OBEX_FL_CLOEXEC);
        if (!c.Handle) return false;
        // Registered before connecting, since the callback can run during any later library call
        // and needs the session.
        OBEX_SetUserData(c.Handle, &c);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(ep->Port));
        if (inet_pton(AF_INET, ep->Host.c_str(), &addr.sin_addr) != 1) return false;
        return TcpOBEX_TransportConnect(c.Handle, reinterpret_cast<sockaddr*>(&addr), sizeof addr) >= 0;
    }
    if (device == obx::DeviceIrDA) {
        // Without IrDA sockets in the kernel this fails at once.
        c.Handle = OBEX_Init(OBEX_TRANS_IRDA, onEvent, OBEX_FL_CLOEXEC);
        if (!c.Handle) return false;
        OBEX_SetUserData(c.Handle, &c);
        return IrOBEX_TransportConnect(c.Handle, "OBEX") >= 0;
    }
    c.Handle = OBEX_Init(OBEX_TRANS_USB, onEvent, OBEX_FL_CLOEXEC);
    if (!c.Handle) return false;
    OBEX_SetUserData(c.Handle, &c);
    // No interfaces fails; only index 0 is tried.
    if (OBEX_EnumerateInterfaces(c.Handle) <= 0) return false;
    obex_interface_t* intf = OBEX_GetInterfaceByIndex(c.Handle, 0);
    return intf && OBEX_InterfaceConnect(c.Handle, intf) >= 0;
}

// Does nothing when no handle was made, so it also serves sessions whose connect failed part-way.
void release(Connection& c) {
    if (!c.Handle) return;
    OBEX_TransportDisconnect(c.Handle);
    OBEX_Cleanup(c.Handle);
    c.Handle = nullptr;
}

// Returns the session to no open file; FileId 0 is that state, and every file call checks it.
void clearFile(Connection& c) {
    c.FileId = 0;
    c.FileObject = nullptr;
    c.FileDone = false;
    c.FileResponse = 0;
    c.Overflow = false;
    c.Pending.clear();
    c.PendingPos = 0;
}

} // namespace

namespace obx {

void setTcpEndpoint(std::optional<TcpEndpoint> endpoint) {
    g_endpoint = std::move(endpoint);
    g_endpointSet = g_endpoint.has_value();
}

// A value set in code wins; else the environment's host:port is parsed on each call, and a
// malformed value means none, so the device's own transport is used.
std::optional<TcpEndpoint> tcpEndpoint() {
    if (g_endpointSet) return g_endpoint;
    if (const char* env = std::getenv("MORVANE_OBEX_TCP"); env && *env) return parseEndpoint(env);
    return std::nullopt;
}

// Clamped to at least 1 ms, so zero or negative values still leave one slice.
void setTimeoutMs(int ms) { g_timeoutMs = std::max(1, ms); }
void setWaitHook(std::function<void()> hook) { g_waitHook = std::move(hook); }
int timeoutMs() { return g_timeoutMs; }

std::optional<TcpEndpoint> parseEndpoint(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    const std::string portText = text.substr(colon + 1);
    // At most five digits keeps atoi far inside int before the range check.
    if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int port = std::atoi(portText.c_str());
    if (port < 1 || port > 65535) return std::nullopt;
    in_addr probe{};
    std::string host = text.substr(0, colon);
    if (inet_pton(AF_INET, host.c_str(), &probe) != 1) return std::nullopt;
    return TcpEndpoint{std::move(host), port};
}

} // namespace obx

// The session enters the table only after CONNECT succeeds; on any failure it is released and 0
// returned. Moving the unique_ptr leaves the Connection at the address the callback holds.
int obx_connect(std::uint8_t device) {
    auto c = std::make_unique<Connection>();
    if (!connectTransport(*c, device)) {
        release(*c);
        return 0;
    }
    if (request(*c, OBEX_CMD_CONNECT, obx::timeoutMs()) != OBEX_RSP_SUCCESS) {
        release(*c);
        return 0;
    }
    const int handle = g_nextHandle++;
    connections()[handle] = std::move(c);
    return handle;
}

int obx_open(int connection, const char* remotePath, int /*mode*/) {
    Connection* c = find(connection);
    // One file per session: opening while FileId is set, or on a broken session, fails.
    if (!c || !remotePath || c->FileId || c->LinkError) return 0;
    obex_object_t* object = OBEX_ObjectNew(c->Handle, OBEX_CMD_GET);
    if (!object) return 0;
    const std::vector<std::uint8_t> name = unicodeName(remotePath);
    obex_headerdata_t hv{};
    hv.bs = name.data();
    if (OBEX_ObjectAddHeader(c->Handle, object, OBEX_HDR_NAME, hv, static_cast<std::uint32_t>(name.size()),
                             OBEX_FL_FIT_ONE_PACKET) < 0) {
        OBEX_ObjectDelete(c->Handle, object);
        return 0;
    }
    // Cleared only once the object is built, so a failed header leaves the session as it was.
    clearFile(*c);
    c->FileObject = object;
    c->RequestDone = false;
    if (OBEX_Request(c->Handle, object) < 0) {
        OBEX_ObjectDelete(c->Handle, object);
        clearFile(*c);
        return 0;
    }
    // The body is handed out as it arrives, never gathered whole; openobex enables this on
    // the running request only.
    if (OBEX_ObjectReadStream(c->Handle, object, nullptr) < 0) {
        OBEX_CancelRequest(c->Handle, 0);
        clearFile(*c);
        return 0;
    }
    // Set before waiting so the callback's failure branches also end this file.
    c->FileId = g_nextHandle++;
    // A missing file is refused in the first answer: that is a failed open.
    const bool answered =
        workUntil(*c, obx::timeoutMs(), [&] { return c->Available() > 0 || c->FileDone || c->Overflow; });
    // Success needs some body bytes or a finished, successful GET; a refusal, overflow or timeout
    // cancels the request unless it already ended or the link is gone.
    if (!answered || c->Overflow || (c->FileDone && c->FileResponse != OBEX_RSP_SUCCESS)) {
        if (!c->FileDone && !c->LinkError) OBEX_CancelRequest(c->Handle, 0);
        clearFile(*c);
        return 0;
    }
    return c->FileId;
}

// Copies held bytes first and pumps the library only when none are held, which keeps about one
// packet buffered. With 300 held, 100 read and size 150, it copies 150 and PendingPos becomes 250.
int obx_get(int connection, int file, std::uint8_t* buffer, int size) {
    Connection* c = find(connection);
    if (!c || !buffer || size < 0 || file == 0 || file != c->FileId) return obx::kGetError;
    if (c->Available() == 0 && !c->FileDone) {
        if (!workUntil(*c, obx::timeoutMs(), [&] { return c->Available() > 0 || c->FileDone || c->Overflow; }))
            return obx::kGetError;
    }
    if (c->Overflow) return obx::kGetError;
    if (c->Available() > 0) {
        const size_t n = std::min(c->Available(), static_cast<size_t>(size));
        std::memcpy(buffer, c->Pending.data() + c->PendingPos, n);
        c->PendingPos += n;
        return static_cast<int>(n);
    }
    // Drained and finished: end of file on success, else an error.
    return c->FileResponse == OBEX_RSP_SUCCESS ? obx::kGetEnd : obx::kGetError;
}

int obx_close(int connection, int file) {
    Connection* c = find(connection);
    if (!c || file == 0 || file != c->FileId) return -1;
    // While the GET still runs, failed or has unread bytes, 1 is returned and the file stays open;
    // only a fully read, confirmed file is cleared.
    if (!c->FileDone || c->FileResponse != OBEX_RSP_SUCCESS || c->Available() > 0) return 1;
    clearFile(*c);
    return 0;
}

void obx_abort(int connection, int file) {
    Connection* c = find(connection);
    if (!c || file == 0 || file != c->FileId) return;
    // The request is dropped here without waiting for the watch; the session is not trusted
    // after that and only closes.
    if (!c->FileDone && !c->LinkError) OBEX_CancelRequest(c->Handle, 0);
    // Marking the session broken refuses later opens and skips the farewell in obx_disconnect.
    c->LinkError = true;
    clearFile(*c);
}

void obx_disconnect(int connection) {
    auto it = connections().find(connection);
    if (it == connections().end()) return;
    Connection& c = *it->second;
    // The farewell goes only on a healthy session with no file in progress, waits kFarewellMs at
    // most, and its result is ignored.
    if (!c.LinkError && !c.FileId) request(c, OBEX_CMD_DISCONNECT, kFarewellMs);
    release(c);
    // Erasing destroys the Connection; its handle is not given out again, as the counter only
    // rises.
    connections().erase(it);
}
