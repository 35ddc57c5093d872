#include "platform/sys/gui/Shell.h"

#include "platform/sys/gui/FileAssociation.h"
#include "platform/sys/gui/ProcessSlot.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {
namespace {

// Process slots: a library loaded at run time opens through the same seam as the program.
Handler& handlerRef() { return processslot::get<Handler>("morvane.shell.handler"); }
std::optional<bool>& availableRef() { return processslot::get<std::optional<bool>>("morvane.shell.available"); }

bool onPath(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Mirrors how the Unix platform services of Qt find their opener.
bool systemOpenerAvailable() {
    const QString platform = QGuiApplication::platformName();
    // These platforms have no desktop to hand an address to.
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal"))) return false;
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP")) return true;
    if (onPath(QStringLiteral("xdg-open"))) return true;
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP").toUpper();
    if (desktop.contains("KDE") && (onPath(QStringLiteral("kde-open5")) || onPath(QStringLiteral("kfmclient"))))
        return true;
    if (desktop.contains("GNOME") && onPath(QStringLiteral("gnome-open"))) return true;
    for (const char* browser : {"google-chrome", "firefox", "mozilla", "opera"})
        if (onPath(QString::fromLatin1(browser))) return true;
    return false;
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

bool urlOpenerAvailable() {
    if (const std::optional<bool>& decided = availableRef()) return *decided;
    return systemOpenerAvailable();
}

void setUrlOpenerAvailable(std::optional<bool> available) { availableRef() = available; }

} // namespace shell
