// The real sinks: a page written as PDF (read back with poppler's tools), a printer writing to a
// file, the preview picture, the printer question that tests answer, and the name a PDF file
// is written as.
#include "platform/report/LRImage.h"
#include "platform/report/LRPagedSink.h"
#include "platform/report/LRVariableText.h"
#include "platform/report/LightRep.h"
#include "platform/report/Printers.h"
#include "platform/report/PrintTarget.h"
#include "report/PdfTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A title, a black box and a memo with Japanese text.
void buildPage(TLightRep& rep) {
    rep.Title = "Morvane report test";
    rep.MarginTop = 30;
    rep.MarginLeft = 100;
    rep.MarginRight = 90;
    rep.MarginBottom = 92;
    auto* panel = rep.AddPanel<TLRLayoutPanel>();
    panel->Height = 400;
    auto* title = panel->Add<TLRItem>();
    title->SetBounds(0, 0, 600, 40);
    title->Text = "Report Sink Title";
    title->Font.Height = -25;
    title->Font.Bold = true;
    title->Transparent = true;
    auto* box = panel->Add<TLRImage>();
    box->SetBounds(0, 60, 100, 50);
    QImage black(10, 10, QImage::Format_RGB32);
    black.fill(Qt::black);
    box->Picture = black;
    box->Stretch = true;
    auto* memo = panel->Add<TLRVariableText>();
    memo->SetBounds(0, 150, 300, 200);
    memo->Transparent = true;
    memo->WordSpace = 5;
    memo->Text = "Calm water and a long wall.\r\n日本語のメモ";
}

} // namespace

TEST(PdfSinkTest, WritesAnA4PageThatReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("page.pdf");
    TLightRep rep;
    buildPage(rep);
    TLRPdfSink sink(path);
    ASSERT_TRUE(rep.BeginDoc(sink));
    EXPECT_DOUBLE_EQ(sink.Scale(), 6.25);
    EXPECT_FALSE(QFile::exists(path));  // nothing on disk before the document ends
    ASSERT_TRUE(rep.Print());
    ASSERT_TRUE(rep.EndDoc());
    ASSERT_TRUE(QFile::exists(path));

    auto info = testsupport::pdfInfo(path);
    if (!info) FAIL() << "pdfinfo is not installed: poppler-utils belongs to packages.txt";
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\\n"))) << info->toStdString();
    EXPECT_TRUE(info->contains("(A4)")) << info->toStdString();
    EXPECT_TRUE(info->contains("Morvane report test")) << info->toStdString();
    auto text = testsupport::pdfText(path);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains("Report Sink Title")) << text->toStdString();
    EXPECT_TRUE(text->contains("long wall.")) << text->toStdString();
    EXPECT_TRUE(text->contains("日本語のメモ")) << text->toStdString();
}

TEST(PdfSinkTest, AnUnwritablePathIsAFailure) {
    TLightRep rep;
    TLRPdfSink sink("/nonexistent-folder/page.pdf");
    ASSERT_TRUE(rep.BeginDoc(sink));
    rep.Print();
    EXPECT_FALSE(rep.EndDoc());
}

TEST(PrinterSinkTest, AppliesTheReportsPaperAndOrientation) {
    QTemporaryDir dir;
    const QString path = dir.filePath("printer.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    TLightRep rep;
    buildPage(rep);
    rep.Orientation = poLandscape;
    TLRPrinterSink sink(printer);
    ASSERT_TRUE(rep.BeginDoc(sink));
    rep.Print();
    rep.NewPage();
    rep.Print();
    ASSERT_TRUE(rep.EndDoc());
    auto info = testsupport::pdfInfo(path);
    if (!info) FAIL() << "pdfinfo is not installed: poppler-utils belongs to packages.txt";
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+2\\n"))) << info->toStdString();
    EXPECT_TRUE(info->contains(QRegularExpression("Page size:\\s+84[12][.0-9]* x 595"))) << info->toStdString();
}

TEST(PreviewImageTest, RendersThePageAtThePercentage) {
    TLightRep rep;
    buildPage(rep);
    QImage full = rep.PreviewImage(100);
    EXPECT_EQ(full.size(), QSize(794, 1123));
    QImage half = rep.PreviewImage(50);
    EXPECT_EQ(half.size(), QSize(397, 561));
    // The box lies at (101, 91) to (201, 141) on the page.
    EXPECT_EQ(full.pixelColor(150, 115), QColor(Qt::black));
    EXPECT_EQ(full.pixelColor(150, 145), QColor(Qt::white));
    EXPECT_EQ(half.pixelColor(75, 57), QColor(Qt::black));
    EXPECT_EQ(rep.PageCount(), 2);
}

TEST(PrintersTest, OnlyPrintersOfWhichNoneCanBeUsedRaiseThePrinterError) {
    const struct {
        TPrinterState state;
        bool usable;
        bool raises;
    } cases[] = {
        {TPrinterState::Usable, true, false},
        {TPrinterState::None, false, false}, // a PDF file is the printer then
        {TPrinterState::Unusable, false, true},
    };
    for (const auto& c : cases) {
        SetPrinterStateProbe([&c] { return c.state; });
        EXPECT_EQ(PrinterState(), c.state);
        EXPECT_EQ(DefaultPrinterExists(), c.usable);
        if (c.raises) EXPECT_THROW(RequireUsablePrinter(), EPrinter);
        else EXPECT_NO_THROW(RequireUsablePrinter());
    }
    // The yes/no probe: a usable default printer, or printers of which none can be used.
    SetPrinterProbe([] { return false; });
    EXPECT_EQ(PrinterState(), TPrinterState::Unusable);
    SetPrinterProbe([] { return true; });
    EXPECT_EQ(PrinterState(), TPrinterState::Usable);
    SetPrinterProbe({});
}

// The file a name typed into the save dialog is written as: ".pdf" is added unless the name ends
// in it, whatever else its last dot starts.
TEST(PrintTargetTest, EveryFileNameEndsInPdf) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ana/Red Sea 2.5", "/home/ana/Red Sea 2.5.pdf"},
        {"/home/ana/trip v1.2", "/home/ana/trip v1.2.pdf"},
        {"/home/ana/sheet", "/home/ana/sheet.pdf"},
        {"/home/ana/sheet.pdf", "/home/ana/sheet.pdf"},
        {"/home/ana/SHEET.PDF", "/home/ana/SHEET.PDF"},
        {"/home/ana/sheet.pdf.txt", "/home/ana/sheet.pdf.txt.pdf"},
        {"/home/ana/v1.2/sheet", "/home/ana/v1.2/sheet.pdf"},
        {"/home/ana/.pdf", "/home/ana/.pdf.pdf"},
    };
    for (const auto& [typed, written] : cases)
        EXPECT_EQ(TPrintTarget::PdfFileName(QString::fromUtf8(typed)), QString::fromUtf8(written)) << typed;
}
