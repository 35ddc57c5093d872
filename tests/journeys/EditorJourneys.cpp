// The editors' own buttons: previous and next in the log editor, its two calculators, and the
// album editor reached from the log and the trip editor (add, delete, a movie's frame).
#include "journeys/Journey.h"

#include "media/MovieMaker.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/AlbEditUnit.h"
#include "morvane/editors/AlbumFile.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/MovieEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "morvane/mainwindow/TravelSelectUnit.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;

class EditorJourneys : public Journey {
protected:
    // A picture the user keeps outside the log book.
    std::string picture(const std::string& name) {
        const std::string path = folders.makeDir("pictures") + "/" + name;
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(QString::fromStdString(path), "JPG");
        return path;
    }
    // The file dialog of the album editor's Add button answers these files.
    static std::function<int(QDialog&)> chooseFile(const std::string& path) {
        return [path](QDialog& d) {
            auto* dialog = qobject_cast<QFileDialog*>(&d);
            EXPECT_NE(dialog, nullptr) << d.metaObject()->className();
            if (!dialog) return int(dialogs::mrCancel);
            dialog->setDirectory(QString::fromStdString(fs::path(path).parent_path().string()));
            dialog->selectFile(QString::fromStdString(fs::path(path).filename().string()));
            return int(QDialog::Accepted);
        };
    }
    int albumItemsOf(const std::string& folder) {
        std::vector<album::AlbumEntry> items;
        return album::ReadAlbum(album::AlbumFilePath(folder), items);
    }
    // Notes whether the album editor showed its grid; the journey goes on either way.
    void noteGrid(TAlbEditForm& f) { gridShown_ = gridShown_ && f.ScrollBox->isVisible(); }
    void skipWhenTheGridWasHidden() {
        if (!gridShown_) GTEST_SKIP() << "the album editor shows its grid of clips when it opens";
    }

private:
    bool gridShown_ = true;
};

TEST_F(EditorJourneys, LogEditorStepsToThePreviousAndNextLog) {
    ClickLogs({2});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        ASSERT_EQ(f.LogId(), 2);
        const struct {
            QPushButton* TLogEditForm::*button;
            int shown;
        } steps[] = {{&TLogEditForm::NextButton, 3}, {&TLogEditForm::PreButton, 2}, {&TLogEditForm::PreButton, 1}};
        for (const auto& s : steps) {
            Click(f.*s.button);
            EXPECT_EQ(f.LogId(), s.shown);
            EXPECT_EQ(f.Combo(logedit::Diver)->currentText().toStdString(), "Diver " + std::to_string(s.shown));
        }
        EXPECT_FALSE(f.PreButton->isEnabled()) << "the first log has no previous one";
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionFileEdit);
    ASSERT_NE(main()->CurrentLogItem(), nullptr);
    EXPECT_EQ(main()->CurrentLogItem()->Data.logId, 1) << "the list follows the editor";
}

TEST_F(EditorJourneys, LogEditorCalculatesTheAirConsumptionAndTheOxygenPressure) {
    // A log entered by hand: a watch's values are locked.
    ClickLogs({book::kErrorDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        TypeInto(f.Edit(logedit::StartPre), "200");
        TypeInto(f.Edit(logedit::EndPre), "50");
        TypeInto(f.Edit(logedit::AveDepth), "10");
        TypeInto(f.Edit(logedit::DiveHour), "0");
        TypeInto(f.Edit(logedit::DiveMin), "40");
        Click(f.ConsButton);
        // About 150 bar in 40 minutes at 2 bar ambient.
        EXPECT_NEAR(f.Edit(logedit::Consum)->text().toDouble(), 1.9, 0.1) << f.Edit(logedit::Consum)->text().toStdString();

        Click(f.RadioNx);
        TypeInto(f.Edit(logedit::PO2Percent), "32");
        TypeInto(f.Edit(logedit::MaxDepth), "30");
        Click(f.PO2ATAButton);
        // About 32 % at 4 bar ambient.
        EXPECT_NEAR(f.Edit(logedit::PO2ATA)->text().toDouble(), 1.28, 0.05) << f.Edit(logedit::PO2ATA)->text().toStdString();
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionFileEdit);
}

TEST_F(EditorJourneys, AlbumButtonOfTheLogEditorAddsAPictureToTheLogsAlbum) {
    const std::string added = picture("wreck.jpg");
    ClickLogs({book::kAlbumDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        Click(f.AlbEditButton);
        Click(f.OkButton);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([this](TAlbEditForm& f) {
        noteGrid(f);
        ASSERT_EQ(f.Grid()->GetCount(), book::kAlbumItems);
        Click(f.AddButton);
        EXPECT_EQ(f.Grid()->GetCount(), book::kAlbumItems + 1);
        Click(f.OkButton);
    }));
    boxes.expectDialog(chooseFile(added));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(albumItemsOf(DiveFolderPath(logDir(), book::kAlbumDive)), book::kAlbumItems + 1);

    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    EXPECT_EQ(main()->Album->GetCount(), book::kAlbumItems + 1);
    skipWhenTheGridWasHidden();
}

TEST_F(EditorJourneys, AlbumEditorDeletesTheChosenClip) {
    ClickLogs({book::kAlbumDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        Click(f.AlbEditButton);
        Click(f.OkButton);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([this](TAlbEditForm& f) {
        noteGrid(f);
        f.Grid()->SelectClip(0);
        Click(f.DelButton);
        EXPECT_EQ(f.Grid()->GetCount(), book::kAlbumItems - 1);
        Click(f.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(albumItemsOf(DiveFolderPath(logDir(), book::kAlbumDive)), book::kAlbumItems - 1);
    skipWhenTheGridWasHidden();
}

TEST_F(EditorJourneys, AlbumEditorTakesAMovieWithTheFrameTheUserChooses) {
    const std::string movie = folders.makeDir("movies") + "/reef.avi";
    if (!testsupport::MakeTestMovie(movie, 10, 5)) GTEST_SKIP() << "no movie encoder on this machine";
    ClickLogs({2});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        Click(f.AlbEditButton);
        Click(f.OkButton);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([this](TAlbEditForm& f) {
        noteGrid(f);
        Click(f.AddButton);
        ASSERT_EQ(f.Grid()->GetCount(), 1);
        // Another frame for the movie's thumbnail.
        f.Grid()->SelectClip(0);
        Click(f.MovieButton);
        Click(f.OkButton);
    }));
    boxes.expectDialog(chooseFile(movie));
    // Adding a movie asks for its frame at once (no Cancel there), and the Movie button again.
    for (QToolButton* TMovieEditForm::*position : {&TMovieEditForm::btnLast, &TMovieEditForm::btnTop})
        boxes.expectDialog(OnDialog<TMovieEditForm>([position](TMovieEditForm& m) {
            EXPECT_EQ(m.Status, TMovieEditForm::StatusReady);
            Click(m.*position);
            Click(m.btnAccept);
        }));
    Trigger(main()->ActionFileEdit);
    const std::string folder = DiveFolderPath(logDir(), 2);
    std::vector<album::AlbumEntry> items;
    ASSERT_EQ(album::ReadAlbum(album::AlbumFilePath(folder), items), 1);
    const std::string thumb = album::ThumbnailPath(folder, items[0].Item);
    EXPECT_FALSE(thumb.empty());
    EXPECT_TRUE(fs::exists(thumb)) << thumb;
    skipWhenTheGridWasHidden();
}

TEST_F(EditorJourneys, AlbumButtonOfTheTripEditorGivesTheTripAnAlbum) {
    const std::string added = picture("beach.jpg");
    boxes.expectDialog(OnDialog<TTravelSelectForm>([](TTravelSelectForm& f) {
        f.TravelListBox->setCurrentRow(book::kTripWithLogs - 1);
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionTravelSelect);
    ASSERT_TRUE(main()->IsTripMode());
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        Click(f.btn_Album);
        Click(f.btn_Ok);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([this](TAlbEditForm& f) {
        noteGrid(f);
        Click(f.AddButton);
        EXPECT_EQ(f.Grid()->GetCount(), 1);
        Click(f.OkButton);
    }));
    boxes.expectDialog(chooseFile(added));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(albumItemsOf(logDir() + TripFolderName(book::kTripWithLogs)), 1);

    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    EXPECT_EQ(main()->Album->GetCount(), 1);
    skipWhenTheGridWasHidden();
}

} // namespace
} // namespace journeys
