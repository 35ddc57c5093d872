// The OBEX calls against a local hand-written server: whole files in chunks, empty and missing
// files, a silent or vanishing peer (each wait ends with the timeout), a refused connection.
#include "obex/ObexTestServer.h"
#include "platform/obex/Obex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using testsupport::ObexTestServer;
using Files = std::map<std::string, std::string>;

namespace {

// Deterministic filler where byte i is (i * 7 + seed) mod 256; bytes(3, 1) gives 1, 8, 15.
// Different seeds give different contents, so a misplaced chunk shows up in the comparison.
std::string bytes(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
}

class ObexTest : public ::testing::Test {
protected:
    // A 400 ms timeout keeps the waits on silent servers short. TearDown sets 10000 ms again and
    // clears the endpoint, so no setting carries over into later tests.
    void SetUp() override { obx::setTimeoutMs(400); }
    void TearDown() override {
        obx::setTcpEndpoint(std::nullopt);
        obx::setTimeoutMs(10000);
    }
    void useServer(const ObexTestServer& s) {
        // A port of 0 means the server's listener failed to come up, so the test stops before
        // connecting anywhere.
        ASSERT_GT(s.port(), 0);
        obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", s.port()});
    }
    // Reads a whole file the way the exchange does; sets `lastResult` to what ended the loop.
    static std::string readAll(int conn, int file, int& lastResult) {
        std::string out;
        std::uint8_t buf[256];
        // The guard bounds the loop at 100000 reads in case no negative code ever arrives;
        // lastResult is then 0.
        for (int guard = 0; guard < 100000; ++guard) {
            const int n = obx_get(conn, file, buf, sizeof buf);
            // Any negative return ends the file. The tests expect kGetEnd after a complete file
            // and kGetError after a failed one.
            if (n < 0) {
                lastResult = n;
                return out;
            }
            // No read may return more than the 256-byte buffer it was given.
            EXPECT_LE(n, 256);
            out.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
        }
        lastResult = 0;
        return out;
    }
};

TEST_F(ObexTest, FetchesTheWatchFilesWholeInOneSession) {
    const std::map<std::string, std::string> files{
        {"/watch/devinfo.bin", bytes(46, 1)},
        {"/halvorn/pgm/filelist.dat", bytes(40, 2)},
        {"A0001.scb", bytes(600, 3)},
        {"A0001.prf", bytes(1000, 4)},
    };
    // With 200-byte chunks, the 600- and 1000-byte files arrive over several replies, while the
    // 46- and 40-byte files fit in one.
    ObexTestServer server(files, 200);
    useServer(server);
    const int conn = obx_connect(obx::DeviceUsb);
    ASSERT_NE(conn, 0);
    for (const auto& [name, content] : files) {
        const int file = obx_open(conn, name.c_str(), 1);
        ASSERT_NE(file, 0) << name;
        int end = 0;
        EXPECT_EQ(readAll(conn, file, end), content) << name;
        EXPECT_EQ(end, obx::kGetEnd);
        EXPECT_EQ(obx_close(conn, file), 0);
    }
    obx_disconnect(conn);
    // The server records a name only when a request carries one, so 4 means each file was named
    // exactly once and its later chunks were asked for without a name.
    EXPECT_EQ(server.requested().size(), 4u);
}

TEST_F(ObexTest, EmptyFileEndsAtOnce) {
    ObexTestServer server(Files{{"/e", ""}});
    useServer(server);
    const int conn = obx_connect(obx::DeviceIrDA);
    ASSERT_NE(conn, 0);
    const int file = obx_open(conn, "/e", 1);
    ASSERT_NE(file, 0);
    std::uint8_t buf[256];
    // An empty file answers the very first get with the end code and no bytes.
    EXPECT_EQ(obx_get(conn, file, buf, sizeof buf), obx::kGetEnd);
    EXPECT_EQ(obx_close(conn, file), 0);
    obx_disconnect(conn);
}

TEST_F(ObexTest, MissingFileFailsToOpenAndTheSessionGoesOn) {
    ObexTestServer server(Files{{"/there", "abc"}});
    useServer(server);
    const int conn = obx_connect(obx::DeviceUsb);
    ASSERT_NE(conn, 0);
    // The server answers an unknown name with its not-found reply and obx_open gives 0, but the
    // same connection can still open another file.
    EXPECT_EQ(obx_open(conn, "/missing", 1), 0);
    const int file = obx_open(conn, "/there", 1);
    ASSERT_NE(file, 0);
    int end = 0;
    EXPECT_EQ(readAll(conn, file, end), "abc");
    EXPECT_EQ(obx_close(conn, file), 0);
    obx_disconnect(conn);
}

TEST_F(ObexTest, CloseBeforeTheEndFailsAndAbortEndsTheSession) {
    ObexTestServer server(Files{{"/f", bytes(1000, 5)}}, 200);
    useServer(server);
    const int conn = obx_connect(obx::DeviceUsb);
    ASSERT_NE(conn, 0);
    const int file = obx_open(conn, "/f", 1);
    ASSERT_NE(file, 0);
    std::uint8_t buf[256];
    // One 200-byte chunk of a 1000-byte file leaves the transfer unfinished, so closing now
    // reports failure.
    EXPECT_GT(obx_get(conn, file, buf, sizeof buf), 0);
    EXPECT_NE(obx_close(conn, file), 0);
    obx_abort(conn, file);
    // After the abort, the file handle is dead and the connection accepts no new opens.
    EXPECT_EQ(obx_get(conn, file, buf, sizeof buf), obx::kGetError);
    EXPECT_EQ(obx_open(conn, "/f", 1), 0);
    // The session is not trusted after the abort: its end asks the watch nothing and waits for
    // nothing (a wait would run the wait hook at least once).
    int waits = 0;
    obx::setWaitHook([&] { ++waits; });
    obx_disconnect(conn);
    obx::setWaitHook({});
    EXPECT_EQ(waits, 0) << "the disconnect waited for the watch";
    // Zero at the server means no disconnect request reached it.
    EXPECT_EQ(server.disconnects(), 0);
}

TEST_F(ObexTest, RefusedConnectionGivesNoHandle) {
    // closedLocalPort was bound and closed again, so nothing listens there and the connect is
    // refused.
    obx::setTcpEndpoint(obx::TcpEndpoint{"127.0.0.1", testsupport::closedLocalPort()});
    EXPECT_EQ(obx_connect(obx::DeviceUsb), 0);
}

TEST_F(ObexTest, EveryWaitEndsWithTheTimeout) {
    using B = ObexTestServer::Behaviour;
    // The four waits together must end well within 10 s, since each is bounded by the 400 ms
    // timeout set in SetUp.
    const auto started = std::chrono::steady_clock::now();
    {
        ObexTestServer server(Files{}, 200, B::SilentOnConnect);
        useServer(server);
        // The server never answers the connect, so the connect times out and gives no handle.
        EXPECT_EQ(obx_connect(obx::DeviceUsb), 0);
    }
    {
        ObexTestServer server(Files{{"/f", "data"}}, 200, B::SilentOnGet);
        useServer(server);
        const int conn = obx_connect(obx::DeviceUsb);
        ASSERT_NE(conn, 0);
        // The connect is answered but the file request is not, so the open times out and returns
        // 0.
        EXPECT_EQ(obx_open(conn, "/f", 1), 0);
        obx_disconnect(conn);
    }
    for (B b : {B::SilentMidFile, B::DropMidFile}) {
        ObexTestServer server(Files{{"/f", bytes(1000, 6)}}, 200, b);
        useServer(server);
        const int conn = obx_connect(obx::DeviceUsb);
        ASSERT_NE(conn, 0);
        const int file = obx_open(conn, "/f", 1);
        ASSERT_NE(file, 0);
        int end = 0;
        // Both behaviours deliver exactly the first 200-byte chunk and then nothing more, so the
        // read stops after 200 bytes with kGetError.
        EXPECT_EQ(readAll(conn, file, end).size(), 200u);
        EXPECT_EQ(end, obx::kGetError);
        obx_abort(conn, file);
        obx_disconnect(conn);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(ObexTest, TheWaitHookRunsThroughoutAWaitForASilentWatch) {
    using B = ObexTestServer::Behaviour;
    int calls = 0;
    obx::setWaitHook([&] { ++calls; });
    const struct {
        B behaviour;
        bool opens;
    } cases[] = {{B::SilentOnConnect, false}, {B::SilentOnGet, true}};
    for (const auto& c : cases) {
        // The count is reset for each case so that each case's wait is judged on its own.
        calls = 0;
        ObexTestServer server(Files{{"/f", "data"}}, 200, c.behaviour);
        useServer(server);
        const int conn = obx_connect(obx::DeviceUsb);
        if (c.opens) {
            ASSERT_NE(conn, 0);
            EXPECT_EQ(obx_open(conn, "/f", 1), 0);
            obx_disconnect(conn);
        } else {
            EXPECT_EQ(conn, 0);
        }
        // A wait of 400 ms in slices of at most 50 ms.
        EXPECT_GE(calls, 400 / obx::kWaitSliceMs) << static_cast<int>(c.behaviour);
    }
    obx::setWaitHook({});
}

TEST_F(ObexTest, UnknownHandlesAreRefused) {
    std::uint8_t buf[4];
    // 12345 was never returned by obx_connect, so every call refuses it. abort and disconnect
    // return nothing and only have to come back without harm.
    EXPECT_EQ(obx_open(12345, "/f", 1), 0);
    EXPECT_EQ(obx_get(12345, 1, buf, 4), obx::kGetError);
    EXPECT_NE(obx_close(12345, 1), 0);
    obx_abort(12345, 1);
    obx_disconnect(12345);
}

TEST(ObexEndpoint, ParsesOnlyNumericHostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        int port;
    };
    // Only a numeric host with a port from 1 to 65535 is accepted. Port 0, 65536, a host name, an
    // empty host or port, and trailing letters all fail.
    for (const Case& c : {Case{"127.0.0.1:6500", true, 6500}, Case{"127.0.0.1:0", false, 0},
                          Case{"127.0.0.1:65536", false, 0}, Case{"localhost:80", false, 0},
                          Case{":80", false, 0}, Case{"127.0.0.1:", false, 0}, Case{"127.0.0.1:8x", false, 0}}) {
        const auto ep = obx::parseEndpoint(c.text);
        EXPECT_EQ(ep.has_value(), c.ok) << c.text;
        if (ep) {
            EXPECT_EQ(ep->Port, c.port);
        }
    }
}

} // namespace
