#pragma once
// Stands in for the platform's date picker as the record editors use it: a date box with a
// calendar drop-down in which a click on the year, the month or the day selects that part, so
// that what the user types next replaces it (a click leaves Qt's own date box with a cursor in a
// full part, where typed digits would go to the next part instead). Tab and Backtab leave the
// box for the next control, as they leave every other box; inside it the separator shown between
// the parts, and Ctrl with an arrow, go on to the next part, so a date is typed as it reads.
// The calendar speaks the program's language; the date keeps the desktop's format.
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>

// The language the program speaks (Japanese on a Japanese desktop, else English), for the names
// the platform's controls show: the calendar's months and days.
QLocale ProgramLanguageLocale();

// The keys of a date box between its parts: Tab and Backtab leave it; a separator and Ctrl with
// an arrow move from part to part and never out of the box. Typing that fills a part moves on by
// itself, so the separator the user types after it closes that part and is no second step.
template <class Box> class TDatePartKeys : public Box {
public:
    using Box::Box;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool typedInPart = !event->text().isEmpty() && event->text().at(0).isLetterOrNumber() &&
                                 !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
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
        // Typing filled its part and the box moved on to the next one, which a click elsewhere
        // leaves again.
        filledInto_ = typedInPart && this->currentSectionIndex() == before + 1 ? before + 1 : -1;
    }

    void focusInEvent(QFocusEvent* event) override {
        filledInto_ = -1;
        Box::focusInEvent(event);
    }

    bool focusNextPrevChild(bool next) override {
        if (!inKey_) return QWidget::focusNextPrevChild(next); // Tab and Backtab
        // The separator after a part typing filled: the box stands in the next part already.
        if (typedKey_ && filledInto_ >= 0 && filledInto_ == this->currentSectionIndex()) return true;
        const int step = (next != this->isRightToLeft()) ? 1 : -1;
        const int to = this->currentSectionIndex() + step;
        if (to < 0 || to >= this->sectionCount()) return true;
        return Box::focusNextPrevChild(next);
    }

private:
    bool inKey_ = false;
    bool typedKey_ = false;
    int filledInto_ = -1; // the part typing moved on to, while the user has not left it
};

class TDatePicker : public TDatePartKeys<QDateEdit> {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
