#pragma once
// Stands in for the platform's date picker as the record editors use it: a date box with a
// calendar drop-down in which a click on the year, the month or the day selects that part, so
// that what the user types next replaces it (a click leaves Qt's own date box with a cursor in a
// full part, where typed digits would go to the next part instead). Tab leaves the box for the
// next control, as it leaves every other box; the parts are reached with the arrow keys.
#include <QDateEdit>

class TDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};
