// The export: the printer dialog, the portrait rule, a missing printer, the progress box and its
// Cancel, a PDF of a sample list read back, and the binding of the built library by name.
#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "davrelle/Davrelle.h"
#include "platform/db/DateTime.h"
#include "platform/report/Printers.h"
#include "platform/sys/DelayLoad.h"
#include "report/PdfTools.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QFile>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The export, declared with C linkage, called directly here and looked up by name in the library
// test.
extern "C" bool _LinePrinter(std::vector<LogStruct> logs, int count, CommonData* data, QWidget* owner);

using testsupport::BoxScript;

namespace {

// Uses the same locale id the fixture passes to CommonData, so the expected texts are those the
// export shows and prints.
QString msg(int id) { return QString::fromUtf8(catalogue::text(1033, id)); }

// All logs share one date; locations run Reef1 to Reefn, and only the first log has Nx 1, so both
// gas labels appear in the list.
std::vector<LogStruct> sampleLogs(int n) {
    std::vector<LogStruct> logs;
    for (int i = 0; i < n; ++i) {
        LogStruct log;
        log.ID = i + 1;
        log.DiveNo = i + 1;
        log.TodayNO = 1;
        log.Date = db::EncodeDate(2024, 5, 1);
        log.Location = "Reef" + std::to_string(i + 1);
        log.Point = "Wall";
        log.Nx = i == 0 ? 1 : 0;
        logs.push_back(log);
    }
    return logs;
}

// Answers the printer dialog: the pages go to a PDF file, in the given orientation.
std::function<int(QDialog&)> printTo(const QString& pdf, QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    // A dialog that is not a QPrintDialog fails the test and is rejected, which cancels the print.
    return [pdf, orientation](QDialog& d) {
        auto* dlg = qobject_cast<QPrintDialog*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg) return int(QDialog::Rejected);
        dlg->printer()->setOutputFileName(pdf);
        dlg->printer()->setPageOrientation(orientation);
        return int(QDialog::Accepted);
    };
}

// Checks the progress box's title and closes it with result 1 without pressing anything, so the
// job runs to its end.
int leaveProgress(QDialog& d) {
    EXPECT_EQ(d.windowTitle(), msg(310));
    return 1;
}

class LinePrinterTest : public testsupport::TempFolderTest {
protected:
    // The script answers the box CommonData shows while it is built; the probe reports a usable
    // printer, so the printer dialog path is taken.
    void SetUp() override {
        BoxScript script;
        script.expect("HTML Help is not installed");
        data = std::make_unique<CommonData>(4, 1033);
        report::SetPrinterProbe([] { return true; });
    }
    // Restores the default probe so later tests are not affected.
    void TearDown() override { report::SetPrinterProbe({}); }

    std::unique_ptr<CommonData> data;
    QTemporaryDir dir;
};

} // namespace

// 35 logs make 2 pages: Reef34 is the last row of page 1 and Reef35 the first of page 2, checked
// by their order in the text.
TEST_F(LinePrinterTest, PrintsASampleListAsPdf) {
    const QString pdf = dir.filePath("list.pdf");
    BoxScript script;
    script.expectDialog(printTo(pdf)).expectDialog(leaveProgress);
    EXPECT_TRUE(_LinePrinter(sampleLogs(35), 35, data.get(), nullptr));
    // The export keeps the CommonData it was given in _QuenCommonData.
    EXPECT_EQ(_QuenCommonData, data.get());
    ASSERT_TRUE(QFile::exists(pdf));

    auto info = testsupport::pdfInfo(pdf);
    // Missing tools fail the test instead of skipping it.
    if (!info) FAIL() << "poppler tools are not installed: poppler-utils belongs to packages.txt";
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+2\\n"))) << info->toStdString();
    EXPECT_TRUE(info->contains("(A4)")) << info->toStdString();
    auto text = testsupport::pdfText(pdf);
    ASSERT_TRUE(text);
    // The header, the six column titles and both gas labels must all appear.
    for (int id : {101, 134, 248, 133, 253, 128, 286, 287, 288})
        EXPECT_TRUE(text->contains(msg(id))) << id << "\n" << text->toStdString();
    EXPECT_TRUE(text->contains("Reef34")) << text->toStdString();
    EXPECT_TRUE(text->contains("Reef35")) << text->toStdString();
    EXPECT_LT(text->indexOf("Reef34"), text->indexOf("Reef35"));
}

// A landscape answer brings a box captioned msg(310) and the dialog again; rejecting it then
// returns false and writes no file.
TEST_F(LinePrinterTest, LandscapeIsRefusedUntilPortraitOrCancel) {
    const QString pdf = dir.filePath("list.pdf");
    BoxScript script;
    script.expectDialog(printTo(pdf, QPageLayout::Landscape))
        .expect("A4 portrait only")
        .expectDialog([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(_LinePrinter(sampleLogs(3), 3, data.get(), nullptr));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, msg(310));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(LinePrinterTest, LandscapeThenPortraitPrints) {
    const QString pdf = dir.filePath("list.pdf");
    BoxScript script;
    script.expectDialog(printTo(pdf, QPageLayout::Landscape))
        .expect("A4 portrait only")
        .expectDialog(printTo(pdf))
        .expectDialog(leaveProgress);
    EXPECT_TRUE(_LinePrinter(sampleLogs(3), 3, data.get(), nullptr));
    EXPECT_TRUE(QFile::exists(pdf));
}

// With no usable printer, one error box captioned msg(101) is shown and the print dialog never
// opens.
TEST_F(LinePrinterTest, PrintersOfWhichNoneCanBeUsedGiveMessage640AndNoDialog) {
    report::SetPrinterProbe([] { return false; });
    BoxScript script;
    script.expect(msg(640));
    EXPECT_FALSE(_LinePrinter(sampleLogs(3), 3, data.get(), nullptr));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, msg(101));
    // The mask keeps only the icon bits of the box's flags.
    EXPECT_EQ(script.shown()[0].flags & 0xF0u, msgbox::MB_ICONERROR);
}

// With no printer at all a file name is asked for: an empty answer cancels, a name without
// extension gains ".pdf", and an unwritable path ends with an error box and false.
TEST_F(LinePrinterTest, WithoutAnyPrinterTheListGoesIntoAPdfFileTheUserNames) {
    report::SetPrinterStateProbe([] { return report::TPrinterState::None; });
    BoxScript script;
    script.expectFile(QString());
    EXPECT_FALSE(_LinePrinter(sampleLogs(3), 3, data.get(), nullptr)); // cancelled

    script.expectFile(dir.filePath("list")).expectDialog(leaveProgress);
    EXPECT_TRUE(_LinePrinter(sampleLogs(3), 3, data.get(), nullptr));
    const QString pdf = dir.filePath("list.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    const auto text = testsupport::pdfText(pdf);
    ASSERT_TRUE(text) << "pdftotext is not installed";
    EXPECT_TRUE(text->contains("Reef3")) << text->toStdString();

    const QString unwritable = dir.filePath("no such folder/list.pdf");
    // The folder does not exist, so the failure box comes after the progress box.
    script.expectFile(unwritable).expectDialog(leaveProgress).expect("File creation failed : " + unwritable);
    EXPECT_FALSE(_LinePrinter(sampleLogs(3), 3, data.get(), nullptr));
    EXPECT_EQ(script.shown().back().caption, msg(101));
    EXPECT_FALSE(QFile::exists(unwritable));
}

// Pressing Cancel in the progress box ends a 100-log job after its first page, yet the export
// still returns true and the PDF has 1 page.
TEST_F(LinePrinterTest, CancelInTheProgressBoxEndsAfterThePage) {
    const QString pdf = dir.filePath("list.pdf");
    BoxScript script;
    script.expectDialog(printTo(pdf)).expectDialog([](QDialog& d) {
        auto* cancel = d.findChild<QPushButton*>("CancelButton");
        EXPECT_NE(cancel, nullptr);
        if (cancel) cancel->click();
        // Returns whatever result the click left on the dialog.
        return d.result();
    });
    EXPECT_TRUE(_LinePrinter(sampleLogs(100), 100, data.get(), nullptr));
    ASSERT_TRUE(QFile::exists(pdf)); // the document was ended normally
    auto info = testsupport::pdfInfo(pdf);
    if (!info) FAIL() << "poppler tools are not installed: poppler-utils belongs to packages.txt";
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\\n"))) << info->toStdString();
}

TEST(DavrelleLibraryTest, BindsTheExportByName) {
    sys::DelayLoad lib("libDavrelle.so");
    EXPECT_NE(lib.proc<LinePrinterFn>("_LinePrinter"), nullptr);
    EXPECT_NE(lib.resolve("_QuenCommonData"), nullptr);
    // Everything else stays inside the library.
    EXPECT_THROW(lib.resolve("LinePrintBusy"), sys::BindError);
}
