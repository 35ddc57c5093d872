// The HTML dialog's choices with every box and dialog scripted, and the actions' hand-off.
#include "common/LoGrAl.h"
#include "common/Qncommon.h"
#include "morvane/graph/html/HTMLAction.h"
#include "morvane/graph/html/HTMLUnit.h"
#include "html/HtmlFixtures.h"
#include "platform/sys/gui/Shell.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace htmltest;
using testsupport::BoxScript;
namespace fs = std::filesystem;

namespace {

// Each test gets fresh temporary Work and Log folders and a CommonData pointing at them. logs
// holds the records the form is built over.
class HtmlFormTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        // Expected titles such as "2008/07/21(Mon)" depend on this date format and separator being
        // set before any form is built.
        SetShortDateFormat("yyyy/mm/dd");
        SetDateSeparator('/');
        shell::setUrlOpenerAvailable(true); // help can be shown: no notice
        data = std::make_unique<CommonData>(4, 1033);
        data->WorkFolder = folders.makeDir("Work");
        data->LogFolder = folders.makeDir("Log");
    }
    // Clearing the handler stops the lambda in PreviewOpensThePageInTheBrowser from being called
    // after the test ends. That lambda captures a local list by reference.
    void TearDown() override { shell::setHandler({}); }

    // n logs with IDs 1..n; graph pictures and albums as asked.
    void prepare(int n, bool graphs, bool albums) {
        // Clearing first lets a test call prepare twice. Files from the earlier call stay on disk,
        // so SeveralLogsWithoutAlbumsOrGraphs deletes the Graph files itself.
        logs.clear();
        for (int id = 1; id <= n; ++id) {
            logs.push_back(makeLog(id));
            // In these tests the graph choice follows these Graph<id>.bmp files in Work: once they
            // are removed, the graph box is disabled.
            if (graphs) writeBitmap(data->WorkFolder + "/Graph" + std::to_string(id) + ".bmp");
            if (albums) writeAlbum(data->LogFolder, id, false, 1);
        }
    }
    // Record kind 0 makes the form read the pointer as dive logs. logs must already hold at least
    // n records, so prepare is called first.
    std::unique_ptr<THTMLForm> form(int n) {
        return std::make_unique<THTMLForm>(nullptr, n, logs.data(), 0, data.get());
    }

    std::unique_ptr<CommonData> data;
    std::vector<_tagDIVELOGSTRUCT> logs;
};

// sendEvent delivers the press synchronously, so the widget's press handling has run before the
// next line. No release event follows.
void press(QWidget* widget) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(HtmlFormTest, OneLogOffersTheLayoutsOfItsContents) {
    prepare(1, true, true);
    auto f = form(1);
    EXPECT_EQ(f->objectName(), "HTMLForm");
    EXPECT_TRUE(f->GraphCheckBox->isChecked());
    EXPECT_TRUE(f->PictureCheckBox->isChecked());
    EXPECT_EQ(f->ShownLayouts(), (std::vector<int>{LoGrAl::LoGrAl, LoGrAl::LoAlGr}));
    EXPECT_EQ(f->Layout, LoGrAl::LoGrAl);
    EXPECT_EQ(f->TitleEdit->text().toStdString(), "2008/07/21(Mon) - 1 DiveNo.101 - Point1[Loc]");

    press(f->findChild<QWidget*>("LoAlGrImage")); // the picture selects its panel
    EXPECT_EQ(f->Layout, LoGrAl::LoAlGr);
    // The chosen panel is drawn sunken while the other loses its frame; that is how the selection
    // is shown.
    EXPECT_EQ(f->findChild<QFrame*>("LoAlGrPanel")->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(f->findChild<QFrame*>("LoGrAlPanel")->frameShape(), QFrame::NoFrame);

    // Unticking pictures drops every layout that contains an album, and the one layout left is
    // selected without a click.
    f->PictureCheckBox->click();
    EXPECT_EQ(f->ShownLayouts(), std::vector<int>{LoGrAl::LoGr});
    EXPECT_EQ(f->Layout, LoGrAl::LoGr);
    press(f->findChild<QWidget*>("LoGrPanel")); // no alternatives: a click changes nothing
    EXPECT_EQ(f->Layout, LoGrAl::LoGr);
}

// Three logs with graphs but without albums: the title falls back to a fixed text, and the picture
// box is unticked and disabled.
TEST_F(HtmlFormTest, SeveralLogsWithoutAlbumsOrGraphs) {
    prepare(3, true, false);
    auto f = form(3);
    EXPECT_EQ(f->TitleEdit->text(), "Diving Log");
    EXPECT_FALSE(f->PictureCheckBox->isChecked());
    EXPECT_FALSE(f->PictureCheckBox->isEnabled());
    EXPECT_EQ(f->ShownLayouts(), (std::vector<int>{LoGrAl::MLoGr, LoGrAl::MLoGr2}));
    EXPECT_EQ(f->Layout, LoGrAl::MLoGr);
    f->LayoutClick(LoGrAl::MLoGr2);
    EXPECT_EQ(f->Layout, LoGrAl::MLoGr2);
    f->LayoutClick(LoGrAl::MAlGr2); // not shown: ignored
    EXPECT_EQ(f->Layout, LoGrAl::MLoGr2);

    // prepare does not delete the first call's Graph files, so they are removed here before a form
    // that must see no graphs is built.
    for (int id = 1; id <= 3; ++id) fs::remove(data->WorkFolder + "/Graph" + std::to_string(id) + ".bmp");
    prepare(2, false, false);
    auto g = form(2);
    EXPECT_FALSE(g->GraphCheckBox->isEnabled());
    EXPECT_EQ(g->ShownLayouts(), std::vector<int>{LoGrAl::MLo});
    // MLo was the only layout offered, so unticking the log box leaves no content: Layout becomes
    // 0 and both save and preview are disabled.
    g->LogCheckBox->click();
    EXPECT_EQ(g->Layout, 0);
    EXPECT_FALSE(g->SaveButton->isEnabled());
    EXPECT_FALSE(g->PreviewBtn->isEnabled());
}

TEST_F(HtmlFormTest, TripHidesTheGraph) {
    const _tagTRAVELLOGSTRUCT trip = makeTrip(5);
    writeAlbum(data->LogFolder, 5, true, 1);
    // Record kind 1 makes the form read the pointer as one trip record rather than as logs.
    THTMLForm f(nullptr, 1, &trip, 1, data.get());
    EXPECT_EQ(f.LogCheckBox->text(), "Trip Summary");
    EXPECT_TRUE(f.GraphCheckBox->isHidden());
    EXPECT_EQ(f.ShownLayouts(), std::vector<int>{LoGrAl::LoAl});
    f.LogCheckBox->click();
    EXPECT_EQ(f.ShownLayouts(), std::vector<int>{LoGrAl::Al});
    // The suggested name and the title are built from the trip's start and end dates set by
    // makeTrip.
    EXPECT_EQ(f.SuggestedFileName(), "travel-20080720-20080727.htm");
    EXPECT_EQ(f.TitleEdit->text().toStdString(), "Trip 2008/07/20(Sun) - 2008/07/27(Sun)");
}

TEST_F(HtmlFormTest, SuggestedNameAndPictureBox) {
    prepare(1, false, false);
    // makeLog sets no time, so the date is followed by 0000, as FormatDateTime("yyyymmdd-hhnn")
    // also gives in the table tests.
    EXPECT_EQ(form(1)->SuggestedFileName(), "dive-20080721-0000.htm");
    // A 300 by 100 picture in a 73 by 73 box keeps its 3:1 shape as 73 by 25 (73/3 is about 24.3),
    // and turned on its side it is 25 by 73. A 50 by 60 picture, which already fits, is given the
    // whole box.
    EXPECT_EQ(THTMLForm::BackImageBox(300, 100, 73, 73), QSize(73, 25));
    EXPECT_EQ(THTMLForm::BackImageBox(100, 300, 73, 73), QSize(25, 73));
    EXPECT_EQ(THTMLForm::BackImageBox(50, 60, 73, 73), QSize(73, 73));
}

TEST_F(HtmlFormTest, SaveWritesThePageWithTheChosenColour) {
    prepare(1, true, false);
    const std::string target = folders.makeDir("pages") + "/mine";
    // The script answers modal dialogs and file choosers queued in the order they are expected:
    // the HTML form, the colour dialog that ColorButton opens, then the save-file request.
    BoxScript script;
    script.expectDialog([](QDialog& d) {
        auto& f = static_cast<THTMLForm&>(d);
        f.ColorRadioButton->click();
        f.ColorButton->click();
        f.SaveButton->click();
        // Returning the form's own result lets the Save click decide what ShowHTMLDialog reports.
        return f.result();
    });
    script.expectDialog([](QDialog& d) {
        static_cast<QColorDialog&>(d).setCurrentColor(QColor(255, 0, 0));
        return int(QDialog::Accepted);
    });
    // The typed path has no extension, so the page is read back from that path plus ".htm".
    script.expectFile(QString::fromStdString(target));
    EXPECT_EQ(ShowHTMLDialog(nullptr, logs.data(), 1, data.get()), dialogs::mrOk);
    const std::string page = testsupport::readFile(target + ".htm");
    // The red picked in the colour dialog appears as lower-case hex in the body tag. The
    // Graph1.bmp from prepare is referenced as a JPEG beside the page.
    EXPECT_NE(page.find("<BODY BGCOLOR=\"#ff0000\">"), std::string::npos);
    EXPECT_NE(page.find("<IMG SRC=\"Graph1.jpg\""), std::string::npos);
}

// ".htm" and ".HTML" endings are kept. Any other ending, including a dotted version such as "2.5"
// or ".txt", gets ".htm" appended. A name that is only ".htm" is not treated as having an
// extension.
TEST(HtmlPageName, EveryPageWrittenEndsInHtm) {
    const std::pair<const char*, const char*> cases[] = {
        {"/p/mine", "/p/mine.htm"},          {"/p/Red Sea 2.5", "/p/Red Sea 2.5.htm"},
        {"/p/trip v1.2", "/p/trip v1.2.htm"}, {"/p/page.htm", "/p/page.htm"},
        {"/p/page.HTML", "/p/page.HTML"},     {"/p/notes.txt", "/p/notes.txt.htm"},
        {"/p/.htm", "/p/.htm.htm"},
    };
    for (const auto& [typed, written] : cases) EXPECT_EQ(THTMLForm::PageFileName(typed), written) << typed;
}

// A name with a dot of its own is written with ".htm"; once that file exists the user is asked
// about it, No offers the dialog again and Yes replaces it. The file named as typed is left alone.
TEST_F(HtmlFormTest, ANameWithADotGetsHtmAndTheQuestionIsAboutThatFile) {
    prepare(1, false, false);
    const std::string typed = folders.makeDir("pages") + "/Red Sea 2.5";
    const std::string written = typed + ".htm";
    // This file sits at the typed path itself. The test ends by checking that it is untouched,
    // since the page goes to the ".htm" name.
    testsupport::writeFile(typed, "not a page");
    // Clicks Save inside the modal form and closes it with whatever result the save produced.
    const auto save = [](QDialog& d) {
        static_cast<THTMLForm&>(d).SaveButton->click();
        return d.result();
    };
    {
        BoxScript script;
        script.expectDialog(save).expectFile(QString::fromStdString(typed));
        EXPECT_EQ(ShowHTMLDialog(nullptr, logs.data(), 1, data.get()), dialogs::mrOk);
    }
    EXPECT_NE(testsupport::readFile(written).find("<HTML>"), std::string::npos);
    // Putting marker text in place lets the next block show that answering No leaves the existing
    // page alone.
    testsupport::writeFile(written, "an earlier page");
    {
        BoxScript script;
        // The question names the ".htm" file, not the typed one. No must reopen the file chooser,
        // which the empty expectFile then cancels.
        script.expectDialog(save)
            .expectFile(QString::fromStdString(typed))
            .expect(QString::fromStdString(written + " already exists."), msgbox::IDNO)
            .expectFile(QString());
        EXPECT_NE(ShowHTMLDialog(nullptr, logs.data(), 1, data.get()), dialogs::mrOk);
        // The reopened chooser starts at the ".htm" path. The first chooser ran without its own
        // overwrite confirmation, so the scripted question is the only one asked.
        ASSERT_GE(script.fileRequests().size(), 2u);
        EXPECT_EQ(script.fileRequests()[1].directory, QString::fromStdString(written));
        EXPECT_FALSE(script.fileRequests()[0].confirmOverwrite);
    }
    EXPECT_EQ(testsupport::readFile(written), "an earlier page");
    {
        BoxScript script;
        script.expectDialog(save)
            .expectFile(QString::fromStdString(typed))
            .expect(QString::fromStdString(written + " already exists."), msgbox::IDYES);
        EXPECT_EQ(ShowHTMLDialog(nullptr, logs.data(), 1, data.get()), dialogs::mrOk);
    }
    EXPECT_NE(testsupport::readFile(written).find("<HTML>"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(typed), "not a page");
}

TEST_F(HtmlFormTest, FailedSaveAndCancelledPictureKeepTheDialogOpen) {
    prepare(1, false, false);
    auto f = form(1);
    BoxScript script;
    // The folder "none" does not exist, so creating the page fails and the failure message box is
    // expected.
    script.expectFile(QString::fromStdString(folders.root() + "/none/page.htm"));
    script.expect("File creation failed");
    f->SaveButton->click();
    // A result of 0 means the failed save did not close the dialog.
    EXPECT_EQ(f->result(), 0);

    // Cancelling the picture chooser, shown by the empty path, clears the earlier picture. With no
    // picture, PageInput falls back to no background even though the picture button is still
    // chosen.
    f->PictureRadioButton->click();
    f->BackPicturePath = "/old.jpg";
    script.expectFile(QString());
    f->PictureButton->click();
    EXPECT_TRUE(f->BackPicturePath.empty());
    EXPECT_EQ(f->PageInput().BackgroundMode, html::Background::None);
}

// The background choices without a caption of their own have names a screen reader says, in
// the dialog's language, and the picture chooser offers PNG pictures, which the page takes.
TEST_F(HtmlFormTest, BackgroundChoicesHaveNamesAndThePictureChooserOffersPng) {
    prepare(1, false, false);
    const std::string png = folders.root() + "/back.png";
    // The picture is fully transparent; it must still be accepted as a background picture.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
    const struct {
        int lcid;
        const char* colour;
        const char* image;
        const char* pngType;
    } cases[] = {{1033, "Background color", "Background image", "PNG File (*.png)"},
                 {1041, "背景色", "背景画像", "PNG ファイル (*.png)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcid);
        // The form reads the language from CommonData when it is built, so the language is set
        // before form(1).
        data->LanguageId = c.lcid;
        auto f = form(1);
        EXPECT_EQ(f->ColorRadioButton->accessibleName(), QString::fromUtf8(c.colour));
        EXPECT_EQ(f->PictureRadioButton->accessibleName(), QString::fromUtf8(c.image));
        f->PictureRadioButton->click();
        BoxScript script;
        script.expectFile(QString::fromStdString(png));
        f->PictureButton->click();
        ASSERT_EQ(script.fileRequests().size(), 1u);
        // The chooser's filter is a ";;"-separated list. The first entry must already include
        // *.png, and one entry must be the PNG filter in the dialog's language.
        const QStringList types = script.fileRequests()[0].filter.split(QStringLiteral(";;"));
        ASSERT_FALSE(types.isEmpty());
        EXPECT_TRUE(types.first().contains(QStringLiteral("*.png"))) << types.first().toStdString();
        EXPECT_TRUE(types.contains(QString::fromUtf8(c.pngType))) << types.join(" | ").toStdString();
        EXPECT_EQ(f->BackPicturePath, png);
        EXPECT_EQ(f->PageInput().BackgroundMode, html::Background::Picture);
    }
}

TEST_F(HtmlFormTest, PreviewOpensThePageInTheBrowser) {
    prepare(1, true, false);
    QStringList opened;
    // Instead of starting a program, the handler records the arguments. The page path is expected
    // as the argument, with no program name.
    shell::setHandler([&](const QString& program, const QStringList& args) {
        EXPECT_TRUE(program.isEmpty());
        opened << args;
        return true;
    });
    const std::string preview = data->WorkFolder + "/HTML";
    {
        auto f = form(1);
        f->PreviewBtn->click();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].toStdString(), preview + "/LOG.HTM");
        EXPECT_TRUE(fs::exists(preview + "/Graph1.jpg"));
        EXPECT_EQ(f->result(), 0);
    }
    EXPECT_FALSE(fs::exists(preview)); // the dialog takes its preview with it

    // A plain file where the preview folder goes makes creating that folder fail.
    testsupport::writeFile(preview, "a file where the folder should be");
    auto f = form(1);
    BoxScript script;
    script.expect("New folder creation failed");
    f->PreviewBtn->click();
    EXPECT_EQ(opened.size(), 1); // no browser for a page that was not written
    // With PreviewDir cleared, the form has no preview to take with it when it is destroyed, and
    // the preview path is the test's plain file.
    f->PreviewDir.clear();
}

namespace {

// Each host call adds one letter to calls: B begin, M graph pictures, e or E EndWork(true) or
// EndWork(false), O open, D dialog, C close, W empty Work. A test then checks the whole call order
// as one string.
class FakeHost : public THTMLActionHost {
public:
    QWidget* Owner() override { return nullptr; }
    std::vector<int> SelectedLogIds() override { return selected; }
    void BeginWork() override { calls += "B"; }
    void EndWork(bool clean) override { calls += clean ? "e" : "E"; }
    int MakeGraphPictures() override {
        calls += "M";
        return pictures;
    }
    // Ids above 100 stand for logs that can no longer be fetched, so the action must leave them
    // out.
    bool FetchLog(int id, _tagDIVELOGSTRUCT& record) override {
        if (id > 100) return false;
        record = makeLog(id);
        return true;
    }
    bool FetchCurrentTrip(_tagTRAVELLOGSTRUCT& record) override {
        if (!hasTrip) return false;
        record = makeTrip(3);
        return true;
    }
    CommonData* OpenCommonData() override {
        calls += "O";
        return open;
    }
    void CloseCommonData(CommonData*) override { calls += "C"; }
    void EmptyWorkFolder() override { calls += "W"; }
    // Captures the count, the kind and, for logs, the first record's ID, then returns mrCancel.
    int RunDialog(const void* records, int count, int kind, const CommonData*) override {
        calls += "D";
        shownCount = count;
        shownKind = kind;
        if (kind == 0 && count > 0) firstId = static_cast<const _tagDIVELOGSTRUCT*>(records)[0].ID;
        return dialogs::mrCancel;
    }

    std::vector<int> selected;
    int pictures = 0;
    bool hasTrip = true;
    // open stays null unless a test sets it. The busy case relies on OpenCommonData returning
    // null.
    CommonData* open = nullptr;
    std::string calls;
    int shownCount = -1, shownKind = -1, firstId = 0;
};

} // namespace

TEST_F(HtmlFormTest, LogActionHandsOverTheFoundLogs) {
    FakeHost host;
    host.open = data.get();
    // FetchLog fails for id 200, so two logs remain. The first log handed over is id 4, which
    // shows the selection order is kept.
    host.selected = {4, 200, 2};
    ActionFileHTMLExecute(host);
    // The order is: begin work, graph pictures, EndWork(false), open, dialog, close, then empty
    // Work.
    EXPECT_EQ(host.calls, "BMEODCW");
    EXPECT_EQ(host.shownCount, 2); // the log that is gone is left out
    EXPECT_EQ(host.firstId, 4);

    FakeHost tooMany;
    // With nine logs selected, the action returns before making any host call.
    tooMany.selected = std::vector<int>(9, 1);
    ActionFileHTMLExecute(tooMany);
    EXPECT_EQ(tooMany.calls, "");

    FakeHost noRoom;
    noRoom.selected = {1};
    // A negative result from MakeGraphPictures ends the action after EndWork(true), with no dialog
    // and no emptying of Work.
    noRoom.pictures = -18;
    ActionFileHTMLExecute(noRoom);
    EXPECT_EQ(noRoom.calls, "BMe");

    FakeHost busy; // a record is already open: no dialog, Work still emptied
    busy.selected = {1};
    ActionFileHTMLExecute(busy);
    EXPECT_EQ(busy.calls, "BMEOW");
}

TEST_F(HtmlFormTest, TripActionNeedsACurrentTrip) {
    FakeHost host;
    host.open = data.get();
    ActionFileHTMLTravelExecute(host);
    // The trip action makes no graph pictures and does not empty Work. Kind 1 tells the dialog the
    // record is a trip.
    EXPECT_EQ(host.calls, "ODC");
    EXPECT_EQ(host.shownKind, 1);

    FakeHost none;
    none.hasTrip = false;
    none.open = data.get();
    // Without a current trip, the action does nothing, not even opening common data.
    ActionFileHTMLTravelExecute(none);
    EXPECT_EQ(none.calls, "");
}
