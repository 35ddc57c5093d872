#include "platform/sys/gui/Application.h"

#include "platform/sys/Locale.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPushButton>
#include <QSocketNotifier>
#include <QToolButton>
#include <clocale>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalFds[2] = {-1, -1};

void onUnixSignal(int sig) {
    char c = static_cast<char>(sig);
    if (g_signalFds[0] >= 0) {
        ssize_t n = ::write(g_signalFds[0], &c, 1);
        (void)n;
    }
}

// Enter, or the keypad's Enter, on a button of a dialog that has the keyboard presses that
// button, as on Windows. Qt gives the key to the dialog, which presses its default button, or
// nothing: the dialogs keep their buttons from becoming the default by focus, so that Enter in a
// list or a text box presses no button the design did not make the default. A window that is
// no dialog keeps Enter as it assigns it (the graph window's is its Main button, also while its
// keyboard stands on the first of its picture buttons, where it opens).
class FocusedButtonTakesEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
        if (!button->hasFocus() || !button->isEnabled() || !qobject_cast<QDialog*>(button->window())) return false;
        event->accept();
        if (type == QEvent::KeyPress) button->click();
        return true;
    }
};
} // namespace

MorvaneApplication::MorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The application object gives the C library the user's locale; the C number functions keep
    // the '.' that files hold. Numbers shown to the user take the separator from QLocale.
    std::setlocale(LC_NUMERIC, "C");
    loadPlatformTexts();
    installEventFilter(new FocusedButtonTakesEnter(this));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) == 0) {
        notifier_ = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &MorvaneApplication::onSignal);
    }
}

void MorvaneApplication::loadPlatformTexts() {
    removeTranslator(&platformTexts_);
    // The program speaks Japanese or English; Qt's own texts follow it, so a desktop of a third
    // language never puts its words into the program's English windows.
    if (sys::userLocaleId() == sys::kLocaleJapanese &&
        platformTexts_.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&platformTexts_);
}

namespace {
// Never destroyed: any module may still title a box while the process ends.
QString& titleRef() {
    static QString* title = new QString();
    return *title;
}
// Never destroyed either: a box may still come while the process ends.
std::function<QString(const std::exception&)>& errorTextRef() {
    static auto* text = new std::function<QString(const std::exception&)>();
    return *text;
}
} // namespace

void MorvaneApplication::setTitle(const QString& title) { titleRef() = title; }

QString MorvaneApplication::title() {
    const QString& t = titleRef();
    return t.isEmpty() ? QApplication::applicationName() : t;
}

MorvaneApplication::~MorvaneApplication() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    // The signal handler writes to these as plain numbers, so no owner may hold them: they close
    // here, once the handlers that use them are gone.
    for (int& fd : g_signalFds)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}

bool MorvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showException(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

void MorvaneApplication::setErrorText(std::function<QString(const std::exception&)> text) {
    errorTextRef() = std::move(text);
}

void MorvaneApplication::showException(const std::exception& e) {
    const auto& text = errorTextRef();
    showException(text ? text(e) : QString::fromUtf8(e.what()));
}

void MorvaneApplication::showException(const QString& what) {
    const QString caption = title();
    QString text = what;
    // A sentence left open gets its full stop; one that ends in a stop of either script keeps
    // the one it has.
    const bool stopped = text.endsWith(u'.') || text.endsWith(u'\u3002') || text.endsWith(u'\uFF0E');
    if (!text.isEmpty() && !stopped) text += '.';
    msgbox::show(text, caption, msgbox::MB_OK | msgbox::MB_ICONHAND);
}

void MorvaneApplication::setSessionEndHandler(std::function<void()> handler) {
    sessionEnd_ = std::move(handler);
    struct sigaction sa {};
    sa.sa_handler = onUnixSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

void MorvaneApplication::onSignal() {
    char c;
    if (::read(g_signalFds[1], &c, 1) != 1) return;
    if (sessionEnd_) sessionEnd_();
}
