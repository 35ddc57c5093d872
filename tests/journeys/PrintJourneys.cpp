// The four prints: the log sheet and the trip sheet (File > Print, the tool button), the log
// list and the graph window's page. Each runs through the print libraries loaded by name and
// ends in a PDF file whose text holds the sheet's values: on a machine without any printer the
// user names the file in the file dialog; where a printer stands in, the user sends the job to
// a PDF file in the print dialog. Printers of which none can be used are told so.
#include "journeys/Journey.h"

#include "morvane/graph/GraphUnit.h"
#include "platform/report/Printers.h"
#include "report/PdfTools.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using report::TPrinterState;

// Longest the progress box may stand while its job prints a few pages.
constexpr int kPrintGuardMs = 30000;

std::string printerName(const ::testing::TestParamInfo<TPrinterState>& p) {
    return p.param == TPrinterState::None ? "NoPrinter" : "PrinterStoodIn";
}

// The common book, with a depth whose fraction the sheet must print.
constexpr int kFractionDive = 2;

class PrintJourneys : public Program, public ::testing::WithParamInterface<TPrinterState> {
protected:
    void SetUp() override {
        const TPrinterState state = GetParam();
        report::SetPrinterStateProbe([state] { return state; });
        Program::SetUp();
        book::Make(logDir());
        {
            db::TTable logs(logDir(), "LogNx.db");
            logs.Open();
            for (logs.First(); !logs.Eof(); logs.Next())
                if (logs.FieldByName("ID").AsInteger() == kFractionDive) {
                    logs.Edit();
                    logs.FieldByName("MaxDepth").SetAsFloat(28.4);
                    logs.Post();
                }
        }
        ASSERT_TRUE(start());
        Settle();
        ASSERT_TRUE(main()->isEnabled()) << "the start-up did not end";
    }
    void TearDown() override {
        Program::TearDown();
        report::SetPrinterStateProbe({});
    }

    std::string pdf(const char* name) const { return folders.root() + "/" + name + ".pdf"; }

    // What the user does once the print starts: Print in the library's print dialog (the
    // sheets), the file or the printer's PDF, and the progress box that stands until the job
    // has printed its pages (not the graph page).
    // Without a printer the user types the file's name without ".pdf", or `typed` when given.
    void expectPrintTo(const std::string& file, bool printDialog, bool progress, const std::string& typed = {}) {
        if (printDialog)
            boxes.expectDialog([](QDialog& d) {
                ShowModal(d);
                QPushButton* print = nullptr;
                for (auto* b : d.findChildren<QPushButton*>())
                    if (b->isVisible() && b->text().remove('&') == "Print") print = b;
                EXPECT_NE(print, nullptr) << d.metaObject()->className() << " has no Print button";
                if (print) Click(print);
                return FinishModal(d);
            });
        if (GetParam() == TPrinterState::None) {
            // A name without ".pdf" gets it.
            boxes.expectFile(typed.empty() ? QString::fromStdString(file).chopped(4) : QString::fromStdString(typed));
        } else {
            boxes.expectDialog([file](QDialog& d) {
                auto* dialog = qobject_cast<QPrintDialog*>(&d);
                EXPECT_NE(dialog, nullptr) << d.metaObject()->className();
                if (!dialog) return int(dialogs::mrCancel);
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(QString::fromStdString(file));
                return int(QDialog::Accepted);
            });
        }
        if (progress)
            boxes.expectDialog([](QDialog& d) {
                ShowModal(d);
                (void)QTest::qWaitFor([&d] { return !d.isVisible(); }, kPrintGuardMs); // FinishModal judges it
                return FinishModal(d);
            });
    }

    // The text of the written PDF; the journey fails when there is none. Without a printer the
    // save dialog offered a PDF file named after the document in the user's folder.
    QString textOf(const std::string& file) {
        if (GetParam() == TPrinterState::None) {
            EXPECT_EQ(boxes.fileRequests().size(), 1u);
            if (!boxes.fileRequests().empty()) {
                const dialogs::FileRequest& r = boxes.fileRequests().back();
                EXPECT_EQ(r.kind, dialogs::FileKind::Save);
                EXPECT_TRUE(r.filter.contains("*.pdf")) << r.filter.toStdString();
                EXPECT_TRUE(r.directory.startsWith(QString::fromStdString(home()))) << r.directory.toStdString();
                EXPECT_TRUE(r.directory.endsWith(".pdf")) << r.directory.toStdString();
                // A name typed without ".pdf" gets it; the print itself asks about replacing
                // the file it writes, not the dialog about the name as typed.
                EXPECT_EQ(r.defaultSuffix, "pdf");
                EXPECT_FALSE(r.confirmOverwrite);
            }
        }
        EXPECT_TRUE(fs::is_regular_file(file)) << file << " was not written";
        const auto text = testsupport::pdfText(QString::fromStdString(file));
        EXPECT_TRUE(text.has_value()) << "pdftotext is not installed";
        return text.value_or(QString());
    }
    void expectHolds(const QString& text, std::initializer_list<const char*> values) {
        for (const char* v : values) EXPECT_TRUE(text.contains(QString::fromUtf8(v))) << v << " is not printed:\n" << text.toStdString();
    }
    void expectLacks(const QString& text, std::initializer_list<const char*> values) {
        for (const char* v : values) EXPECT_FALSE(text.contains(QString::fromUtf8(v))) << v << " is printed:\n" << text.toStdString();
    }
};

TEST_P(PrintJourneys, LogSheetsOfTheSelectedLogs) {
    ClickLogs({1, kFractionDive});
    const std::string file = pdf("logs");
    expectPrintTo(file, true, true);
    ClickToolButton(main()->ActionFilePrintLog);
    // Each log's sheet with its values, and the album's captions on the page of the first.
    expectHolds(textOf(file), {"Dive No.1", "Dive No.2", "Diver 1", "Diver 2", "Wall A [Palau]", "Wall B [Palau]",
                               "11 m", "28.4 m", "memo 1", "memo 2", "reef 1", "reef 2"});
}

TEST_P(PrintJourneys, LogSheetInTripDisplayFromTheMenu) {
    ShowTrip(book::kTripWithLogs);
    ClickLogs({4});
    const std::string file = pdf("triplog");
    expectPrintTo(file, true, true);
    Trigger(main()->ActionFilePrintLog);
    const QString text = textOf(file);
    expectHolds(text, {"Dive No.4", "Diver 4", "Wall D [Palau]"});
    expectLacks(text, {"Dive No.3", "Trip 1"});
}

TEST_P(PrintJourneys, TripSheetOfTheCurrentTrip) {
    ShowTrip(book::kTripWithLogs);
    const std::string file = pdf("trip");
    expectPrintTo(file, true, true);
    ClickToolButton(main()->ActionFilePrintTravel);
    expectHolds(textOf(file), {"Trip 1", "1 Feb 2004 - 2 Feb 2004"});
}

TEST_P(PrintJourneys, LogListOfEveryLog) {
    const std::string file = pdf("list");
    expectPrintTo(file, false, true);
    Trigger(main()->ActionFilePrintList);
    const QString text = textOf(file);
    expectHolds(text, {"Palau"});
    for (int id = 1; id <= book::kDives; ++id) expectHolds(text, {book::SiteOf(id).c_str()});
}

TEST_P(PrintJourneys, LogListInTripDisplayHoldsOnlyTheTripsLogs) {
    ShowTrip(book::kTripWithLogs);
    const std::string file = pdf("triplist");
    expectPrintTo(file, false, true);
    Trigger(main()->ActionFilePrintList);
    const QString text = textOf(file);
    expectHolds(text, {book::SiteOf(3).c_str(), book::SiteOf(4).c_str()});
    expectLacks(text, {book::SiteOf(1).c_str(), book::SiteOf(5).c_str(), book::SiteOf(book::kDives).c_str()});
}

TEST_P(PrintJourneys, GraphWindowsPage) {
    ClickLogs({1});
    Trigger(main()->ActionViewGraphToggle);
    TGraphForm& g = *program->Graph();
    ASSERT_TRUE(g.isVisible());
    const std::string file = pdf("graph");
    expectPrintTo(file, false, false);
    Click(g.btn_PrintOut);
    Settle();
    expectHolds(textOf(file), {"QUENTARO GRAPH Nx"});
    // The window's picture is the page's one image, drawn at its size.
    const auto images = testsupport::runPdfTool("pdfimages", {"-list", QString::fromStdString(file)});
    ASSERT_TRUE(images.has_value()) << "pdfimages is not installed";
    const QStringList rows = images->split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 1) << images->toStdString();
    const QStringList columns = rows.front().simplified().split(' ');
    EXPECT_GE(columns.value(3).toInt(), g.width() / 2) << rows.front().toStdString();
    EXPECT_GE(columns.value(4).toInt(), g.height() / 2) << rows.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Printers, PrintJourneys, ::testing::Values(TPrinterState::None, TPrinterState::Usable),
                         printerName);

// Without a printer, a name the user typed with a suffix of its own gets ".pdf" added: the file
// written is a PDF by its name, and the file of the name as typed stays.
class NoPrinterJourneys : public PrintJourneys {};

TEST_P(NoPrinterJourneys, ANameWithAnotherSuffixGetsPdfAdded) {
    const std::string typed = folders.root() + "/sheet.txt";
    testsupport::writeFile(typed, "an earlier file");
    ClickLogs({1});
    expectPrintTo(typed + ".pdf", true, true, typed);
    Trigger(main()->ActionFilePrintLog);
    expectHolds(textOf(typed + ".pdf"), {"Wall A [Palau]"});
    EXPECT_EQ(testsupport::readFile(typed), "an earlier file");
}

INSTANTIATE_TEST_SUITE_P(Printers, NoPrinterJourneys, ::testing::Values(TPrinterState::None), printerName);

// Printers exist, but none of them can be used: every print says so and writes nothing.
class UnusablePrinterJourneys : public PrintJourneys {};

TEST_P(UnusablePrinterJourneys, EveryPrintSaysTheDefaultPrinterIsNotFound) {
    const auto expectRefused = [this](const std::function<void()>& act) {
        boxes.expect("Default printer is not found.");
        act();
        for (QWidget* w : VisibleWindows())
            EXPECT_EQ(qobject_cast<QDialog*>(w), nullptr) << w->metaObject()->className() << " stayed open";
    };
    ClickLogs({1});
    expectRefused([this] { Trigger(main()->ActionFilePrintLog); });
    expectRefused([this] { Trigger(main()->ActionFilePrintList); });
    Trigger(main()->ActionViewGraphToggle);
    TGraphForm& g = *program->Graph();
    expectRefused([&g] { Click(g.btn_PrintOut); });
    Click(g.btn_Close);
    ShowTrip(book::kTripWithLogs);
    expectRefused([this] { Trigger(main()->ActionFilePrintTravel); });
    EXPECT_EQ(boxes.shown().size(), 4u);
    for (const auto& e : fs::recursive_directory_iterator(folders.root()))
        EXPECT_NE(e.path().extension(), ".pdf") << e.path();
}

INSTANTIATE_TEST_SUITE_P(Printers, UnusablePrinterJourneys, ::testing::Values(TPrinterState::Unusable),
                         [](const auto&) { return "NoneUsable"; });

} // namespace
} // namespace journeys
