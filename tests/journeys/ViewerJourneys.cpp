// The picture viewer where the user looks for it: a double click on a picture of an album opens
// it centred on the window it was opened from, as far as the screen allows, wholly on the screen
// and with its status bar in sight, whether the picture is smaller than the screen or nearly as
// large. The program runs on a desktop of 1280 x 1024 (ctest gives the offscreen platform that
// screen), in English and in Japanese.
#include "journeys/Journey.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/editors/AlbEditUnit.h"
#include "morvane/editors/Albunit.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/PicDispUnit.h"
#include "morvane/formats/AlbumFile.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <tuple>

namespace journeys {
namespace {

const QSize kScreenSize(1280, 1024);

// The album of the book's album log: a picture nearly as large as the screen, and a small one.
const QSize kLarge(1200, 900);
const QSize kSmall(640, 480);

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The viewer as the user finds it: on the screen, its status bar in sight with the picture's
// size, and centred on its owner on each axis unless the screen's edge stops it, in which case
// it stands against the edge on the owner's side.
void ExpectPlacedOver(const TPicDispForm& viewer, const QWidget& owner, QSize picture) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = viewer.frameGeometry();
    const QRect over = owner.frameGeometry();
    SCOPED_TRACE("viewer " + text(frame) + ", owner " + text(over));
    EXPECT_TRUE(screen.contains(frame)) << "the viewer runs off the screen";
    const QRect status(viewer.pstbBar->mapToGlobal(QPoint(0, 0)), viewer.pstbBar->size());
    EXPECT_TRUE(viewer.pstbBar->isVisible() && screen.contains(status)) << "the status bar is out of sight: " << text(status);
    EXPECT_EQ(viewer.SizePanel->text(), QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
    const auto axis = [](const char* name, int centre, int ownerCentre, int low, int high, int screenLow, int screenHigh) {
        if (std::abs(centre - ownerCentre) <= 1) return;
        if (ownerCentre < centre) {
            EXPECT_EQ(low, screenLow) << name << ": off the owner's centre, yet not stopped by the screen's edge";
        } else {
            EXPECT_EQ(high, screenHigh) << name << ": off the owner's centre, yet not stopped by the screen's edge";
        }
    };
    axis("across", frame.center().x(), over.center().x(), frame.left(), frame.right(), screen.left(), screen.right());
    axis("down", frame.center().y(), over.center().y(), frame.top(), frame.bottom(), screen.top(), screen.bottom());
}

class ViewerJourney : public Program, public ::testing::WithParamInterface<std::tuple<Desktop, QSize>> {
protected:
    void SetUp() override {
        OnDesktop(std::get<0>(GetParam()));
        Program::SetUp();
        book::Make(logDir());
        const std::string folder = DiveFolderPath(logDir(), book::kAlbumDive);
        std::vector<album::AlbumEntry> items;
        for (const QSize size : {kLarge, kSmall}) {
            const std::string path = folder + "pic" + std::to_string(size.width()) + ".jpg";
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPG"));
            items.push_back({path, album::MakeAlbumItem(album::KindOwnFile, "reef", "")});
        }
        ASSERT_EQ(album::WriteAlbum(folder, items), 0);
        ASSERT_TRUE(start());
        Settle();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), kScreenSize)
            << "the journey needs the screen ctest gives it (offscreen:configfile=Screen1280x1024.json)";
    }
    // The clip of a picture of this size.
    static int ClipOf(QSize picture) { return picture == kLarge ? 0 : 1; }
    // Double-clicks the picture's clip; the viewer it opens is looked at and closed with Esc.
    void OpenAndLook(TAlbum& grid, QSize picture, QWidget& owner) {
        boxes.expectDialog(OnDialog<TPicDispForm>([&](TPicDispForm& viewer) {
            ExpectPlacedOver(viewer, owner, picture);
            QTest::keyClick(&viewer, Qt::Key_Escape);
        }));
        QWidget* overlay = grid.Clip(ClipOf(picture)).Overlay;
        ASSERT_TRUE(overlay->isVisible());
        QTest::mouseDClick(overlay, Qt::LeftButton, {}, overlay->rect().center());
    }
};

TEST_P(ViewerJourney, FromTheAlbumViewItStandsOnTheScreenCentredOnTheMainWindow) {
    // The user has moved the main window towards the screen's lower right.
    main()->move(420, 330);
    Settle();
    ClickLogs({book::kAlbumDive});
    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    ASSERT_EQ(AlbumItemsShown(), 2);
    OpenAndLook(*main()->Album, std::get<1>(GetParam()), *main());
}

// The album editor shows the album of the log editor it was opened from, and its viewer belongs
// to that editor.
TEST_P(ViewerJourney, FromTheAlbumEditorItStandsOnTheScreenCentredOnTheLogEditor) {
    ClickLogs({book::kAlbumDive});
    TLogEditForm* logEditor = nullptr;
    boxes.expectDialog(OnDialog<TLogEditForm>([&logEditor](TLogEditForm& f) {
        // The user has moved the log editor to the screen's upper left.
        f.move(30, 40);
        pump::runIdleUntilDone();
        logEditor = &f;
        Click(f.AlbEditButton);
        Click(f.CancelButton);
    }));
    boxes.expectDialog(OnDialog<TAlbEditForm>([&](TAlbEditForm& f) {
        ASSERT_NE(logEditor, nullptr);
        OpenAndLook(*f.Grid(), std::get<1>(GetParam()), *logEditor);
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionFileEdit);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ViewerJourney,
                         ::testing::Combine(::testing::Values(kEnglish, kJapanese), ::testing::Values(kLarge, kSmall)),
                         [](const auto& info) {
                             const QSize size = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width()) +
                                    "x" + std::to_string(size.height());
                         });

} // namespace
} // namespace journeys
