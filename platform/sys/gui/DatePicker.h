#pragma once
// Stands in for the platform's date picker as the record editors use it: a date box with a
// calendar drop-down in which a click on the year, the month or the day selects that part, so
// that what the user types next replaces it (a click leaves Qt's own date box with a cursor in a
// full part, where typed digits would go to the next part instead). Tab and Backtab leave the
// box for the next control, as they leave every other box; inside it Left and Right, the
// separator shown between the parts, and Ctrl with an arrow, go on to the next part, so a date is
// typed as it reads.
//
// What the box shows is what it holds, as in the platform's picker: a year typed with one or two
// digits is read in the century nearest today, a day the month lacks becomes the month's last,
// and both are written out as soon as the part is left. A part emptied with BackSpace or Delete
// stays empty until the user fills it; the dialog asks TakeShownDate at OK and refuses a date
// that is not whole.
// The calendar speaks the program's language; the date keeps the desktop's format.
#include "platform/sys/gui/DateParts.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <initializer_list>
#include <algorithm>

// The language the program speaks (Japanese on a Japanese desktop, else English), for the names
// the platform's controls show: the calendar's months and days.
QLocale ProgramLanguageLocale();

// The keys of a date box between its parts: Tab and Backtab leave it; Left and Right, a separator
// and Ctrl with an arrow move from part to part and never out of the box. Typing that fills a
// part moves on by itself, so the separator or Right the user types after it closes that part
// and is no second step.
template <class Box> class TDatePartKeys : public Box {
public:
    using Box::Box;

    // Makes the date the box shows its date: a short year written out in its century, a day past
    // the month's end as the month's last. False when the box shows no whole date (a part left
    // empty); the box then keeps what it shows and its date is not to be taken.
    bool TakeShownDate() {
        const dateparts::ShownDate shown = readShown();
        if (shown.reading == dateparts::Reading::Unreadable) return true; // the box's own reading
        if (shown.reading == dateparts::Reading::Incomplete) return false;
        if (shown.date < this->minimumDate() || shown.date > this->maximumDate()) return false;
        const QDate date = withIntendedDay(shown.date);
        if (this->date() != date || this->lineEdit()->text() != this->textFromDateTime(QDateTime(date, this->time()))) {
            const int part = this->currentSectionIndex();
            this->setDate(date);
            this->setCurrentSectionIndex(part);
        }
        return true;
    }

    // The keyboard back in the box, in its first empty part, after a date that is not whole was
    // refused.
    void FocusMissingPart() {
        this->setFocus(Qt::OtherFocusReason);
        const dateparts::ShownDate shown = readShown();
        if (shown.reading != dateparts::Reading::Incomplete) return;
        this->lineEdit()->deselect();
        this->lineEdit()->setCursorPosition(shown.missingAt);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
        // Left and Right go from part to part, as in the platform's picker; with Shift they still
        // select characters.
        if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && plain) {
            event->accept();
            typedKey_ = event->key() == Qt::Key_Right;
            inKey_ = true;
            this->focusNextPrevChild(event->key() == Qt::Key_Right);
            inKey_ = false;
            filledInto_ = -1;
            return;
        }
        // Enter takes the date shown before the dialog's default button sees it; the box would
        // otherwise go back to its last whole date. A date that is not whole is left for the
        // dialog to refuse.
        if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
            if (!TakeShownDate()) {
                event->ignore();
                return;
            }
        }
        const bool typedInPart = !event->text().isEmpty() && event->text().at(0).isLetterOrNumber() &&
                                 !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        const int digit = typedInPart && event->text().at(0).isDigit() ? event->text().at(0).digitValue() : -1;
        if (digit >= 0 && secondDayDigit(digit)) {
            event->accept();
            return;
        }
        dayDigit_ = 0;
        // Typing over a selection of more than one part (Ctrl+A, a drag across the date) starts
        // in the first part selected, as typing over a single part does; left to itself the box
        // takes the first keys as the whole text and loses the part they were meant for
        // (08/02/2026 typed over 07/14/2026 became 07/02/2026).
        if (typedInPart && this->lineEdit()->hasSelectedText()) {
            const QString selected = this->lineEdit()->selectedText();
            const bool acrossParts = std::any_of(selected.cbegin(), selected.cend(),
                                                 [](QChar c) { return !c.isLetterOrNumber(); });
            if (acrossParts) {
                this->lineEdit()->setCursorPosition(this->lineEdit()->selectionStart());
                this->setSelectedSection(this->currentSection());
            }
        }
        const int before = this->currentSectionIndex();
        // The box asks for the next part on a separator (a typed key) and on Ctrl with an arrow.
        typedKey_ = !event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier);
        inKey_ = true;
        Box::keyPressEvent(event);
        inKey_ = false;
        if (digit >= 0) awaitSecondDayDigit(before, digit);
        keepIntendedDay();
        // Typing filled its part and the box moved on to the next one, which a click elsewhere
        // leaves again.
        filledInto_ = typedInPart && this->currentSectionIndex() == before + 1 ? before + 1 : -1;
    }

    void focusInEvent(QFocusEvent* event) override {
        filledInto_ = -1;
        dayDigit_ = 0;
        intendedDay_ = 0;
        // A part left empty stays so when the keyboard comes back (after the box that refused
        // it); the box would otherwise show its last whole date again, which OK would then take.
        if (readShown().reading == dateparts::Reading::Incomplete) {
            static_cast<QObject*>(this->lineEdit())->event(event);
            QWidget::focusInEvent(event);
            return;
        }
        Box::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override {
        filledInto_ = -1;
        dayDigit_ = 0;
        // Leaving the box (for OK, too) takes the date it shows. One that is not whole stays as
        // shown, for OK to refuse, rather than the box quietly going back to its last whole date.
        const bool whole = TakeShownDate();
        intendedDay_ = 0;
        if (!whole) {
            static_cast<QObject*>(this->lineEdit())->event(event);
            QWidget::focusOutEvent(event);
            return;
        }
        Box::focusOutEvent(event);
    }

    bool focusNextPrevChild(bool next) override {
        if (!inKey_) return QWidget::focusNextPrevChild(next); // Tab and Backtab
        // The separator or Right after a part typing filled: the box stands in the next part
        // already.
        if (typedKey_ && filledInto_ >= 0 && filledInto_ == this->currentSectionIndex()) return true;
        // The part left is read as the box will keep it: a short year written out, a day the
        // month lacks made the month's last.
        TakeShownDate();
        const int step = (next != this->isRightToLeft()) ? 1 : -1;
        const int to = this->currentSectionIndex() + step;
        if (to < 0 || to >= this->sectionCount()) {
            this->setSelectedSection(this->currentSection());
            return true;
        }
        return Box::focusNextPrevChild(next);
    }

private:
    dateparts::ShownDate readShown() const {
        return dateparts::ReadShownDate(this->displayFormat(), this->lineEdit()->text(), dateparts::Today().year());
    }

    // A first digit of a day that could begin a day of 30 or 31 waits for the next one, even in a
    // month without such days, where the box would go on to the next part at once and the next
    // digit would land there (02/30 became 02/03/0000): the day stays selected, showing the digit.
    void awaitSecondDayDigit(int before, int digit) {
        if (before < 0 || this->sectionAt(before) != QDateTimeEdit::DaySection) return;
        intendedDay_ = 0;
        // The box may not have taken a lone digit as its day yet ("2" could begin "29"): the day
        // is read from what it shows.
        const dateparts::ShownDate shown = readShown();
        if (digit < 1 || digit > 3 || shown.reading != dateparts::Reading::Whole || shown.date.day() != digit) return;
        if (this->currentSectionIndex() != before + 1 && this->currentSectionIndex() != before) return;
        this->setCurrentSectionIndex(before);
        this->setSelectedSection(QDateTimeEdit::DaySection);
        dayDigit_ = digit;
    }
    // The second digit of such a day: a day the month lacks is the month's last (30 in February is
    // the 28th or the 29th), and the box goes on to the next part as a filled day does.
    bool secondDayDigit(int digit) {
        const int first = dayDigit_;
        dayDigit_ = 0;
        if (!first || this->currentSection() != QDateTimeEdit::DaySection) return false;
        if (this->lineEdit()->selectedText() != this->sectionText(QDateTimeEdit::DaySection)) return false;
        if (!TakeShownDate()) return false;
        const QDate shown = this->date();
        const int typed = first * 10 + digit;
        const int day = std::min(typed, shown.daysInMonth());
        // A 29th, 30th or 31st the month shown lacks is kept in mind while the user stays in the
        // box: a month or year typed after it that has the day gets it back (02/29/2024 typed
        // into a box of 2026).
        intendedDay_ = typed > day && typed <= 31 ? typed : 0;
        const int part = this->currentSectionIndex();
        this->setDate(QDate(shown.year(), shown.month(), day));
        this->setCurrentSectionIndex(part);
        if (part + 1 < this->sectionCount()) {
            Box::focusNextPrevChild(!this->isRightToLeft());
            filledInto_ = part + 1;
        } else {
            this->setSelectedSection(QDateTimeEdit::DaySection);
        }
        return true;
    }

    // The day typed, once the month and year shown have it.
    QDate withIntendedDay(const QDate& date) const {
        if (intendedDay_ <= date.day()) return date;
        return QDate(date.year(), date.month(), std::min(intendedDay_, date.daysInMonth()));
    }
    void keepIntendedDay() {
        const QDate date = withIntendedDay(this->date());
        if (date == this->date() || readShown().reading != dateparts::Reading::Whole) return;
        const int part = this->currentSectionIndex();
        const int cursor = this->lineEdit()->cursorPosition();
        const bool selected = this->lineEdit()->hasSelectedText();
        this->setDate(date);
        this->setCurrentSectionIndex(part);
        if (selected) this->setSelectedSection(this->currentSection());
        else this->lineEdit()->setCursorPosition(cursor);
    }

    bool inKey_ = false;
    bool typedKey_ = false;
    int filledInto_ = -1; // the part typing moved on to, while the user has not left it
    int dayDigit_ = 0;    // the first digit of a day that waits for its second
    int intendedDay_ = 0; // a day typed that the month shown lacks
};

class TDatePicker : public TDatePartKeys<QDateEdit> {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A dialog's OK over its date boxes: each takes the date it shows. The first that shows no whole
// date gets a box with `refusal` (the dialog's caption, an exclamation) and the keyboard back in
// its empty part, and the answer is false: nothing may be stored.
bool TakeShownDates(std::initializer_list<TDatePicker*> boxes, QWidget* dialog, const QString& refusal);
