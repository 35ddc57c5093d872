#include "platform/sys/gui/DatePicker.h"

#include "platform/sys/Locale.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

QLocale ProgramLanguageLocale() {
    return sys::userLocaleId() == sys::kLocaleJapanese ? QLocale(QLocale::Japanese, QLocale::Japan)
                                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}

namespace {

using dateparts::Part;

// The digits of a part as 0 to 9, whatever digits show it; empty when it holds anything else.
QString asciiDigits(const QString& shown) {
    QString out;
    for (const QChar c : shown) {
        if (!c.isDigit()) return QString();
        out += QLatin1Char(static_cast<char>('0' + c.digitValue()));
    }
    return out;
}

// A literal as the user types it: without the marks that only set the direction of the text
// (U+200F in Arabic dates).
int typedLength(const QString& literal) {
    return static_cast<int>(std::count_if(literal.cbegin(), literal.cend(),
                                          [](QChar c) { return c.category() != QChar::Other_Format; }));
}

} // namespace

TDatePicker::TDatePicker(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::WheelFocus);
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed, QSizePolicy::ComboBox));
    setAttribute(Qt::WA_Hover);
    // Digits and separators come as keys, not through an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("DatePickerText"));
    edit_->setFrame(false);
    edit_->setFocusProxy(this);
    edit_->setAcceptDrops(false);
    edit_->installEventFilter(this);
    // What reaches the text other than through the keys below (the text's own menu) is read
    // again as the box's parts, or undone.
    connect(edit_, &QLineEdit::textChanged, this, &TDatePicker::takeEditedText);

    // The calendar's month and day names speak the program's language, as its other windows do,
    // not the desktop's; the box keeps the desktop's locale, and the calendar its first day of
    // the week.
    popup_ = new QWidget(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("DatePickerPopup"));
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("DatePickerCalendar"));
    calendar_->setLocale(ProgramLanguageLocale());
    calendar_->setFirstDayOfWeek(locale().firstDayOfWeek());
    calendar_->setDateRange(dateparts::FirstDate(), dateparts::LastDate());
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar_);
    popup_->installEventFilter(this);
    connect(calendar_, &QCalendarWidget::clicked, this, &TDatePicker::takeCalendarDate);
    connect(calendar_, &QCalendarWidget::activated, this, &TDatePicker::takeCalendarDate);

    format_ = QStringLiteral("yyyy/MM/dd");
    dateparts::ReadFormat(format_, layout_);
    date_ = QDate(2000, 1, 1);
    showParts(dateparts::PartsOf(layout_, date_));
    placeEdit();
}

TDatePicker::~TDatePicker() = default;

// ---- the date and its text ----

void TDatePicker::setDate(const QDate& date) {
    if (!date.isValid() || date < dateparts::FirstDate() || date > dateparts::LastDate()) return;
    showParts(dateparts::PartsOf(layout_, date));
    selectPart(0);
    arrival_ = Arrival::None;
    readShownDate();
}

void TDatePicker::setDisplayFormat(const QString& format) {
    dateparts::Layout layout;
    if (!dateparts::ReadFormat(format, layout)) return;
    format_ = format;
    layout_ = layout;
    showParts(dateparts::PartsOf(layout_, date_));
    selectPart(0);
    readShownDate();
    updateGeometry();
}

char32_t TDatePicker::zeroDigit() const {
    const QList<uint> zero = locale().zeroDigit().toUcs4();
    return zero.isEmpty() ? U'0' : static_cast<char32_t>(zero.front());
}

dateparts::PartTexts TDatePicker::shownParts() const {
    dateparts::PartTexts parts;
    dateparts::SplitText(layout_, edit_->text(), parts);
    return parts;
}

QStringList TDatePicker::shownDigits() const {
    QStringList digits;
    for (const QString& p : shownParts().texts) digits << asciiDigits(p);
    return digits;
}

dateparts::ShownDate TDatePicker::readShown() const { return readShown(edit_->text()); }

dateparts::ShownDate TDatePicker::readShown(const QString& text) const {
    return dateparts::ReadShownDate(layout_, text, dateparts::Today().year());
}

void TDatePicker::showParts(const QStringList& parts) {
    shownText_ = dateparts::WithDigits(dateparts::Compose(layout_, parts), zeroDigit());
    if (edit_->text() != shownText_) edit_->setText(shownText_);
}

void TDatePicker::readShownDate() {
    const dateparts::ShownDate shown = readShown();
    if (shown.reading != dateparts::Reading::Whole || shown.date == date_) return;
    date_ = shown.date;
    emit dateChanged(date_);
}

void TDatePicker::takeEditedText() {
    if (edit_->text() == shownText_) return;
    // A text in the box's layout whose parts are digits that fit them (a date pasted over the
    // whole date, a part deleted from the menu) is taken as typed; anything else is undone.
    dateparts::PartTexts parts;
    QStringList digits;
    bool fits = dateparts::SplitText(layout_, edit_->text(), parts);
    for (qsizetype i = 0; fits && i < parts.texts.size(); ++i) {
        const QString d = asciiDigits(parts.texts.at(i));
        const int most = layout_.parts.at(i) == Part::Year ? layout_.widths.at(i) : 2;
        fits = d.size() == parts.texts.at(i).size() && d.size() <= most;
        digits << d;
    }
    const int cursor = edit_->cursorPosition();
    if (!fits) {
        edit_->setText(shownText_);
        edit_->setCursorPosition(std::min<int>(cursor, static_cast<int>(shownText_.size())));
        return;
    }
    showParts(digits);
    selectPart(partIndexAt(cursor));
    arrival_ = Arrival::None;
    readShownDate();
}

// ---- parts and the cursor ----

int TDatePicker::partIndexAt(int position) const {
    const dateparts::PartTexts parts = shownParts();
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < parts.starts.size(); ++i) {
        const int start = parts.starts.at(i);
        const int end = start + static_cast<int>(parts.texts.at(i).size());
        const int distance = position < start ? start - position : position > end ? position - end : 0;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int TDatePicker::currentPartIndex() const {
    if (!edit_->hasSelectedText()) return partIndexAt(edit_->cursorPosition());
    // Typing over a selection of several parts (Ctrl+A, a drag across the date) starts in the
    // first part selected, as over a part selected alone.
    const int from = edit_->selectionStart();
    const dateparts::PartTexts parts = shownParts();
    for (int i = 0; i < parts.starts.size(); ++i)
        if (parts.starts.at(i) + parts.texts.at(i).size() > from || parts.starts.at(i) >= from) return i;
    return static_cast<int>(parts.starts.size()) - 1;
}

dateparts::Part TDatePicker::currentPart() const { return layout_.parts.value(currentPartIndex()); }

void TDatePicker::selectPart(int index) {
    const dateparts::PartTexts parts = shownParts();
    if (index < 0 || index >= parts.starts.size()) return;
    if (parts.texts.at(index).isEmpty()) edit_->setCursorPosition(parts.starts.at(index));
    else edit_->setSelection(parts.starts.at(index), static_cast<int>(parts.texts.at(index).size()));
}

void TDatePicker::cursorAfterPart(int index) {
    const dateparts::PartTexts parts = shownParts();
    if (index < 0 || index >= parts.starts.size()) return;
    edit_->setCursorPosition(parts.starts.at(index) + static_cast<int>(parts.texts.at(index).size()));
}

// The part beside `from` on the screen, to its right or its left; -1 at the edge. Where the
// date is written right to left (Arabic dates, with their direction marks), the day stands
// rightmost, so the screen, not the order of typing, decides.
int TDatePicker::besidePart(int from, bool right) const {
    const QString text = edit_->text();
    const dateparts::PartTexts parts = shownParts();
    QTextLayout layout(text, edit_->font());
    QTextOption option;
    option.setTextDirection(isRightToLeft() || text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<qreal> middles;
    for (int i = 0; i < parts.starts.size(); ++i) {
        const int start = parts.starts.at(i);
        middles << (line.cursorToX(start) + line.cursorToX(start + static_cast<int>(parts.texts.at(i).size()))) / 2;
    }
    int best = -1;
    for (int i = 0; i < middles.size(); ++i) {
        if (i == from || (right ? middles.at(i) <= middles.at(from) : middles.at(i) >= middles.at(from))) continue;
        if (best < 0 || (right ? middles.at(i) < middles.at(best) : middles.at(i) > middles.at(best))) best = i;
    }
    return best;
}

// ---- typing ----

QString TDatePicker::writtenOut(int index, const QString& digits) const {
    if (digits.isEmpty()) return digits;
    const int value = digits.toInt();
    const int width = layout_.widths.at(index);
    if (layout_.parts.at(index) == Part::Year) {
        if (width == 4 && digits.size() <= 2)
            return QString::number(dateparts::NearestCenturyYear(value, dateparts::Today().year())).rightJustified(4, u'0');
        return digits.rightJustified(width, u'0');
    }
    // No day or month 0: a lone 0 stays as typed, for the user to go on.
    if (value == 0) return digits;
    return QString::number(value).rightJustified(width, u'0');
}

void TDatePicker::leavePart(int index) {
    QStringList digits = shownDigits();
    if (index < 0 || index >= digits.size()) return;
    const QString out = writtenOut(index, digits.at(index));
    if (out == digits.at(index)) return;
    digits[index] = out;
    showParts(digits);
}

void TDatePicker::makeWhole() {
    const int current = currentPartIndex();
    const bool selected = edit_->hasSelectedText();
    QStringList digits = shownDigits();
    for (int i = 0; i < digits.size(); ++i) digits[i] = writtenOut(i, digits.at(i));
    const dateparts::ShownDate shown = readShown(dateparts::Compose(layout_, digits));
    if (shown.reading == dateparts::Reading::Whole) {
        const int day = static_cast<int>(layout_.parts.indexOf(Part::Day));
        if (digits.at(day).toInt() > shown.date.day())
            digits[day] = QString::number(shown.date.day()).rightJustified(layout_.widths.at(day), u'0');
    }
    const QString before = edit_->text();
    showParts(digits);
    if (edit_->text() == before) return;
    if (selected) selectPart(current);
    else cursorAfterPart(current);
}

void TDatePicker::goToPart(int index, Arrival arrival) {
    leavePart(currentPartIndex());
    selectPart(index);
    arrival_ = arrival;
    separatorsTaken_ = 0;
}

void TDatePicker::typeDigit(int digit) {
    const int index = currentPartIndex();
    const Part part = layout_.parts.at(index);
    const dateparts::PartTexts parts = shownParts();
    QStringList all = shownDigits();
    const QString digits = all.at(index);
    const int most = part == Part::Year ? layout_.widths.at(index) : 2;
    const int end = parts.starts.at(index) + static_cast<int>(parts.texts.at(index).size());
    // A part selected, full or with the cursor inside it is typed anew; else the digit goes on
    // the end of what was typed into it.
    const bool anew = edit_->hasSelectedText() || digits.size() >= most || edit_->cursorPosition() != end;
    const QString typed = (anew ? QString() : digits) + QLatin1Char(static_cast<char>('0' + digit));
    const int value = typed.toInt();
    // No month beyond 12, no day beyond 31, and neither 00: the digit is not taken.
    if ((part == Part::Month && value > 12) || (part == Part::Day && value > 31)) return;
    if (part != Part::Year && typed.size() == 2 && value == 0) return;

    all[index] = typed;
    showParts(all);
    arrival_ = Arrival::None;
    // Full, or no digit could follow (a month from 2, a day from 4 on).
    const bool filled = typed.size() >= most || (part == Part::Month && value >= 2) || (part == Part::Day && value >= 4);
    if (!filled) {
        cursorAfterPart(index);
    } else if (index + 1 < layout_.parts.size()) {
        selectPart(index);
        goToPart(index + 1, Arrival::Filled);
    } else {
        // The date typed to its end.
        selectPart(index);
        makeWhole();
        selectPart(index);
    }
    readShownDate();
}

void TDatePicker::typeSeparator(QChar) {
    const int index = currentPartIndex();
    // A separator right after typing came into this part (a part filled, or a separator that
    // began the literal) is the literal before it, typed as it reads: no second step.
    if (arrival_ != Arrival::None) {
        const int allowed = std::max(1, typedLength(layout_.literals.at(index))) - (arrival_ == Arrival::Separator ? 1 : 0);
        if (separatorsTaken_ < allowed) {
            ++separatorsTaken_;
            return;
        }
    }
    if (index + 1 < layout_.parts.size()) {
        goToPart(index + 1, Arrival::Separator);
    } else {
        leavePart(index);
        selectPart(index);
        arrival_ = Arrival::None;
    }
    readShownDate();
}

void TDatePicker::emptyParts() {
    const dateparts::PartTexts parts = shownParts();
    QStringList digits = shownDigits();
    int first = currentPartIndex();
    if (edit_->hasSelectedText()) {
        const int from = edit_->selectionStart();
        const int to = from + static_cast<int>(edit_->selectedText().size());
        for (int i = first; i < digits.size(); ++i) {
            const int start = parts.starts.at(i);
            if (start >= to && !(start == to && parts.texts.at(i).isEmpty())) break;
            digits[i].clear();
        }
    } else {
        digits[first].clear();
    }
    showParts(digits);
    selectPart(first);
    arrival_ = Arrival::None;
}

void TDatePicker::stepBy(int steps) {
    const int index = currentPartIndex();
    makeWhole();
    arrival_ = Arrival::None;
    const dateparts::ShownDate shown = readShown();
    if (shown.reading != dateparts::Reading::Whole) return;
    // The part steps within its range; a day the new month or year lacks is the month's last.
    int year = shown.date.year(), month = shown.date.month(), day = shown.date.day();
    const auto within = [](int value, int low, int high) { return std::clamp(value, low, high); };
    switch (layout_.parts.at(index)) {
    case Part::Day: day = within(day + steps, 1, shown.date.daysInMonth()); break;
    case Part::Month: month = within(month + steps, 1, 12); break;
    case Part::Year: year = within(year + steps, dateparts::FirstDate().year(), dateparts::LastDate().year()); break;
    }
    day = std::min(day, QDate(year, month, 1).daysInMonth());
    showParts(dateparts::PartsOf(layout_, QDate(year, month, day)));
    selectPart(index);
    readShownDate();
}

TDatePicker::Taken TDatePicker::TakeShownDate() {
    makeWhole();
    const dateparts::ShownDate shown = readShown();
    if (shown.reading == dateparts::Reading::Outside) return Taken::Outside;
    if (shown.reading != dateparts::Reading::Whole) return Taken::Incomplete;
    readShownDate();
    return Taken::Yes;
}

void TDatePicker::FocusRefusedPart() {
    setFocus(Qt::OtherFocusReason);
    const dateparts::ShownDate shown = readShown();
    if (shown.reading == dateparts::Reading::Incomplete) selectPart(shown.missingPart);
    else if (shown.reading == dateparts::Reading::Outside) selectPart(static_cast<int>(layout_.parts.indexOf(Part::Year)));
    arrival_ = Arrival::None;
}

// ---- the calendar ----

void TDatePicker::openCalendar() {
    makeWhole();
    readShownDate();
    calendar_->setSelectedDate(date_);
    // Below the box, or above it where the screen ends; the box's edge the text starts from.
    const QSize size = popup_->sizeHint();
    QPoint at = mapToGlobal(QPoint(isRightToLeft() ? width() - size.width() : 0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + size.height() > room.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
        at.setY(std::max(at.y(), room.top()));
    }
    popup_->move(at);
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
    update();
}

void TDatePicker::takeCalendarDate(const QDate& date) {
    popup_->hide();
    setDate(date);
}

// ---- drawing ----

void TDatePicker::initStyleOption(QStyleOptionComboBox* option) const {
    option->initFrom(this);
    option->editable = true;
    option->frame = true;
    option->subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
    option->activeSubControls = QStyle::SC_None;
    if (arrowDown_ || popup_->isVisible()) {
        option->state |= QStyle::State_Sunken;
        option->activeSubControls = QStyle::SC_ComboBoxArrow;
    }
    if (popup_->isVisible()) option->state |= QStyle::State_On;
}

QRect TDatePicker::arrowRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
}

void TDatePicker::placeEdit() {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    edit_->setGeometry(style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
}

void TDatePicker::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
}

void TDatePicker::resizeEvent(QResizeEvent* event) {
    placeEdit();
    QWidget::resizeEvent(event);
}

QSize TDatePicker::sizeHint() const {
    ensurePolished();
    // The widest date the format writes, in the box's digits, with room for the cursor and the
    // text's own margins.
    const QFontMetrics metrics(edit_->font());
    QString widest = QStringLiteral("0");
    for (int d = 1; d <= 9; ++d) {
        const QString digit = dateparts::WithDigits(QString::number(d), zeroDigit());
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest)) widest = digit;
    }
    if (widest == QStringLiteral("0")) widest = dateparts::WithDigits(widest, zeroDigit());
    QStringList parts;
    for (qsizetype i = 0; i < layout_.parts.size(); ++i)
        parts << widest.repeated(layout_.parts.at(i) == Part::Year ? layout_.widths.at(i) : 2);
    const QMargins margins = edit_->textMargins();
    const int width = metrics.horizontalAdvance(dateparts::Compose(layout_, parts)) + 2 + 4 + margins.left() + margins.right();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, edit_->sizeHint().height()), this);
}

QSize TDatePicker::minimumSizeHint() const { return sizeHint(); }

void TDatePicker::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::LocaleChange: {
        // The same parts in the digits of the new locale.
        showParts(shownDigits());
        calendar_->setFirstDayOfWeek(locale().firstDayOfWeek());
        updateGeometry();
        break;
    }
    case QEvent::StyleChange:
    case QEvent::FontChange:
        placeEdit();
        updateGeometry();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// ---- events ----

bool TDatePicker::event(QEvent* event) {
    // The text's editing keys (Ctrl+A, Ctrl+C, Home) are the box's, not a window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QObject*>(edit_)->event(event)) return true;
    return QWidget::event(event);
}

void TDatePicker::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // The date shown is taken, then the dialog's default button has the key.
        makeWhole();
        readShownDate();
        event->ignore();
        return;
    case Qt::Key_F4:
        if (plain) return openCalendar();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers == Qt::AltModifier) return openCalendar();
        if (plain) return stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (plain) return stepBy(event->key() == Qt::Key_PageUp ? 10 : -10);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (modifiers & Qt::ShiftModifier) break; // selects characters, as in any text
        if (modifiers & ~Qt::ControlModifier) break;
        const bool right = event->key() == Qt::Key_Right;
        const int index = currentPartIndex();
        // The key that goes on from the part typing just filled: it is already done.
        if (arrival_ == Arrival::Filled && index > 0 && besidePart(index - 1, right) == index) {
            arrival_ = Arrival::None;
            return;
        }
        const int to = besidePart(index, right);
        if (to >= 0) {
            goToPart(to, Arrival::None);
        } else {
            leavePart(index);
            selectPart(index);
            arrival_ = Arrival::None;
        }
        readShownDate();
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!plain) break;
        goToPart(event->key() == Qt::Key_Home ? 0 : static_cast<int>(layout_.parts.size()) - 1, Arrival::None);
        readShownDate();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!plain) break;
        return emptyParts();
    default:
        break;
    }
    if (event == QKeySequence::Paste) return typeText(QApplication::clipboard()->text());
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) return;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || event->text().isEmpty() ||
        !event->text().front().isPrint()) {
        // Selecting and copying, as in any text (what changes the text is read again); keys the
        // text does not take (Escape, F1) go on to the dialog.
        static_cast<QObject*>(edit_)->event(event);
        return;
    }
    typeText(event->text());
}

void TDatePicker::typeText(const QString& text) {
    for (const QChar c : text) {
        // Direction marks (in a pasted Arabic date) are no keys of their own.
        if (c.category() == QChar::Other_Format) continue;
        if (c.isDigit()) typeDigit(c.digitValue());
        else if ((c.isPrint() && !c.isLetterOrNumber()) || layout_.literals.join(QString()).contains(c)) typeSeparator(c);
    }
}

void TDatePicker::focusInEvent(QFocusEvent* event) {
    static_cast<QObject*>(edit_)->event(event);
    // Tab comes to the first part, Backtab to the last; a click selects the part it lands in.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::ShortcutFocusReason) selectPart(0);
    else if (event->reason() == Qt::BacktabFocusReason) selectPart(static_cast<int>(layout_.parts.size()) - 1);
    arrival_ = Arrival::None;
    update();
    QWidget::focusInEvent(event);
}

void TDatePicker::focusOutEvent(QFocusEvent* event) {
    static_cast<QObject*>(edit_)->event(event);
    // Leaving the box for another control (OK too) makes the date whole; another window or
    // the calendar coming in front does not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        makeWhole();
        readShownDate();
    }
    arrival_ = Arrival::None;
    update();
    QWidget::focusOutEvent(event);
}

void TDatePicker::wheelEvent(QWheelEvent* event) {
    wheelDelta_ += event->angleDelta().y();
    const int steps = wheelDelta_ / 120;
    wheelDelta_ -= steps * 120;
    if (steps) stepBy(steps);
    event->accept();
}

void TDatePicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && arrowRect().contains(event->position().toPoint())) {
        arrowDown_ = true;
        openCalendar();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TDatePicker::mouseReleaseEvent(QMouseEvent* event) {
    if (arrowDown_) {
        arrowDown_ = false;
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

bool TDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        // The wheel over the text steps the date.
        if (event->type() == QEvent::Wheel) {
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        }
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if ((release || event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The text places its cursor first; the part under it is then selected whole,
            // unless the user dragged a selection of their own.
            static_cast<QObject*>(edit_)->event(event);
            if (!release || !edit_->hasSelectedText()) {
                const int index = partIndexAt(edit_->cursorPosition());
                if (partBeforeClick_ != index) leavePart(partBeforeClick_);
                selectPart(index);
                arrival_ = Arrival::None;
            }
            partBeforeClick_ = -1;
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) partBeforeClick_ = hasFocus() ? currentPartIndex() : -1;
    } else if (watched == popup_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A click on the box's arrow that closes the calendar does not open it again.
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            popup_->setAttribute(Qt::WA_NoMouseReplay, arrowRect().contains(at));
        } else if (event->type() == QEvent::Hide) {
            arrowDown_ = false;
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TakeShownDates(std::initializer_list<TDatePicker*> boxes, QWidget* dialog, const QString& incomplete,
                    const QString& outside) {
    for (TDatePicker* box : boxes) {
        const TDatePicker::Taken taken = box->TakeShownDate();
        if (taken == TDatePicker::Taken::Yes) continue;
        QString text = incomplete;
        if (taken == TDatePicker::Taken::Outside) {
            // The range as the box shows dates.
            text = outside;
            for (const QDate& end : {dateparts::FirstDate(), dateparts::LastDate()}) {
                const qsizetype at = text.indexOf(QLatin1String("%s"));
                if (at < 0) break;
                const QString shown = dateparts::WithDigits(
                    dateparts::Compose(box->layout_, dateparts::PartsOf(box->layout_, end)), box->zeroDigit());
                text.replace(at, 2, shown);
            }
        }
        msgbox::show(text, dialog->windowTitle(), msgbox::MB_ICONEXCLAMATION | msgbox::MB_OK, dialog);
        box->FocusRefusedPart();
        return false;
    }
    return true;
}
