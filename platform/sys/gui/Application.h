#pragma once
// Stands in for the Windows class library's application object.
// An exception that escapes an event handler ends that action in the standard error box, and
// the program goes on, as on Windows. The end of the desktop session (SIGTERM, SIGHUP) is
// delivered on the main thread, so the main window can close as if the user closed it. The
// platform's own dialogs (file choosers, standard buttons) speak the program's language:
// Japanese on a Japanese desktop, English on every other. Enter on a button of a dialog that has
// the keyboard presses that button, as on Windows.
#include <QApplication>
#include <QTranslator>
#include <exception>
#include <functional>

class QSocketNotifier;

class MorvaneApplication : public QApplication {
    Q_OBJECT
public:
    MorvaneApplication(int& argc, char** argv);
    ~MorvaneApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an exception's text in the standard error box (caption: the application title).
    static void showException(const QString& what);
    // The same for an exception: its text as the program words it (see setErrorText).
    static void showException(const std::exception& e);

    // How the program words an exception for its box, in its own language where it knows the
    // kind; an empty function (the default) shows the exception's own text.
    static void setErrorText(std::function<QString(const std::exception&)> text);

    // The title the program's boxes carry. It is not the platform's application display name,
    // which the desktop would append to every window title, where the program already names it.
    static void setTitle(const QString& title);
    static QString title();

    // Loads Qt's own translations for the program's language (again after the language changed).
    void loadPlatformTexts();

    // Called on the main thread when SIGTERM or SIGHUP arrives.
    void setSessionEndHandler(std::function<void()> handler);

private:
    void onSignal();
    QSocketNotifier* notifier_ = nullptr;
    QTranslator platformTexts_;
    std::function<void()> sessionEnd_;
};
