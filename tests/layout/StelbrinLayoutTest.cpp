// The log and trip print's windows, in English and in Japanese, reached through the library's
// entry points as the program calls them: the print dialog with its layout panels, the preview,
// and the progress box of a print job. The printer is a PDF file.
#include "layout/FormProbe.h"
#include "stelbrin/PrintFixture.h"

#include "stelbrin/MsgUnit.h"
#include "stelbrin/PrintObjct.h"
#include "stelbrin/PrintUnit.h"
#include "stelbrin/Stelbrin.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace layouttest {
namespace {

class StelbrinLayoutTest : public stelbrintest::PrintTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        language = std::make_unique<Language>(GetParam());
        PrintTest::SetUp();
        // The record of a run in the user's language.
        data = std::make_unique<CommonData>(4, GetParam() == "ja" ? 1041 : 1033);
        _QuenCommonData = data.get();
        probe = std::make_unique<FormProbe>(GetParam());
    }
    void TearDown() override {
        PrintTest::TearDown();
        probe.reset();
        language.reset();
    }

    // The print dialog as the entry shows it: inspected, then cancelled.
    std::function<int(QDialog&)> inspectDialog(const QString& name) {
        return [this, name](QDialog& d) {
            auto& form = dynamic_cast<TPrintForm&>(d);
            probe->Inspect(form, name, QSize(405, 185), panelsLayered(form));
            QTest::mouseClick(form.CancelButton, Qt::LeftButton);
            return form.result();
        };
    }
    // The layout panels take turns in their box.
    static layoutcheck::Options panelsLayered(TPrintForm& form) {
        layoutcheck::Options o;
        o.layered.push_back(form.SelectScrollBox);
        return o;
    }

    std::unique_ptr<Language> language;
    std::unique_ptr<FormProbe> probe;
};

TEST_P(StelbrinLayoutTest, PrintDialogOfOneLogWithPreviewAndProgress) {
    LogStruct log = scubaLog(1);
    log.WatchData = 1;
    writeProfile(1);
    writeAlbum(1, false, 2, 2);
    QTemporaryDir temp;
    script.expectDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TPrintForm&>(d);
        probe->Inspect(form, "PrintLog", QSize(405, 185), panelsLayered(form));
        script.expectDialog([&](QDialog& preview) {
            probe->Inspect(preview, "PrintPreview", QSize(444, 599));
            preview.hide();
            return 1;
        });
        QTest::mouseClick(form.PreviewButton, Qt::LeftButton);
        // Print: the printer dialog answers a PDF file; the progress box stands while the job runs.
        script.expectDialog([&](QDialog& p) {
            auto& printer = dynamic_cast<QPrintDialog&>(p);
            printer.printer()->setOutputFormat(QPrinter::PdfFormat);
            printer.printer()->setOutputFileName(temp.filePath("log.pdf"));
            return 1;
        });
        script.expectDialog([&](QDialog& progress) {
            probe->Inspect(progress, "PrintProgress", QSize(203, 120));
            EXPECT_TRUE(QTest::qWaitFor([] { return !PrintBusy; }, 20000)) << "the print job did not end";
            progress.hide();
            return PrintBusy ? 2 : 1;
        });
        QTest::mouseClick(form.PrintButton, Qt::LeftButton);
        return form.result();
    });
    EXPECT_TRUE(_InvokeDlg(&log, 1, data.get(), nullptr, 0));
}

TEST_P(StelbrinLayoutTest, PrintDialogOfSeveralLogs) {
    LogStruct logs[3] = {scubaLog(1), scubaLog(2), scubaLog(3)};
    logs[1].WatchData = 1;
    writeProfile(2);
    script.expectDialog(inspectDialog("PrintLogs"));
    EXPECT_TRUE(_InvokeDlg(logs, 3, data.get(), nullptr, 0));
}

TEST_P(StelbrinLayoutTest, PrintDialogOfATrip) {
    TravelStruct trip;
    trip.ID = 2;
    writeAlbum(2, true, 4);
    script.expectDialog(inspectDialog("PrintTrip"));
    EXPECT_TRUE(_InvokeTravelDlg(&trip, data.get(), nullptr, 0));
}

INSTANTIATE_TEST_SUITE_P(Languages, StelbrinLayoutTest, ::testing::Values(std::string("en"), std::string("ja")),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace layouttest
