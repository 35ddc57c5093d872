#include "platform/sys/gui/MessageBoxService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace msgbox {
namespace {

// Never destroyed: any module may still show a box while the process ends.
Handler& handlerRef() {
    static Handler* handler = new Handler();
    return *handler;
}
bool& sessionEndedRef() {
    static bool ended = false;
    return ended;
}

// The platform's standard buttons: their texts come translated with Qt's own translations,
// as the desktop's other boxes show them.
QMessageBox::StandardButton standardButton(int id) {
    switch (id) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// A box over a window that is not on screen would stand where that window would be.
QWidget* ownerOf(QWidget* parent) {
    QWidget* owner = parent ? parent->window() : nullptr;
    return owner && owner->isVisible() ? owner : QApplication::activeWindow();
}

int escapeAnswer(const std::vector<int>& buttons) {
    for (int want : {IDCANCEL, IDNO, IDOK})
        for (int b : buttons)
            if (b == want) return b;
    return buttons.front();
}

} // namespace

std::vector<int> buttonsOf(unsigned flags) {
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int defaultButtonOf(unsigned flags) {
    auto buttons = buttonsOf(flags);
    size_t index = (flags >> 8) & 0xF;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

void setSessionEnded(bool ended) { sessionEndedRef() = ended; }
bool sessionEnded() { return sessionEndedRef(); }

void setHandler(Handler handler) { handlerRef() = std::move(handler); }
bool hasHandler() { return static_cast<bool>(handlerRef()); }
Handler handler() { return handlerRef(); }

int show(const QString& text, const QString& caption, unsigned flags, QWidget* parent) {
    if (sessionEndedRef()) return escapeAnswer(buttonsOf(flags));
    QWidget* owner = ownerOf(parent);
    if (handlerRef()) return handlerRef()(Request{text, caption, flags, owner});

    QMessageBox box(owner);
    // A box owned by a disabled window (the main window under a wait window) is disabled with
    // it and could never be answered; a window may be enabled under a disabled owner, and so
    // still stands over it.
    if (owner && !owner->isEnabled()) box.setEnabled(true);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (flags & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    auto buttons = buttonsOf(flags);
    std::vector<std::pair<QPushButton*, int>> map;
    int def = defaultButtonOf(flags);
    for (int id : buttons) {
        QPushButton* b = box.addButton(standardButton(id));
        map.emplace_back(b, id);
        if (id == def) box.setDefaultButton(b);
    }
    int esc = escapeAnswer(buttons);
    for (auto& [b, id] : map)
        if (id == esc) box.setEscapeButton(b);
    box.exec();
    for (auto& [b, id] : map)
        if (box.clickedButton() == b) return id;
    return esc;
}

} // namespace msgbox
