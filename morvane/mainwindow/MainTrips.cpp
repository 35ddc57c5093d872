// The trip filter and the trip choice: the current trip, the trip combo with its half-second
// decision delay, and the trip chooser of the View menu.
#include "morvane/mainwindow/MainUnit.h"

#include "common/Localestring.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "platform/db/Table.h"
#include "platform/sys/gui/DialogService.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include "platform/chart/Chart.h"
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kMsgMainDisplay = 220;
constexpr int kMsgSelectTrip = 221;
constexpr const char* kTripHelpTopic = "QTNX.chm::/Travel/Travel.html#select";

} // namespace

void TMainForm::SelectTrip(int tripId) {
    if (tripId == CurrentTripId) return;
    CurrentTripId = tripId;
    if (tripId != 0) {
        const auto it = std::find(TripIds.begin(), TripIds.end(), tripId);
        if (it == TripIds.end() || it == TripIds.begin()) {
            SelectTrip(0);
            return;
        }
        TravelSelectCombo->setCurrentIndex(static_cast<int>(it - TripIds.begin()));
        // The trip test is part of the record filter, which now sees the new trip.
        if (LogTable().Active()) LogTable().SetFiltered(true);
        SetDisplayMode(1);
        if (TravelSelectCombo->count() > 0) TravelSelectCombo->setItemText(0, LocaleText(kMsgMainDisplay));
    } else {
        if (LogTable().Active()) LogTable().SetFiltered(true);
        SetDisplayMode(0);
        if (TravelSelectCombo->count() > 0) {
            TravelSelectCombo->setItemText(0, LocaleText(kMsgSelectTrip));
            TravelSelectCombo->setCurrentIndex(0);
        }
    }
    RequestTripInfoRefresh();
    RequestLogListRebuild();
}

void TMainForm::TravelSelectComboChange() {
    if (TravelSelectCombo->currentIndex() < 0) return;
    // The choice is applied when the timer fires, so browsing the items switches nothing.
    const int interval = TravelDecideTimer->interval();
    TravelDecideTimer->stop();
    TravelDecideTimer->setInterval(0);
    TravelDecideTimer->setInterval(interval);
    TravelDecideTimer->start();
}

void TMainForm::TravelSelectComboKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
    TravelSelectCombo->showPopup();
}

void TMainForm::ActionTravelSelectExecute() {
    TTravelSelectForm chooser(this, kTripHelpTopic, !IsTripMode());
    if (dialogs::exec(chooser) != QDialog::Accepted) return;
    const int row = chooser.ItemIndex();
    if (row < 0) {
        SelectTrip(0);
        return;
    }
    const size_t item = static_cast<size_t>(row) + 1;
    SelectTrip(item < TripIds.size() ? TripIds[item] : 0);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TravelSelectCombo && event->type() == QEvent::KeyPress) {
        TravelSelectComboKeyDown(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    // After the scroll area has laid out its viewport, whose height the clips follow.
    if (watched == AlbumPanel && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { AlbumPanelResize(); }, Qt::QueuedConnection);
    if (LogInfoPanel && watched == LogInfoPanel->MainGraph) {
        if (event->type() == QEvent::MouseButtonDblClick) MainGraphDblClick();
        else if (event->type() == QEvent::MouseButtonRelease) MainGraphMouseUp();
    }
    return QMainWindow::eventFilter(watched, event);
}
