// The album grid, the picture viewer and the movie frame chooser.
#include "morvane/editors/Albunit.h"
#include "morvane/editors/MovieEditUnit.h"
#include "morvane/editors/PicDispUnit.h"
#include "morvane/formats/AlbumThumb.h"
#include "platform/sys/IniTesting.h"
#include "platform/sys/gui/Shell.h"

#include "AlbumViewFixture.h"
#include "tests/media/MovieMaker.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <filesystem>

using namespace albumview;

namespace {

// Positions step 163 per column and 146 per row from a 4,4 margin. At heights 100, 150 and 151 one
// row fits, so index 1 already opens the second column at 167. At 296 and 300 two rows fit, so
// index 2 is the first to move across.
TEST(AlbumGridGeometry, ClipWalkFollowsTheClientHeight) {
    struct Case {
        int height, index, left, top;
    } cases[] = {
        {300, 0, 4, 4},   {300, 1, 4, 150}, {300, 2, 167, 4}, {300, 3, 167, 150},
        {100, 0, 4, 4},   {100, 1, 167, 4}, {100, 2, 330, 4}, {150, 1, 167, 4},
        {151, 1, 167, 4}, {296, 2, 167, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(albumgrid::ClipPosition(c.index, c.height), QPoint(c.left, c.top)) << c.height << " #" << c.index;
}

// The box is 144x108 at 8,8. 288x216 halves to 144x108. 144x54 keeps its size with top
// 8+(108-54)/2 = 35. 72x108 gets left 8+(144-72)/2 = 44. 10x10 is scaled up to 108x108 at left 26.
// A zero width yields the whole box.
TEST(AlbumGridGeometry, PicturesFitTheBoxKeepingTheirAspect) {
    struct Case {
        int w, h;
        QRect fit;
    } cases[] = {
        {288, 216, QRect(8, 8, 144, 108)}, {144, 54, QRect(8, 35, 144, 54)}, {72, 108, QRect(44, 8, 72, 108)},
        {224, 168, QRect(8, 8, 144, 108)}, {10, 10, QRect(26, 8, 108, 108)}, {0, 50, QRect(8, 8, 144, 108)},
    };
    for (const Case& c : cases) EXPECT_EQ(albumgrid::FitRect(c.w, c.h), c.fit) << c.w << "x" << c.h;
}

// Case is ignored and only the last name's extension counts, so a folder named a.jpg does not make
// noext a picture; .wmv is not taken as a movie.
TEST(AlbumGridGeometry, FileKindByExtension) {
    struct Case {
        const char* path;
        int kind;
    } cases[] = {{"/a/b.JPG", 1}, {"/a/b.jpeg", 1}, {"/a/b.Bmp", 1}, {"/a/clip.AVI", 2}, {"/a/c.mpg", 2},
                 {"/a/c.mpeg", 2}, {"/a/c.wmv", -35}, {"/a.jpg/noext", -35}, {"", -35}};
    for (const Case& c : cases) EXPECT_EQ(albumgrid::FileKindOfPath(c.path), c.kind) << c.path;
}

class TAlbumTest : public AlbumFixture {
protected:
    // No frame and no scroll bars, so the client height is exactly the 300 of the geometry cases
    // that the position checks below rely on.
    void SetUp() override {
        AlbumFixture::SetUp();
        host = std::make_unique<QScrollArea>();
        host->setFrameShape(QFrame::NoFrame);
        host->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        host->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        host->resize(400, 300);
        grid = std::make_unique<TAlbum>(host.get(), 0);
        grid->SetMode(2);
    }
    void TearDown() override {
        // The grid, built on host, is released before host.
        grid.reset();
        host.reset();
    }
    std::unique_ptr<QScrollArea> host;
    std::unique_ptr<TAlbum> grid;
};

TEST_F(TAlbumTest, LoadsEveryEntryWithThumbnailsOrPlaceholders) {
    // Id 12 names the folder Qnnx0012.nxl, the same id SetAlbumData is given below.
    std::string folder = RecordFolder(12);
    std::string pic = Picture("pic.jpg", 640, 480);
    std::string bmp = Bitmap("pic.bmp", 80, 60);
    // A real JPEG whose thumb01.jpg does not exist yet, an absent picture, a movie with no
    // thumbnail name, and a BMP shown from its own file.
    WriteAlbumFile(folder, {{pic, Item(2, "reef", "thumb01.jpg")},
                            {Root() + "/gone.jpg", Item(2, "", "thumb02.jpg")},
                            {Root() + "/clip.avi", Item(2, "", "")},
                            {bmp, Item(1, "", "")}});

    EXPECT_EQ(grid->SetAlbumDir(Root() + "/nowhere"), -11);
    ASSERT_EQ(grid->SetAlbumDir(folder), 0);
    ASSERT_EQ(grid->SetAlbumData(12, 0, nullptr), 0);
    EXPECT_EQ(grid->GetCount(), 4);

    // The missing picture thumbnail is made once, in the record's folder.
    album::Picture thumb;
    std::string error;
    ASSERT_TRUE(album::ReadJpegFile(folder + "/thumb01.jpg", thumb, error)) << error;
    // 640x480 fitted into 224x224 keeps 4:3: width 224, height 480*224/640 = 168.
    EXPECT_EQ(thumb.Width, 224);
    EXPECT_EQ(thumb.Height, 168);
    // On screen the same picture fills the 144x108 box of FitRect exactly.
    EXPECT_EQ(grid->Clip(0).Image->geometry(), QRect(8, 8, 144, 108));
    EXPECT_EQ(grid->Clip(0).CommentEdit->text(), "reef");
    EXPECT_EQ(grid->Clip(0).Overlay->toolTip(), QString::fromStdString(pic));
    // Missing file, movie without thumbnail: the placeholder.
    EXPECT_EQ(grid->Clip(1).Picture, albumgrid::Placeholder());
    EXPECT_EQ(grid->Clip(2).Picture, albumgrid::Placeholder());
    EXPECT_EQ(grid->Clip(3).Picture.size(), QSize(80, 60));
    EXPECT_EQ(grid->Clip(3).Kind, 1);

    // These match the height-300 geometry cases: two rows per column.
    const QPoint expected[] = {{4, 4}, {4, 150}, {167, 4}, {167, 150}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid->Clip(i).Panel->pos(), expected[i]) << i;
        EXPECT_FALSE(grid->Clip(i).Panel->isHidden()) << i;
    }
    // Slot 4 exists but stays hidden, since only four entries were loaded.
    EXPECT_TRUE(grid->Clip(4).Panel->isHidden());

    host->resize(400, 100);
    // At height 100 one row fits, so clip 3 moves to the fourth column: 4 + 3*163 = 493.
    grid->ArrangeClips(host.get());
    EXPECT_EQ(grid->Clip(3).Panel->pos(), QPoint(4 + 3 * 163, 4));

    // Clear empties the count and each slot's path and hides the panels.
    grid->Clear();
    EXPECT_EQ(grid->GetCount(), 0);
    EXPECT_TRUE(grid->Clip(0).Panel->isHidden());
    EXPECT_TRUE(grid->Clip(0).FilePath.empty());
}

// An item shown from its own file is a picture whatever its name; any other item whose name is
// neither a picture's nor a movie's needs its thumbnail.
TEST_F(TAlbumTest, ItemsWithoutThumbnailShowTheirOwnFileWhateverItsName) {
    const std::string folder = RecordFolder(12);
    const std::string png = Root() + "/pond.png";
    QImage own(90, 60, QImage::Format_RGB32);
    own.fill(Qt::darkMagenta);
    ASSERT_TRUE(own.save(QString::fromStdString(png), "PNG"));
    const std::string broken = Root() + "/broken.png";
    testsupport::writeFile(broken, "not a picture");
    const struct {
        std::string path;
        int kind;
        QSize shown; // empty: the placeholder
    } cases[] = {
        {png, 1, QSize(90, 60)},      // the user's PNG, its thumbnail failed
        {broken, 1, QSize()},         // its own file cannot be read
        {png, 2, QSize()},            // claims a thumbnail it has not got
        {Root() + "/clip.avi", 1, QSize()}, // a movie always shows through its thumbnail
    };
    std::vector<album::AlbumEntry> items;
    // Every item has no thumbnail name, so only its kind and its own file decide what is shown.
    for (const auto& c : cases) items.push_back({c.path, Item(c.kind, "", "")});
    // One path per item: the same PNG twice would share one section.
    items[2].Path = Root() + "/POND2.png";
    // The copy is a readable PNG, so case 2's placeholder comes from its kind alone, not from a
    // bad file.
    std::filesystem::copy_file(png, items[2].Path);
    WriteAlbumFile(folder, items);
    ASSERT_EQ(grid->SetAlbumDir(folder), 0);
    ASSERT_EQ(grid->SetAlbumData(12, 0, nullptr), 0);
    ASSERT_EQ(grid->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        if (c.shown.isEmpty()) EXPECT_EQ(grid->Clip(i).Picture, albumgrid::Placeholder()) << i;
        else EXPECT_EQ(grid->Clip(i).Picture.size(), c.shown) << i;
        EXPECT_EQ(grid->Clip(i).Kind, c.kind) << i; // the grid keeps the kind
    }
}

TEST_F(TAlbumTest, ShowsAtMostFiftyEntriesAndPassesANegativeCountOn) {
    std::string folder = RecordFolder(12);
    // Written by hand so that Count can be 60 here and negative below.
    std::string text = "[List]\r\nCount=60\r\n";
    for (int i = 1; i <= 60; ++i) text += std::to_string(i) + "=" + Root() + "/p" + std::to_string(i) + ".jpg\r\n";
    testsupport::writeFile(folder + "/quen.alb", text);
    ASSERT_EQ(grid->SetAlbumDir(folder), 0);
    EXPECT_EQ(grid->SetAlbumData(12, 0, nullptr), 0);
    // Only the first fifty entries are kept, in file order, so slot 49 holds p50.
    EXPECT_EQ(grid->GetCount(), 50);
    EXPECT_EQ(grid->Clip(49).FilePath, Root() + "/p50.jpg");

    grid->Clear();
    testsupport::writeFile(folder + "/quen.alb", "[List]\r\nCount=-3\r\n1=/x.jpg\r\n");
    // A negative Count comes back as the result unchanged, and no entry is loaded though one is
    // listed.
    EXPECT_EQ(grid->SetAlbumData(12, 0, nullptr), -3);
    EXPECT_EQ(grid->GetCount(), 0);
}

TEST_F(TAlbumTest, AFullAlbumIsReadOnce) {
    std::string folder = RecordFolder(12);
    std::vector<album::AlbumEntry> items;
    for (int i = 1; i <= album::MaxItems; ++i)
        items.push_back({Root() + "/p" + std::to_string(i) + ".jpg", Item(1, "c" + std::to_string(i), "")});
    WriteAlbumFile(folder, items);
    ASSERT_EQ(grid->SetAlbumDir(folder), 0);
    // Made after SetAlbumDir, so only loads during SetAlbumData are counted.
    const sys::detail::IniLoadWatch loads(folder + "/quen.alb");
    ASSERT_EQ(grid->SetAlbumData(12, 0, nullptr), 0);
    EXPECT_EQ(grid->GetCount(), album::MaxItems);
    EXPECT_EQ(grid->Clip(49).FilePath, Root() + "/p50.jpg");
    // Count and all entries come from a single load of the file, not one per entry.
    EXPECT_EQ(loads.Loads(), 1);
}

TEST_F(TAlbumTest, MovesClipContentBothWays) {
    std::string folder = RecordFolder(12);
    std::vector<album::AlbumEntry> items;
    // i == 1 gives p1 alone an import flag of 1, so the flag can be followed as it moves.
    for (int i = 1; i <= 5; ++i) items.push_back({Root() + "/p" + std::to_string(i) + ".jpg", Item(1, "c" + std::to_string(i), "", i == 1)});
    WriteAlbumFile(folder, items);
    ASSERT_EQ(grid->SetAlbumDir(folder), 0);
    ASSERT_EQ(grid->SetAlbumData(12, 0, nullptr), 0);

    // Moving slot 0 forward to 3 shifts slots 1..3 down one; c1 lands in slot 3 with its import
    // flag and its path in the tooltip.
    grid->MoveClipForward(0, 3);
    EXPECT_EQ(Comments(*grid, 5), "c2 c3 c4 c1 c5");
    EXPECT_EQ(grid->Clip(3).ImportFlag, 1);
    EXPECT_EQ(grid->Clip(3).Overlay->toolTip(), QString::fromStdString(Root() + "/p1.jpg"));
    // Moving slot 4 back to 0 shifts slots 0..3 up one: c5 first, c1 last.
    grid->MoveClipBackward(4, 0);
    EXPECT_EQ(Comments(*grid, 5), "c5 c2 c3 c4 c1");
}

// The thumbnail maker tells a picture by its content, whatever its name says; a file that holds
// no picture brings message 544 with its path, unless the caller asks for quiet.
TEST_F(TAlbumTest, ThumbnailMakerReadsPicturesByContentAndReportsFailures) {
    const std::string out = Root() + "/thumb01.jpg";
    // A 480x640 portrait bitmap with an upper-case extension.
    const std::string bmp = Bitmap("photo.BMP", 480, 640);
    const std::string jpeg = Picture("photo.jpg", 640, 480);
    QImage portrait(300, 400, QImage::Format_RGB32);
    portrait.fill(Qt::darkGreen);
    const std::string png = Root() + "/photo.png";
    ASSERT_TRUE(portrait.save(QString::fromStdString(png), "PNG"));
    const auto copy = [this](const std::string& from, const char* name) {
        const std::string to = Root() + "/" + name;
        std::filesystem::copy_file(from, to);
        return to;
    };
    const struct {
        std::string source;
        QSize thumbnail;
    } pictures[] = {
        {bmp, QSize(168, 224)},
        {copy(bmp, "bitmap.jpg"), QSize(168, 224)}, // a bitmap under a JPEG's name
        {copy(jpeg, "jpeg.bmp"), QSize(224, 168)},  // a JPEG under a bitmap's name
        {png, QSize(168, 224)},
        {copy(png, "png.JPG"), QSize(168, 224)},
        {copy(png, "noext"), QSize(168, 224)},
    };
    // Each source is fitted into 224x224 by its real content: the 480x640 and 300x400 portraits
    // both give 168x224, the 640x480 JPEG gives 224x168.
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.source);
        // A fresh script per picture, expecting no box, so any box fails this case.
        testsupport::BoxScript none; // any box fails
        // Removed so the size read next comes from this call's output.
        std::filesystem::remove(out);
        EXPECT_TRUE(TAlbum::MakeThumbnail(c.source, out, 224, 224));
        EXPECT_EQ(JpegSize(out), c.thumbnail);
    }

    const std::string garbage = Root() + "/wrong.jpg";
    testsupport::writeFile(garbage, "no picture, though named like one");
    // Undecodable content and a missing file fail alike: one box whose text holds the source path.
    for (const std::string& source : {garbage, Root() + "/missing"}) {
        SCOPED_TRACE(source);
        testsupport::BoxScript script;
        script.expect("Failed to create movie thumbnail.");
        EXPECT_FALSE(TAlbum::MakeThumbnail(source, out, 224, 224));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains(QString::fromStdString(source)));
        EXPECT_EQ(script.shown()[0].caption, "Album Thumbnails");
    }
    testsupport::BoxScript none;
    // The sixth argument asks for quiet: the failure is returned with no box, which the empty
    // script would reject.
    EXPECT_FALSE(TAlbum::MakeThumbnail(garbage, out, 224, 224, nullptr, true)) << "quiet: no box";
}

TEST_F(TAlbumTest, OpensMoviesOnTheDesktopAndPicturesInTheViewer) {
    std::string folder = RecordFolder(12);
    std::string pic = Picture("pic.jpg", 640, 480);
    std::string movie = Root() + "/clip.avi";
    testsupport::writeFile(movie, "not really a movie");
    std::string broken = Root() + "/broken.jpg";
    testsupport::writeFile(broken, "garbage");
    // A picture, a file named as a movie, and a picture file that holds garbage.
    WriteAlbumFile(folder, {{pic, Item(1, "Manta", "")}, {movie, Item(2, "", "")}, {broken, Item(1, "", "")}});
    ASSERT_EQ(grid->SetAlbumDir(folder), 0);
    ASSERT_EQ(grid->SetAlbumData(12, 0, nullptr), 0);
    EXPECT_EQ(grid->Clip(2).Picture, albumgrid::Placeholder()) << "an undecodable picture does not stop the load";

    QStringList opened;
    // The stub stands in for the desktop opener: it must get no program name, only the file as an
    // argument, and it reports success.
    shell::setHandler([&](const QString& program, const QStringList& args) {
        EXPECT_TRUE(program.isEmpty());
        opened += args;
        return true;
    });
    // A movie goes to the desktop opener, not to the viewer.
    grid->OpenClip(grid->Clip(1).Overlay);
    // Reset so later shell calls do not reach this lambda, whose captures end with the test.
    shell::setHandler(nullptr);
    EXPECT_EQ(opened, QStringList{QString::fromStdString(movie)});

    testsupport::BoxScript script;
    QString title, size;
    // The callback stands in for the viewer's dialog loop: it runs FormShow to fill the size
    // panel, then returns 0 as the dialog's result.
    script.expectDialog([&](QDialog& d) {
        auto& viewer = dynamic_cast<TPicDispForm&>(d);
        title = viewer.windowTitle();
        viewer.FormShow();
        size = viewer.SizePanel->text();
        return 0;
    });
    // The comment box opens clip 0 just as its overlay would.
    grid->OpenClip(grid->Clip(0).CommentEdit);
    EXPECT_EQ(title, "Manta");
    EXPECT_EQ(size, "640 x 480");

    // The undecodable picture brings a box containing this text instead of a viewer.
    script.expect("cannot be read");
    grid->OpenClip(grid->Clip(2).Overlay);
}

TEST(PicDispForm, WindowHoldsThePictureUnlessTheScreenIsTooSmall) {
    const QSize work(1024, 738), deco(8, 30), frame(4, 4);
    // Width is the picture plus the frame's 4; height is the picture plus 4 plus 20: 640x480 gives
    // 644x504. 2000 high is cut to 738-30 = 708, and 3000 wide to 1024-8 = 1016.
    EXPECT_EQ(ViewerClientSize({640, 480}, work, deco, 20, frame), QSize(644, 504));
    EXPECT_EQ(ViewerClientSize({640, 2000}, work, deco, 20, frame), QSize(644, 708));
    EXPECT_EQ(ViewerClientSize({3000, 200}, work, deco, 20, frame), QSize(1016, 224));
}

// A picture that fits by the test above but not with the status bar below it: the window stays
// within the work area and the picture scrolls.
TEST(PicDispForm, WindowNeverOutgrowsTheWorkArea) {
    const QSize work(1024, 738), deco(8, 30), frame(4, 4);
    // 700+24 = 724 is under 738, but with 30 of decoration the window would be 754, so the height
    // stops at 708. 1013+4 = 1017 passes 1016 and is cut to it.
    EXPECT_EQ(ViewerClientSize({640, 700}, work, deco, 20, frame), QSize(644, 708));
    EXPECT_EQ(ViewerClientSize({1013, 480}, work, deco, 20, frame), QSize(1016, 504));
}

// (299,249) is the owner's QRect::center() (499,399) less half the frame (200,150). A 1206x924
// frame stops at 1280-1206 = 74 and 1024-924 = 100, and 646x504 near the lower right stops at
// 634,520. A frame larger than the area goes to its top left. Below a task bar the top is held at
// 30, while x = 399-323 = 76.
TEST(PicDispForm, WindowStandsCentredOnItsOwnerAsFarAsTheWorkAreaAllows) {
    const QRect screen(0, 0, 1280, 1024);
    const QRect belowTaskBar(0, 30, 1280, 994);
    const struct {
        const char* name;
        QRect owner;
        QSize frame;
        QRect area;
        QPoint at;
    } cases[] = {
        {"small, inside", QRect(100, 100, 800, 600), QSize(400, 300), screen, QPoint(299, 249)},
        {"large, stopped at the right and bottom", QRect(420, 330, 804, 572), QSize(1206, 924), screen,
         QPoint(74, 100)},
        {"owner partly off the screen", QRect(-200, -100, 400, 300), QSize(400, 300), screen, QPoint(0, 0)},
        {"owner at the lower right", QRect(1000, 900, 400, 300), QSize(646, 504), screen, QPoint(634, 520)},
        {"larger than the area", QRect(100, 100, 800, 600), QSize(1400, 1100), screen, QPoint(0, 0)},
        {"kept below a task bar", QRect(0, 0, 800, 200), QSize(646, 504), belowTaskBar, QPoint(76, 30)},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewerPosition(c.owner, c.frame, c.area), c.at) << c.name;
}

TEST_F(AlbumFixture, ViewerClosesOnEnterAndEscapeOnly) {
    std::string pic = Picture("pic.jpg", 64, 48);
    // Return and Escape close the viewer; any other key, A here, leaves it shown.
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_A}) {
        // A fresh viewer for each key, so each key meets a visible window.
        TPicDispForm viewer(nullptr);
        ASSERT_TRUE(viewer.LoadPicture(pic));
        viewer.show();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&viewer, &press);
        EXPECT_EQ(viewer.isVisible(), key == Qt::Key_A) << key;
    }
    TPicDispForm viewer(nullptr);
    // A missing file makes LoadPicture fail.
    EXPECT_FALSE(viewer.LoadPicture(Root() + "/missing.jpg"));
}

// ---- the movie frame chooser ----

class MovieChooserTest : public AlbumFixture {
protected:
    // Runs the set-up as an activation does.
    void Activate(TMovieEditForm& form) {
        // processEvents lets events posted during activation be handled before the checks.
        form.FormActivate();
        QApplication::processEvents();
    }
};

TEST_F(MovieChooserTest, ChoosesTheFrameOnScreenAtTheMoviesSize) {
    std::string movie = Root() + "/clip.avi";
    // With no encoder no movie can be made, and the test fails rather than skips.
    if (!testsupport::MakeTestMovie(movie, 25, 25)) FAIL() << "no MPEG-4 encoder: the libavcodec of packages.txt has it";
    TMovieEditForm form(nullptr);
    form.MoviePath = movie;
    form.ThumbPath = Root() + "/thumb01.jpg";
    Activate(form);
    ASSERT_EQ(form.Status, TMovieEditForm::StatusReady);
    EXPECT_TRUE(form.HasMediaControl());
    EXPECT_TRUE(form.btnPlayPause->isEnabled());
    // Panel 0 shows the movie's size, panel 1 the time, and panel 2 the play hint or "Error:".
    EXPECT_EQ(form.StatusPanels[0]->text(), "64 x 48");
    EXPECT_EQ(form.StatusPanels[2]->text(), "Play Movie");
    EXPECT_EQ(form.LastPos, 24);

    // The bar runs 0..100 over 0..LastPos: 50 gives 24*50/100 = 12.
    form.tbTracking->setValue(50);
    EXPECT_EQ(form.CurrentPos, 12);
    form.btnLastClick();
    EXPECT_EQ(form.PlayState, TMovieEditForm::Positioned);
    // Position 24 reads 0.960 s, 40 ms a position, given for the current and the last position in
    // minutes:seconds.milliseconds.
    EXPECT_EQ(form.StatusPanels[1]->text(), "000:00.960 / 000:00.960");
    EXPECT_EQ(form.tbTracking->value(), 100);

    // While playing the track bar does nothing; Play twice and Stop twice are harmless.
    form.btnPlayPauseClick();
    form.btnPlayPauseClick();
    EXPECT_EQ(form.PlayState, TMovieEditForm::Playing);
    form.tbTracking->setValue(10);
    // When not playing, 10 would map to 24*10/100 = 2; while playing, the position is not taken
    // from the bar.
    EXPECT_NE(form.CurrentPos, 2);
    form.btnStopClick();
    form.btnStopClick();
    EXPECT_EQ(form.PlayState, TMovieEditForm::Stopped);

    // Back to the first position. Accept then writes that frame as the thumbnail at the movie's
    // own 64x48 and ends the dialog with 1.
    form.btnTopClick();
    form.btnAcceptClick();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(JpegSize(form.ThumbPath), QSize(64, 48));
}

TEST_F(MovieChooserTest, MoviesThatCannotBeShownGetThePlaceholder) {
    std::string broken = Root() + "/broken.avi";
    // 3000 bytes of x carry a movie's name but no movie. clip.wmv has an extension that
    // FileKindOfPath does not take as a movie.
    testsupport::writeFile(broken, std::string(3000, 'x'));
    testsupport::writeFile(Root() + "/clip.wmv", "x");
    struct Case {
        std::string movie;
        bool skipCheck;
        int status;
    } cases[] = {
        {Root() + "/clip.wmv", false, TMovieEditForm::StatusNotAMovie},
        // The player is built in: a broken or missing movie is one that cannot be rendered,
        // never one without a player.
        {broken, false, TMovieEditForm::StatusCannotRender},
        {broken, true, TMovieEditForm::StatusCannotRender},
        {Root() + "/gone.avi", false, TMovieEditForm::StatusCannotRender},
    };
    for (const Case& c : cases) {
        // The INI is rewritten per case, with DisableDXCheck=1 only where skipCheck is set; the
        // expected status is the same either way.
        SetConfig(c.skipCheck ? "DisableDXCheck=1\r\n" : "");
        TMovieEditForm form(nullptr);
        form.MoviePath = c.movie;
        form.ThumbPath = Root() + "/thumb09.jpg";
        // Removed so the thumbnail checked at the end was written by this case.
        std::filesystem::remove(form.ThumbPath);
        Activate(form);
        EXPECT_EQ(form.Status, c.status) << c.movie;
        EXPECT_FALSE(form.btnPlayPause->isEnabled());
        EXPECT_EQ(form.StatusPanels[2]->text(), "Error:");
        EXPECT_EQ(form.ErrorText, TMovieEditForm::StatusText(c.status)) << c.movie;
        EXPECT_NE(form.ErrorText, TMovieEditForm::StatusText(TMovieEditForm::StatusNoPlayer)) << c.movie;
        // On an error screen Cancel changes nothing, so reject sets result 0 directly. Accept then
        // writes the 144x108 placeholder thumbnail and returns 1.
        form.btnCancelClick(); // only Choose ends an error screen
        form.reject();
        EXPECT_EQ(form.result(), 0);
        form.btnAcceptClick();
        EXPECT_EQ(form.result(), 1);
        EXPECT_EQ(JpegSize(form.ThumbPath), QSize(144, 108)) << c.movie;
    }
}

TEST_F(MovieChooserTest, DeactivationTearsTheMovieDownAndActivationStartsAgain) {
    std::string movie = Root() + "/clip.mpg";
    if (!testsupport::MakeTestMovie(movie, 25, 25)) FAIL() << "no MPEG-1 encoder: the libavcodec of packages.txt has it";
    TMovieEditForm form(nullptr);
    form.MoviePath = movie;
    Activate(form);
    ASSERT_EQ(form.Status, TMovieEditForm::StatusReady);
    // The movie is playing when the window loses activation; deactivation stops it and removes the
    // media control.
    form.btnPlayPauseClick();
    form.FormDeactivate();
    EXPECT_EQ(form.PlayState, TMovieEditForm::Stopped);
    EXPECT_FALSE(form.HasMediaControl());
    // With no media control, Cancel leaves the result at 0.
    form.btnCancelClick();
    EXPECT_EQ(form.result(), 0) << "without a movie Cancel does nothing";
    // Activating again rebuilds the player at position 0, and Cancel now ends the dialog with 2.
    Activate(form);
    EXPECT_TRUE(form.HasMediaControl());
    EXPECT_EQ(form.CurrentPos, 0);
    form.btnCancelClick();
    EXPECT_EQ(form.result(), 2);
}

} // namespace
