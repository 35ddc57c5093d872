// The File menu and its tool buttons: new log and trip, edit, delete and move in both display
// modes, and the HTML pages of logs and trips. The prints have journeys of their own.
#include "journeys/Journey.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "morvane/graph/html/HTMLUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

class FileJourneys : public Journey {
protected:
    // TravelID of every log, as the file holds it.
    std::map<int, int> tripOfLogs() {
        // Keyed by log ID, so a deleted log is absent and count() shows it; a log outside any trip
        // holds TravelID 0, as the move and delete checks expect.
        std::map<int, int> out;
        db::TTable t(logDir(), "LogNx.db");
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) out[t.FieldByName("ID").AsInteger()] = t.FieldByName("TravelID").AsInteger();
        return out;
    }
    std::string logField(int id, const char* field) {
        db::TTable t(logDir(), "LogNx.db");
        t.Open();
        // A missing ID yields "(none)", so a check against a stored value fails instead of reading
        // whatever row the table stands on.
        return t.Locate("ID", {std::int64_t{id}}) ? t.FieldByName(field).AsString() : std::string("(none)");
    }
    // Titles come in the order the table walks them; the trip-edit test reads front() as the first
    // trip.
    std::vector<std::string> tripTitles() {
        std::vector<std::string> out;
        db::TTable t(logDir(), "DiaNx.db");
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName("Title").AsString());
        return out;
    }
    // Sorted so a comparison does not depend on the order the list shows its rows in.
    std::vector<int> sortedListed() const {
        std::vector<int> ids = listedIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(FileJourneys, NewLogFromTheToolBarIsListedAndStored) {
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        // A new log opens the editor with LogId 0, while editing an existing log opens it with
        // that log's ID.
        EXPECT_EQ(f.LogId(), 0);
        ChooseInBox(f.DiveTypeCombo, logedit::kSkin);
        TypeInto(f.Edit(logedit::TodayNo), "1");
        TypeInto(f.Edit(logedit::MaxDepth), "12.5");
        TypeDatePart(f.Date, dateparts::Part::Year, "2021");
        Click(f.OkButton);
    }));
    // After OK the program asks whether to go on registering; IDNO ends it after this one log.
    boxes.expect("Continue registration?", msgbox::IDNO);
    ClickToolButton(main()->ActionFileLogNew);
    // The new log takes the next ID after the book's logs, so with kDives logs it gets kDives + 1
    // and the list grows by one.
    const int id = book::kDives + 1;
    EXPECT_EQ(list().RowCount(), book::kDives + 1);
    EXPECT_EQ(HighlightedLog(), id);
    // The skin choice is stored in the DiveType field as the text "1".
    EXPECT_EQ(logField(id, "DiveType"), "1");
    EXPECT_TRUE(main()->LogInfoPanel->lbl_Date->text().contains("2021")) << main()->LogInfoPanel->lbl_Date->text().toStdString();
}

TEST_F(FileJourneys, NewLogsOneAfterAnotherWhileTheUserContinues) {
    // Both logs are entered in one run of the editor: the IDYES answer keeps it open and empties
    // it for the next log.
    boxes.expectDialog(OnDialog<TLogEditForm>([this](TLogEditForm& f) {
        for (const char* diveNo : {"21", "22"}) {
            EXPECT_TRUE(f.Edit(logedit::DiveNo)->text().isEmpty()) << "the editor starts from an empty log";
            TypeInto(f.Edit(logedit::TodayNo), "1");
            TypeInto(f.Edit(logedit::DiveNo), diveNo);
            Click(f.OkButton);
        }
        // The second answer ends the editor.
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(list().RowCount(), book::kDives + 2);
    }));
    // Answers are used in order: IDYES after the first OK, IDNO after the second, which closes the
    // editor.
    boxes.expect("Continue registration?", msgbox::IDYES).expect("Continue registration?", msgbox::IDNO);
    Trigger(main()->ActionFileLogNew);
    EXPECT_EQ(list().RowCount(), book::kDives + 2);
    EXPECT_EQ(logField(book::kDives + 1, "DiveNo"), "21");
    EXPECT_EQ(logField(book::kDives + 2, "DiveNo"), "22");
    EXPECT_EQ(HighlightedLog(), book::kDives + 2);
}

TEST_F(FileJourneys, EditShowsTheCurrentLogAndStoresTheChange) {
    ClickLogs({2});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        EXPECT_EQ(f.LogId(), 2);
        EXPECT_EQ(f.Combo(logedit::Diver)->currentText(), "Diver 2");
        TypeInto(f.Combo(logedit::Weather), "Rain");
        Click(f.OkButton);
    }));
    ClickToolButton(main()->ActionFileEdit);
    EXPECT_EQ(logField(2, "Weather"), "Rain");
    EXPECT_EQ(HighlightedLog(), 2);
    EXPECT_EQ(main()->LogInfoPanel->lbl_Weather->text(), "Rain");
}

TEST_F(FileJourneys, EditThatTakesTheFoundLogOutOfTheSearchSaysSoAndListsEveryLog) {
    // The search for dive number 9 finds only kErrorDive; renumbering it to 99 leaves the search
    // with no match.
    ExpectSearchOfDiveNos("9", "9");
    Trigger(main()->ActionViewSearchLog);
    ASSERT_EQ(listedIds(), std::vector<int>{book::kErrorDive});
    ClickLogs({book::kErrorDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        TypeInto(f.Edit(logedit::DiveNo), "99");
        Click(f.OkButton);
    }));
    // The empty search is reported, and the program drops the search and lists every log again.
    boxes.expect("Found 0 log");
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(logField(book::kErrorDive, "DiveNo"), "99");
    EXPECT_EQ(list().RowCount(), book::kDives);
    EXPECT_EQ(main()->ActionViewSearchLog->text(), "&Search...") << "no search stays on";
}

TEST_F(FileJourneys, DeleteTakesTheSelectedLogsWithTheirFolders) {
    ClickLogs({2, 3});
    // The deletion is confirmed with IDOK.
    boxes.expect("", msgbox::IDOK);
    ClickToolButton(main()->ActionFileDel);
    EXPECT_EQ(list().RowCount(), book::kDives - 2);
    const auto left = tripOfLogs();
    EXPECT_EQ(left.count(2) + left.count(3), 0u);
    // The folders of the deleted logs go with them, while log 4's folder stays, so only the
    // selected logs are touched.
    EXPECT_FALSE(fs::exists(DiveFolderPath(logDir(), 2)));
    EXPECT_FALSE(fs::exists(DiveFolderPath(logDir(), 3)));
    EXPECT_TRUE(fs::exists(DiveFolderPath(logDir(), 4)));
}

TEST_F(FileJourneys, MoveLogsPutsTheSelectedLogsIntoTheChosenTrip) {
    ClickLogs({5, 6});
    boxes.expectDialog(OnDialog<TTravelSelectForm>([](TTravelSelectForm& f) {
        // Row 1 of the trip list ends up as TravelID 2 in the check below; log 7, which was not
        // selected, keeps 0.
        ClickListRow(f.TravelListBox, 1);
        Click(f.btn_Ok);
    }));
    ClickToolButton(main()->ActionFileMoveLog);
    const auto trips = tripOfLogs();
    EXPECT_EQ(trips.at(5), 2);
    EXPECT_EQ(trips.at(6), 2);
    EXPECT_EQ(trips.at(7), 0);
}

TEST_F(FileJourneys, NewTripIsStoredAndOfferedInTheTripCombo) {
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        TypeInto(f.Title, "Reef week");
        // The year typed into both dates, as the keyboard does.
        TypeDatePart(f.StartDate, dateparts::Part::Year, "2019");
        TypeDatePart(f.EndDate, dateparts::Part::Year, "2019");
        EXPECT_EQ(f.StartDate->date().year(), 2019);
        Click(f.btn_Ok);
    }));
    ClickToolButton(main()->ActionFileTravelNew);
    const auto titles = tripTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Reef week"), titles.end());
    ASSERT_EQ(main()->TravelSelectCombo->count(), book::kTrips + 2);
    bool offered = false;
    for (int i = 0; i < main()->TravelSelectCombo->count(); ++i)
        offered = offered || main()->TravelSelectCombo->itemText(i).endsWith("Reef week");
    EXPECT_TRUE(offered);
    // The new trip is the one after the book's trips, so its ID is kTrips + 1.
    ShowTrip(book::kTrips + 1);
    EXPECT_EQ(main()->TravelInfoPanel->lbl_TravelTitle->text(), "Reef week");
    EXPECT_TRUE(main()->TravelInfoPanel->lbl_StartDay->text().contains("2019"))
        << main()->TravelInfoPanel->lbl_StartDay->text().toStdString();
}

TEST_F(FileJourneys, EditInTripDisplayShowsTheTripAndStoresItsTitle) {
    // Trip display: the edit action opens the trip editor instead of the log editor.
    ShowTrip(book::kTripWithLogs);
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        EXPECT_EQ(f.Title->text(), "Trip 1");
        TypeInto(f.Title, "Lagoon");
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(tripTitles().front(), "Lagoon");
    EXPECT_EQ(main()->TravelInfoPanel->lbl_TravelTitle->text(), "Lagoon");
    EXPECT_TRUE(main()->TravelSelectCombo->currentText().endsWith("Lagoon"));
}

TEST_F(FileJourneys, DeleteInTripDisplayReleasesTheLogsAndReturnsToAllLogs) {
    ShowTrip(book::kTripWithLogs);
    boxes.expect("", msgbox::IDOK);
    Trigger(main()->ActionFileDel);
    EXPECT_EQ(tripTitles(), std::vector<std::string>{"Trip 2"});
    // Log 3 belonged to the deleted trip and is now outside any trip; the view goes back to all
    // logs, with none deleted.
    EXPECT_EQ(tripOfLogs().at(3), 0);
    ExpectLogsShown();
    EXPECT_EQ(list().RowCount(), book::kDives);
}

TEST_F(FileJourneys, MoveInTripDisplayTakesTheSelectedLogOutOfTheTrip) {
    ShowTrip(book::kTripWithLogs);
    ClickLogs({3});
    boxes.expect("", msgbox::IDOK);
    // In trip display the move asks only for confirmation and takes the selected log out of the
    // trip, without a trip chooser.
    Trigger(main()->ActionFileMoveLog);
    EXPECT_EQ(tripOfLogs().at(3), 0);
    EXPECT_EQ(tripOfLogs().at(4), book::kTripWithLogs);
    // Only log 4 remains listed, because the trip display lists only logs still in the trip.
    EXPECT_EQ(listedIds(), std::vector<int>{4});
}

TEST_F(FileJourneys, HtmlOfTheSelectedLogsIsPreviewedAndSaved) {
    const std::string page = folders.makeDir("pages") + "/dives.htm";
    ClickLogs({1, 2});
    boxes.expectDialog(OnDialog<THTMLForm>([this](THTMLForm& f) {
        EXPECT_TRUE(f.GraphCheckBox->isEnabled()) << "the dives' profile pictures are offered";
        Click(f.PreviewBtn);
        // A failed ASSERT here returns only from the handler; opened records what the browser was
        // asked to show, and the preview file must exist on disk.
        ASSERT_EQ(opened.size(), 1) << "the browser was not asked to show the preview";
        EXPECT_TRUE(fs::exists(opened.front().toStdString()));
        Click(f.SaveButton);
    }));
    // The save asks for a file name, answered with the page path in the temporary pages folder.
    boxes.expectFile(QString::fromStdString(page));
    ClickToolButton(main()->ActionFileHTML);
    const std::string html = readFile(page);
    // The saved page names the divers of both selected logs.
    EXPECT_NE(html.find("Diver 1"), std::string::npos);
    EXPECT_NE(html.find("Diver 2"), std::string::npos);
}

TEST_F(FileJourneys, HtmlOfTheCurrentTripIsSaved) {
    ShowTrip(book::kTripWithLogs);
    const std::string page = folders.makeDir("pages") + "/trip.htm";
    boxes.expectDialog(OnDialog<THTMLForm>([](THTMLForm& f) {
        // The dialog opened from the trip action carries RecordKind 1, unlike the log page.
        EXPECT_EQ(f.RecordKind, 1);
        Click(f.SaveButton);
    }));
    boxes.expectFile(QString::fromStdString(page));
    ClickToolButton(main()->ActionFileHTMLTravel);
    EXPECT_NE(readFile(page).find("Trip 1"), std::string::npos);
}

} // namespace
} // namespace journeys
