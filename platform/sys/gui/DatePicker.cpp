#include "platform/sys/gui/DatePicker.h"

#include <QLineEdit>
#include <QMouseEvent>

TDatePicker::TDatePicker(QWidget* parent) : TDatePartKeys<QDateEdit>(parent) {
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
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
