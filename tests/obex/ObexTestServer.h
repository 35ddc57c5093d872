#pragma once
// A small OBEX server for tests, written by hand so a test decides exactly how the "watch"
// answers: it listens on 127.0.0.1 only (an ephemeral port), serves named files in body chunks
// of a chosen size, and can stay silent or drop the link. It runs on its own thread, handles
// one client at a time and stops by itself after its lifetime at the latest.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ObexTestServer {
public:
    enum class Behaviour {
        Normal,
        SilentOnConnect, // never answers the session's connect
        SilentOnGet,     // never answers a file request
        SilentMidFile,   // answers the first chunk, then nothing
        DropMidFile,     // closes the link after the first chunk
    };

    explicit ObexTestServer(std::map<std::string, std::string> files, size_t chunk = 200,
                            Behaviour behaviour = Behaviour::Normal,
                            std::chrono::milliseconds lifetime = std::chrono::seconds(20));
    ~ObexTestServer();

    int port() const { return port_; }
    // Every name the client asked for, in order.
    std::vector<std::string> requested() const;
    int aborts() const { return aborts_; }
    int disconnects() const { return disconnects_; }

private:
    void run();
    void serve(int fd);

    std::map<std::string, std::string> files_;
    size_t chunk_;
    Behaviour behaviour_;
    std::chrono::steady_clock::time_point deadline_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> aborts_{0}, disconnects_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requested_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nobody listens (bound, then closed again).
int closedLocalPort();

} // namespace testsupport
