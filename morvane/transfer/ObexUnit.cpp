/*
 * Wraps one OBEX connection to a watch for downloading files. Connect opens the connection,
 * GetFile copies one remote file block by block into a new local file, and Disconnect or the
 * destructor ends it. connection_ and remoteFile_ are handles that stay 0 when absent, and GetFile
 * needs a successful Connect first. While a download runs, its byte count is rewritten on the
 * log's last line.
 */
#include "morvane/transfer/ObexUnit.h"

#include "platform/sys/FileHandle.h"
#include "common/Localestring.h"
#include "morvane/transfer/SerialRecv.h"
#include "platform/obex/Obex.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kMsgInterface = 19;

std::string progressLine(std::int64_t total, std::int64_t expected) {
    // A negative expected size means the size is unknown: 512 bytes read show as "512 byte", and
    // with 1000 expected as "512/1000 byte".
    if (expected < 0) return std::to_string(total) + " byte";
    return std::to_string(total) + "/" + std::to_string(expected) + " byte";
}

} // namespace

TObexUnit::TObexUnit(std::uint8_t device, TSerialLog& log) : device_(device), log_(log) {
    log_.Add(LocaleText(kMsgInterface).toStdString() + (device == 0 ? " : IrDA" : " : USB"));
}

TObexUnit::~TObexUnit() {
    if (remoteFile_ && connection_) {
        obx_abort(connection_, remoteFile_);
        remoteFile_ = 0;
    }
    if (connection_) Disconnect();
}

int TObexUnit::Connect() {
    connection_ = obx_connect(device_);
    return connection_ ? obexunit::kOk : obexunit::kConnectFailed;
}

void TObexUnit::Disconnect() {
    obx_disconnect(connection_);
    connection_ = 0;
    remoteFile_ = 0;
}

int TObexUnit::GetFile(const std::string& localPath, const std::string& remotePath, std::int64_t expectedSize) {
    // The local file is created before the remote one is opened, so a create failure leaves no
    // remote file to abort.
    sys::TUniqueFile local(std::fopen(localPath.c_str(), "wb"));
    if (!local) return obexunit::kCannotCreate;
    remoteFile_ = obx_open(connection_, remotePath.c_str(), 1);
    if (!remoteFile_) return obexunit::kOpenFailed;

    byteTotal_ = 0;
    log_.Add(progressLine(0, expectedSize));
    std::uint8_t buffer[obexunit::kBlockSize];
    for (;;) {
        const int n = obx_get(connection_, remoteFile_, buffer, obexunit::kBlockSize);
        if (n == obx::kGetEnd) break;
        // Anything but a count within the block is a failed read.
        if (n < 0 || n > obexunit::kBlockSize || byteTotal_ + n > obexunit::kMaxFileBytes) {
            obx_abort(connection_, remoteFile_);
            remoteFile_ = 0;
            return obexunit::kGetFailed;
        }
        byteTotal_ += n;
        // The first progress line was appended with Add; each block then rewrites that same last
        // line through SetLast.
        log_.SetLast(progressLine(byteTotal_, expectedSize));
        if (n > 0 && std::fwrite(buffer, 1, static_cast<size_t>(n), local.get()) != static_cast<size_t>(n)) {
            obx_abort(connection_, remoteFile_);
            remoteFile_ = 0;
            return obexunit::kWriteFailed;
        }
    }
    if (obx_close(connection_, remoteFile_) != 0) return obexunit::kCloseFailed;
    remoteFile_ = 0;
    // Closing the local file also reports write errors that were still buffered, and these count
    // as a write failure.
    if (!sys::CloseFile(local)) return obexunit::kWriteFailed;
    return obexunit::kOk;
}
