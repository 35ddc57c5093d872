#pragma once
// The connection object through which the transfer dialog fetches files from a watch over
// infrared or USB: connect, download files one by one into local files, disconnect. While a
// file arrives it keeps one progress line of the dialog's memo up to date.
#include <cstdint>
#include <string>

class TSerialLog;

namespace obexunit {
inline constexpr int kOk = 0;
inline constexpr int kConnectFailed = -5001;
inline constexpr int kOpenFailed = -5002;
inline constexpr int kGetFailed = -5004;
inline constexpr int kCloseFailed = -5005;
inline constexpr int kCannotCreate = -1002;
inline constexpr int kWriteFailed = -1005;
// Largest block one read asks for.
inline constexpr int kBlockSize = 256;
// A file larger than this is no file of a watch: the download is abandoned as a failed read.
inline constexpr std::int64_t kMaxFileBytes = 64 * 1024 * 1024;
} // namespace obexunit

class TObexUnit {
public:
    // `log` is the dialog's memo (not owned); the interface line is appended at once.
    TObexUnit(std::uint8_t device, TSerialLog& log);
    ~TObexUnit(); // aborts an open remote file, then disconnects
    TObexUnit(const TObexUnit&) = delete;
    TObexUnit& operator=(const TObexUnit&) = delete;

    // 0, or -5001 when no connection could be made.
    int Connect();
    // Downloads remotePath into a new localPath (replacing a file there). expectedSize < 0: not
    // known. 0; -1002 cannot create; -5002 open; -5004 read; -5005 close; -1005 write.
    int GetFile(const std::string& localPath, const std::string& remotePath, std::int64_t expectedSize);
    void Disconnect();

    bool Connected() const { return connection_ != 0; }

private:
    std::uint8_t device_;
    int connection_ = 0;
    int remoteFile_ = 0;
    std::int64_t byteTotal_ = 0;
    TSerialLog& log_;
};
