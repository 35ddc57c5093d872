// Printing on a machine without any printer, as a user does it: the log sheet, the trip sheet,
// the log list and the graph page, each started from the main window with the real print
// libraries loaded by name, go into a PDF file the user names, and the file holds the sheet's
// values.
#include "common/Localestring.h"
#include "graph/GraphDiveFixture.h"
#include "morvane/core/DiveFolder.h"
#include "morvane/graph/GraphUnit.h"
#include "platform/report/Printers.h"
#include "report/PdfTools.h"
#include "journeys/Journey.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

QString message(int id) { return QString::fromUtf8(catalogue::text(1033, id)); }

// The user presses the dialog's Print button.
int pressPrint(QDialog& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == message(335) && b->isVisibleTo(&d)) {
            journeys::Click(b);
            return d.result();
        }
    ADD_FAILURE() << d.metaObject()->className() << " has no Print button";
    return dialogs::mrCancel;
}

// The progress box stands until the job has ended and it closes itself.
int waitUntilClosed(QDialog& d) {
    EXPECT_TRUE(QTest::qWaitFor([&d] { return d.result() != 0; }, 20000)) << "the progress box did not close";
    return d.result();
}

class PrintToPdfTest : public journeys::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        report::SetPrinterStateProbe([] { return report::TPrinterState::None; });
        std::vector<DiveRow> rows = {DiveRow{.id = 1, .diveNo = 7, .maxDepth = 28.4, .travelId = 1, .diver = "Ana Diver"},
                                     DiveRow{.id = 2, .diveNo = 8, .maxDepth = 12.5, .diver = "Ken Buddy"}};
        MakeLogBook(logDir(), rows, 1);
        {
            db::TTable logs(logDir(), "LogNx.db");
            logs.Open();
            for (logs.First(); !logs.Eof(); logs.Next()) {
                logs.Edit();
                logs.FieldByName("Location").SetAsString("Palau");
                logs.FieldByName("Point").SetAsString(logs.FieldByName("ID").AsInteger() == 1 ? "Blue Corner" : "Big Drop");
                if (logs.FieldByName("ID").AsInteger() == 1) logs.FieldByName("WatchData").SetAsInteger(1);
                logs.Post();
            }
        }
        const std::string folder = DiveFolderPath(logDir(), 1);
        std::filesystem::create_directories(folder);
        writeFile(folder + "Quen.log", graphtest::profileText(graphtest::Dive::Metric));
        ASSERT_TRUE(start());
        idle();
    }
    void TearDown() override {
        Program::TearDown();
        report::SetPrinterStateProbe({});
    }

    QString pdf(const char* name) const { return QString::fromStdString(folders.root() + "/" + name + ".pdf"); }
    void selectLog(int id) { ClickLogs({id}); }
    // The text of the PDF the user named; the test fails when it was not written.
    QString textOf(const QString& file) {
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        const auto text = pdfText(file);
        EXPECT_TRUE(text) << "pdftotext is not installed";
        return text.value_or(QString());
    }
};

TEST_F(PrintToPdfTest, TheLogSheetAndTheTripSheet) {
    selectLog(1);
    {
        BoxScript script;
        // The user names the file without ".pdf".
        script.expectDialog(pressPrint).expectFile(pdf("sheet").chopped(4)).expectDialog(waitUntilClosed);
        Trigger(main()->ActionFilePrintLog);
    }
    const QString sheet = textOf(pdf("sheet"));
    for (const char* value : {"Ana Diver", "Palau", "Blue Corner", "28.4"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(value))) << value << "\n" << sheet.toStdString();

    ChooseTripInBox(1);
    ASSERT_NO_FATAL_FAILURE(ExpectTripShown(1));
    {
        BoxScript script;
        script.expectDialog(pressPrint).expectFile(pdf("trip")).expectDialog(waitUntilClosed);
        Trigger(main()->ActionFilePrintTravel);
    }
    EXPECT_TRUE(textOf(pdf("trip")).contains("Trip 1"));
}

TEST_F(PrintToPdfTest, TheLogList) {
    {
        BoxScript script;
        script.expectFile(pdf("list")).expectDialog(waitUntilClosed);
        Trigger(main()->ActionFilePrintList);
    }
    const QString text = textOf(pdf("list"));
    for (const char* value : {"Palau", "Blue Corner", "Big Drop"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(value))) << value << "\n" << text.toStdString();
}

TEST_F(PrintToPdfTest, TheGraphPage) {
    selectLog(1);
    Trigger(main()->ActionViewGraphToggle);
    TGraphForm* graph = program->Graph();
    ASSERT_TRUE(graph->isVisible());
    {
        BoxScript script;
        script.expectFile(pdf("graph"));
        journeys::Click(graph->btn_PrintOut);
    }
    EXPECT_TRUE(textOf(pdf("graph")).contains(message(101)));
}

// A name the user typed with a suffix of its own gets ".pdf" added: the file written is a PDF by
// its name, and the file of the name as typed stays.
TEST_F(PrintToPdfTest, ANameWithAnotherSuffixGetsPdfAdded) {
    const QString typed = QString::fromStdString(folders.root() + "/sheet.txt");
    writeFile(typed.toStdString(), "an earlier file");
    selectLog(1);
    {
        BoxScript script;
        script.expectDialog(pressPrint).expectFile(typed).expectDialog(waitUntilClosed);
        main()->ActionFilePrintLog->trigger();
    }
    EXPECT_TRUE(textOf(typed + ".pdf").contains("Blue Corner"));
    EXPECT_EQ(readFile(typed.toStdString()), "an earlier file");
}

} // namespace
