#pragma once
// Stands in for the platform's date picker as the record editors and the search use it: a date
// box with a calendar drop-down. The box is a line of text in the desktop's short date format
// and digits, read part by part (dateparts) as the user types it; what it shows is the truth,
// and its date is the date that text reads as. It takes the dates the tables store, years 1 to
// 9999.
//
// Keys, as in the platform's picker: a click on the year, the month or the day selects that
// part, and digits typed replace it; a part typing fills goes on to the next one, and the
// separator or Right typed right after it is no second step. Left and Right (and Ctrl with
// them) go to the part beside on the screen, the separator to the next part as the date is
// typed; neither leaves the box, which Tab and Backtab leave. Up and Down, PageUp and PageDown
// and the wheel step the part the cursor is in. BackSpace and Delete empty the part (or the
// parts selected). Enter takes the date shown and goes on to the dialog. F4 or Alt+Down opens
// the calendar, which speaks the program's language; a day clicked there is the box's date.
//
// The date is made whole at these moments, and only at them: when typing fills the format's last
// part, when the keyboard leaves the box for another control (a click on OK too), at Enter,
// before a step, when the calendar opens, and at OK itself. Then a year of one to three digits
// in a four-digit year is written out (one or two digits in the century nearest today, three
// with a leading 0), and once every part holds a number, a day the month lacks becomes the
// month's last. Never while a date is still being typed part by part, so "29.02.2028" stays the
// 29th whatever year the box showed before its year came, and "02/30/2026" shows 02/28/2026 as
// soon as its last part is typed. A part the keyboard leaves for another part is written out on its own (a
// year of two digits in its century, "3" as "03"), its day left as typed. So what the box shows
// when OK runs is what OK stores; a date it cannot take (a part empty, or a year 0) is refused
// there with a box that says why, and the box keeps showing it.
#include "platform/sys/gui/DateParts.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <initializer_list>

class QCalendarWidget;
class QLineEdit;
class QStyleOptionComboBox;

// The language the program speaks (Japanese on a Japanese desktop, else English), for the names
// the platform's controls show: the calendar's months and days.
QLocale ProgramLanguageLocale();

class TDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr);
    ~TDatePicker() override;

    // The date the box holds: the last whole date its text read as (the one it shows once it
    // shows a whole date).
    QDate date() const { return date_; }
    // Shows a date in full and holds it, the keyboard ready on the first part. A date outside
    // the box's range is not taken.
    void setDate(const QDate& date);

    // The format in Qt's notation (numeric d, dd, M, MM, yy, yyyy with separators and quoted
    // text); one with other fields is not taken and the box keeps its format.
    QString displayFormat() const { return format_; }
    void setDisplayFormat(const QString& format);

    enum class Taken { Yes, Incomplete, Outside };
    // At OK: makes the date shown whole as described above and holds it. Incomplete when a part
    // is empty, Outside for a year 0; the box then shows what it showed.
    Taken TakeShownDate();
    // The keyboard back in the box after a refusal: in its first empty part, or on its year.
    void FocusRefusedPart();

    // The shown text and the calendar, for those who look at the box.
    QLineEdit* lineEdit() const { return edit_; }
    QCalendarWidget* calendarWidget() const { return calendar_; }
    // The part the cursor is in.
    dateparts::Part currentPart() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dateChanged(QDate date);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How the keyboard came into the part it is in, for the separator typed next.
    enum class Arrival { None, Filled, Separator };

    void initStyleOption(QStyleOptionComboBox* option) const;
    QRect arrowRect() const;
    void placeEdit();

    dateparts::PartTexts shownParts() const;
    // The digits of each part shown, as 0 to 9 (an empty text for a part that holds no digits).
    QStringList shownDigits() const;
    // The date the text shows, read under the box's layout.
    dateparts::ShownDate readShown() const;
    dateparts::ShownDate readShown(const QString& text) const;
    int partIndexAt(int position) const;
    int currentPartIndex() const;
    void showParts(const QStringList& parts); // in 0 to 9, shown in the box's digits
    void selectPart(int index);
    void cursorAfterPart(int index);
    void readShownDate();
    char32_t zeroDigit() const;

    void typeText(const QString& text);
    void typeDigit(int digit);
    void typeSeparator(QChar c);
    void goToPart(int index, Arrival arrival);
    int besidePart(int from, bool right) const;
    void emptyParts();
    void stepBy(int steps);
    // The part left written out on its own; the date made whole (see above).
    QString writtenOut(int index, const QString& digits) const;
    void leavePart(int index);
    void makeWhole();
    void openCalendar();
    void takeCalendarDate(const QDate& date);
    void takeEditedText();

    friend bool TakeShownDates(std::initializer_list<TDatePicker*>, QWidget*, const QString&, const QString&);

    QLineEdit* edit_ = nullptr;
    QWidget* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QString format_;
    dateparts::Layout layout_;
    QDate date_;
    QString shownText_;                // the text last shown by the box itself
    Arrival arrival_ = Arrival::None;
    int separatorsTaken_ = 0;          // separator keys taken as the literal before the current part
    int partBeforeClick_ = -1;
    int wheelDelta_ = 0;
    bool arrowDown_ = false;
};

// A dialog's OK over its date boxes: each takes the date it shows. The first that cannot gets a
// box (the dialog's caption, an exclamation): `incomplete` for a part left empty, `outside` for
// a date outside the range, its two "%s" filled with the first and last date the box takes as
// the box shows dates; and the keyboard goes back to the part refused. The answer is then
// false: nothing may be stored.
bool TakeShownDates(std::initializer_list<TDatePicker*> boxes, QWidget* dialog, const QString& incomplete,
                    const QString& outside);
