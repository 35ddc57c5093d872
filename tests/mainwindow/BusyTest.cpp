// The busy bracket: which wait window stands, which windows it disables and enables again,
// boxes over it, and when progress steps let events run.
#include "morvane/core/LogBook.h"
#include "morvane/mainwindow/SplashUnit.h"
#include "morvane/mainwindow/WorkingUnit.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class BusyTest : public MainWindowTest {
protected:
    void SetUp() override {
        withHelpFolder();
        ASSERT_TRUE(start());
        idle();
        ASSERT_EQ(main()->BusyLevel, 0);
    }
    void TearDown() override {
        delete ConfigForm;
        ConfigForm = nullptr;
        MainWindowTest::TearDown();
    }
};

TEST_F(BusyTest, TheWorkingWindowEnablesExactlyTheWindowsItDisabled) {
    ConfigForm = new QWidget;
    GraphForm->setEnabled(false);
    main()->BeginWork();
    ASSERT_NE(main()->WorkingForm, nullptr);
    EXPECT_EQ(main()->SplashForm, nullptr);
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_FALSE(ConfigForm->isEnabled());
    main()->EndWork(true);
    EXPECT_EQ(main()->WorkingForm, nullptr);
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_TRUE(ConfigForm->isEnabled());
    EXPECT_FALSE(GraphForm->isEnabled()); // it was disabled before the window came
}

TEST_F(BusyTest, BracketsNestAndOnlyTheOutermostShowsAndEnds) {
    main()->BeginWork();
    TWorkingForm* first = main()->WorkingForm;
    main()->BeginWork();
    EXPECT_EQ(main()->WorkingForm, first);
    main()->EndWork(true);
    EXPECT_EQ(main()->WorkingForm, first);
    EXPECT_FALSE(main()->isEnabled());
    main()->EndWork(true);
    EXPECT_EQ(main()->WorkingForm, nullptr);
    main()->EndWork(true); // unpaired: ignored
    EXPECT_EQ(main()->BusyLevel, 0);
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(BusyTest, EndingTheOutermostBracketEmptiesWork) {
    const std::string work = folders.programDir() + "/Work/";
    std::filesystem::create_directories(work);
    writeFile(work + "GraphBmp.bmp", "x");
    main()->BeginWork();
    main()->EndWork(false);
    EXPECT_TRUE(std::filesystem::exists(work + "GraphBmp.bmp"));
    main()->BeginWork();
    main()->EndWork(true);
    EXPECT_FALSE(std::filesystem::exists(work + "GraphBmp.bmp"));
    EXPECT_TRUE(std::filesystem::is_directory(work));
}

// A log book that lies in the work folder (as an older setting could put it there) keeps its
// tables through the emptying at the end of every busy level and through the close.
TEST_F(BusyTest, EmptyingWorkNeverTakesTheOpenBooksTables) {
    const std::string work = folders.programDir() + "/Work/";
    for (const std::string& book : {work, work + "Book/"}) {
        SCOPED_TRACE(book);
        std::filesystem::create_directories(book);
        main()->SetLogFolder(book);
        idle();
        ASSERT_EQ(main()->LogDir(), book);
        main()->BeginWork();
        main()->EndWork(true);
        EXPECT_TRUE(std::filesystem::exists(book + "LogNx.db"));
        EXPECT_TRUE(std::filesystem::exists(book + "DiaNx.db"));
    }
    ASSERT_TRUE(main()->close());
    EXPECT_TRUE(std::filesystem::exists(work + "Book/LogNx.db"));
    EXPECT_TRUE(std::filesystem::exists(work + "Book/LogNx.nxb"));
}

TEST_F(BusyTest, ABoxHidesTheWaitWindowWhileItIsUp) {
    main()->BeginWork();
    bool visibleDuringBox = true;
    msgbox::setHandler([&](const msgbox::Request& r) {
        visibleDuringBox = main()->WorkingForm->isVisible();
        EXPECT_EQ(r.caption, "QUENTARO GRAPH Nx");
        EXPECT_EQ(r.text, "0"); // an id outside the catalogue
        return msgbox::IDOK;
    });
    main()->ShowMessageBox(648, 0, msgbox::MB_OK);
    installStrictBoxes();
    EXPECT_FALSE(visibleDuringBox);
    EXPECT_TRUE(main()->WorkingForm->isVisible());
    main()->EndWork(true);
}

// Every box the main window's services show while the working window disables it (the backup's
// questions at the close among them) belongs to the main window and stands over it.
TEST_F(BusyTest, BoxesUnderTheWaitWindowBelongToTheMainWindow) {
    const struct {
        const char* name;
        std::function<void()> show;
    } cases[] = {
        {"a catalogue text", [this] { main()->ShowMessageBox(639, 0, msgbox::MB_YESNO); }},
        {"a catalogue text with its caption", [this] { main()->ShowMessageBoxCaption(529, "Backup", msgbox::MB_OK); }},
        {"the log book's own text", [this] { main()->LogBook->ShowTextBox("Rebuild?", msgbox::MB_YESNO); }},
    };
    main()->BeginWork();
    ASSERT_FALSE(main()->isEnabled());
    for (const auto& c : cases) {
        BoxScript boxes;
        boxes.expect("");
        c.show();
        ASSERT_EQ(boxes.shown().size(), 1u) << c.name;
        EXPECT_EQ(boxes.shown()[0].owner, main()) << c.name;
    }
    main()->EndWork(true);
}

TEST_F(BusyTest, ProgressAndTextReachTheWaitWindow) {
    main()->BeginWork();
    main()->SetWorkMessage("Sorting ...");
    EXPECT_EQ(main()->WorkingForm->lbl_Info->text(), "Sorting ...");
    main()->SetProgressMax(-1);
    EXPECT_TRUE(main()->WorkingForm->ProgressBar->isHidden());
    main()->SetProgressMax(10);
    EXPECT_FALSE(main()->WorkingForm->ProgressBar->isHidden());
    for (int i = 1; i <= 4; ++i) {
        main()->StepProgress(4);
        EXPECT_EQ(main()->ProgressStepCount, i);
    }
    main()->StepProgress(4); // the fifth call lets events run and starts counting anew
    EXPECT_EQ(main()->ProgressStepCount, 0);
    EXPECT_EQ(main()->WorkingForm->ProgressBar->value(), 5);
    main()->EndWork(true);
    main()->SetWorkMessage("nothing to show it"); // no window: no effect
}

// How often they do on a clock is ProgressPace's; here the window's steps let a waiting message
// through once the count is passed, and the bar shows where they did.
TEST_F(BusyTest, ProgressStepsLetMessagesThroughOnceTheCountIsPassed) {
    main()->BeginWork();
    main()->SetProgressMax(20000);
    bool delivered = false;
    QMetaObject::invokeMethod(main(), [&] { delivered = true; }, Qt::QueuedConnection);
    for (int i = 0; i < 4; ++i) {
        main()->StepProgress(4);
        EXPECT_FALSE(delivered) << "step " << i + 1;
    }
    main()->StepProgress(4);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(main()->WorkingForm->ProgressBar->value(), 5);
    main()->EndWork(true);
}

} // namespace
