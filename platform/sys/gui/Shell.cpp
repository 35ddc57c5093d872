#include "platform/sys/gui/Shell.h"

#include "platform/sys/gui/FileAssociation.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace shell {
namespace {

// Never destroyed: any module may still open a page while the process ends.
Handler& handlerRef() {
    static Handler* handler = new Handler();
    return *handler;
}
std::optional<bool>& availableRef() {
    static std::optional<bool> available;
    return available;
}

bool onPath(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

bool sandboxed() { return QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP"); }

// Mirrors how the Unix platform services of Qt find their opener.
bool systemOpenerAvailable() {
    const QString platform = QGuiApplication::platformName();
    // These platforms have no desktop to hand an address to.
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal"))) return false;
    if (sandboxed()) return true;
    if (onPath(QStringLiteral("xdg-open"))) return true;
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP").toUpper();
    if (desktop.contains("KDE") && (onPath(QStringLiteral("kde-open5")) || onPath(QStringLiteral("kfmclient"))))
        return true;
    if (desktop.contains("GNOME") && onPath(QStringLiteral("gnome-open"))) return true;
    for (const char* browser : {"google-chrome", "firefox", "mozilla", "opera"})
        if (onPath(QString::fromLatin1(browser))) return true;
    return false;
}

// Runs the opener with the address as a process of its own and looks at its exit code from the
// event loop, never waiting for it: a browser that the opener runs in the foreground may stand
// for as long as the user reads, and goes on after this program ends.
bool startWatched(const QString& opener, const QString& address, std::function<void()> whenFailed) {
    QByteArray program = QFile::encodeName(opener);
    QByteArray argument = address.toUtf8();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return false;
    auto* watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(50);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, pid, whenFailed = std::move(whenFailed)] {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == 0) return;
        watch->stop();
        watch->deleteLater();
        // A child that someone else collected tells nothing.
        const bool failed = ended == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (failed && whenFailed) whenFailed();
    });
    watch->start();
    return true;
}

} // namespace

void setHandler(Handler handler) { handlerRef() = std::move(handler); }

bool openWithDesktop(const QString& fileOrUrl, std::function<void()> whenFailed) {
    const auto result = [&whenFailed](bool started) {
        if (!started && whenFailed) whenFailed();
        return started;
    };
    if (handlerRef()) return result(handlerRef()(QString(), QStringList{fileOrUrl}));
    QUrl url;
    if (QFileInfo(fileOrUrl).isAbsolute()) url = QUrl::fromLocalFile(fileOrUrl);
    else url = QUrl(fileOrUrl);
    if (!url.isValid()) return result(false);
    // Where xdg-open is the opener, as it is for Qt on such a desktop, it runs here, so that its
    // answer is heard: started by Qt, an opener that finds no program fails without a word.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() && !sandboxed()) return result(startWatched(opener, url.toString(QUrl::FullyEncoded), whenFailed));
    return result(QDesktopServices::openUrl(url));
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
