// A user whose numbers take a decimal comma (LC_NUMERIC=de_DE.UTF-8, set before the program's
// application object exists; Qt carries the locale's data itself): a float cell is printf's text
// in those settings, the list and the log panel show "12,5", a search typed as "12,5" finds the log, the printed sheet says "12,5", and the
// exchange data file keeps its '.' while the CSV list takes the comma.
#include "common/DecimalText.h"
#include "common/Localestring.h"
#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/LogCellText.h"
#include "morvane/mainwindow/SearchUnit.h"
#include "morvane/transfer/ExportLogs.h"
#include "platform/report/Printers.h"
#include "report/PdfTools.h"
#include "tests/mainwindow/FloatSamples.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Before main: the application object and QLocale read the environment once.
const bool kDecimalComma = [] {
    ::unsetenv("LC_ALL");
    ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    return true;
}();

class DecimalCommaTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kDecimalComma);
        ASSERT_EQ(QLocale::system().decimalPoint(), ",") << "the test needs Qt's de_DE number settings";
        ASSERT_EQ(UserDecimalSeparator(), ',');
        withHelpFolder();
        MakeLogBook(logDir(), std::vector<DiveRow>{DiveRow{.id = 1, .diveNo = 1, .maxDepth = 12.5},
                                                   DiveRow{.id = 2, .diveNo = 2, .maxDepth = 30},
                                                   DiveRow{.id = 3, .diveNo = 3, .maxDepth = 12.25}});
        ASSERT_TRUE(start());
        idle();
    }

    // Clicks the log's row, as the user does, and waits for the panel's timer to fill it.
    void select(int id) {
        ASSERT_GE(rowOf(id), 0);
        TLogListItem* row = list().Row(rowOf(id));
        list().scrollToItem(row);
        const QRect r = list().visualItemRect(row);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                          QPoint(std::min(r.left() + 20, list().viewport()->width() / 2), r.center().y()));
        ASSERT_TRUE(row->isSelected());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main()->LogUpdateTimer->isActive(); }));
        idle();
    }
};

TEST_F(DecimalCommaTest, TheListAndThePanelShowTheCommaAndASearchTypedWithItFindsTheLog) {
    const int depth = columnOf(LocaleText(121));
    ASSERT_GE(depth, 0);
    const struct {
        int id;
        const char* shown;
    } cells[] = {{1, "12,5"}, {2, "30"}, {3, "12,25"}};
    for (const auto& c : cells) {
        ASSERT_GE(rowOf(c.id), 0);
        main()->FillLogRow(list().Row(rowOf(c.id)));
        EXPECT_EQ(list().Row(rowOf(c.id))->text(depth), c.shown) << c.id;
    }
    select(1);
    EXPECT_EQ(main()->LogInfoPanel->lbl_MaxDepth->text(), "12,5");

    // What the list shows is what the user types into the search.
    for (const auto& c : cells) {
        {
            BoxScript boxes;
            boxes.expectDialog([&c](QDialog& d) {
                auto& f = dynamic_cast<TSearchForm&>(d);
                f.MaxDepth->setText(QString::fromUtf8(c.shown));
                f.btn_MaxDepthMode->click(); // "and below"
                f.btn_MaxDepthMode->click(); // "only"
                f.btn_Ok->click();
                return f.result();
            });
            main()->ActionViewSearchLog->trigger();
        }
        idle();
        EXPECT_TRUE(main()->SearchOn) << c.shown;
        EXPECT_EQ(listedIds(), std::vector<int>{c.id}) << c.shown;
        main()->ActionViewSearchLog->trigger(); // the search off again
        idle();
    }
}

// A float cell of the list is what printf's "%.15g" writes with the user's own number settings,
// the comma included, whichever road the list's formatter takes.
TEST(DecimalCommaCells, AFloatCellIsWhatPrintfWritesWithTheUsersNumberSettings) {
    ASSERT_TRUE(kDecimalComma);
    ASSERT_EQ(UserDecimalSeparator(), ',');
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, ""), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    loglist::CellScratch scratch;
    for (const double v : FloatSamples(35, 20000)) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", v);
        EXPECT_EQ(std::string(loglist::ValueText(db::CellOf(db::TValue{v}), logcol::MaxDepth, scratch)),
                  std::string(expected));
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}

// What the sheets and pages read back from a record: the comma is the decimal separator, and a
// point, the group separator here, never passes for one.
TEST_F(DecimalCommaTest, NumbersShownWithTheCommaReadBack) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"12,5", 12.5}, {" 40,5 ", 40.5}, {"-3,25", -3.25}, {"104", 104},
                 {"12.5", std::nullopt}, {"1.234,5", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(UserNumberValue(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(DecimalCommaTest, ThePrintedSheetSaysWhatTheListSays) {
    report::SetPrinterStateProbe([] { return report::TPrinterState::None; });
    select(1);
    const QString pdf = QString::fromStdString(folders.root() + "/sheet.pdf");
    {
        BoxScript boxes;
        boxes.expectDialog([](QDialog& d) {
                 for (QPushButton* b : d.findChildren<QPushButton*>())
                     if (b->text() == LocaleText(335)) b->click();
                 return d.result();
             })
            .expectFile(pdf)
            .expectDialog([](QDialog& d) {
                QElapsedTimer clock;
                clock.start();
                while (d.result() == 0 && clock.elapsed() < 20000) pump::pumpMessages();
                return d.result();
            });
        main()->ActionFilePrintLog->trigger();
    }
    report::SetPrinterStateProbe({});
    const auto text = pdfText(pdf);
    ASSERT_TRUE(text && !text->isEmpty()) << "no PDF, or pdftotext is not installed";
    EXPECT_TRUE(text->contains("12,5")) << text->toStdString();
    EXPECT_FALSE(text->contains("12.5")) << text->toStdString();
}

TEST_F(DecimalCommaTest, TheExchangeFileKeepsThePointAndTheCsvListTakesTheComma) {
    auto exportTo = [this](const std::string& folder, bool exchangeFile) {
        exchange::TExchangeExport exp(main()->LogTable(), &main()->TravelTable(), main()->LogDir());
        exp.TargetFolder = folders.makeDir(folder) + "/";
        exp.TargetFile = exp.TargetFolder + "list.csv";
        exp.LogItems.push_back({1, true, true});
        EXPECT_EQ(exp.WriteLogExport(exchangeFile, false), exchange::kExportOk);
        return readFile(exchangeFile ? exp.TargetFolder + "ExpNx.nxe" : exp.TargetFile);
    };
    const std::string data = exportTo("Exchange", true);
    const std::string csv = exportTo("Csv", false);
    EXPECT_NE(data.find("12.5"), std::string::npos);
    EXPECT_EQ(data.find("12,5"), std::string::npos);
    EXPECT_NE(csv.find("12,5"), std::string::npos);
}

} // namespace
