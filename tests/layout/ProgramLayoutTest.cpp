// Every window and dialog of the program, in English and in Japanese, brought up as the user
// brings it up and checked at the size it opens with: every control visible with a size, inside
// its window, clear of its neighbours, and its caption whole.
#include "layout/ProgramForms.h"

#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "morvane/dialogs/DirSelectUnit.h"
#include "morvane/editors/AlbEditUnit.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/UconfEdit.h"
#include "morvane/editors/UserListForm.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/MainUnit.h"
#include "morvane/mainwindow/SplashUnit.h"
#include "morvane/mainwindow/TravelSelectUnit.h"
#include "morvane/mainwindow/WorkingUnit.h"
#include "morvane/transfer/CopyUnit.h"
#include "morvane/transfer/ExpUnit.h"
#include "morvane/transfer/ProfRecv.h"
#include "platform/chart/Chart.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace layouttest {
namespace {

// One window of the program. `name` labels the test instance and is the name under which the probe
// records the window; `run` brings the window up on a program that is already open.
struct FormCase {
    const char* name;
    std::function<void(ProgramForms&)> run;
};

// Lets gtest print a parameter by its name alone, since the `std::function` member has no
// printable form.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// The small chart carries its cover picture.
layoutcheck::Options mainWindowOptions(TMainForm& main) {
    layoutcheck::Options o;
    // Only the main chart is declared layered, so controls anywhere else in the main window still
    // may not overlap.
    o.layered.push_back(main.LogInfoPanel->MainGraph);
    return o;
}

// The list's cells that the program writes itself (dates, times, the dive type and gas words)
// are whole at the columns' first widths; names and places typed by the user may be longer.
void expectProgramCellsWhole(TMainForm& main, const char* what) {
    TLogListView& list = *main.LogList;
    // Room for the focus frame on both sides: its horizontal margin plus one, times two. A metric
    // of 1, for example, adds 2 * (1 + 1) = 4 pixels to the text's width.
    const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    int checked = 0;
    for (int c = 0; c < list.columnCount(); ++c) {
        // `ColumnTags` maps each shown column to its entry in the field table; only columns whose
        // cells the program formats itself are checked.
        const FieldDesc& field = LogFieldTable[list.ColumnTags[static_cast<size_t>(c)]];
        const bool programText = field.type == fieldtype::Date || field.cellKind == cellkind::DiveType ||
                                 field.cellKind == cellkind::Duration || field.cellKind == cellkind::ClockTime ||
                                 field.cellKind == cellkind::TankGas;
        if (!programText) continue;
        for (int r = 0; r < list.RowCount(); ++r) {
            const QString text = list.Row(r)->text(c);
            // Empty cells are skipped. The final expectation needs at least one checked cell, so a
            // list with none of these columns or rows fails instead of passing empty.
            if (text.isEmpty()) continue;
            ++checked;
            EXPECT_LE(list.fontMetrics().horizontalAdvance(text) + margin, list.columnWidth(c))
                << what << ": \"" << text.toStdString() << "\" in column " << list.headerItem()->text(c).toStdString();
        }
    }
    EXPECT_GT(checked, 0) << what;
}

// An album clip lays its mouse overlay over its picture and comment.
layoutcheck::Options albumOptions(const TAlbum& album, layoutcheck::Options o = {}) {
    // Each of the first 50 clips' panels is added on top of whatever `o` already holds, so
    // main-window options and album options can be combined.
    for (int i = 0; i < 50; ++i) o.layered.push_back(album.Clip(i).Panel);
    return o;
}

// The HTML dialog shows the background colour or picture in one place.
layoutcheck::Options htmlOptions(QDialog& d) {
    layoutcheck::Options o;
    // Without a child named `BackPreview` the options stay empty, and the whole dialog is held to
    // the overlap rule.
    if (auto* preview = d.findChild<QWidget*>(QStringLiteral("BackPreview"))) o.layered.push_back(preview);
    return o;
}

// Every page of a dialog's tab control, one after the other.
void inspectPages(ProgramForms& t, QDialog& d, QTabWidget& pages, const QString& name, QSize size) {
    // A page counts only if the click on its tab made it current. Page names are numbered from 1,
    // as in "SettingsPage1".
    for (int i = 0; i < pages.count(); ++i) {
        // The user brings each page up with a click on its tab.
        QTest::mouseClick(pages.tabBar(), Qt::LeftButton, Qt::NoModifier, pages.tabBar()->tabRect(i).center());
        EXPECT_EQ(pages.currentIndex(), i) << name.toStdString();
        t.Probe().Inspect(d, name + QStringLiteral("Page%1").arg(i + 1), size);
    }
}

template <class Form>
Form& as(QDialog& d) {
    // If a different dialog comes up, the exception names its class, instead of a handler working
    // on the wrong form.
    auto* f = dynamic_cast<Form*>(&d);
    if (!f) throw std::runtime_error(std::string("unexpected dialog ") + d.metaObject()->className());
    return *f;
}

// The window of this class that stands on screen now.
template <class Form>
Form* shownWindow() {
    // Top-level windows of the class that are hidden are skipped; the result is null when none is
    // on screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<Form*>(w); f && f->isVisible()) return f;
    return nullptr;
}

void doubleClick(QWidget& w) {
    // A failed assertion returns from this helper only, and no double click is sent.
    ASSERT_TRUE(w.isVisible()) << w.metaObject()->className() << " is not on screen";
    QTest::mouseDClick(&w, Qt::LeftButton);
}

// The user leaves a dialog with Escape.
void leave(QDialog& d) {
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.isVisible(); })) << d.metaObject()->className() << " stayed after Escape";
}

// A click with the mouse on a button on screen.
void click(QAbstractButton* button) {
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// One of the three item-list dialogs, with its text entry and its move dialog as the user
// reaches them: two items added, an entry added to the second, the entry moved.
void listDialog(ProgramForms& t, QAction* action, const QString& name) {
    // Each entry dialog is answered by a handler queued just before the button that opens it:
    // "Camera" and "Light" through the item Add button, and "Torch" through the other Add button.
    // Only the first entry dialog is inspected.
    t.OnDialog(action, [&t, name](QDialog& d) {
        auto& form = as<TUserListForm>(d);
        t.Probe().Inspect(form, name);
        auto typeIn = [&t, name](const char* text, bool inspect) {
            t.Script().expectDialog([&t, name, text, inspect](QDialog& e) {
                auto& entry = as<TFormUConfEdit>(e);
                if (inspect) t.Probe().Inspect(entry, name + "Entry");
                entry.EditContent->setFocus(Qt::MouseFocusReason);
                // Ctrl+A selects any text already in the field, so the typed word replaces it.
                QTest::keyClick(entry.EditContent, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(entry.EditContent, QString::fromLatin1(text));
                click(entry.BtnOk);
                EXPECT_FALSE(entry.isVisible()) << "the entry stayed after OK";
                return entry.result();
            });
        };
        typeIn("Camera", true);
        click(form.BtnIAdd);
        typeIn("Light", false);
        click(form.BtnIAdd);
        typeIn("Torch", false);
        click(form.BtnCAdd);
        // The move dialog's handler is queued before its button is clicked. The enabled check
        // reports a disabled button under this dialog's name before `click` asserts on it.
        t.Script().expectDialog([&t, name](QDialog& move) { return t.InspectAndCancel(move, name + "Move"); });
        EXPECT_TRUE(form.BtnCMove->isEnabled()) << name.toStdString();
        click(form.BtnCMove);
        leave(form);
        return dialogs::mrCancel;
    });
}

// Every case starts on a freshly opened program; cases that need a log shown or logs selected do
// that first.
const FormCase kForms[] = {
    {"Splash",
     [](ProgramForms& t) {
         ASSERT_NE(t.Main().SplashForm, nullptr);
         // The title picture fills the window; the progress line stands on it.
         layoutcheck::Options layered;
         // The splash window itself is declared layered, so its children may overlap one another.
         layered.layered.push_back(t.Main().SplashForm);
         t.Probe().Inspect(*t.Main().SplashForm, "Splash", QSize(480, 360), layered);
     }},
    {"MainWindow",
     [](ProgramForms& t) {
         t.ShowLog(kNitroxScuba);
         // The main window is checked at its opening size, and then the list's program-written
         // cells are checked both at that size and maximised, with a settle after the resize.
         t.Probe().Inspect(t.Main(), "MainWindow", QSize(), mainWindowOptions(t.Main()));
         expectProgramCellsWhole(t.Main(), "default size");
         t.Main().showMaximized();
         t.Settle();
         expectProgramCellsWhole(t.Main(), "maximised");
     }},
    {"MainWindowSkinDive",
     [](ProgramForms& t) {
         t.ShowLog(kSkinDive);
         t.Probe().Inspect(t.Main(), "MainWindowSkinDive", QSize(), mainWindowOptions(t.Main()));
     }},
    {"MainWindowTypedLog",
     [](ProgramForms& t) {
         // A log without a profile shows the chart's cover, which must not widen the panel.
         t.ShowLog(kTypedLog);
         // Asserted first, so the case really inspects the window with the cover shown.
         ASSERT_FALSE(t.Main().LogInfoPanel->MainGraphCover->isHidden());
         t.Probe().Inspect(t.Main(), "MainWindowTypedLog", QSize(), mainWindowOptions(t.Main()));
     }},
    {"MainWindowTrip",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionTravelSelect, [&t](QDialog& d) {
             auto& chooser = as<TTravelSelectForm>(d);
             t.Probe().Inspect(chooser, "TripChooser");
             // Without any trip the chooser is cancelled and the trip view is not reached;
             // otherwise the first trip is clicked at its centre and confirmed with OK, returning
             // `mrOk` so the dialog is not cancelled.
             QListWidgetItem* first = chooser.TravelListBox->item(0);
             EXPECT_NE(first, nullptr) << "no trip offered";
             if (!first) return dialogs::mrCancel;
             QTest::mouseClick(chooser.TravelListBox->viewport(), Qt::LeftButton, Qt::NoModifier,
                               chooser.TravelListBox->visualItemRect(first).center());
             click(chooser.btn_Ok);
             return dialogs::mrOk;
         });
         t.Settle();
         t.Probe().Inspect(t.Main(), "MainWindowTrip", QSize(), mainWindowOptions(t.Main()));
     }},
    {"AlbumView",
     [](ProgramForms& t) {
         t.ShowLog(kNitroxScuba);
         t.Main().ActionToggleLogListAndAlbum->trigger();
         t.Settle();
         ASSERT_NE(t.Main().Album, nullptr);
         // The album's clip panels are added to the main window's options, so both the chart and
         // the clips may carry overlays.
         t.Probe().Inspect(t.Main(), "AlbumView", QSize(), albumOptions(*t.Main().Album, mainWindowOptions(t.Main())));
         // The viewer's handler is queued before the double click that opens it; the short settle
         // lets it close again.
         t.Script().expectDialog([&t](QDialog& d) { return t.InspectAndCancel(d, "PictureViewer"); });
         doubleClick(*t.Main().Album->Clip(0).Overlay);
         t.Settle(30);
     }},
    {"GraphWindow",
     [](ProgramForms& t) {
         // Eight logs are selected before the graph window is toggled on, so it opens with several
         // profiles.
         t.SelectLogs({kNitroxScuba, kSkinDive, 5, 6, 7, 8, 9, 10});
         t.Main().ActionViewGraphToggle->trigger();
         t.Settle();
         t.Probe().Inspect(t.Graph(), "GraphWindow");
         // A metric and an imperial log together: the window asks for one unit.
         t.Script().expectDialog([&t](QDialog& d) { return t.InspectAndCancel(d, "UnitChoice", QSize(354, 115)); });
         t.SelectLogs({kNitroxScuba, kImperialScuba, 5, 6, 7, 8, 9, 10});
     }},
    {"LogEditor",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionFileLogNew, [&t](QDialog& d) { return t.InspectAndCancel(d, "LogEditorNew", QSize(789, 515)); });
     }},
    {"LogEditorScubaAndAlbum",
     [](ProgramForms& t) {
         t.ShowLog(kNitroxScuba);
         // These handlers are nested: the editor opens the album editor, which opens the movie
         // frame chooser and the picture viewer. Each handler is queued before its click, and the
         // windows are left with Escape, innermost first.
         t.OnDialog(t.Main().ActionFileEdit, [&t](QDialog& d) {
             auto& editor = as<TLogEditForm>(d);
             t.Probe().Inspect(editor, "LogEditorScuba", QSize(789, 515));
             t.Script().expectDialog([&t](QDialog& a) {
                 auto& album = as<TAlbEditForm>(a);
                 t.Probe().Inspect(album, "AlbumEditor", QSize(664, 520), albumOptions(*album.Grid()));
                 // The movie is the fourth item.
                 QWidget* movie = album.Grid()->Clip(3).Overlay;
                 EXPECT_TRUE(movie && movie->isVisible()) << "the movie is not on screen";
                 // The movie is selected with a click before the movie button is pressed.
                 if (movie) QTest::mouseClick(movie, Qt::LeftButton);
                 t.Script().expectDialog([&t](QDialog& m) { return t.InspectAndCancel(m, "MovieFrameChooser", QSize(417, 331)); });
                 click(album.MovieButton);
                 t.Script().expectDialog([&t](QDialog& v) { return t.InspectAndCancel(v, "PictureViewerFromEditor"); });
                 doubleClick(*album.Grid()->Clip(0).Overlay);
                 leave(album);
                 return dialogs::mrCancel;
             });
             click(editor.AlbEditButton);
             leave(editor);
             return dialogs::mrCancel;
         });
     }},
    {"LogEditorSkin",
     [](ProgramForms& t) {
         t.ShowLog(kSkinDive);
         t.OnDialog(t.Main().ActionFileEdit, [&t](QDialog& d) { return t.InspectAndCancel(d, "LogEditorSkin", QSize(789, 515)); });
     }},
    {"TripEditor",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionFileTravelNew, [&t](QDialog& d) { return t.InspectAndCancel(d, "TripEditor"); });
     }},
    {"UserArticles", [](ProgramForms& t) { listDialog(t, t.Main().ActionConfigUserArticle, "UserArticles"); }},
    {"DiveLocations", [](ProgramForms& t) { listDialog(t, t.Main().ActionConfigLocation, "DiveLocations"); }},
    {"TripItems", [](ProgramForms& t) { listDialog(t, t.Main().ActionConfigTravelFixedData, "TripItems"); }},
    {"FixedItems",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionConfigFixedData, [&t](QDialog& d) {
             auto* pages = d.findChild<QTabWidget*>();
             // With a tab control every page is inspected in turn; without one the dialog is
             // inspected as it stands.
             if (pages) inspectPages(t, d, *pages, "FixedItems", QSize());
             else t.Probe().Inspect(d, "FixedItems");
             leave(d);
             return dialogs::mrCancel;
         });
     }},
    {"Settings",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionConfigMain, [&t](QDialog& d) {
             auto* pages = d.findChild<QTabWidget*>();
             // Same handling as for the fixed items: each tab page when there are tabs, otherwise
             // the dialog once.
             if (pages) inspectPages(t, d, *pages, "Settings", QSize());
             else t.Probe().Inspect(d, "Settings");
             leave(d);
             return dialogs::mrCancel;
         });
     }},
    {"ColumnChooser",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionConfigSelectColumn, [&t](QDialog& d) { return t.InspectAndCancel(d, "ColumnChooser"); });
     }},
    {"Search",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionViewSearchLog, [&t](QDialog& d) { return t.InspectAndCancel(d, "Search"); });
     }},
    {"DiveErrors",
     [](ProgramForms& t) {
         t.ShowLog(kNitroxScuba);
         t.OnDialog(t.Main().ActionViewDiveError, [&t](QDialog& d) { return t.InspectAndCancel(d, "DiveErrors"); });
     }},
    {"About",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionHelpAbout, [&t](QDialog& d) { return t.InspectAndCancel(d, "About"); });
     }},
    {"Working",
     [](ProgramForms& t) {
         // The working window exists only between `BeginWork` and `EndWork`, so it is inspected in
         // between, after its message is set.
         t.Main().BeginWork();
         t.Main().SetWorkMessage(LocaleText(643).toStdString());
         ASSERT_NE(t.Main().WorkingForm, nullptr);
         t.Probe().Inspect(*t.Main().WorkingForm, "Working", QSize(224, 57));
         t.Main().EndWork(false);
     }},
    {"HtmlLog",
     [](ProgramForms& t) {
         t.ShowLog(kNitroxScuba);
         // The options are built inside the handler, because the dialog and its preview exist only
         // while it is open.
         t.OnDialog(t.Main().ActionFileHTML, [&t](QDialog& d) { return t.InspectAndCancel(d, "HtmlLog", QSize(424, 330), htmlOptions(d)); });
     }},
    {"HtmlTrip",
     [](ProgramForms& t) {
         t.ChooseTrip(kTripId);
         t.OnDialog(t.Main().ActionFileHTMLTravel, [&t](QDialog& d) { return t.InspectAndCancel(d, "HtmlTrip", QSize(424, 330), htmlOptions(d)); });
     }},
    {"Transfer",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionDataTransfer, [&t](QDialog& d) {
             auto& transfer = as<TFormProfRecv>(d);
             t.Probe().Inspect(transfer, "Transfer");
             // The interface choice is reached through the transfer dialog's button, with its
             // handler queued before the click.
             t.Script().expectDialog([&t](QDialog& f) { return t.InspectAndCancel(f, "InterfaceChoice"); });
             click(transfer.BtnInterface);
             leave(transfer);
             return dialogs::mrCancel;
         });
     }},
    {"WatchUsers",
     [](ProgramForms& t) {
         // The watch's identity comes from outside: the identity dialog answers a watch.
         t.OnDialog(t.Main().ActionDataUserChange, [&t](QDialog& d) {
             t.Probe().Inspect(d, "WatchIdentity");
             // The identity dialog is hidden and answered with `mrOk`, and a handler is queued for
             // the name dialog that follows.
             d.hide();
             t.Script().expectDialog([&t](QDialog& add) { return t.InspectAndCancel(add, "WatchUserName"); });
             return dialogs::mrOk;
         });
         t.OnDialog(t.Main().ActionDataUserDelete, [&t](QDialog& d) { return t.InspectAndCancel(d, "WatchUserDelete"); });
     }},
    {"Import",
     [](ProgramForms& t) {
         t.OnDialog(t.Main().ActionDataImport, [&t](QDialog& d) { return t.InspectAndCancel(d, "Import", QSize(403, 297)); });
     }},
    {"ExportLogs",
     [](ProgramForms& t) {
         t.ShowLog(kNitroxScuba);
         // The folder is made before the dialog opens and is captured by value, so the nested
         // handler still holds it when it runs.
         const std::string target = t.MakeDir("ExportTarget");
         t.OnDialog(t.Main().ActionDataExport, [&t, target](QDialog& d) {
             auto& form = as<TExportForm>(d);
             t.Probe().Inspect(form, "ExportLogs", QSize(376, 149));
             click(form.JandLRadioButton);
             t.Script().expectDialog([&t, target](QDialog& c) {
                 auto& chooser = as<TDirSelectForm>(c);
                 t.Probe().Inspect(chooser, "FolderChooser", QSize(404, 311));
                 chooser.DirectoryListBox->SetDirectory(target);
                 chooser.hide();
                 // The copy window stands while the export writes.
                 QTimer::singleShot(0, [&t] {
                     if (auto* copy = shownWindow<TCopyForm>()) t.Probe().Inspect(*copy, "CopyWindow", QSize(288, 111));
                     else ADD_FAILURE() << "no copy window while the export writes";
                 });
                 return dialogs::mrOk;
             });
             // Two more script answers are queued for the boxes that follow the export, before OK
             // starts it.
             t.Script().expect(QStringLiteral("Dive log count")).expect(QString());
             click(form.OkButton);
             EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); })) << "the export dialog stayed after the export";
             // The case returns the dialog's own result instead of always cancelling, since OK
             // carried out the export.
             return form.result() == QDialog::Accepted ? dialogs::mrOk : dialogs::mrCancel;
         });
     }},
    {"ExportTrip",
     [](ProgramForms& t) {
         t.ChooseTrip(kTripId);
         t.OnDialog(t.Main().ActionDataExport, [&t](QDialog& d) { return t.InspectAndCancel(d, "ExportTrip", QSize(376, 149)); });
     }},
};

// The parameter pairs a language with a form case.
class ProgramLayoutTest : public ProgramForms,
                          public ::testing::WithParamInterface<std::tuple<std::string, FormCase>> {};

TEST_P(ProgramLayoutTest, EveryControlIsWholeAndInPlace) {
    const FormCase& form = std::get<1>(GetParam());
    // The splash case opens without settling, because the splash window stands only until the
    // first idle jobs finish.
    Open(std::get<0>(GetParam()), std::string(form.name) != "Splash");
    form.run(*this);
}

// Every form case runs once in each of the two languages, named after the case and the language,
// as in "MainWindow_en".
INSTANTIATE_TEST_SUITE_P(Forms, ProgramLayoutTest,
                         ::testing::Combine(::testing::Values(std::string("en"), std::string("ja")),
                                            ::testing::ValuesIn(kForms)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param);
                         });

} // namespace
} // namespace layouttest
