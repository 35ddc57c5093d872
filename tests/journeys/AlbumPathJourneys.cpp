// The album on the user's road: the log editor's Album button opens the album editor with its
// grid and clips on screen, Delete takes the clip the user selected, comments keep what the album
// file stores, a movie that cannot be shown says so, and a double click on a movie that no
// program opens says so too.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/editors/AlbEditUnit.h"
#include "morvane/formats/AlbumFile.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/MovieEditUnit.h"
#include "platform/sys/gui/Shell.h"

#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <filesystem>
#include <gtest/gtest.h>

using namespace editorpaths;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

class AlbumPathTest : public EditorPathTest {
protected:
    // Log 1 with an album of these files (made as pictures unless they are movies) and comments.
    void startWithAlbum(const std::vector<std::pair<std::string, std::string>>& files) {
        withHelpFolder();
        MakeLogBook(logDir(), std::vector<DiveRow>{DiveRow{}});
        folder = logDir() + DiveFolderName(1);
        fs::create_directories(folder);
        std::vector<album::AlbumEntry> items;
        for (const auto& [name, comment] : files) {
            const std::string path = folders.root() + "/" + name;
            if (name.ends_with(".jpg")) {
                QImage picture(64, 48, QImage::Format_RGB32);
                picture.fill(Qt::darkCyan);
                ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPG"));
            }
            items.push_back({path, album::MakeAlbumItem(album::KindOwnFile, comment, "")});
        }
        ASSERT_EQ(album::WriteAlbum(folder, items), 0);
        ASSERT_TRUE(start());
        idle();
    }
    // Edit of log 1: the log editor on screen, its Album button clicked; `inAlbum` runs on the
    // album editor on screen, then the log editor's OK stores the log.
    void editAlbum(BoxScript& boxes, const std::function<int(TAlbEditForm&)>& inAlbum) {
        boxes.expectDialog([&](QDialog& d) {
            auto& form = dynamic_cast<TLogEditForm&>(d);
            showAsUser(form);
            QTest::mouseClick(form.AlbEditButton, Qt::LeftButton);
            QTest::mouseClick(form.OkButton, Qt::LeftButton);
            return form.result();
        });
        boxes.expectDialog([&](QDialog& d) {
            auto& editor = dynamic_cast<TAlbEditForm&>(d);
            showAsUser(editor);
            return inAlbum(editor);
        });
        Trigger(main()->ActionFileEdit);
    }
    // The comments of the clips the user sees, in order.
    static std::vector<std::string> visibleComments(TAlbEditForm& editor) {
        std::vector<std::string> out;
        for (int i = 0; i < album::MaxItems; ++i) {
            const _tagTAlbumClip& c = editor.Grid()->Clip(i);
            if (c.Panel->isVisible() && !c.FilePath.empty()) out.push_back(c.CommentEdit->text().toStdString());
        }
        return out;
    }
    std::vector<std::string> storedComments() const {
        std::vector<album::AlbumEntry> entries;
        album::ReadAlbum(album::AlbumFilePath(folder), entries);
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(std::string(e.Item.Comment));
        return out;
    }
    static void clickClip(TAlbEditForm& editor, int index) {
        QWidget* overlay = editor.Grid()->Clip(index).Overlay;
        QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->rect().center());
    }

    std::string folder;
};

using Comments = std::vector<std::string>;

TEST_F(AlbumPathTest, EditorShowsItsGridAndDeletesTheClipTheUserSelected) {
    startWithAlbum({{"p1.jpg", "c1"}, {"p2.jpg", "c2"}, {"p3.jpg", "c3"}});
    BoxScript boxes;
    editAlbum(boxes, [&](TAlbEditForm& editor) {
        EXPECT_TRUE(editor.ScrollBox->isVisible()) << "the grid is on screen";
        EXPECT_EQ(visibleComments(editor), (Comments{"c1", "c2", "c3"}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(editor.Grid()->Clip(i).Image->isVisible()) << i;
            EXPECT_FALSE(editor.Grid()->Clip(i).Picture.isNull()) << i;
        }
        clickClip(editor, 1);
        EXPECT_EQ(editor.Grid()->GetSelected(), 1);
        QTest::mouseClick(editor.DelButton, Qt::LeftButton);
        EXPECT_EQ(visibleComments(editor), (Comments{"c1", "c3"}));
        QTest::mouseClick(editor.OkButton, Qt::LeftButton);
        return editor.result();
    });
    EXPECT_EQ(storedComments(), (Comments{"c1", "c3"}));
}

class AlbumCommentTest : public AlbumPathTest, public ::testing::WithParamInterface<std::pair<Desktop, const char*>> {};

TEST_P(AlbumCommentTest, CommentKeepsWhatTheAlbumFileStores) {
    const auto [desktop, kept] = GetParam();
    onDesktop(desktop);
    startWithAlbum({{"p1.jpg", ""}});
    QString shown;
    BoxScript boxes;
    editAlbum(boxes, [&](TAlbEditForm& editor) {
        QLineEdit* comment = editor.Grid()->Clip(0).CommentEdit;
        QTest::mouseClick(comment, Qt::LeftButton);
        typeText(comment, u("Manta マンタと泳いだ日 ok"));
        EXPECT_EQ(comment->text(), u(kept));
        EXPECT_FALSE(noticeShown(editor).isEmpty());
        shown = comment->text();
        QTest::mouseClick(editor.OkButton, Qt::LeftButton);
        return editor.result();
    });
    EXPECT_EQ(storedComments(), (Comments{shown.toStdString()}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, AlbumCommentTest,
                         ::testing::Values(std::pair{kEnglish, "Manta  ok"}, std::pair{kJapanese, "Manta マンタと泳いだ"}),
                         [](const auto& info) { return std::string(info.param.first.name); });

// A movie whose file is broken or gone: the frame chooser shows the cannot-render screen, not
// the one for a missing player, and Choose gives the placeholder.
class BrokenMovieTest : public AlbumPathTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrokenMovieTest, FrameChooserSaysTheMovieCannotBeShown) {
    const bool gone = GetParam();
    startWithAlbum({{"clip.avi", "movie"}});
    if (!gone) writeFile(folders.root() + "/clip.avi", std::string(3000, 'x'));
    BoxScript boxes;
    QString screen, state;
    editAlbum(boxes, [&](TAlbEditForm& editor) {
        EXPECT_TRUE(editor.MovieButton->isEnabled());
        boxes.expectDialog([&](QDialog& d) {
            auto& chooser = dynamic_cast<TMovieEditForm&>(d);
            showAsUser(chooser);
            chooser.activateWindow();
            // The movie is set up when the window becomes active, and its state shows then.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&chooser));
            EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.StatusPanels[2]->text() == LocaleText(549); }));
            screen = chooser.ErrorText;
            state = chooser.StatusPanels[2]->text();
            QTest::mouseClick(chooser.btnAccept, Qt::LeftButton);
            return chooser.result();
        });
        QTest::mouseClick(editor.MovieButton, Qt::LeftButton);
        QTest::mouseClick(editor.OkButton, Qt::LeftButton);
        return editor.result();
    });
    EXPECT_EQ(screen, TMovieEditForm::StatusText(TMovieEditForm::StatusCannotRender));
    EXPECT_NE(screen, TMovieEditForm::StatusText(TMovieEditForm::StatusNoPlayer));
    EXPECT_EQ(state, LocaleText(549));
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenMovieTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Missing" : "Broken"; });

// A double click on a movie in the main window's album view: the desktop's program, or a box
// that says there is none.
class MovieOpenTest : public AlbumPathTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MovieOpenTest, DoubleClickOpensTheMovieOrSaysNoProgramCan) {
    const bool programFound = GetParam();
    startWithAlbum({{"clip.avi", "movie"}});
    const std::string movie = folders.root() + "/clip.avi";
    writeFile(movie, "a movie");
    ClickLogs({1});
    Trigger(main()->ActionToggleLogListAndAlbum);
    ASSERT_NE(main()->Album, nullptr);
    QWidget* overlay = main()->Album->Clip(0).Overlay;
    ASSERT_TRUE(overlay->isVisible());

    QStringList opened;
    shell::setHandler([&](const QString&, const QStringList& args) {
        opened += args;
        return programFound;
    });
    BoxScript boxes;
    if (!programFound)
        boxes.expect(TMovieEditForm::StatusText(TMovieEditForm::StatusNoPlayer) + "\r\n" + QString::fromStdString(movie));
    QTest::mouseDClick(overlay, Qt::LeftButton, {}, overlay->rect().center());
    shell::setHandler(nullptr);
    EXPECT_EQ(opened, QStringList{QString::fromStdString(movie)});
}

INSTANTIATE_TEST_SUITE_P(Desktop, MovieOpenTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ProgramFound" : "NoProgram"; });

} // namespace
