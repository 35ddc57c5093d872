#pragma once
// Stands in for the Windows MessageBox call: every message box of the program goes through
// here. Flags and results keep the Windows values, since the design passes them around.
// Tests install a handler that answers scripted boxes and fails on unexpected ones, so no
// test ever blocks on a modal box.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace msgbox {

// Buttons (low nibble).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
// Icons.
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct Request {
    QString text;
    QString caption;
    unsigned flags = 0;
    // The window the box belongs to and stands centred over; null: the screen's centre.
    QWidget* owner = nullptr;
};

using Handler = std::function<int(const Request&)>;

// Shows a box and returns the id of the pressed button. Closing the box with Escape or the
// window's close button answers Cancel where there is one, else No or OK. The box belongs to
// the window of `parent`, or to the active window when there is no parent or its window is not
// on screen; a disabled owner (a window under a wait window) leaves the box answerable.
int show(const QString& text, const QString& caption, unsigned flags = MB_OK, QWidget* parent = nullptr);

// Once the desktop session has ended while the program starts, nobody can answer a box: each
// is answered at once as its close box would answer it, so the start-up runs to its end.
void setSessionEnded(bool ended);
bool sessionEnded();

// Replaces the real box by a handler (tests); an empty handler restores the real box.
void setHandler(Handler handler);
bool hasHandler();
// The handler in place (empty: the real box).
Handler handler();

// The buttons a flag set offers, as result ids in Windows order.
std::vector<int> buttonsOf(unsigned flags);
// The result id of the default button of a flag set.
int defaultButtonOf(unsigned flags);

} // namespace msgbox
