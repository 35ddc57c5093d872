#include "platform/sys/gui/CodePageEntry.h"

#include "platform/sys/Codepage.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>
#include <algorithm>

namespace codepage {
namespace {

constexpr int NoticeMs = 4000;

std::string storedForm(const QString& text, bool crlf) {
    QString s = text;
    if (crlf) s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s.toStdString();
}

bool fits(const QString& text, int maxBytes, bool crlf) {
    const std::string utf8 = storedForm(text, crlf);
    return sys::canEncode(utf8) && static_cast<int>(sys::ansiLength(utf8)) <= maxBytes;
}

// The length of the code point starting at i (a surrogate pair counts as one).
int pointLength(const QString& s, int i) {
    return i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

// Typing into a one-line box goes through its validator, which sees every change the user makes
// (keys, paste, drop, the input method, insert()) before it lands.
class TypingValidator : public QValidator {
public:
    TypingValidator(QLineEdit* box, int maxBytes) : QValidator(box), box_(box), maxBytes_(maxBytes) {
        last_ = box->text();
        QObject::connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
    }

    State validate(QString& input, int& pos) const override {
        // setText clears the box's undo history before it is judged: a text the program puts
        // into the box is shown as it is.
        if (!box_ || input == last_ || !box_->isUndoAvailable()) return Acceptable;
        const Fitted f = FitEdit(last_, input, maxBytes_, false);
        if (f.refusal == Refusal::None) return Acceptable;
        ShowRefusal(box_, f.refusal);
        if (f.text == last_) return Invalid; // the box takes the key back
        input = f.text;
        pos = f.from + static_cast<int>(f.kept.size());
        return Acceptable;
    }

private:
    QPointer<QLineEdit> box_;
    int maxBytes_;
    QString last_;
};

} // namespace

int StoredBytes(const QString& text, bool crlf) {
    return static_cast<int>(sys::ansiLength(storedForm(text, crlf)));
}

Fitted FitEdit(const QString& before, const QString& after, int maxBytes, bool crlf) {
    Fitted f;
    f.text = after;
    if (after == before) return f;
    // Every character takes a byte at least: a text of more characters than bytes cannot fit,
    // and a long paste is not encoded whole to learn it.
    if (after.size() <= 2 * static_cast<qsizetype>(std::max(maxBytes, 0)) && fits(after, maxBytes, crlf)) return f;

    // The inserted range: what lies between the common start and the common end.
    const int shorter = static_cast<int>(std::min(before.size(), after.size()));
    int p = 0;
    while (p < shorter && before[p] == after[p]) ++p;
    if (p > 0 && p < after.size() && after[p].isLowSurrogate()) --p;
    int s = 0;
    while (s < shorter - p && before[before.size() - 1 - s] == after[after.size() - 1 - s]) ++s;
    if (s > 0 && after[after.size() - s].isLowSurrogate()) --s;
    f.from = p;
    f.to = static_cast<int>(after.size()) - s;
    const QString prefix = after.left(p), suffix = after.right(s), inserted = after.mid(p, f.to - p);

    // The room the rest of the text leaves, worked out once; the inserted characters are taken
    // while they fit, so that a long paste costs one pass.
    int room = maxBytes - StoredBytes(prefix, crlf) - StoredBytes(suffix, crlf);
    int i = 0;
    while (i < inserted.size()) {
        const int n = pointLength(inserted, i);
        const QChar c = inserted[i];
        int bytes = 0;
        if (n == 1 && c.unicode() < 0x80) {
            bytes = crlf && c == QLatin1Char('\n') ? 2 : 1;
        } else {
            const std::string point = QStringView(inserted).mid(i, n).toUtf8().toStdString();
            if (!sys::canEncode(point)) {
                f.refusal = Refusal::CannotHold;
                i += n;
                continue;
            }
            bytes = static_cast<int>(sys::ansiLength(point));
        }
        if (bytes > room) break;
        f.kept += QStringView(inserted).mid(i, n);
        room -= bytes;
        i += n;
    }
    // What did not fit is refused; a character in it the code page cannot hold says so first.
    if (i < inserted.size() && f.refusal == Refusal::None)
        f.refusal = sys::canEncode(storedForm(inserted.mid(i), crlf)) ? Refusal::TooLong : Refusal::CannotHold;
    f.text = prefix + f.kept + suffix;
    // Nothing was inserted, or all of it stays: a deletion, also from a text loaded too long.
    if (f.text == after) f.refusal = Refusal::None;
    else if (f.refusal == Refusal::None) f.refusal = Refusal::TooLong;
    return f;
}

void LimitTyping(QLineEdit* box, int maxBytes) {
    if (!box) return;
    // The byte limit speaks for itself; a character limit would cut without a word.
    box->setMaxLength(32767);
    box->setValidator(new TypingValidator(box, maxBytes));
}

void LimitTyping(QComboBox* box, int maxBytes) {
    if (box && box->lineEdit()) LimitTyping(box->lineEdit(), maxBytes);
}

namespace {
RefusalTexts& refusalTexts() {
    static RefusalTexts texts = nullptr;
    return texts;
}
} // namespace

void SetRefusalTexts(RefusalTexts texts) { refusalTexts() = texts; }

QString RefusalText(Refusal why) {
    if (why == Refusal::None || !refusalTexts()) return QString();
    return refusalTexts()(why);
}

void ShowRefusal(QWidget* box, Refusal why) {
    if (!box || why == Refusal::None) return;
    QApplication::beep();
    QWidget* window = box->window();
    auto* notice = window->findChild<QLabel*>(QLatin1String(NoticeName), Qt::FindDirectChildrenOnly);
    if (!notice) {
        notice = new QLabel(window);
        notice->setObjectName(QLatin1String(NoticeName));
        notice->setForegroundRole(QPalette::ToolTipText);
        notice->setBackgroundRole(QPalette::ToolTipBase);
        notice->setAutoFillBackground(true);
        notice->setFrameStyle(QFrame::Box | QFrame::Plain);
        notice->setMargin(2);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* timer = new QTimer(notice);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, notice, &QWidget::hide);
    }
    notice->setText(RefusalText(why));
    notice->adjustSize();
    // Below the box, or above it when the window ends there.
    QPoint at = box == window ? QPoint(0, 0) : box->mapTo(window, QPoint(0, box->height()));
    if (at.y() + notice->height() > window->height())
        at.setY(std::max(0, at.y() - box->height() - notice->height()));
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - notice->width())));
    notice->move(at);
    notice->raise();
    notice->show();
    if (auto* timer = notice->findChild<QTimer*>()) timer->start(NoticeMs);
}

} // namespace codepage

TCodePageMemo::TCodePageMemo(QWidget* parent) : QPlainTextEdit(parent) {}

template <class Edit> void TCodePageMemo::judged(Edit&& edit) {
    const QString before = toPlainText();
    edit();
    if (maxBytes_ <= 0) return;
    const QString after = toPlainText();
    const codepage::Fitted f = codepage::FitEdit(before, after, maxBytes_, true);
    if (f.refusal == codepage::Refusal::None) return;
    // Only the refused part of the insertion is taken out again.
    QTextCursor c(document());
    c.setPosition(f.from);
    c.setPosition(f.to, QTextCursor::KeepAnchor);
    c.insertText(f.kept);
    setTextCursor(c);
    codepage::ShowRefusal(this, f.refusal);
}

void TCodePageMemo::keyPressEvent(QKeyEvent* event) {
    judged([&] { QPlainTextEdit::keyPressEvent(event); });
}

void TCodePageMemo::inputMethodEvent(QInputMethodEvent* event) {
    judged([&] { QPlainTextEdit::inputMethodEvent(event); });
}

void TCodePageMemo::insertFromMimeData(const QMimeData* source) {
    judged([&] { QPlainTextEdit::insertFromMimeData(source); });
}
