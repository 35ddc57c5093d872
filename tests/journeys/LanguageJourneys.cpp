// The program on an English and on a Japanese desktop: its question boxes are the platform's
// real ones with the buttons in the user's language, and the log panel's captions stand whole,
// on the journey's book and on an empty one. On a desktop of another language the program
// speaks English, and so do the platform's boxes and file dialogs inside it.
#include "journeys/Journey.h"

#include "morvane/editors/ConfigUnit.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/mainwindow/InfoPanels.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace journeys {
namespace {

struct Words {
    const char* language;
    QString ok, cancel, yes, no;
};

const Words kWords[] = {
    {"en", "OK", "Cancel", "&Yes", "&No"},
    {"ja", "OK", QString::fromUtf8("\xe3\x82\xad\xe3\x83\xa3\xe3\x83\xb3\xe3\x82\xbb\xe3\x83\xab"), // キャンセル
     QString::fromUtf8("\xe3\x81\xaf\xe3\x81\x84(&Y)"),                         // はい(&Y)
     QString::fromUtf8("\xe3\x81\x84\xe3\x81\x84\xe3\x81\x88(&N)")},            // いいえ(&N)
};

void PrintTo(const Words& w, std::ostream* os) { *os << w.language; }

class LanguageJourneys : public Journey, public ::testing::WithParamInterface<Words> {
protected:
    void SetUp() override {
        if (std::string(GetParam().language) == "ja") OnDesktop(kJapanese);
        Journey::SetUp();
    }
};

// What the user saw of a real box, and the button they pressed.
struct SeenBox {
    bool shown = false;
    QString text;
    QStringList buttons;
    QString defaultButton;
};

// While `act` runs, the program's boxes are the platform's real ones; the user answers the first
// with the button `answer`, after reading it.
SeenBox answerRealBox(QMessageBox::StandardButton answer, const std::function<void()>& act) {
    const msgbox::Handler script = msgbox::handler();
    msgbox::setHandler({});
    SeenBox seen;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        watch.stop();
        seen.shown = true;
        seen.text = box->text();
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
        if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
        if (QAbstractButton* b = box->button(answer)) QTest::mouseClick(b, Qt::LeftButton);
        else box->reject();
    });
    watch.start();
    act();
    watch.stop();
    msgbox::setHandler(script);
    return seen;
}

TEST_P(LanguageJourneys, TheDeleteQuestionAsksInTheUsersLanguageAndCancelsByDefault) {
    const Words& w = GetParam();
    ClickLogs({2});
    const SeenBox seen =
        answerRealBox(QMessageBox::Cancel, [this] { ClickToolButton(main()->ActionFileDel); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_TRUE(seen.buttons.contains(w.ok)) << seen.buttons.join('|').toStdString();
    EXPECT_TRUE(seen.buttons.contains(w.cancel)) << seen.buttons.join('|').toStdString();
    EXPECT_EQ(seen.defaultButton, w.cancel);
    EXPECT_EQ(list().RowCount(), book::kDives) << "Cancel deletes nothing";
}

TEST_P(LanguageJourneys, TheNewLogsQuestionOffersYesAndNoInTheUsersLanguage) {
    const Words& w = GetParam();
    boxes.expectDialog(OnDialog<TLogEditForm>([&w](TLogEditForm& f) {
        TypeInto(f.Edit(logedit::TodayNo), "1");
        TypeInto(f.Edit(logedit::DiveNo), "31");
        const SeenBox seen = answerRealBox(QMessageBox::No, [&f] { Click(f.OkButton); });
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.buttons, (QStringList{w.yes, w.no})) << seen.buttons.join('|').toStdString();
    }));
    ClickToolButton(main()->ActionFileLogNew);
    EXPECT_EQ(list().RowCount(), book::kDives + 1);
}

// The captions of the dive picture are whole and lie inside what the user sees of the panel.
void expectCaptionsWhole(TMainForm& main, const char* what) {
    TLogInfoPanel& p = *main.LogInfoPanel;
    auto* scroll = main.InfoPanel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QRect view = scroll->viewport()->rect();
    for (QLabel* caption : {p.lbl_StartTimeLabel, p.lbl_ExitTimeLabel, p.lbl_MaxDepthLabel, p.lbl_AveDepthLabel,
                            p.lbl_DiveTimeLabel, p.lbl_SSLabel}) {
        SCOPED_TRACE(std::string(what) + ": " + caption->text().toStdString());
        ASSERT_FALSE(caption->text().isEmpty());
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width());
        const QRect r(caption->mapTo(scroll->viewport(), QPoint(0, 0)), caption->size());
        EXPECT_TRUE(view.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // Nor does its own panel cut it.
        const QWidget* cell = caption->parentWidget();
        EXPECT_TRUE(cell->rect().contains(QRect(caption->pos(), caption->size())));
    }
}

TEST_P(LanguageJourneys, TheLogPanelsCaptionsStandWholeOnABookAndOnAnEmptyOne) {
    ClickLogs({book::kErrorDive});
    expectCaptionsWhole(*main(), "a log entered by hand");
    startSecondInstallation();
    Settle();
    expectCaptionsWhole(*main(), "the empty book");
}

// What the user saw of the platform's own file dialog: its captions and buttons.
struct SeenFileDialog {
    bool shown = false;
    QString lookIn, fileName, fileType;
    QStringList buttons;
};

// While `act` runs, the program's file dialogs are the platform's real ones; the user reads the
// first and cancels it.
SeenFileDialog cancelRealFileDialog(const std::function<void()>& act) {
    const dialogs::FileHandler script = dialogs::fileHandler();
    dialogs::setFileHandler({});
    SeenFileDialog seen;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        watch.stop();
        seen.shown = true;
        const auto label = [dialog](const char* name) {
            const QLabel* l = dialog->findChild<QLabel*>(QString::fromLatin1(name));
            return l && l->isVisible() ? l->text() : QString();
        };
        seen.lookIn = label("lookInLabel");
        seen.fileName = label("fileNameLabel");
        seen.fileType = label("fileTypeLabel");
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
        dialog->reject();
    });
    watch.start();
    act();
    watch.stop();
    dialogs::setFileHandler(script);
    return seen;
}

// A desktop whose language the program does not speak.
constexpr Desktop kGerman{"German", "de_DE.UTF-8", 1252};

class OtherDesktopJourneys : public Journey {
protected:
    void SetUp() override {
        OnDesktop(kGerman);
        Journey::SetUp();
    }
};

TEST_F(OtherDesktopJourneys, BoxesAndFileDialogsSpeakEnglishAsTheProgramDoes) {
    ClickLogs({2});
    const SeenBox box = answerRealBox(QMessageBox::Cancel, [this] { ClickToolButton(main()->ActionFileDel); });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.buttons.join('|').toStdString(), "OK|Cancel");
    EXPECT_EQ(box.defaultButton.toStdString(), "Cancel");
    EXPECT_EQ(list().RowCount(), book::kDives) << "Cancel deletes nothing";

    // The picture chooser of the panel page.
    SeenFileDialog chooser;
    boxes.expectDialog(OnDialog<TConfigForm>([&chooser](TConfigForm& f) {
        ClickTab(f.PageControl, f.btn_PictureSelect->parentWidget()->parentWidget());
        chooser = cancelRealFileDialog([&f] { Click(f.btn_PictureSelect); });
        Click(f.btn_Cancel);
    }));
    Trigger(main()->ActionConfigMain);
    ASSERT_TRUE(chooser.shown) << "the file dialog did not come";
    EXPECT_EQ(chooser.lookIn.toStdString(), "Look in:");
    EXPECT_EQ(chooser.fileName.toStdString(), "File &name:");
    EXPECT_EQ(chooser.fileType.toStdString(), "Files of type:");
    EXPECT_EQ(chooser.buttons.join('|').toStdString(), "&Open|Cancel");
}

INSTANTIATE_TEST_SUITE_P(Desktops, LanguageJourneys, ::testing::ValuesIn(kWords),
                         [](const auto& info) { return std::string(info.param.language); });

} // namespace
} // namespace journeys
