// The log-list print's progress box, in English and in Japanese, as its entry point shows it
// while a list prints to a PDF file.
#include "layout/FormProbe.h"

#include "common/Qncommon.h"
#include "davrelle/Davrelle.h"
#include "platform/db/DateTime.h"
#include "platform/report/Printers.h"
#include "platform/sys/gui/Shell.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Declared here with C linkage; the test calls it directly with the logs, their count, the shared
// data and no owner window.
extern "C" bool _LinePrinter(std::vector<LogStruct> logs, int count, CommonData* data, QWidget* owner);

namespace layouttest {
namespace {

// Each instance runs with one language code, "en" or "ja", as its parameter.
class DavrelleLayoutTest : public testsupport::TempFolderTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        shell::setUrlOpenerAvailable(true); // help can be shown: no notice
        language = std::make_unique<Language>(GetParam());
        // The second argument is 1041 for the "ja" run and 1033 otherwise; the data is made after
        // the language object and reset before it in TearDown, so it lives wholly inside the
        // desktop language switch.
        data = std::make_unique<CommonData>(4, GetParam() == "ja" ? 1041 : 1033);
        // The probe reports a printer as present for this test; TearDown puts back an empty
        // function.
        report::SetPrinterProbe([] { return true; });
    }
    void TearDown() override {
        report::SetPrinterProbe({});
        data.reset();
        language.reset();
    }

    std::unique_ptr<Language> language;
    std::unique_ptr<CommonData> data;
};

TEST_P(DavrelleLayoutTest, ProgressBoxOfTheListPrint) {
    std::vector<LogStruct> logs(3);
    for (int i = 0; i < 3; ++i) {
        logs[i].ID = i + 1;
        logs[i].DiveNo = i + 1;
        logs[i].Date = db::EncodeDate(2024, 5, i + 1);
        logs[i].Location = "Palau";
    }
    QTemporaryDir temp;
    FormProbe probe(GetParam());
    testsupport::BoxScript script;
    // The script answers the dialogs in the order they open: first the print dialog, then the
    // progress box.
    script
        .expectDialog([&](QDialog& d) {
            auto& printer = dynamic_cast<QPrintDialog&>(d);
            // The print goes to a PDF file in the temporary folder, which is removed with it at
            // the end of the test.
            printer.printer()->setOutputFileName(temp.filePath("list.pdf"));
            return int(QDialog::Accepted);
        })
        .expectDialog([&](QDialog& progress) {
            // 202 x 120 is the designed size; the probe lets the window be larger only where its
            // layout needs more.
            probe.Inspect(progress, "ListPrintProgress", QSize(202, 120));
            progress.hide();
            return 1;
        });
    EXPECT_TRUE(_LinePrinter(logs, 3, data.get(), nullptr));
    // Exactly one window was inspected, so the progress box did come up during the print.
    EXPECT_EQ(probe.Count(), 1);
}

// The name generator returns the parameter itself, so the two runs are named en and ja.
INSTANTIATE_TEST_SUITE_P(Languages, DavrelleLayoutTest, ::testing::Values(std::string("en"), std::string("ja")),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace layouttest
