// The entry points, the print dialog with its layout choice, the print job under its progress
// box, the preview and the graph page, driven as the user would through scripted dialogs.
#include "PrintFixture.h"
#include "report/PdfTools.h"

#include "platform/report/LRRecording.h"
#include "platform/report/Printers.h"
#include "platform/sys/DelayLoad.h"
#include "platform/sys/gui/Pump.h"
#include "stelbrin/GraphPrUnit.h"
#include "stelbrin/MsgUnit.h"
#include "stelbrin/PrFormatUnit.h"
#include "stelbrin/PrintObjct.h"
#include "stelbrin/PrintPreview.h"
#include "stelbrin/PrintUnit.h"
#include "stelbrin/Stelbrin.h"

#include <QCheckBox>
#include <QDir>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace stelbrintest;

namespace {

// Answers the printer dialog with a PDF file.
std::function<int(QDialog&)> printToPdf(const QString& pdf) {
    // Handed to the script as the answer to the next dialog. It points that dialog's printer at
    // the given PDF path and answers 1. If the dialog is not a printer dialog, it records a failed
    // expectation and answers 0.
    return [pdf](QDialog& d) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return 0;
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        return 1;
    };
}

// Lets the progress box run until the job has ended, as its timer would.
int waitForJob(QDialog& d) {
    // Pumps the event loop while the global PrintBusy flag stays set, at most 100000 rounds so a
    // stuck job cannot hang the test. The box is answered 1 once the job has ended, and 2 if it is
    // still running.
    EXPECT_NE(dynamic_cast<TPrintMsgDlg*>(&d), nullptr);
    for (int i = 0; PrintBusy && i < 100000; ++i) pump::pumpMessages();
    return PrintBusy ? 2 : 1;
}

} // namespace

// Uses PrintTest's temporary log book, common-data record and scripted message boxes.
class PrintDialogTest : public PrintTest {};

TEST_F(PrintDialogTest, PrintersOfWhichNoneCanBeUsedGiveMessage640AndNoDialog) {
    // A printer probe that always fails makes each of the three entry points refuse before any
    // dialog opens. Each returns false and shows the same message box, three boxes in all.
    report::SetPrinterProbe([] { return false; });
    LogStruct log = scubaLog(1);
    TravelStruct trip;
    script.expect("Default printer is not found.").expect("Default printer is not found.")
        .expect("Default printer is not found.");
    EXPECT_FALSE(_InvokeDlg(&log, 1, data.get(), nullptr, 0));
    EXPECT_FALSE(_InvokeTravelDlg(&trip, data.get(), nullptr, 0));
    EXPECT_FALSE(_GraphPrint(data.get(), nullptr));
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[0].caption, data->GetMessage(101));
    // The mask 0xF0 keeps only the icon bits of the box flags.
    EXPECT_EQ(script.shown()[0].flags & 0xF0, msgbox::MB_ICONERROR);
}

TEST_F(PrintDialogTest, CancellingTheDialogReturnsTrueAndEachCallUsesItsOwnRecord) {
    LogStruct log = scubaLog(1);
    // Runs while the print form is up. With one plain log only the log box is ticked, and neither
    // graph nor picture can be chosen, so layout 107 sits in the first panel position.
    script.expectDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TPrintForm&>(d);
        EXPECT_EQ(_QuenCommonData, data.get());
        EXPECT_TRUE(form.LogCheckBox->isChecked());
        EXPECT_FALSE(form.GraphCheckBox->isEnabled());
        EXPECT_FALSE(form.PictureCheckBox->isEnabled());
        form.FormShow();
        EXPECT_EQ(form.Layout, 107);
        EXPECT_TRUE(form.Panel(107)->isVisibleTo(&form));
        EXPECT_EQ(form.Panel(107)->x(), 0);
        // Unticking the only ticked box leaves layout 0, so neither printing nor preview can
        // start.
        form.LogCheckBox->click();
        EXPECT_EQ(form.Layout, 0);
        EXPECT_FALSE(form.PrintButton->isEnabled());
        EXPECT_FALSE(form.PreviewButton->isEnabled());
        form.CancelButton->click();
        return form.result();
    });
    // Cancelling still counts as success: the entry point returns true.
    EXPECT_TRUE(_InvokeDlg(&log, 1, data.get(), nullptr, 0));
}

TEST_F(PrintDialogTest, TripDialogOffersContentsAndNoGraph) {
    TravelStruct trip;
    trip.ID = 2;
    // The trip's album claims four entries with no real pictures, and they show up as four print
    // items.
    writeAlbum(2, true, 4);
    script.expectDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TPrintForm&>(d);
        EXPECT_EQ(form.LogCheckBox->text(), "Contents");
        EXPECT_FALSE(form.GraphCheckBox->isVisibleTo(&form));
        EXPECT_TRUE(form.PictureCheckBox->isChecked());
        form.FormShow();
        EXPECT_EQ(form.Layout, 104);
        EXPECT_EQ(form.BuildPrintItems(), 4);
        EXPECT_EQ(std::vector<int>(form.Items.begin(), form.Items.begin() + 4), (std::vector<int>{8, 9, 10, 10}));
        // The handler answers 2 without clicking any button, and the entry point still reports
        // true.
        return 2;
    });
    EXPECT_TRUE(_InvokeTravelDlg(&trip, data.get(), nullptr, 0));
}

TEST_F(PrintDialogTest, TheAlternativeLayoutPanelSwitchesTheLayout) {
    LogStruct logs[3] = {scubaLog(1), scubaLog(2), scubaLog(3)};
    // Only the second of three logs has a profile. That is enough for the graph box to start
    // ticked and for layouts 204 and 205 to be offered.
    logs[1].WatchData = 1;
    writeProfile(2);
    TPrintForm form(nullptr, *data);
    form.SetupLogs(logs, 3);
    form.FormShow();
    EXPECT_TRUE(form.GraphCheckBox->isChecked());
    EXPECT_FALSE(form.PictureCheckBox->isEnabled());
    EXPECT_EQ(form.Layout, 204);
    // Choosing 205 moves the lowered look to its panel; the panel left behind draws no frame at
    // all.
    form.LayoutClick(205);
    EXPECT_EQ(form.Layout, 205);
    EXPECT_TRUE(form.Panel(205)->Lowered());
    EXPECT_FALSE(form.Panel(204)->Lowered());
    EXPECT_EQ(form.Panel(204)->frameWidth(), 0);
    form.BuildPrintItems();
    // In layout 205 the list ends with a single item 6.
    EXPECT_EQ(form.Items[form.ItemCount - 1], 6);
    // The scratch folder lives as long as the dialog.
    EXPECT_TRUE(std::filesystem::is_directory(form.PrintFolder()));
}

TEST_F(PrintDialogTest, EachLayoutSketchShowsWhatTheLayoutPrints) {
    using Blocks = std::vector<std::string>;
    // Each case pairs a layout code with the blocks its sketch draws, in order. The 2xx sketches
    // show two records, each opening with an "H" block.
    const struct {
        int code;
        Blocks blocks;
    } cases[] = {
        {101, {"Lo", "Gr", "Al"}},
        {102, {"Lo", "Al", "Gr"}},
        {107, {"Lo"}},
        {201, {"H", "Lo", "Gr", "Al", "H", "Lo", "Gr", "Al"}},
        {203, {"H", "Lo", "Al", "H", "Lo", "Al", "Gr"}},
        {204, {"H", "Lo", "Gr", "H", "Lo", "Gr"}},
        {205, {"H", "Lo", "H", "Lo", "Gr"}},
        {210, {"H", "Al", "H", "Al", "Gr"}},
        {212, {"H", "Al", "H", "Al"}},
    };
    // The code is streamed on failure to tell the cases apart.
    for (const auto& c : cases) EXPECT_EQ(LayoutSketchBlocks(c.code), c.blocks) << c.code;

    // In the dialog the two choices of three logs with a graph look different.
    LogStruct logs[3] = {scubaLog(1), scubaLog(2), scubaLog(3)};
    logs[0].WatchData = 1;
    writeProfile(1);
    TPrintForm form(nullptr, *data);
    form.SetupLogs(logs, 3);
    // The form is shown first so the panels become visible and their labels hold drawn pixmaps to
    // compare.
    form.show();
    form.FormShow();
    ASSERT_TRUE(form.Panel(204)->isVisible());
    ASSERT_TRUE(form.Panel(205)->isVisible());
    auto sketch = [&form](int code) {
        const QLabel* picture = form.Panel(code)->findChild<QLabel*>();
        // A panel without a label yields a null image, which the first check catches.
        return picture ? picture->pixmap().toImage() : QImage();
    };
    EXPECT_FALSE(sketch(204).isNull());
    EXPECT_NE(sketch(204), sketch(205));
}

TEST_F(PrintDialogTest, PrintingAJobOfThreePagesGivesTwoPageBreaks) {
    LogStruct logs[3] = {scubaLog(1), scubaLog(2), scubaLog(3)};
    TPrForm form(*data);
    // Six items for three logs, two per log, print as three pages. The second page carries
    // scubaLog(2), whose DiveNo is 100 + 2 = 102.
    const std::vector<int> items = {2, 3, 2, 3, 2, 3};
    form.StartRun(items.data(), 6, logs, 3, nullptr);
    report::TLRRecordingSink sink;
    {
        TLogPrint job(&form, 6, sink);
        TPrintMsgDlg box(nullptr, *data);
        // PrintBusy is already set once the job and its box exist, and it clears when the job
        // ends.
        EXPECT_TRUE(PrintBusy);
        job.Resume();
        job.WaitFor();
        EXPECT_FALSE(PrintBusy);
        EXPECT_EQ(job.PagesPrinted(), 3);
        // LastItemIndex reaches the item count, 6, once every item is done.
        EXPECT_EQ(job.LastItemIndex, 6);
    }
    EXPECT_EQ(sink.Pages().size(), 3u);
    // The sink's document is closed after the last page.
    EXPECT_FALSE(sink.Open());
    const QStringList page2 = report::TextLines(sink.Pages()[1]);
    EXPECT_TRUE(page2.join('\n').contains("Dive No.102")) << page2.join('\n').toStdString();
}

TEST_F(PrintDialogTest, CancelEndsTheJobAfterThePageInProgress) {
    LogStruct logs[5];
    std::vector<int> items;
    // Five logs with two items each give ten items, enough for five pages.
    for (int i = 0; i < 5; ++i) {
        logs[i] = scubaLog(i + 1);
        items.insert(items.end(), {2, 3});
    }
    TPrForm form(*data);
    form.StartRun(items.data(), 10, logs, 5, nullptr);
    report::TLRRecordingSink sink;
    TLogPrint job(&form, 10, sink);
    // The job is published in the global LogPrintThread for the run and cleared again before the
    // checks.
    LogPrintThread = &job;
    TPrintMsgDlg box(nullptr, *data);
    // The page hook clicks Cancel on the box during page 2. The job still finishes that page, ends
    // its one document normally and stops there.
    job.OnPage = [&](int page) {
        if (page == 2) box.CancelButton->click();
    };
    job.Resume();
    job.WaitFor();
    LogPrintThread = nullptr;
    EXPECT_EQ(box.result(), 2);
    EXPECT_EQ(job.PagesPrinted(), 2);
    EXPECT_EQ(sink.DocCount(), 1);
    EXPECT_FALSE(sink.Open()); // the document was ended normally
    EXPECT_FALSE(PrintBusy);
}

TEST_F(PrintDialogTest, PrintButtonPrintsThePdfAndClosesTheDialog) {
    QTemporaryDir temp;
    // When MORVANE_REPORT_SAMPLE_DIR is set it chooses where the PDF is written; otherwise the PDF
    // goes into the temporary folder.
    const QString pdf = QDir(qEnvironmentVariable("MORVANE_REPORT_SAMPLE_DIR", temp.path())).filePath("log.pdf");
    LogStruct logs[2] = {scubaLog(1), scubaLog(2)};
    // The second log is a skin dive by another diver, and the texts of both logs must reach the
    // two-page PDF.
    logs[1].DiveType = 1;
    logs[1].Diver = "Ken Skin";
    TPrintForm form(nullptr, *data);
    form.SetupLogs(logs, 2);
    form.FormShow();
    // Two dialogs follow the click, in order: the printer dialog, answered with the PDF path, then
    // the progress box, held until the job ends.
    script.expectDialog(printToPdf(pdf)).expectDialog(waitForJob);
    form.PrintButton->click();
    EXPECT_EQ(form.result(), 1);
    // After a finished print the form keeps no report.
    EXPECT_EQ(form.Report(), nullptr);

    auto info = testsupport::pdfInfo(pdf);
    // pdfinfo comes from poppler-utils; without it the test fails rather than passing silently.
    if (!info) FAIL() << "pdfinfo is not installed: poppler-utils belongs to packages.txt";
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+2\\n"))) << info->toStdString();
    const auto text = testsupport::pdfText(pdf);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(data->GetMessage(101))) << text->toStdString();
    for (const char* expected : {"Ana Diver", "Ken Skin", "Blue Corner [Palau]", "Sharks at the corner",
                                 "Dive No.101", "Tank Material"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected << "\n" << text->toStdString();
}

TEST_F(PrintDialogTest, CancellingThePrinterDialogKeepsTheDialogOpen) {
    LogStruct log = scubaLog(1);
    TPrintForm form(nullptr, *data);
    form.SetupLogs(&log, 1);
    form.FormShow();
    // Answering 0 to the printer dialog leaves the form open, with its report and its layout as
    // before.
    script.expectDialog([](QDialog&) { return 0; });
    form.PrintButtonClick();
    EXPECT_NE(form.Report(), nullptr);
    EXPECT_EQ(form.Layout, 107);
}

TEST_F(PrintDialogTest, WithoutAnyPrinterPrintAsksForAPdfFileAndPrintsIntoIt) {
    // With no printer at all, Print asks for a file name through the script's file dialog instead.
    report::SetPrinterStateProbe([] { return report::TPrinterState::None; });
    QTemporaryDir temp;
    LogStruct log = scubaLog(1);
    TPrintForm form(nullptr, *data);
    form.SetupLogs(&log, 1);
    form.FormShow();
    script.expectFile(QString()); // cancelled: the dialog stays as it was
    form.PrintButton->click();
    EXPECT_NE(form.Report(), nullptr);
    EXPECT_EQ(form.Layout, 107);

    // The name has no extension, and the check expects ".pdf" to be added: "sheet" becomes
    // "sheet.pdf".
    script.expectFile(temp.filePath("sheet")).expectDialog(waitForJob);
    form.PrintButton->click();
    EXPECT_EQ(form.result(), 1);
    const QString pdf = temp.filePath("sheet.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    const auto text = testsupport::pdfText(pdf);
    ASSERT_TRUE(text) << "pdftotext is not installed";
    for (const char* expected : {"Ana Diver", "Blue Corner [Palau]", "Dive No.101"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected << "\n" << text->toStdString();
    // No message box appeared on either click.
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(PrintDialogTest, ADocumentThatCannotBeWrittenIsReportedWithItsFileOrPrinter) {
    // A graph picture in the work folder lets the graph print go on to writing its document.
    QImage(400, 300, QImage::Format_RGB32).save(QString::fromStdString(data->WorkFolder + "/GraphBmp.bmp"), "BMP");
    QTemporaryDir temp;
    // The folder does not exist, so the PDF cannot be created.
    const QString unwritable = temp.filePath("no such folder/sheet.pdf");
    LogStruct log = scubaLog(1);
    const QString noPrinter = data->GetMessage(640);
    {
        // A PDF file in a folder that does not exist: the log sheet and the graph page.
        report::SetPrinterStateProbe([] { return report::TPrinterState::None; });
        TPrintForm form(nullptr, *data);
        form.SetupLogs(&log, 1);
        form.FormShow();
        // The log sheet still runs its job under the progress box. It then reports the failed file
        // creation with the full path.
        script.expectFile(unwritable).expectDialog(waitForJob).expect("File creation failed : " + unwritable);
        form.PrintButton->click();
        EXPECT_EQ(form.result(), 1);

        script.expectFile(unwritable).expect("File creation failed : " + unwritable);
        EXPECT_FALSE(_GraphPrint(data.get(), nullptr));
    }
    {
        // A printer that cannot start the document: not "no printer".
        report::SetPrinterStateProbe([] { return report::TPrinterState::Usable; });
        // With a usable printer, the failure names the output it tried to print on.
        script.expectDialog(printToPdf(unwritable)).expect("Printing on " + unwritable + " failed.");
        EXPECT_FALSE(_GraphPrint(data.get(), nullptr));
    }
    // Every box shown in both blocks carries the error caption and icon, and none carries the
    // no-printer text.
    for (const auto& box : script.shown()) {
        EXPECT_FALSE(box.text.contains(noPrinter));
        EXPECT_EQ(box.caption, data->GetMessage(101));
        EXPECT_EQ(box.flags & 0xF0, msgbox::MB_ICONERROR);
    }
    // The failed attempts leave no file behind.
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(PrintDialogTest, EscAndTheCloseBoxEndThePrintDialogAsCancelDoes) {
    // Two ways of closing the form without its buttons: an Escape key press, and closing the shown
    // window.
    const std::function<void(QDialog&)> ways[] = {
        [](QDialog& d) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&d, &esc);
        },
        [](QDialog& d) {
            d.show();
            d.close();
        },
    };
    LogStruct log = scubaLog(1);
    for (const auto& way : ways) {
        int result = -1;
        script.expectDialog([&](QDialog& d) {
            way(d);
            // The result is read inside the handler, while the dialog still exists.
            result = d.result();
            EXPECT_EQ(dynamic_cast<TPrintForm&>(d).Report(), nullptr);
            return result;
        });
        EXPECT_TRUE(_InvokeDlg(&log, 1, data.get(), nullptr, 0));
        // Both ways give result 2, and the entry point still returns true.
        EXPECT_EQ(result, 2);
    }
}

TEST_F(PrintDialogTest, PreviewStepsZoomsAndRendersAgain) {
    LogStruct logs[3] = {scubaLog(1), scubaLog(2), scubaLog(3)};
    TPrintForm form(nullptr, *data);
    form.SetupLogs(logs, 3);
    form.FormShow();
    script.expectDialog([&](QDialog& d) {
        auto& preview = dynamic_cast<TPrintPreviewForm&>(d);
        EXPECT_FALSE(form.PrintButton->isEnabled());
        // While the preview is open the print form's Print button stays disabled, and only page 1
        // has been drawn.
        EXPECT_EQ(preview.RenderCount, 1); // the first page, drawn as the window came up
        EXPECT_EQ(preview.ExpandButton->isEnabled(), false);
        preview.ButtonNextClick();
        preview.ButtonNextClick();
        EXPECT_EQ(preview.PageNo, 3);
        // Next on the last page leaves the page where it is.
        preview.ButtonNextClick(); // the last page: nothing more
        EXPECT_EQ(preview.PageNo, 3);
        EXPECT_EQ(preview.PageLabel->text(), "3");
        const int before = preview.RenderCount;
        preview.ButtonPrevClick();
        EXPECT_EQ(preview.PageNo, 2);
        // Stepping back from 3 to 2 draws two pages again, pages 1 and 2.
        EXPECT_EQ(preview.RenderCount - before, 2); // pages 1 and 2 again
        preview.ReduceButtonClick();
        // One Reduce step shows 90 per cent of the full-size panel: 790 x 0.9 = 711 and 1120 x 0.9
        // = 1008.
        EXPECT_EQ(preview.PreviewPanel->size(), QSize(711, 1008));
        for (int i = 0; i < 10; ++i) preview.ReduceButtonClick();
        // The scale stops at 40, and there Reduce is disabled.
        EXPECT_EQ(preview.Scale, 40);
        EXPECT_FALSE(preview.ReduceButton->isEnabled());
        for (int i = 0; i < 6; ++i) preview.ExpandButtonClick();
        // Six steps up from 40 end at 100, the full size, where Expand is disabled; the page stays
        // 2 throughout.
        EXPECT_EQ(preview.Scale, 100);
        EXPECT_EQ(preview.PreviewPanel->size(), QSize(790, 1120));
        EXPECT_FALSE(preview.ExpandButton->isEnabled());
        EXPECT_EQ(preview.PageNo, 2);
        preview.ButtonCancel->click();
        return 1;
    });
    form.PreviewButton->click();
    EXPECT_TRUE(form.PrintButton->isEnabled());
    // Closing the preview gives the form back its controls as they were.
    EXPECT_FALSE(form.GraphCheckBox->isEnabled()); // came back as it was
    EXPECT_NE(form.Report(), nullptr);
}

TEST(GraphFitTest, FitsThePictureIntoThePaperBox) {
    struct Case {
        int boxW, boxH, w, h;
        GraphFit fit;
    };
    const Case cases[] = {
        {934, 567, 640, 480, {89, 755, 567}},
        {605, 895, 640, 480, {0, 605, 453}},
        {934, 567, 934, 567, {0, 934, 567}},
    };
    for (const Case& c : cases) {
        // A wide box is limited by its height. 640 x 567 / 480 is just under 756, kept as 755, and
        // centred at (934 - 755) / 2 = 89. A tall box is limited by its width: 480 x 605 / 640 =
        // 453.75, kept as 453, at left 0. A picture that fits exactly is left as it is.
        const GraphFit fit = TPrintGraphForm::FitToBox(c.boxW, c.boxH, c.w, c.h);
        EXPECT_EQ(fit.left, c.fit.left) << c.w << "x" << c.h << " in " << c.boxW;
        EXPECT_EQ(fit.width, c.fit.width) << c.w << "x" << c.h << " in " << c.boxW;
        EXPECT_EQ(fit.height, c.fit.height) << c.w << "x" << c.h << " in " << c.boxW;
    }
}

TEST_F(PrintDialogTest, GraphPageStandsTheTitleOverThePicturesRightEdge) {
    // The 640 x 480 picture ends up the same size as in the first FitToBox case, 755 x 567, and
    // the picture placed on the landscape page has that size.
    QImage(640, 480, QImage::Format_RGB32).save(QString::fromStdString(data->WorkFolder + "/GraphBmp.bmp"), "BMP");
    TPrintGraphForm form(nullptr, *data);
    report::TLRRecordingSink sink;
    form.PrintTo(sink, true);
    EXPECT_EQ(form.TitleText->Left, 561);
    EXPECT_EQ(form.LRImage->Width, 755);
    ASSERT_EQ(sink.Pages().size(), 1u);
    EXPECT_EQ(sink.Doc().Orientation, report::poLandscape);
    const auto pictures = report::PlacementsOf(sink.Pages()[0], report::TLRPlacement::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].rect.Width(), 755);
    EXPECT_EQ(pictures[0].rect.Height(), 567);
    EXPECT_TRUE(report::TextLines(sink.Pages()[0]).join(' ').contains(data->GetMessage(101)));
}

TEST_F(PrintDialogTest, GraphPrintCancelledOrWithoutPictureEndsQuietly) {
    // Answering 0 to the printer dialog counts as success.
    script.expectDialog([](QDialog&) { return 0; });
    EXPECT_TRUE(_GraphPrint(data.get(), nullptr)); // cancelled printer dialog

    QTemporaryDir temp;
    script.expectDialog(printToPdf(temp.filePath("g.pdf")));
    // With no GraphBmp.bmp in the work folder, the call returns false and shows no message box.
    EXPECT_FALSE(_GraphPrint(data.get(), nullptr)); // no GraphBmp.bmp: no message
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(PrintDialogTest, GraphPrintToPdf) {
    QImage(400, 300, QImage::Format_RGB32).save(QString::fromStdString(data->WorkFolder + "/GraphBmp.bmp"), "BMP");
    QTemporaryDir temp;
    const QString pdf = temp.filePath("graph.pdf");
    script.expectDialog(printToPdf(pdf));
    EXPECT_TRUE(_GraphPrint(data.get(), nullptr));
    const auto text = testsupport::pdfText(pdf);
    // pdftotext comes from poppler-utils; without it the test fails.
    if (!text) FAIL() << "pdftotext is not installed: poppler-utils belongs to packages.txt";
    EXPECT_TRUE(text->contains(data->GetMessage(101))) << text->toStdString();
}

TEST_F(PrintDialogTest, TheLibraryExportsItsEntriesByName) {
    // Loads the shared library by file name and resolves its entries as symbols.
    sys::DelayLoad library("libStelbrin.so");
    auto* invoke = library.proc<InvokeDlgFunc>("_InvokeDlg");
    EXPECT_NE(library.resolve("_InvokeTravelDlg"), nullptr);
    EXPECT_NE(library.resolve("_GraphPrint"), nullptr);
    auto** record = static_cast<CommonData**>(library.resolve("_QuenCommonData"));
    // A call with no logs ends at once, after taking the caller's record.
    EXPECT_FALSE(invoke(nullptr, 0, data.get(), nullptr, 0));
    EXPECT_EQ(*record, data.get());
    // A class name is not an exported symbol, so resolving it throws BindError.
    EXPECT_THROW(library.resolve("TPrForm"), sys::BindError);
}

TEST_F(PrintDialogTest, OnlyTheChosenLayoutPanelLooksChosen) {
    LogStruct one[1] = {scubaLog(1)};
    LogStruct three[3] = {scubaLog(1), scubaLog(2), scubaLog(3)};
    // The first log of each case gets the profile flag, and log 1 has a profile and an album with
    // two real pictures, so both cases offer two layouts.
    for (LogStruct* log : {&one[0], &three[0]}) log->WatchData = 1;
    writeProfile(1);
    writeAlbum(1, false, 2, 2);
    struct Case {
        const char* what;
        LogStruct* logs;
        int count;
        int chosen, other;
    };
    const Case cases[] = {
        {"one log with graph and album", one, 1, 101, 102},
        {"three logs, one with a graph", three, 3, 201, 203},
    };
    // A panel's edge as the user sees it: the dialog's own colour unless a frame is drawn there.
    auto edgeIsDark = [](TLayoutPanel& panel) {
        // Samples the three leftmost pixels of the middle row. The edge counts as dark when one of
        // them is more than 24 below the lightness of the window colour.
        const QImage image = panel.grab().toImage();
        const int background = panel.palette().color(QPalette::Window).lightness();
        for (int x = 0; x < 3; ++x)
            if (image.pixelColor(x, image.height() / 2).lightness() < background - 24) return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPrintForm form(nullptr, *data);
        form.SetupLogs(c.logs, c.count);
        form.show();
        form.FormShow();
        // The first layout of each pair is the one preselected.
        ASSERT_EQ(form.Layout, c.chosen);
        EXPECT_TRUE(edgeIsDark(*form.Panel(c.chosen)));
        EXPECT_FALSE(edgeIsDark(*form.Panel(c.other)));
        // Not a lighter bevel either: no frame at all.
        EXPECT_EQ(form.Panel(c.other)->frameWidth(), 0);
        // Choosing the other one moves the bevel with it.
        form.LayoutClick(c.other);
        // After the switch, the previously chosen panel loses its frame entirely.
        EXPECT_FALSE(edgeIsDark(*form.Panel(c.chosen)));
        EXPECT_EQ(form.Panel(c.chosen)->frameWidth(), 0);
        EXPECT_TRUE(edgeIsDark(*form.Panel(c.other)));
    }
}
