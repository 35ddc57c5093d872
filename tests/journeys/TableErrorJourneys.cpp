// Errors of the log book's tables as the user meets them, on an English and on a Japanese
// desktop: a table file removed under the running program is named in the program's language
// with its path, every later action that needs the table says so with the same box instead of
// doing nothing, and an error at the end of a busy level is a box, never the program's end.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/editors/LogEditUnit.h"
#include "platform/sys/gui/Application.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

class TableErrorJourneys : public Journey, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Journey::SetUp();
    }
    std::string logTablePath() const { return logDir() + "LogNx.db"; }
    // The box the user is to see for the log table gone: the catalogue's words, with the path.
    QString missingText() const {
        QString text = LocaleText(catalogue::Added::TableMissing);
        text.replace(QStringLiteral("%s"), QString::fromStdString(logTablePath()));
        return text;
    }
    void expectErrorBox(const QString& text) {
        ASSERT_FALSE(boxes.shown().empty());
        const msgbox::Request& box = boxes.shown().back();
        EXPECT_EQ(box.text.toStdString(), text.toStdString());
        EXPECT_EQ(box.caption, MorvaneApplication::title());
        EXPECT_TRUE(box.flags & msgbox::MB_ICONHAND);
    }
};

TEST_P(TableErrorJourneys, ATableRemovedUnderTheProgramIsNamedAndEveryActionThatNeedsItSaysSo) {
    ClickLogs({2});
    Settle();
    const std::string kept = readFile(logTablePath());
    fs::remove(logTablePath());

    // The editor's end reads the tables again and finds the file gone.
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) { Click(f.CancelButton); }));
    boxes.expect(missingText());
    Trigger(main()->ActionFileLogNew);
    ASSERT_NO_FATAL_FAILURE(expectErrorBox(missingText()));
    // In the program's language: the table layer's English stays out of a Japanese box.
    EXPECT_EQ(boxes.shown().back().text.contains(QStringLiteral("does not exist")), GetParam().codePage != 932);

    // Each later action that needs the log table tells the user why it does nothing.
    for (QAction* action : {main()->ActionFileEdit, main()->ActionFileMoveLog, main()->ActionFilePrintLog,
                            main()->ActionFileHTML}) {
        SCOPED_TRACE(action->objectName().toStdString());
        const size_t before = boxes.shown().size();
        boxes.expect(missingText());
        ClickToolButton(action);
        ASSERT_EQ(boxes.shown().size(), before + 1);
        ASSERT_NO_FATAL_FAILURE(expectErrorBox(missingText()));
        EXPECT_TRUE(main()->isVisible());
        EXPECT_TRUE(main()->isEnabled());
    }

    // The file back in its place: the next edit opens the table again and runs.
    writeFile(logTablePath(), kept);
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        EXPECT_EQ(f.LogId(), 2);
        Click(f.CancelButton);
    }));
    ClickToolButton(main()->ActionFileEdit);
    EXPECT_TRUE(main()->LogTable().Active());
}

// The edit takes the found log out of the search, and the log table is left with a row it
// cannot store (a row begun with the key of another log, as a failed write leaves it):
// switching the search off fails, and so does the end of the edit's busy level after it. The
// user sees the one error in the box, and the program goes on.
TEST_P(TableErrorJourneys, AnErrorAtTheEndOfABusyLevelIsShownAndTheProgramLives) {
    ExpectSearchOfDiveNos("9", "9");
    Trigger(main()->ActionViewSearchLog);
    ASSERT_EQ(listedIds(), std::vector<int>{book::kErrorDive});
    ClickLogs({book::kErrorDive});
    boxes.expectDialog(OnDialog<TLogEditForm>([this](TLogEditForm& f) {
        TypeInto(f.Edit(logedit::DiveNo), "99");
        Click(f.OkButton);
        db::TTable& logs = main()->LogTable();
        logs.Append();
        logs.FieldByName("ID").SetAsInteger(2);
    }));
    boxes.expect(QString()); // the table layer's own words for a key already taken
    ClickToolButton(main()->ActionFileEdit);
    Settle();
    ASSERT_EQ(boxes.shown().size(), 1u) << "one error, one box";
    EXPECT_TRUE(boxes.shown().back().flags & msgbox::MB_ICONHAND);
    EXPECT_EQ(Fetch("LogNx.db", book::kErrorDive).FieldByName("DiveNo").AsInteger(), 99);
    EXPECT_TRUE(main()->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_EQ(main()->BusyLevel, 0);
    EXPECT_EQ(main()->WorkingForm, nullptr) << "the wait window is gone";

    // The program goes on: the next edit runs.
    ClickLogs({2});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        EXPECT_EQ(f.LogId(), 2);
        Click(f.CancelButton);
    }));
    ClickToolButton(main()->ActionFileEdit);
}

INSTANTIATE_TEST_SUITE_P(Desktops, TableErrorJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
