// The record editors' fields as the keyboard meets them: Tab leaves a date for the next box,
// and a trip's item put in from the user's settings offers its entries once the user chooses it.
#include "journeys/Journey.h"

#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "platform/db/Table.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using EditorFieldJourneys = Journey;

// Tab, then the text typed into whatever box took the focus; returns that box.
QWidget* tabAndType(const QString& text) {
    QWidget* from = QApplication::focusWidget();
    EXPECT_NE(from, nullptr);
    if (!from) return nullptr;
    QTest::keyClick(from, Qt::Key_Tab);
    QWidget* to = QApplication::focusWidget();
    if (to && !text.isEmpty()) QTest::keyClicks(to, text);
    return to;
}

bool isOrIn(const QWidget* w, const QWidget* box) { return w && (w == box || box->isAncestorOf(w)); }

TEST_F(EditorFieldJourneys, TabLeavesTheNewLogsDateForItsNumbers) {
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        const QDate before = f.Date->date();
        TypeDatePart(f.Date, dateparts::Part::Year, "2025");
        QWidget* repetition = tabAndType("2");
        EXPECT_TRUE(isOrIn(repetition, f.Edit(logedit::TodayNo)));
        QWidget* diveNo = tabAndType("77");
        EXPECT_TRUE(isOrIn(diveNo, f.Edit(logedit::DiveNo)));
        EXPECT_EQ(f.Date->date(), QDate(2025, before.month(), before.day()));
        EXPECT_EQ(f.Edit(logedit::TodayNo)->text(), "2");
        EXPECT_EQ(f.Edit(logedit::DiveNo)->text(), "77");
        Click(f.OkButton);
    }));
    boxes.expect("Continue registration?", msgbox::IDNO);
    ClickToolButton(main()->ActionFileLogNew);
    db::TTable logs(logDir(), "LogNx.db");
    logs.Open();
    ASSERT_TRUE(logs.Locate("ID", {std::int64_t{book::kDives + 1}}));
    EXPECT_EQ(logs.FieldByName("TodayNO").AsInteger(), 2);
    EXPECT_EQ(logs.FieldByName("DiveNo").AsInteger(), 77);
}

TEST_F(EditorFieldJourneys, TabGoesFromTheTripsStartDateToItsEndDate) {
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        TypeInto(f.Title, "Cold water");
        const QDate today = f.StartDate->date();
        TypeDatePart(f.StartDate, dateparts::Part::Year, "2019");
        // The keys go to the end date's first part, which the desktop's order decides.
        const dateparts::Part first = DatePartAt(f.EndDate, 0);
        const char* typed = first == dateparts::Part::Year ? "2020" : "07";
        QWidget* end = tabAndType(QString::fromLatin1(typed));
        EXPECT_TRUE(isOrIn(end, f.EndDate));
        EXPECT_EQ(f.StartDate->date(), QDate(2019, today.month(), today.day()));
        const QDate endDate = f.EndDate->date();
        EXPECT_EQ(first == dateparts::Part::Year    ? endDate.year()
                  : first == dateparts::Part::Month ? endDate.month()
                                                    : endDate.day(),
                  std::atoi(typed));
        Click(f.btn_Cancel);
    }));
    ClickToolButton(main()->ActionFileTravelNew);
}

// The user's trip items: Hotel without an entry file, Flight with two seats; a new trip
// starts with Flight in its first item.
class TripItemJourneys : public Journey {
protected:
    void SetUp() override {
        const std::string uconf = folders.programDir() + "/USERCONF/";
        std::filesystem::create_directories(uconf);
        testsupport::writeFile(uconf + "TRDIARY.LST", "Hotel,TRD0001.LST\r\nFlight,TRD0002.LST\r\n");
        testsupport::writeFile(uconf + "TRD0002.LST", "Flight\r\nWindow\r\nAisle\r\n");
        testsupport::writeFile(uconf + "USER.CNF", "[Travel Diary Item]\r\n1=Flight\r\n");
        Journey::SetUp();
    }
};

TEST_F(TripItemJourneys, ADefaultItemOffersItsEntriesOnceTheUserChoosesIt) {
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        QComboBox* item = f.UArt[0];
        QComboBox* entries = f.UArtCont[0];
        EXPECT_EQ(item->currentText(), "Flight");
        EXPECT_EQ(entries->count(), 0) << "entries before the item was chosen";
        // The user opens the item's list and chooses Flight, which the box already shows.
        ChooseInBox(item, item->findText("Flight"));
        ASSERT_EQ(entries->count(), 2);
        EXPECT_EQ(entries->itemText(0), "Window");
        EXPECT_EQ(entries->itemText(1), "Aisle");
        Click(f.btn_Cancel);
    }));
    ClickToolButton(main()->ActionFileTravelNew);
}

} // namespace
} // namespace journeys
