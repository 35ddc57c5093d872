// The editors' own buttons: previous and next in the log editor, its two calculators, and the
// album editor reached from the log and the trip editor (add, delete, a movie's frame).
#include "journeys/Journey.h"

#include "media/MovieMaker.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/AlbEditUnit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/MovieEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/db/Table.h"
#include "platform/sys/gui/Pump.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;

// Runs on the journeys book. Its helpers make files outside the book, answer the album editor's
// file dialog, and read an album's items or comments straight from a folder to check what the
// editors wrote.
class EditorJourneys : public Journey {
protected:
    // A picture the user keeps outside the log book.
    std::string picture(const std::string& name) {
        // This is an 80 by 60 JPEG filled dark green in the test's pictures folder; the returned
        // path is what chooseFile answers with.
        const std::string path = folders.makeDir("pictures") + "/" + name;
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(QString::fromStdString(path), "JPG");
        return path;
    }
    // The file dialog of the album editor's Add button answers these files.
    static std::function<int(QDialog&)> chooseFile(const std::string& path) {
        // The handler points the file dialog at the file's folder, selects its name and accepts.
        // If some other dialog opens in its place, the test fails and the handler returns Cancel,
        // so nothing is added.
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
        // Returns what ReadAlbum returns, which the tests compare with a count of items.
        return album::ReadAlbum(album::AlbumFilePath(folder), items);
    }
    // The album editor stands with its grid on screen and the first `items` clips in it, each
    // with its picture and its comment.
    static void expectGridShows(TAlbEditForm& f, int items) {
        // A failed ASSERT here leaves only this helper; the calling dialog lambda goes on.
        ASSERT_TRUE(f.ScrollBox->isVisible()) << "the album editor's grid is hidden";
        ASSERT_EQ(f.Grid()->GetCount(), items);
        const QRect viewport = f.ScrollBox->viewport()->rect();
        for (int i = 0; i < items; ++i) {
            const _tagTAlbumClip& clip = f.Grid()->Clip(i);
            ASSERT_NE(clip.Panel, nullptr) << "clip " << i;
            EXPECT_TRUE(clip.Panel->isVisible()) << "clip " << i << " is hidden";
            EXPECT_TRUE(clip.Image->isVisible()) << "clip " << i << " shows no picture";
            EXPECT_FALSE(clip.Image->pixmap().isNull()) << "clip " << i << " shows no picture";
            // The clip's panel is mapped into viewport coordinates, so a clip that is visible but
            // scrolled wholly out of view still fails.
            const QRect at(clip.Panel->mapTo(f.ScrollBox->viewport(), QPoint(0, 0)), clip.Panel->size());
            EXPECT_TRUE(viewport.intersects(at)) << "clip " << i << " lies outside the grid's view";
        }
    }
    // A click with the mouse on a clip of the grid.
    static void clickClip(TAlbEditForm& f, int index) {
        // The click goes to the clip's overlay at its centre. The program then runs idle, so the
        // selection has taken effect before the next step.
        QWidget* overlay = f.Grid()->Clip(index).Overlay;
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->isVisible()) << "clip " << index << " cannot be clicked";
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, overlay->rect().center());
        pump::runIdleUntilDone();
    }
    // Comments come in the album file's order, one for each item read.
    static std::vector<std::string> commentsOf(const std::string& folder) {
        std::vector<album::AlbumEntry> items;
        album::ReadAlbum(album::AlbumFilePath(folder), items);
        std::vector<std::string> comments;
        for (const auto& item : items) comments.push_back(item.Item.Comment);
        return comments;
    }
};

TEST_F(EditorJourneys, LogEditorStepsToThePreviousAndNextLog) {
    // Starting at log 2, Next and then Previous twice walk 3, 2, 1. The diver combo must show
    // "Diver n" at each step, which shows that the fields were reloaded and not only the ID.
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
    // The editor closed on log 1, and the list's highlight must have moved with it.
    EXPECT_EQ(HighlightedLog(), 1) << "the list follows the editor";
}

TEST_F(EditorJourneys, LogEditorStoresTheLogItStepsAwayFrom) {
    // Weather typed on log 2 must be stored when Next leaves it, and log 3 must open with its own
    // empty weather. The table and the info panel are read after Cancel to show that both stores
    // outlive it.
    ClickLogs({2});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        TypeInto(f.Combo(logedit::Weather), "Rain");
        Click(f.NextButton);
        ASSERT_EQ(f.LogId(), 3);
        EXPECT_TRUE(f.Combo(logedit::Weather)->currentText().isEmpty()) << "log 3 shows log 2's weather";
        TypeInto(f.Combo(logedit::Weather), "Fog");
        Click(f.PreButton);
        ASSERT_EQ(f.LogId(), 2);
        EXPECT_EQ(f.Combo(logedit::Weather)->currentText(), "Rain");
        // Cancel keeps what the steps stored.
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionFileEdit);
    // Reads a log's weather from the table on disk; "(none)" marks a missing ID, so a missing log
    // cannot match either expected weather.
    const auto weatherOf = [this](int id) {
        db::TTable t(logDir(), "LogNx.db");
        t.Open();
        return t.Locate("ID", {std::int64_t{id}}) ? t.FieldByName("Weather").AsString() : std::string("(none)");
    };
    EXPECT_EQ(weatherOf(2), "Rain");
    EXPECT_EQ(weatherOf(3), "Fog");
    // The editor stood on log 2 when it was cancelled, so the highlight and the info panel show
    // log 2.
    EXPECT_EQ(HighlightedLog(), 2);
    EXPECT_EQ(main()->LogInfoPanel->lbl_Weather->text(), "Rain");
}

TEST_F(EditorJourneys, LogEditorCalculatesTheAirConsumptionAndTheOxygenPressure) {
    // A log entered by hand: a watch's values are locked.
    ClickLogs({book::kErrorDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        // Worked numbers: 200 - 50 = 150 bar over 40 minutes is 3.75 bar a minute, and 3.75 / 2
        // bar ambient = 1.875, which is within 0.1 of 1.9.
        TypeInto(f.Edit(logedit::StartPre), "200");
        TypeInto(f.Edit(logedit::EndPre), "50");
        TypeInto(f.Edit(logedit::AveDepth), "10");
        TypeInto(f.Edit(logedit::DiveHour), "0");
        TypeInto(f.Edit(logedit::DiveMin), "40");
        Click(f.ConsButton);
        // About 150 bar in 40 minutes at 2 bar ambient.
        EXPECT_NEAR(f.Edit(logedit::Consum)->text().toDouble(), 1.9, 0.1) << f.Edit(logedit::Consum)->text().toStdString();

        // Partial pressure worked through: 0.32 × 4 bar = 1.28, within 0.05.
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

TEST_F(EditorJourneys, LogEditorCalculatorsSayWhatIsMissing) {
    ClickLogs({book::kErrorDive});
    // Each case empties one input, or sets the minutes to zero, and names the box that the
    // calculator click must show.
    const struct {
        logedit::Field field; // set to `value` before the click
        const char* value;
        bool oxygen;          // the partial-pressure calculator, else the consumption one
        const char* box;
    } cases[] = {
        {logedit::StartPre, "", false, "Beginning air pressure is not entered."},
        {logedit::EndPre, "", false, "Ending air pressure is not entered."},
        {logedit::AveDepth, "", false, "Average depth figure is not entered."},
        {logedit::DiveHour, "", false, "Diving time is not entered."},
        {logedit::DiveMin, "", false, "Diving time is not entered."},
        {logedit::DiveMin, "0", false, "Must have one minute diving time for calculation"},
        {logedit::PO2Percent, "", true, "O2% is not entered."},
        {logedit::MaxDepth, "", true, "Max depth is not entered."},
    };
    boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
        Click(f.RadioNx);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.box);
            // Every case starts from a full valid set and clears both results. That way an earlier
            // case's result cannot pass the emptiness check, and only the one named field is
            // missing.
            const std::pair<logedit::Field, const char*> filled[] = {
                {logedit::StartPre, "200"}, {logedit::EndPre, "50"},    {logedit::AveDepth, "10"},
                {logedit::DiveHour, "0"},   {logedit::DiveMin, "40"},   {logedit::PO2Percent, "32"},
                {logedit::MaxDepth, "30"},  {logedit::Consum, ""},      {logedit::PO2ATA, ""}};
            for (const auto& [field, text] : filled) TypeInto(f.Edit(field), text);
            TypeInto(f.Edit(c.field), c.value);
            // The expected box is scripted just before the click that shows it.
            boxes.expect(c.box);
            Click(c.oxygen ? f.PO2ATAButton : f.ConsButton);
            EXPECT_TRUE(f.Edit(c.oxygen ? logedit::PO2ATA : logedit::Consum)->text().isEmpty()) << "a value without input";
        }
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionFileEdit);
    // One box per case: a click that showed no box, or a second one, changes the count.
    EXPECT_EQ(boxes.shown().size(), std::size(cases));
}

TEST_F(EditorJourneys, AlbumButtonOfTheLogEditorAddsAPictureToTheLogsAlbum) {
    // Dialogs are scripted in the order they open: the log editor, then the album editor, then the
    // file dialog that the album editor's Add opens.
    const std::string added = picture("wreck.jpg");
    ClickLogs({book::kAlbumDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        Click(f.AlbEditButton);
        Click(f.OkButton);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([](TAlbEditForm& f) {
        expectGridShows(f, book::kAlbumItems);
        // The new picture goes behind the last one: the user picks the empty clip first.
        clickClip(f, book::kAlbumItems);
        Click(f.AddButton);
        expectGridShows(f, book::kAlbumItems + 1);
        // A comment typed under the new picture.
        clickClip(f, book::kAlbumItems);
        TypeInto(f.Grid()->Clip(book::kAlbumItems).CommentEdit, "wreck");
        Click(f.OkButton);
    }));
    boxes.expectDialog(chooseFile(added));
    Trigger(main()->ActionFileEdit);
    // The album already holds "reef 1" and "reef 2". The added picture comes third, with the
    // comment typed under it.
    EXPECT_EQ(commentsOf(DiveFolderPath(logDir(), book::kAlbumDive)),
              (std::vector<std::string>{"reef 1", "reef 2", "wreck"}));

    // The main window's album view must pick up the new clip as well.
    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    EXPECT_EQ(AlbumItemsShown(), book::kAlbumItems + 1);
    EXPECT_TRUE(main()->Album->Clip(book::kAlbumItems).Panel->isVisible());
}

TEST_F(EditorJourneys, AlbumEditorDeletesTheChosenClip) {
    ClickLogs({book::kAlbumDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        Click(f.AlbEditButton);
        Click(f.OkButton);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([](TAlbEditForm& f) {
        expectGridShows(f, book::kAlbumItems);
        // The user clicks the second picture and deletes it; the first moves nowhere.
        clickClip(f, 1);
        // The clicked clip must be the selected one, so that Delete acts on it.
        ASSERT_EQ(f.Grid()->GetSelected(), 1);
        EXPECT_EQ(f.Grid()->Clip(1).CommentEdit->text(), "reef 2");
        Click(f.DelButton);
        expectGridShows(f, book::kAlbumItems - 1);
        EXPECT_EQ(f.Grid()->Clip(0).CommentEdit->text(), "reef 1");
        Click(f.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    // Deleting the second clip leaves only the first in the album file.
    EXPECT_EQ(commentsOf(DiveFolderPath(logDir(), book::kAlbumDive)), std::vector<std::string>{"reef 1"});
}

TEST_F(EditorJourneys, AlbumEditorTakesAMovieWithTheFrameTheUserChooses) {
    const std::string movie = folders.makeDir("movies") + "/reef.avi";
    // Without an encoder, the test fails with a message instead of running.
    if (!testsupport::MakeTestMovie(movie, 10, 5)) FAIL() << "no movie encoder on this machine: the libavcodec of packages.txt has it";
    ClickLogs({2});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        Click(f.AlbEditButton);
        Click(f.OkButton);
    }));
    // The grey of the frame a clip shows: the test movie's frames are flat greys, given as video
    // levels (16 is black).
    const auto clipGrey = [](TAlbEditForm& f) {
        const QImage shown = f.Grid()->Clip(0).Image->pixmap().toImage();
        // The grey is read at the centre of the clip's picture; an empty pixmap gives -1, which no
        // frame's grey comes near.
        return shown.isNull() ? -1 : qGray(shown.pixel(shown.rect().center()));
    };
    // Worked numbers: a frame at level 126 gives (126 - 16) × 255 / 219 = 128 in integer
    // arithmetic, level 16 gives 0 and level 235 gives 255.
    const auto frameGrey = [](int frame) { return (testsupport::TestMovieLevel(frame) - 16) * 255 / 219; };
    constexpr int kFrames = 10, kGreyTolerance = 6;
    // Log 2's album starts empty. Add shows the frame chosen on adding, the last one, and the
    // Movie button replaces it with the first.
    boxes.expectDialog(OnDialog<TAlbEditForm>([&](TAlbEditForm& f) {
        expectGridShows(f, 0);
        Click(f.AddButton);
        expectGridShows(f, 1);
        EXPECT_NEAR(clipGrey(f), frameGrey(kFrames - 1), kGreyTolerance) << "not the last frame";
        // Another frame for the movie's thumbnail.
        clickClip(f, 0);
        Click(f.MovieButton);
        EXPECT_NEAR(clipGrey(f), frameGrey(0), kGreyTolerance) << "not the first frame";
        Click(f.OkButton);
    }));
    // The file dialog answers with the movie. Two movie editors follow, one opened by Add and one
    // by the Movie button, and they are scripted in that order.
    boxes.expectDialog(chooseFile(movie));
    // Adding a movie asks for its frame at once (no Cancel there): the user takes the last.
    boxes.expectDialog(OnDialog<TMovieEditForm>([](TMovieEditForm& m) {
        EXPECT_EQ(m.Status, TMovieEditForm::StatusReady);
        Click(m.btnLast);
        Click(m.btnAccept);
    }));
    // The Movie button: the user plays the movie a while, stops it and takes the first frame.
    boxes.expectDialog(OnDialog<TMovieEditForm>([](TMovieEditForm& m) {
        EXPECT_EQ(m.Status, TMovieEditForm::StatusReady);
        Click(m.btnPlayPause);
        // Playback gets up to ten seconds to move past position 0. Stop and then the top button
        // bring the position back to 0 before Accept.
        EXPECT_TRUE(QTest::qWaitFor([&m] { return m.CurrentPos > 0; }, 10000)) << "the movie did not play";
        Click(m.btnStop);
        EXPECT_EQ(m.PlayState, TMovieEditForm::Stopped);
        Click(m.btnTop);
        EXPECT_EQ(m.CurrentPos, 0);
        Click(m.btnAccept);
    }));
    Trigger(main()->ActionFileEdit);
    // The stored thumbnail must carry the first frame's grey, so the frame chosen last is the one
    // written to disk.
    const std::string folder = DiveFolderPath(logDir(), 2);
    std::vector<album::AlbumEntry> items;
    ASSERT_EQ(album::ReadAlbum(album::AlbumFilePath(folder), items), 1);
    const std::string thumb = album::ThumbnailPath(folder, items[0].Item);
    ASSERT_FALSE(thumb.empty());
    const QImage written(QString::fromStdString(thumb));
    ASSERT_FALSE(written.isNull()) << thumb;
    EXPECT_NEAR(qGray(written.pixel(written.rect().center())), frameGrey(0), kGreyTolerance);
}

TEST_F(EditorJourneys, AlbumButtonOfTheTripEditorGivesTheTripAnAlbum) {
    const std::string added = picture("beach.jpg");
    // The trip is shown and edited through the same edit action. Its album file goes into the
    // trip's folder, and the main window's album view shows its single clip.
    ShowTrip(book::kTripWithLogs);
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        Click(f.btn_Album);
        Click(f.btn_Ok);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([](TAlbEditForm& f) {
        expectGridShows(f, 0);
        Click(f.AddButton);
        expectGridShows(f, 1);
        Click(f.OkButton);
    }));
    boxes.expectDialog(chooseFile(added));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(albumItemsOf(logDir() + TripFolderName(book::kTripWithLogs)), 1);

    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    EXPECT_EQ(AlbumItemsShown(), 1);
    EXPECT_TRUE(main()->Album->Clip(0).Panel->isVisible());
}

} // namespace
} // namespace journeys
