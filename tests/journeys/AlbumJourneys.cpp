// The album as a user fills it and brings it in: a picture added through the Add button's file
// dialog is told by its content, whatever its name (a PNG saved as .jpg, a JPEG named .png), and
// gets its thumbnail in the album editor and in the main window's album view; a movie of an
// older generation whose frame is a bitmap shows that frame in the album view; the viewer of a
// picture without a comment carries the program's title.
#include "journeys/Journey.h"

#include "import/ImportFixture.h"
#include "morvane/transfer/ImpUnit.h"

#include "morvane/core/DiveFolder.h"
#include "morvane/editors/AlbEditUnit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/formats/AlbumThumb.h"
#include "morvane/editors/Albunit.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/PicDispUnit.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;

// The file dialog of the Add button, with the name the user typed.
std::function<int(QDialog&)> typeFileName(const std::string& path) {
    return [path](QDialog& d) {
        auto* dialog = qobject_cast<QFileDialog*>(&d);
        EXPECT_NE(dialog, nullptr) << d.metaObject()->className();
        if (!dialog) return int(dialogs::mrCancel);
        dialog->setDirectory(QString::fromStdString(fs::path(path).parent_path().string()));
        dialog->selectFile(QString::fromStdString(fs::path(path).filename().string()));
        return int(QDialog::Accepted);
    };
}

// The thumbnail the program made, as a clip should show it: the dark magenta picture.
void expectShowsThumbnail(const _tagTAlbumClip& clip, const std::string& folder) {
    ASSERT_TRUE(album::IsThumbName(clip.ThumbName)) << "'" << clip.ThumbName << "'";
    const QImage thumb(QString::fromStdString(folder + clip.ThumbName), "JPG");
    ASSERT_FALSE(thumb.isNull()) << "no thumbnail " << clip.ThumbName << " in " << folder;
    ASSERT_FALSE(clip.Picture.isNull());
    EXPECT_NE(clip.Picture, albumgrid::Placeholder()) << "the clip shows the placeholder";
    EXPECT_EQ(clip.Picture.size(), thumb.size());
    const QColor middle = clip.Picture.pixelColor(clip.Picture.width() / 2, clip.Picture.height() / 2);
    EXPECT_GT(middle.red(), 90);
    EXPECT_LT(middle.green(), 40);
    EXPECT_GT(middle.blue(), 90);
}

class AlbumJourneys : public Journey {
protected:
    // A picture added through the Add button is told by its content, whatever its name says: it
    // gets its thumbnail in the editor, with no thumbnail message, and the album view shows it.
    void AddAsAPictureWithItsThumbnail(const char* name, const char* format) {
        const std::string picture = folders.makeDir("pictures") + "/" + name;
        QImage own(90, 60, QImage::Format_RGB32);
        own.fill(Qt::darkMagenta);
        ASSERT_TRUE(own.save(QString::fromStdString(picture), format));
        const int added = book::kAlbumItems;

        ClickLogs({book::kAlbumDive});
        boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
            Click(f.AlbEditButton);
            Click(f.OkButton);
        }));
        boxes.expectDialog(OnDialog<TAlbEditForm>([&](TAlbEditForm& f) {
            QWidget* empty = f.Grid()->Clip(added).Overlay;
            QTest::mouseClick(empty, Qt::LeftButton, Qt::NoModifier, empty->rect().center());
            Click(f.AddButton);
            ASSERT_EQ(f.Grid()->GetCount(), added + 1);
            const _tagTAlbumClip& clip = f.Grid()->Clip(added);
            EXPECT_EQ(clip.Kind, album::KindThumbnail);
            expectShowsThumbnail(clip, f.Grid()->WorkDir + "/");
            EXPECT_FALSE(f.MovieButton->isEnabled()) << "a picture has no movie frame";
            Click(f.OkButton);
        }));
        boxes.expectDialog(typeFileName(picture));
        Trigger(main()->ActionFileEdit);

        const std::string record = DiveFolderPath(logDir(), book::kAlbumDive);
        std::vector<album::AlbumEntry> items;
        ASSERT_EQ(album::ReadAlbum(album::AlbumFilePath(record), items), added + 1);
        EXPECT_EQ(items.back().Path, picture);
        EXPECT_EQ(items.back().Item.Kind, album::KindThumbnail);
        EXPECT_TRUE(album::IsThumbName(items.back().Item.ImageIndex)) << items.back().Item.ImageIndex;

        Trigger(main()->ActionToggleLogListAndAlbum);
        ASSERT_NE(main()->Album, nullptr);
        ASSERT_EQ(AlbumItemsShown(), added + 1);
        expectShowsThumbnail(main()->Album->Clip(added), record);
    }
};

// A PNG saved under a JPEG's name, as some programs save them.
TEST_F(AlbumJourneys, APngNamedAsAJpegIsAPictureWithItsThumbnail) {
    AddAsAPictureWithItsThumbnail("pond.jpg", "PNG");
}

// Other pictures whose names tell the thumbnail maker nothing, or the wrong type.
struct AddedPicture {
    const char* what;
    const char* name;   // as the user picks it in the file dialog
    const char* format; // what the file holds
};

class AddedPictureJourneys : public AlbumJourneys, public ::testing::WithParamInterface<AddedPicture> {};

TEST_P(AddedPictureJourneys, APictureIsToldByItsContentAndGetsItsThumbnail) {
    AddAsAPictureWithItsThumbnail(GetParam().name, GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Names, AddedPictureJourneys,
                         ::testing::Values(AddedPicture{"PngNamedPng", "pond.png", "PNG"},
                                           AddedPicture{"JpegNamedPng", "reef.png", "JPG"},
                                           AddedPicture{"BitmapNamedJpeg", "wreck.jpg", "BMP"}),
                         [](const auto& info) { return std::string(info.param.what); });

// The album log's pictures, the first without a comment, on an English and a Japanese desktop.
class ViewerTitleJourneys : public Program, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Program::SetUp();
        book::Make(logDir());
        const std::string folder = DiveFolderPath(logDir(), book::kAlbumDive);
        std::vector<album::AlbumEntry> items;
        ASSERT_EQ(album::ReadAlbum(album::AlbumFilePath(folder), items), book::kAlbumItems);
        items[0].Item.Comment[0] = 0;
        ASSERT_EQ(album::WriteAlbum(folder, items), 0);
        ASSERT_TRUE(start());
        Settle();
    }
};

// A double click on a picture in the album view opens the viewer titled with the picture's
// comment; a picture without one gives the title the main window shows, never another name.
TEST_P(ViewerTitleJourneys, APictureWithoutACommentIsTitledWithTheProgramsTitle) {
    ClickLogs({book::kAlbumDive});
    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    ASSERT_EQ(AlbumItemsShown(), book::kAlbumItems);
    const QString program = QString::fromUtf8(kApplicationTitle);
    ASSERT_TRUE(main()->windowTitle().startsWith(program));
    const QString expected[] = {program, QStringLiteral("reef 2")};
    for (int clip = 0; clip < book::kAlbumItems; ++clip) {
        SCOPED_TRACE(clip);
        QString title;
        boxes.expectDialog(OnDialog<TPicDispForm>([&title](TPicDispForm& viewer) {
            title = viewer.windowTitle();
            QTest::keyClick(&viewer, Qt::Key_Escape);
        }));
        QWidget* overlay = main()->Album->Clip(clip).Overlay;
        ASSERT_TRUE(overlay->isVisible());
        QTest::mouseDClick(overlay, Qt::LeftButton, {}, overlay->rect().center());
        EXPECT_EQ(title.toStdString(), expected[clip].toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ViewerTitleJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

TEST_F(AlbumJourneys, AnOlderGenerationsMovieShowsItsBitmapFrameInTheAlbumView) {
    const std::string source = folders.makeDir("ver2") + "/";
    testsupport::writeFile(source + "logtable.csv", importtest::qt2Record(7));
    testsupport::writeFile(source + "QUEN0007.LOG", "M,profile");
    testsupport::writeFile(source + "QUEN0007.VID/clip.avi", "movie");
    QImage frame(320, 240, QImage::Format_RGB888);
    frame.fill(Qt::darkBlue);
    ASSERT_TRUE(frame.save(QString::fromStdString(source + "QUEN0007.VID/clip.bmp"), "BMP"));
    testsupport::writeFile(source + "QUEN0007.ALB",
                           "[List]\r\nCount=1\r\n1=clip.avi\r\n[clip.avi]\r\nKind=2\r\nImage Index=clip.bmp\r\n");

    boxes.expectDialog(OnDialog<TImpForm>([source](TImpForm& f) {
        GoToFolder(f.DirectoryListBox, source);
        Click(f.OkButton);
    }));
    boxes.expect("Start importing data from Ver.2", msgbox::IDYES).expect("1 new profile data received");
    Trigger(main()->ActionDataImport);
    const int imported = book::kDives + 1;
    ASSERT_EQ(list().RowCount(), imported);

    ClickLogs({imported});
    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    ASSERT_EQ(AlbumItemsShown(), 1);
    const _tagTAlbumClip& clip = main()->Album->Clip(0);
    EXPECT_NE(clip.Picture, albumgrid::Placeholder()) << "the movie shows the placeholder";
    EXPECT_EQ(clip.Picture.size(), QSize(224, 168)); // the frame, made the album's thumbnail
    EXPECT_EQ(clip.Picture.pixelColor(112, 84).blue(), QColor(Qt::darkBlue).blue());
}

} // namespace
} // namespace journeys
