// A PDF file named with a dot, on a machine without any printer: the log sheet, the trip sheet
// and the log list each go into "Red Sea 2.5.pdf" when the user types "Red Sea 2.5", and when
// that file exists the user is asked, in their language, about it and no other: No brings the
// save dialog back, Yes replaces it.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "platform/report/Printers.h"
#include "report/PdfTools.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace journeys {
namespace {

namespace fs = std::filesystem;
using testsupport::BoxScript;

enum class Print { LogSheet, TripSheet, LogList };

struct PdfNameCase {
    Print print;
    const char* language;
    // The question as the user reads it, "%s" for the file.
    const char* question;
    const char* value; // a text the printed file holds
};

void PrintTo(const PdfNameCase& c, std::ostream* os) { *os << static_cast<int>(c.print) << c.language; }

class PdfNameJourneys : public Journey, public ::testing::WithParamInterface<PdfNameCase> {
protected:
    void SetUp() override {
        report::SetPrinterStateProbe([] { return report::TPrinterState::None; });
        if (std::string(GetParam().language) == "ja") OnDesktop(kJapanese);
        Journey::SetUp();
        if (GetParam().print == Print::TripSheet) ShowTrip(book::kTripWithLogs);
        else ClickLogs({1});
    }
    void TearDown() override {
        Journey::TearDown();
        report::SetPrinterStateProbe({});
    }

    // The print as the user starts it, answered by `script` after the print dialog's Print (the
    // sheets; the list has no dialog) and before the progress box, which stands until the job
    // has ended.
    void print(BoxScript& script, const std::function<void(BoxScript&)>& answers) {
        const Print p = GetParam().print;
        if (p != Print::LogList)
            script.expectDialog([](QDialog& d) {
                ShowModal(d);
                for (QPushButton* b : d.findChildren<QPushButton*>())
                    if (b->isVisibleTo(&d) && b->text() == LocaleText(335)) Click(b);
                return FinishModal(d);
            });
        answers(script);
        script.expectDialog([](QDialog& d) {
            ShowModal(d);
            (void)QTest::qWaitFor([&d] { return !d.isVisible(); }, 30000);
            return FinishModal(d);
        });
        Trigger(p == Print::LogSheet    ? main()->ActionFilePrintLog
                : p == Print::TripSheet ? main()->ActionFilePrintTravel
                                        : main()->ActionFilePrintList);
    }

    QString typed() const { return QString::fromStdString(folders.root() + "/Red Sea 2.5"); }
    std::string written() const { return folders.root() + "/Red Sea 2.5.pdf"; }
    QString question() const {
        return QString::fromUtf8(GetParam().question).replace("%s", QDir::toNativeSeparators(QString::fromStdString(written())));
    }
    void expectPrinted() {
        const auto text = testsupport::pdfText(QString::fromStdString(written()));
        ASSERT_TRUE(text.has_value()) << "pdftotext is not installed";
        EXPECT_TRUE(text->contains(QString::fromUtf8(GetParam().value))) << text->toStdString();
    }
};

TEST_P(PdfNameJourneys, ANameWithADotGetsPdfAndTheQuestionIsAboutThatFile) {
    {
        BoxScript script;
        print(script, [this](BoxScript& s) { s.expectFile(typed()); });
        ASSERT_EQ(script.fileRequests().size(), 1u);
        EXPECT_TRUE(script.fileRequests().front().filter.contains("*.pdf"));
    }
    EXPECT_FALSE(fs::exists(typed().toStdString())) << "the name as typed was written";
    expectPrinted();

    // The file now exists: the user is asked about it, says No and gets the save dialog again
    // with that file's name, then types the same name and says Yes.
    testsupport::writeFile(typed().toStdString(), "a file of that very name, never asked about");
    testsupport::writeFile(written(), "an earlier print");
    {
        BoxScript script;
        print(script, [&](BoxScript& s) {
            s.expectFile(typed())
                .expect(question(), msgbox::IDNO)
                .expectFile(typed())
                .expect(question(), msgbox::IDYES);
        });
        ASSERT_EQ(script.shown().size(), 2u);
        for (const msgbox::Request& r : script.shown()) {
            EXPECT_EQ(r.text, question());
            EXPECT_EQ(r.caption, LocaleText(335));
            EXPECT_EQ(r.flags & 0xF, msgbox::MB_YESNO);
        }
        ASSERT_EQ(script.fileRequests().size(), 2u);
        EXPECT_EQ(script.fileRequests().back().directory, QString::fromStdString(written()))
            << "the save dialog comes back on the file it asked about";
    }
    expectPrinted();
    EXPECT_EQ(testsupport::readFile(typed().toStdString()), "a file of that very name, never asked about");
}

constexpr const char* kEnglishQuestion = "%s already exists.\nDo you want to replace it?";
// %s は既に存在します。\n置き換えますか?
constexpr const char* kJapaneseQuestion =
    "%s \xe3\x81\xaf\xe6\x97\xa2\xe3\x81\xab\xe5\xad\x98\xe5\x9c\xa8\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x80\x82\n"
    "\xe7\xbd\xae\xe3\x81\x8d\xe6\x8f\x9b\xe3\x81\x88\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b?";

const PdfNameCase kPdfNameCases[] = {
    {Print::LogSheet, "en", kEnglishQuestion, "Wall A"},   {Print::LogSheet, "ja", kJapaneseQuestion, "Wall A"},
    {Print::TripSheet, "en", kEnglishQuestion, "Trip 1"},  {Print::TripSheet, "ja", kJapaneseQuestion, "Trip 1"},
    {Print::LogList, "en", kEnglishQuestion, "Wall B"},    {Print::LogList, "ja", kJapaneseQuestion, "Wall B"},
};
std::string caseName(const ::testing::TestParamInfo<PdfNameCase>& info) {
    static const char* const names[] = {"LogSheet", "TripSheet", "LogList"};
    return std::string(names[static_cast<int>(info.param.print)]) + "_" + info.param.language;
}
INSTANTIATE_TEST_SUITE_P(Prints, PdfNameJourneys, ::testing::ValuesIn(kPdfNameCases), caseName);

} // namespace
} // namespace journeys
