// Dialogs worked with the keyboard alone: where the keyboard stands when a dialog opens, where
// Tab takes it, and that a pressed button keeps it, so that the user's next key acts where the
// user expects and never closes the dialog or changes a setting by surprise.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/editors/ConfigUnit.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/mainwindow/ColSelUnit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace journeys {
namespace {

using DialogKeyJourneys = Journey;

// A control as the user tells it apart: its kind and its caption or name.
std::string nameOf(const QWidget* w) {
    if (!w) return "nothing";
    QString caption = w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) caption = b->text();
    return std::string(w->metaObject()->className()) + " \"" + caption.toStdString() + "\"";
}

// A key pressed where the keyboard is; then the program goes idle. Returns where the keyboard
// is afterwards.
QWidget* press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* at = QApplication::focusWidget();
    EXPECT_NE(at, nullptr) << "no control has the keyboard";
    if (!at) return nullptr;
    QTest::keyClick(at, static_cast<Qt::Key>(key), modifiers);
    pump::runIdleUntilDone();
    return QApplication::focusWidget();
}

// Tab (or Shift+Tab) until the control has the keyboard, at most one round of the dialog.
bool tabTo(QWidget* control, bool backwards = false) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != control; ++i) {
        if (backwards) press(Qt::Key_Backtab, Qt::ShiftModifier);
        else press(Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), control) << "Tab never reached " << nameOf(control);
    return QApplication::focusWidget() == control;
}

// ">>" and "<<" pressed from the keyboard keep it, so the next Enter moves the next field
// rather than pressing OK; once nothing is left to move, the keyboard goes to the list of the
// fields just moved. The order buttons keep it as well. Escape leaves without a change.
TEST_F(DialogKeyJourneys, ColumnChooserMoveButtonsKeepTheKeyboard) {
    const int columns = list().columnCount();
    boxes.expectDialog(OnDialog<TColSelForm>([](TColSelForm& f) {
        const int shown = f.SelectListBox->count();
        ASSERT_GT(shown, 3);
        ASSERT_EQ(f.ColumnListBox->count(), 0);

        ASSERT_TRUE(tabTo(f.SelectListBox));
        press(Qt::Key_Down);
        ASSERT_EQ(f.SelectListBox->selectedItems().size(), 1);
        ASSERT_TRUE(tabTo(f.LMoveButton));
        EXPECT_EQ(nameOf(press(Qt::Key_Space)), nameOf(f.LMoveButton)) << "<< let the keyboard go";
        EXPECT_EQ(f.ColumnListBox->count(), 1);
        EXPECT_EQ(nameOf(press(Qt::Key_Return)), nameOf(f.LMoveButton));
        ASSERT_TRUE(f.isVisible()) << "Enter after << closed the dialog";
        EXPECT_EQ(f.ColumnListBox->count(), 2);
        EXPECT_EQ(f.SelectListBox->count(), shown - 2);

        ASSERT_TRUE(tabTo(f.ColumnListBox, true));
        press(Qt::Key_Down);
        ASSERT_EQ(f.ColumnListBox->selectedItems().size(), 1);
        ASSERT_TRUE(tabTo(f.RMoveButton));
        EXPECT_EQ(nameOf(press(Qt::Key_Space)), nameOf(f.RMoveButton)) << ">> let the keyboard go";
        ASSERT_TRUE(f.isVisible());
        EXPECT_EQ(f.ColumnListBox->count(), 1);
        // The last hidden field: nothing is left for ">>", and the keyboard goes to the list.
        EXPECT_EQ(nameOf(press(Qt::Key_Return)), nameOf(f.SelectListBox));
        ASSERT_TRUE(f.isVisible()) << "Enter after >> closed the dialog";
        EXPECT_EQ(f.ColumnListBox->count(), 0);
        EXPECT_EQ(f.SelectListBox->count(), shown);

        // The order buttons keep the keyboard too: Space on "up" twice moves a field two places.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        ASSERT_EQ(f.SelectListBox->selectedItems().size(), 1);
        const QString field = f.SelectListBox->selectedItems().front()->text();
        const int row = f.SelectListBox->row(f.SelectListBox->selectedItems().front());
        ASSERT_GE(row, 2);
        ASSERT_TRUE(tabTo(f.BBtnCUp));
        EXPECT_EQ(nameOf(press(Qt::Key_Space)), nameOf(f.BBtnCUp)) << "the up button let the keyboard go";
        press(Qt::Key_Space);
        EXPECT_EQ(f.SelectListBox->item(row - 2)->text(), field);
        press(Qt::Key_Escape);
    }));
    Trigger(main()->ActionConfigSelectColumn);
    EXPECT_EQ(list().columnCount(), columns);
}

// The general settings open with the keyboard in the log folder box. On the panel page Tab
// enters the background choices at the checked one, and passes the others by, so no arrow key
// changes the background unasked.
TEST_F(DialogKeyJourneys, GeneralSettingsTabEntersTheBackgroundChoicesAtTheCheckedOne) {
    const auto toPanelPage = [](TConfigForm& f) {
        EXPECT_EQ(nameOf(QApplication::focusWidget()), nameOf(f.LogDir)) << "the dialog opened with the keyboard elsewhere";
        press(Qt::Key_Tab, Qt::ControlModifier);
        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(f.PageControl->currentIndex(), 2) << "Ctrl+Tab did not reach the panel page";
    };
    // The first visit: the gradation is the background (the start's), and Tab passes the solid
    // colour by to land on it; the arrow key then takes the solid colour, as the user means it.
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        toPanelPage(f);
        ASSERT_TRUE(f.GradationRadio->isChecked());
        ASSERT_TRUE(tabTo(f.btn_GridColor));
        EXPECT_EQ(nameOf(press(Qt::Key_Tab)), nameOf(f.btn_SolidColor));
        EXPECT_EQ(nameOf(press(Qt::Key_Tab)), nameOf(f.GradationRadio));
        EXPECT_TRUE(f.GradationRadio->isChecked()) << "passing by changed the background";
        EXPECT_EQ(nameOf(press(Qt::Key_Up)), nameOf(f.SolidColorRadio));
        EXPECT_TRUE(f.SolidColorRadio->isChecked());
        press(Qt::Key_Return);
    }));
    Trigger(main()->ActionConfigMain);

    // The second visit: now the solid colour is the stop, both ways, and the gradation is passed by.
    boxes.expectDialog(OnDialog<TConfigForm>([&](TConfigForm& f) {
        toPanelPage(f);
        ASSERT_TRUE(f.SolidColorRadio->isChecked()) << "the solid colour was not kept";
        ASSERT_TRUE(tabTo(f.btn_GridColor));
        EXPECT_EQ(nameOf(press(Qt::Key_Tab)), nameOf(f.SolidColorRadio));
        EXPECT_EQ(nameOf(press(Qt::Key_Tab)), nameOf(f.btn_SolidColor));
        EXPECT_EQ(nameOf(press(Qt::Key_Tab)), nameOf(f.btn_GradStartColor));
        EXPECT_EQ(nameOf(press(Qt::Key_Backtab, Qt::ShiftModifier)), nameOf(f.btn_SolidColor));
        EXPECT_EQ(nameOf(press(Qt::Key_Backtab, Qt::ShiftModifier)), nameOf(f.SolidColorRadio));
        EXPECT_EQ(nameOf(press(Qt::Key_Backtab, Qt::ShiftModifier)), nameOf(f.btn_GridColor));
        EXPECT_TRUE(f.SolidColorRadio->isChecked());
        press(Qt::Key_Escape);
    }));
    Trigger(main()->ActionConfigMain);
}

// On the panel page Tab goes down the left column (the panel's colours, the 3D look, the
// cursor line, the grid) and then into the background beside it, line by line, and Shift+Tab
// comes back the same way: never to and fro between the two columns.
TEST_F(DialogKeyJourneys, GeneralSettingsPanelPageTabGoesDownOneColumnThenTheNext) {
    boxes.expectDialog(OnDialog<TConfigForm>([](TConfigForm& f) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(f.PageControl->currentIndex(), 2) << "Ctrl+Tab did not reach the panel page";
        ASSERT_TRUE(f.GradationRadio->isChecked());
        ASSERT_TRUE(tabTo(f.btn_PanelColor));
        QWidget* const mode = f.ImageModeGroup->Button(f.ImageModeGroup->ItemIndex());
        const std::vector<QWidget*> down = {f.btn_PanelColor,  f.btn_LegendColor,    f.Check3D,
                                            f.btn_CurColor,    f.CheckGrid,          f.btn_GridColor,
                                            f.btn_SolidColor,  f.GradationRadio,     f.btn_GradStartColor,
                                            f.btn_GradEndColor, f.btn_PictureSelect, mode};
        std::vector<std::string> expected, seen;
        for (QWidget* w : down) expected.push_back(nameOf(w));
        seen.push_back(nameOf(QApplication::focusWidget()));
        for (std::size_t i = 1; i < down.size(); ++i) seen.push_back(nameOf(press(Qt::Key_Tab)));
        EXPECT_EQ(seen, expected) << "Tab went another way";
        std::vector<std::string> back;
        back.push_back(nameOf(QApplication::focusWidget()));
        for (std::size_t i = 1; i < down.size(); ++i) back.push_back(nameOf(press(Qt::Key_Backtab, Qt::ShiftModifier)));
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(back, expected) << "Shift+Tab went another way";
        press(Qt::Key_Escape);
    }));
    Trigger(main()->ActionConfigMain);
}

// Keys typed one by one where the keyboard is, as the keyboard gives them.
void typeKeys(const QString& keys) {
    for (const QChar c : keys) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr) << "no control has the keyboard";
        QTest::keyClick(at, c.toLatin1());
    }
    pump::runIdleUntilDone();
}

// New logs one after another: the editor opens with the keyboard in the date, and after
// "Continue registration?" answered Yes the fresh log has it there again, so the next date is
// typed straight in, on an English and a Japanese desktop.
class NewLogKeyJourney : public Journey, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        OnDesktop(GetParam());
        Journey::SetUp();
    }
};

TEST_P(NewLogKeyJourney, EveryNewLogStartsWithTheKeyboardInTheDate) {
    const struct {
        QDate date;
        const char* diveNo;
    } logs[] = {{QDate(2021, 6, 14), "31"}, {QDate(2022, 8, 23), "32"}};
    boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
        for (const auto& log : logs) {
            ASSERT_EQ(nameOf(QApplication::focusWidget()), nameOf(f.Date)) << "a new log for " << log.diveNo;
            EXPECT_EQ(f.Date->date(), QDate::currentDate());
            typeKeys(log.date.toString(f.Date->displayFormat()));
            EXPECT_EQ(f.Date->date(), log.date) << "the typed date went elsewhere";
            TypeInto(f.Edit(logedit::TodayNo), "1");
            TypeInto(f.Edit(logedit::DiveNo), log.diveNo);
            Click(f.OkButton);
        }
        EXPECT_FALSE(f.isVisible()) << "No did not end the editor";
    }));
    boxes.expect(LocaleText(442), msgbox::IDYES).expect(LocaleText(442), msgbox::IDNO);
    Trigger(main()->ActionFileLogNew);
    for (int i = 0; i < 2; ++i) {
        db::TRecord stored = Fetch("LogNx.db", book::kDives + 1 + i);
        int y = 0, m = 0, d = 0;
        db::DecodeDate(stored.FieldByName("Date").AsDateTime(), y, m, d);
        EXPECT_EQ(QDate(y, m, d), logs[i].date) << logs[i].diveNo;
        EXPECT_EQ(stored.FieldByName("DiveNo").AsString(), logs[i].diveNo);
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, NewLogKeyJourney, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
