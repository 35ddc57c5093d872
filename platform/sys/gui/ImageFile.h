#pragma once
// Pictures are read from regular files only. An image reader given a name opens whatever the
// name stands for and waits forever on a named pipe; here the file is opened first, through the
// one regular-file rule of the platform, and the reader reads from it. A name that is no regular
// file gives a reader that reads nothing.
#include "platform/sys/FileHandle.h"
#include "platform/sys/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

namespace sysgui {

class TImageFile {
public:
    explicit TImageFile(const QString& path, const QByteArray& format = QByteArray()) {
        sys::TUniqueFd fd(sys::OpenRegularFile(path.toStdString()));
        // Once open, the file closes the descriptor itself.
        if (fd && file_.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) fd.release();
        reader_.setDevice(&file_);
        if (!format.isEmpty()) reader_.setFormat(format);
    }
    TImageFile(const TImageFile&) = delete;
    TImageFile& operator=(const TImageFile&) = delete;

    QImageReader& Reader() { return reader_; }

private:
    QFile file_;
    QImageReader reader_;
};

// The picture in the regular file `path`; a null picture for anything else.
inline QImage ReadImageFile(const QString& path, const QByteArray& format = QByteArray()) {
    TImageFile file(path, format);
    return file.Reader().read();
}

} // namespace sysgui
