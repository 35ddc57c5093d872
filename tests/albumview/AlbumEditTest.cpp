// The album editor: adding with the 50-item limit, deleting, reordering, comments, the commit
// into the stage and Cancel.
#include "morvane/editors/AlbEditUnit.h"
#include "morvane/editors/MovieEditUnit.h"
#include "morvane/formats/AlbumThumb.h"
#include "morvane/formats/DelFileList.h"

#include "AlbumViewFixture.h"
#include "tests/media/MovieMaker.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <filesystem>

#include <sys/stat.h>

using namespace albumview;
namespace fs = std::filesystem;

namespace {

// Each test opens TAlbEditForm on the stage RecordFolder(-1) and drives its button handlers
// directly; `grid` is the form's album grid.
class AlbumEditTest : public AlbumFixture {
protected:
    // Opens the editor on the stage holding these items, as the record editors do.
    void Open(const std::vector<album::AlbumEntry>& items) {
        stage = RecordFolder(-1);
        // The album is written before the grid is pointed at the stage, so these items are what
        // the grid loads; each of the two calls must return 0.
        WriteAlbumFile(stage, items);
        form = std::make_unique<TAlbEditForm>(nullptr);
        grid = form->Grid();
        grid->SetMode(2);
        ASSERT_EQ(grid->SetAlbumDir(stage), 0);
        ASSERT_EQ(grid->SetAlbumData(-1, 0, nullptr), 0);
        form->FormShow();
        form->FormActivate();
    }
    // n items p1.jpg .. pn.jpg with comments c1 .. cn.
    std::vector<album::AlbumEntry> Pictures(int n, bool onDisk = true) {
        std::vector<album::AlbumEntry> items;
        for (int i = 1; i <= n; ++i) {
            std::string name = "p" + std::to_string(i) + ".jpg";
            // With onDisk false no file is written, which gives 48 entries cheaply where only the
            // count matters. The comments c1 .. cn let Comments show the order.
            std::string path = onDisk ? Picture(name, 32, 24) : Root() + "/" + name;
            items.push_back({path, Item(1, "c" + std::to_string(i), "")});
        }
        return items;
    }
    // The next file dialog chooses these names in the root folder.
    void ExpectChoice(testsupport::BoxScript& script, const QStringList& names) {
        QString root = QString::fromStdString(Root());
        script.expectDialog([root, names](QDialog& d) {
            auto& dialog = dynamic_cast<QFileDialog&>(d);
            // Qt's own dialog is used so selectFile can set the choice. Several names are quoted
            // and joined, as in "n1.jpg" "n2.jpg".
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setDirectory(root);
            dialog.selectFile(names.size() == 1 ? names[0] : "\"" + names.join("\" \"") + "\"");
            return int(QDialog::Accepted);
        });
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        // Only file names are kept, so the expectations do not depend on the temporary root.
        for (int i = 0; i < grid->GetCount(); ++i) out.push_back(fs::path(grid->GetClipPath(i)).filename().string());
        return out;
    }
    void TearDown() override {
        // Deleting the work folder before the form is destroyed means a test that pressed neither
        // OK nor Cancel still leaves no work folder behind.
        if (form) form->DeleteWorkDir();
        form.reset();
    }

    std::string stage;
    std::unique_ptr<TAlbEditForm> form;
    TEditAlbum* grid = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(AlbumEditTest, AddsInFrontOfTheSelectionOrAppendsAtTheEmptyClip) {
    Open(Pictures(5));
    Picture("n1.jpg", 640, 480);
    Picture("n2.jpg", 64, 64);
    Picture("n3.jpg", 64, 64);
    testsupport::BoxScript script;
    // Index 2 is p3, so the added files go in front of it at positions 2 and 3, and the selection
    // stays on 2, now n1.
    grid->SelectClip(2);
    ExpectChoice(script, {"n1.jpg", "n2.jpg"});
    form->AddButtonClick();
    EXPECT_EQ(Paths(), (Names{"p1.jpg", "p2.jpg", "n1.jpg", "n2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"}));
    EXPECT_EQ(grid->GetSelected(), 2);
    EXPECT_EQ(grid->GetClipThumbName(2), "thumb01.jpg");
    EXPECT_EQ(grid->GetClipThumbName(3), "thumb02.jpg");
    // 640 x 480 scales to 224 x 168 in the box.
    EXPECT_EQ(JpegSize(grid->WorkDir + "/thumb01.jpg"), QSize(224, 168));
    EXPECT_EQ(grid->Clip(4).CommentEdit->text(), "c3");
    EXPECT_EQ(form->sbStatus->currentMessage(), "Number of Rec. : 7");

    // Index 7 is the empty clip past the last item, so n3 is appended.
    grid->SelectClip(7);
    ExpectChoice(script, {"n3.jpg"});
    form->AddButtonClick();
    EXPECT_EQ(Paths().back(), "n3.jpg");
    EXPECT_EQ(grid->GetCount(), 8);
}

TEST_F(AlbumEditTest, NeverHoldsMoreThanFiftyItems) {
    Open(Pictures(48, false));
    Picture("n1.jpg", 16, 16);
    Picture("n2.jpg", 16, 16);
    Picture("n3.jpg", 16, 16);
    testsupport::BoxScript script;
    // 48 plus three would be 51, so the whole choice is refused and nothing is added; two more
    // reach exactly 50, which disables Add.
    ExpectChoice(script, {"n1.jpg", "n2.jpg", "n3.jpg"});
    script.expect("Reached maximum record");
    form->AddButtonClick();
    EXPECT_EQ(grid->GetCount(), 48);

    ExpectChoice(script, {"n1.jpg", "n2.jpg"});
    form->AddButtonClick();
    EXPECT_EQ(grid->GetCount(), 50);
    EXPECT_FALSE(form->AddButton->isEnabled());
}

TEST_F(AlbumEditTest, DropsMissingAndDuplicateFilesWithTheirBoxes) {
    Open(Pictures(2));
    Picture("n1.jpg", 16, 16);
    // The file dialog lists only what exists; a name that is no file is what it can still give.
    ASSERT_EQ(::mkfifo((Root() + "/n2.jpg").c_str(), 0600), 0);
    // alias.jpg links to p1.jpg, which is already in the album, so it is refused as the same file.
    fs::create_symlink(Root() + "/p1.jpg", Root() + "/alias.jpg");
    testsupport::BoxScript script;
    ExpectChoice(script, {"n1.jpg", "n2.jpg", "alias.jpg"});
    script.expect("File is not found.\r\n" + QString::fromStdString(Root() + "/n2.jpg"));
    script.expect("You cannot register more than one same image files");
    form->AddButtonClick();
    // Only n1 is added: 2 + 1 = 3.
    EXPECT_EQ(grid->GetCount(), 3);
    EXPECT_EQ(script.shown().at(0).caption, "Album");
}

TEST_F(AlbumEditTest, DeletingListsImportedFilesAndKeepsSharedThumbnails) {
    std::string a = Picture("a.jpg", 16, 16), b = Picture("b.jpg", 16, 16), c = Picture("c.jpg", 16, 16);
    std::string stageFolder = RecordFolder(-1);
    // The thumbnails are placed in the stage before opening; a is marked imported with its own
    // thumbnail, while b and c share thumb02.jpg.
    PictureAt(stageFolder + "/thumb01.jpg", 16, 16);
    PictureAt(stageFolder + "/thumb02.jpg", 16, 16);
    Open({{a, Item(2, "a", "thumb01.jpg", 1)}, {b, Item(2, "b", "thumb02.jpg")}, {c, Item(2, "c", "thumb02.jpg")}});
    ASSERT_TRUE(fs::exists(grid->WorkDir + "/thumb01.jpg"));

    form->DelButtonClick(); // a: imported, own thumbnail
    album::DelFileList list;
    // Deleting an imported item records its path in the work folder's delete list, with its folder
    // as the list's folder.
    ASSERT_EQ(album::ReadDelFileList(grid->DelFileListPath, list), 1);
    EXPECT_EQ(list.Files[0], a);
    EXPECT_EQ(list.Folder, Root());
    EXPECT_FALSE(fs::exists(grid->WorkDir + "/thumb01.jpg"));
    EXPECT_TRUE(fs::exists(stage + "/thumb01.jpg")) << "the stage is not touched before OK";

    form->DelButtonClick(); // b: thumbnail shared with c
    // b's thumbnail stays because c still uses it, and goes once c is deleted.
    EXPECT_TRUE(fs::exists(grid->WorkDir + "/thumb02.jpg"));
    EXPECT_EQ(Paths(), Names{"c.jpg"});
    form->DelButtonClick();
    EXPECT_EQ(grid->GetCount(), 0);
    // With no items left the selection falls to 0 and Delete is disabled.
    EXPECT_EQ(grid->GetSelected(), 0);
    EXPECT_FALSE(form->DelButton->isEnabled());
    EXPECT_FALSE(fs::exists(grid->WorkDir + "/thumb02.jpg"));
    EXPECT_EQ(album::ReadDelFileList(grid->DelFileListPath, list), 1) << "c was not imported";
}

TEST_F(AlbumEditTest, DragAndDropMovesTheItemWithItsFlags) {
    auto items = Pictures(5);
    items[0].Item.ImportFlag = 1;
    Open(items);
    // DropClip moves the item at `from` to index `to`, shifting the items between: 0 to 3 turns c1
    // c2 c3 c4 c5 into c2 c3 c4 c1 c5, selects it and keeps its ImportFlag.
    grid->DropClip(0, 3);
    EXPECT_EQ(Comments(*grid, 5), "c2 c3 c4 c1 c5");
    EXPECT_EQ(grid->GetSelected(), 3);
    EXPECT_EQ(grid->Clip(3).ImportFlag, 1);
    grid->DropClip(4, 1);
    EXPECT_EQ(Comments(*grid, 5), "c2 c5 c3 c4 c1");
    // 5 is the empty clip past the last item and 2 to 2 is no move; none of the three changes the
    // order.
    for (auto [from, to] : {std::pair{1, 5}, {5, 1}, {2, 2}}) grid->DropClip(from, to);
    EXPECT_EQ(Comments(*grid, 5), "c2 c5 c3 c4 c1");
}

TEST_F(AlbumEditTest, OkWritesTheAlbumIntoTheStage) {
    Open(Pictures(2));
    Picture("n1.jpg", 64, 48);
    testsupport::BoxScript script;
    grid->SelectClip(2);
    ExpectChoice(script, {"n1.jpg"});
    form->AddButtonClick();
    // 27 characters are typed, and the album keeps the first 20, up to the first "!".
    grid->Clip(2).CommentEdit->setText(QString::fromUtf8("A very long comment!!indeed"));
    // UpdateDir(-1) writes the album and its thumbnails into the stage and removes the work
    // folder.
    ASSERT_EQ(form->UpdateDir(-1), 0);

    std::vector<album::AlbumEntry> read;
    ASSERT_EQ(album::ReadAlbum(stage + "/quen.alb", read), 3);
    EXPECT_STREQ(read[0].Item.Comment, "c1");
    EXPECT_EQ(read[2].Path, Root() + "/n1.jpg");
    EXPECT_STREQ(read[2].Item.Comment, "A very long comment!");
    EXPECT_STREQ(read[2].Item.ImageIndex, "thumb01.jpg");
    EXPECT_EQ(read[2].Item.Kind, 2);
    EXPECT_TRUE(fs::exists(stage + "/thumb01.jpg"));
    EXPECT_FALSE(fs::exists(grid->WorkDir));
}

TEST_F(AlbumEditTest, CancelLeavesTheStageAndRemovesTheWorkFolder) {
    std::string stageFolder = RecordFolder(-1);
    auto items = Pictures(3);
    WriteAlbumFile(stageFolder, items);
    std::string before = testsupport::readFile(stageFolder + "/quen.alb");
    std::string work;
    testsupport::BoxScript script;
    // The scripted editor deletes an item and answers Cancel, so the stage album must be unchanged
    // and the work folder gone.
    script.expectDialog([&](QDialog& d) {
        auto& editor = dynamic_cast<TAlbEditForm&>(d);
        editor.FormShow();
        work = editor.Grid()->WorkDir;
        editor.DelButtonClick();
        return int(dialogs::mrCancel);
    });
    EXPECT_EQ(RunAlbumEditor(nullptr, stageFolder, 0), dialogs::mrCancel);
    EXPECT_EQ(testsupport::readFile(stageFolder + "/quen.alb"), before);
    EXPECT_FALSE(work.empty());
    EXPECT_FALSE(fs::exists(work));
}

TEST_F(AlbumEditTest, AMovieGetsTheChosenFrameAsItsThumbnail) {
    std::string movie = Root() + "/clip.avi";
    if (!testsupport::MakeTestMovie(movie, 10, 25)) FAIL() << "no MPEG-4 encoder: the libavcodec of packages.txt has it";
    Open(Pictures(1));
    testsupport::BoxScript script;
    grid->SelectClip(1);
    ExpectChoice(script, {"clip.avi"});
    // It starts true so the check fails if the chooser never opens.
    bool cancelOffered = true;
    script.expectDialog([&](QDialog& d) {
        auto& chooser = dynamic_cast<TMovieEditForm&>(d);
        // While a movie is being added the chooser must not offer Cancel.
        cancelOffered = !chooser.btnCancel->isHidden();
        chooser.FormActivate();
        // Pending events run after FormActivate, before Accept is pressed.
        QApplication::processEvents();
        chooser.btnAcceptClick();
        return chooser.result();
    });
    form->AddButtonClick();
    EXPECT_FALSE(cancelOffered);
    ASSERT_EQ(grid->GetCount(), 2);
    EXPECT_EQ(grid->GetClipThumbName(1), "thumb01.jpg");
    // The added thumbnail is fitted to the box, while the movie button later stores the frame at
    // 64 x 48.
    EXPECT_EQ(JpegSize(grid->WorkDir + "/thumb01.jpg"), QSize(224, 168));
    EXPECT_TRUE(form->MovieButton->isEnabled());

    // The movie button stores a new frame at the movie's own size.
    script.expectDialog([&](QDialog& d) {
        auto& chooser = dynamic_cast<TMovieEditForm&>(d);
        chooser.FormActivate();
        QApplication::processEvents();
        // The last frame is picked before accepting.
        chooser.btnLastClick();
        chooser.btnAcceptClick();
        return chooser.result();
    });
    form->MovieButtonClick();
    EXPECT_EQ(JpegSize(grid->WorkDir + "/thumb01.jpg"), QSize(64, 48));
}

} // namespace
