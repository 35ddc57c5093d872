#include "platform/sys/gui/DatePicker.h"

#include "platform/sys/Locale.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

QLocale ProgramLanguageLocale() {
    return sys::userLocaleId() == sys::kLocaleJapanese ? QLocale(QLocale::Japanese, QLocale::Japan)
                                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}

TDatePicker::TDatePicker(QWidget* parent) : TDatePartKeys<QDateEdit>(parent) {
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
    // The calendar's month and day names speak the program's language, as its other windows do,
    // not the desktop's; the box keeps the desktop's locale, and the calendar its first day of
    // the week.
    if (QCalendarWidget* calendar = calendarWidget()) {
        const Qt::DayOfWeek firstDay = locale().firstDayOfWeek();
        calendar->setLocale(ProgramLanguageLocale());
        calendar->setFirstDayOfWeek(firstDay);
    }
}

bool TDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The box places its cursor first; the part under it is then selected whole, unless the
        // user dragged a selection of their own.
        static_cast<QObject*>(lineEdit())->event(event);
        if (!lineEdit()->hasSelectedText()) setSelectedSection(currentSection());
        return true;
    }
    return TDatePartKeys<QDateEdit>::eventFilter(watched, event);
}

bool TakeShownDates(std::initializer_list<TDatePicker*> boxes, QWidget* dialog, const QString& refusal) {
    for (TDatePicker* box : boxes) {
        if (box->TakeShownDate()) continue;
        msgbox::show(refusal, dialog->windowTitle(), msgbox::MB_ICONEXCLAMATION | msgbox::MB_OK, dialog);
        box->FocusMissingPart();
        return false;
    }
    return true;
}
