// The log list's keys after the program was busy: a sort by a click on a column heading and
// the delete of a log show the "Working.." window, which disables the main window; when it
// goes, the arrow keys and End move in the list again without a click on a row first. So do
// they straight after the start, whose splash window kept the main window disabled, in both
// languages.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "morvane/editors/LogEditUnit.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace journeys {
namespace {

class ListKeyJourneys : public Journey {
protected:
    void SetUp() override {
        if (desktop_) OnDesktop(*desktop_);
        Journey::SetUp();
        // The user works in the main window.
        main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return main()->isActiveWindow(); }));
    }

    // A key as the keyboard gives it: to the control with the focus, or to the active window
    // when no control has it.
    static void Press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "no window takes the keys";
        QTest::keyClick(target, key);
        pump::runIdleUntilDone();
    }

    void ClickHeading(const QString& caption) {
        const int column = columnOf(caption);
        ASSERT_GE(column, 0) << caption.toStdString() << " is not a column";
        QHeaderView* header = list().header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }

    int LogAtRow(int row) const { return list().Row(row)->Data.logId; }

    // From the highlighted row: Down to the next, End to the last, Up to the one before it,
    // Home to the first.
    void ExpectKeysMoveFrom(int row) {
        ASSERT_EQ(HighlightedLog(), LogAtRow(row));
        ASSERT_LT(row + 1, list().RowCount());
        Press(Qt::Key_Down);
        EXPECT_EQ(HighlightedLog(), LogAtRow(row + 1)) << "Down did not move the selection";
        Press(Qt::Key_End);
        const int last = list().RowCount() - 1;
        EXPECT_EQ(HighlightedLog(), LogAtRow(last)) << "End did not go to the last row";
        Press(Qt::Key_Up);
        EXPECT_EQ(HighlightedLog(), LogAtRow(last - 1)) << "Up did not move the selection";
        Press(Qt::Key_Home);
        EXPECT_EQ(HighlightedLog(), LogAtRow(0)) << "Home did not go to the first row";
        EXPECT_EQ(list().SelectedCount(), 1);
    }

    // Down from the highlighted row moves the selection to the next one (Up from the last row
    // to the one before it), with no click on a row before.
    void ExpectAnArrowKeyMoves(const char* after) {
        SCOPED_TRACE(after);
        const int log = HighlightedLog();
        ASSERT_NE(log, 0) << "no row is highlighted";
        const int row = rowOf(log);
        const bool last = row + 1 == list().RowCount();
        Press(last ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(HighlightedLog(), LogAtRow(last ? row - 1 : row + 1))
            << (last ? "Up" : "Down") << " did not move the selection";
        EXPECT_EQ(list().SelectedCount(), 1);
    }

    const Desktop* desktop_ = nullptr;
};

// The start on an English and on a Japanese desktop.
class StartKeyJourneys : public ListKeyJourneys, public ::testing::WithParamInterface<const Desktop*> {
protected:
    void SetUp() override {
        desktop_ = GetParam();
        ListKeyJourneys::SetUp();
    }
};

TEST_P(StartKeyJourneys, StraightAfterTheStartTheKeysMoveInTheList) {
    EXPECT_EQ(QApplication::focusWidget(), &list()) << "the list does not have the keyboard";
    ExpectAnArrowKeyMoves("the start");
    // End and Home as well.
    Press(Qt::Key_End);
    EXPECT_EQ(HighlightedLog(), LogAtRow(list().RowCount() - 1)) << "End did not go to the last row";
    Press(Qt::Key_Home);
    EXPECT_EQ(HighlightedLog(), LogAtRow(0)) << "Home did not go to the first row";
}

TEST_P(StartKeyJourneys, AHeadingClickBeforeAnyRowClickLeavesTheKeysInTheList) {
    ClickHeading(LocaleText(LogFieldTable[logcol::DiveNo].captionId));
    ExpectAnArrowKeyMoves("a sort by a heading");
}

TEST_P(StartKeyJourneys, ANewLogBeforeAnyRowClickLeavesTheKeysInTheList) {
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        TypeInto(f.Edit(logedit::TodayNo), "1");
        TypeInto(f.Edit(logedit::DiveNo), "31");
        Click(f.OkButton);
    }));
    boxes.expect("", msgbox::IDNO); // no further registration
    ClickToolButton(main()->ActionFileLogNew);
    ASSERT_EQ(list().RowCount(), book::kDives + 1);
    ASSERT_EQ(HighlightedLog(), book::kDives + 1);
    // The desktop gives the window the user worked in back its activation once the editor goes.
    main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return main()->isActiveWindow(); }));
    ExpectAnArrowKeyMoves("a new log");
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartKeyJourneys, ::testing::Values(&kEnglish, &kJapanese),
                         [](const auto& info) { return std::string(info.param->name); });

TEST_F(ListKeyJourneys, AfterASortByAHeadingTheKeysMoveInTheList) {
    ClickLogs({3});
    const QString diveNo = LocaleText(LogFieldTable[logcol::DiveNo].captionId);
    // The list stands sorted by dive number: the click turns the order round.
    const int before = rowOf(3);
    ClickHeading(diveNo);
    ASSERT_NE(rowOf(3), before) << "the heading did not sort";
    ExpectKeysMoveFrom(rowOf(3));

    // A heading of another column sorts by it; the keys still move.
    ClickLogs({LogAtRow(0)});
    ClickHeading(LocaleText(LogFieldTable[logcol::Diver].captionId));
    ASSERT_LT(rowOf(HighlightedLog()) + 1, list().RowCount());
    ExpectKeysMoveFrom(rowOf(HighlightedLog()));
}

TEST_F(ListKeyJourneys, AfterADeleteTheKeysMoveFromTheFirstRow) {
    ClickLogs({4});
    boxes.expect("", msgbox::IDOK);
    ClickToolButton(main()->ActionFileDel);
    ASSERT_EQ(rowOf(4), -1);
    // The delete leaves the first row selected.
    ExpectKeysMoveFrom(0);
}

} // namespace
} // namespace journeys
