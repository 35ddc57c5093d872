#include "platform/sys/gui/Shell.h"

#include "platform/sys/gui/FileAssociation.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace shell {
namespace {
Handler& handlerRef() {
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler handler) { handlerRef() = std::move(handler); }

bool openWithDesktop(const QString& fileOrUrl) {
    if (handlerRef()) return handlerRef()(QString(), QStringList{fileOrUrl});
    QUrl url;
    if (QFileInfo(fileOrUrl).isAbsolute()) url = QUrl::fromLocalFile(fileOrUrl);
    else url = QUrl(fileOrUrl);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

bool openWithAssociatedProgram(const QString& file) {
    if (handlerRef()) return handlerRef()(QString(), QStringList{file});
    // The desktop's opener starts whatever it finds, or nothing at all without a word.
    if (associatedApplication(file).isEmpty()) return false;
    return openWithDesktop(file);
}

bool startProgram(const QString& program, const QStringList& arguments) {
    if (handlerRef()) return handlerRef()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

} // namespace shell
