// A log book whose table holds a memo of bytes that are no text, as a damaged table does: the
// user is told, in the panel and at the close, and neither the table nor the backup changes
// those bytes or any others behind the user's back. Nor do the log and trip editors: OK stores
// what the user changed and leaves such a memo as it is, until the user types a memo of their own.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace journeys {
namespace {

// Shift-JIS bytes (a table another tool wrote in code page 932), then a lead byte of a
// three-byte character before plain letters: a conversion would make '?' of them and lose the
// letters after.
const std::string kDamagedMemo = "Reef \x82\xA0\x83\x7E then \xE3" "AB end";
constexpr int kDamagedLog = 5;

class DamagedMemoJourney : public Program, public ::testing::WithParamInterface<Desktop> {
protected:
    std::string backupOf(const char* name) const { return testsupport::readFile(logDir() + name); }
};

TEST_P(DamagedMemoJourney, TheMemoIsShownAsUnreadableAndTheCloseAsksBeforeAnyBackup) {
    OnDesktop(GetParam());
    book::Make(logDir());
    // A first run leaves the book with its backup, as every book has one.
    ASSERT_TRUE(start());
    Settle();
    CloseProgram();
    const std::string logBackup = backupOf("LogNx.nxb"), tripBackup = backupOf("DiaNx.nxb");
    ASSERT_FALSE(logBackup.empty());
    const std::vector<std::string> files = FilesIn(logDir());
    {
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        ASSERT_TRUE(logs.Locate("ID", {std::int64_t{kDamagedLog}}));
        logs.Edit();
        logs.FieldByName("Memo").SetAsString(kDamagedMemo);
        logs.Post();
    }

    ASSERT_TRUE(start());
    Settle();
    // The panel: the memo box says that the memo cannot be read, on grey, and the box comes once.
    const size_t boxesBefore = boxes.shown().size();
    boxes.expect(LocaleText(636));
    ClickLogs({kDamagedLog});
    EXPECT_EQ(boxes.shown().size(), boxesBefore + 1);
    QPlainTextEdit* memo = main()->LogInfoPanel->LogMemo;
    EXPECT_EQ(memo->toPlainText(), LocaleText(636));
    const QImage seen = memo->grab().toImage();
    EXPECT_EQ(seen.pixelColor(4, seen.height() - 5), QColor(128, 128, 128));
    ClickLogs({1});
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("memo 1"));
    ClickLogs({kDamagedLog});
    EXPECT_EQ(boxes.shown().size(), boxesBefore + 1) << "the box came again for the same log book";

    // The close: the backup stops at the memo and asks. No keeps the program open and leads the
    // user to the log; the backup files stay as they were.
    const QString question = LocaleText(639).section('\n', 1, 1);
    ASSERT_FALSE(question.isEmpty());
    ClickLogs({1});
    boxes.expect(question, msgbox::IDNO);
    EXPECT_FALSE(main()->close()) << "the program ended";
    Settle();
    EXPECT_TRUE(main()->isVisible());
    EXPECT_EQ(HighlightedLog(), kDamagedLog);
    EXPECT_EQ(backupOf("LogNx.nxb"), logBackup);

    // Yes ends the program without a backup that would change the memo.
    boxes.expect(question, msgbox::IDYES);
    CloseProgram();
    EXPECT_EQ(backupOf("LogNx.nxb"), logBackup);
    EXPECT_EQ(backupOf("DiaNx.nxb"), tripBackup);
    EXPECT_EQ(FilesIn(logDir()), files) << "a generation was added or lost";
    db::TRecord stored = Fetch("LogNx.db", kDamagedLog);
    EXPECT_EQ(std::get<std::string>(stored.FieldByName("Memo").Value()), kDamagedMemo);
}

TEST_P(DamagedMemoJourney, TheEditorsKeepTheMemoTheUserLeftAloneAndStoreTheOneTyped) {
    OnDesktop(GetParam());
    book::Make(logDir());
    // A book with its backup, as every book has one (a first open would back the damage up).
    ASSERT_TRUE(start());
    Settle();
    CloseProgram();
    {
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        ASSERT_TRUE(logs.Locate("ID", {std::int64_t{kDamagedLog}}));
        logs.Edit();
        logs.FieldByName("Memo").SetAsString(kDamagedMemo);
        logs.Post();
        db::TTable trips(logDir(), "DiaNx.db");
        trips.Open();
        ASSERT_TRUE(trips.Locate("ID", {std::int64_t{book::kTripWithLogs}}));
        trips.Edit();
        trips.FieldByName("Memo").SetAsString(kDamagedMemo);
        trips.Post();
    }
    ASSERT_TRUE(start());
    Settle();
    // The memo's bytes as stored; an emptied memo is none.
    auto storedMemo = [this](const char* table, int id) {
        const auto value = Fetch(table, id).FieldByName("Memo").Value();
        const std::string* bytes = std::get_if<std::string>(&value);
        return bytes ? *bytes : std::string();
    };
    const QColor grey = QApplication::palette().color(QPalette::Mid);

    // The log editor: the memo shows empty on grey; OK stores the diver typed and not the memo.
    boxes.expect(LocaleText(636));
    ClickLogs({kDamagedLog});
    boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
        EXPECT_EQ(f.Memo->toPlainText(), QString());
        EXPECT_EQ(f.Memo->palette().color(QPalette::Base), grey);
        TypeInto(f.Combo(logedit::Diver), QStringLiteral("Aki"));
        Click(f.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(Fetch("LogNx.db", kDamagedLog).FieldByName("Diver").AsString(), "Aki");
    EXPECT_EQ(storedMemo("LogNx.db", kDamagedLog), kDamagedMemo) << "the editor erased the memo";
    EXPECT_EQ(main()->LogInfoPanel->LogMemo->toPlainText(), LocaleText(636));

    // A memo the user types replaces the bytes.
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        TypeInto(f.Memo, QStringLiteral("Calm reef"));
        Click(f.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(storedMemo("LogNx.db", kDamagedLog), "Calm reef");
    EXPECT_EQ(main()->LogInfoPanel->LogMemo->toPlainText(), QStringLiteral("Calm reef"));

    // The trip editor, the same: OK stores the title typed and leaves the memo.
    ShowTrip(book::kTripWithLogs);
    EXPECT_EQ(main()->TravelInfoPanel->TravelMemo->toPlainText(), LocaleText(636));
    boxes.expectDialog(OnDialog<TTravelEditForm>([&](TTravelEditForm& f) {
        EXPECT_EQ(f.Memo->toPlainText(), QString());
        EXPECT_EQ(f.Memo->palette().color(QPalette::Base), grey);
        TypeInto(f.Title, QStringLiteral("Palau again"));
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(Fetch("DiaNx.db", book::kTripWithLogs).FieldByName("Title").AsString(), "Palau again");
    EXPECT_EQ(storedMemo("DiaNx.db", book::kTripWithLogs), kDamagedMemo) << "the editor erased the memo";
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        TypeInto(f.Memo, QStringLiteral("Windy week"));
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(storedMemo("DiaNx.db", book::kTripWithLogs), "Windy week");
    EXPECT_EQ(main()->TravelInfoPanel->TravelMemo->toPlainText(), QStringLiteral("Windy week"));
}

// The close's question about the damage belongs to the main window and stands over it, as the
// program's other boxes do, although the working window of the backup disables the main window.
TEST_P(DamagedMemoJourney, TheCloseQuestionStandsOverTheMainWindow) {
    OnDesktop(GetParam());
    book::Make(logDir());
    ASSERT_TRUE(start());
    Settle();
    CloseProgram();
    {
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        ASSERT_TRUE(logs.Locate("ID", {std::int64_t{kDamagedLog}}));
        logs.Edit();
        logs.FieldByName("Memo").SetAsString(kDamagedMemo);
        logs.Post();
    }
    ASSERT_TRUE(start());
    Settle();

    // No leads the user to the log, whose panel then says that its memo cannot be read.
    boxes.expect(LocaleText(639).section('\n', 1, 1), msgbox::IDNO).expect(LocaleText(636));
    const size_t before = boxes.shown().size();
    EXPECT_FALSE(main()->close()) << "the program ended";
    Settle();
    ASSERT_EQ(boxes.shown().size(), before + 2);
    const msgbox::Request& question = boxes.shown()[before];
    EXPECT_EQ(question.text, LocaleText(639));
    EXPECT_EQ(question.owner, main()) << "the question belongs to "
                                      << (question.owner ? question.owner->metaObject()->className() : "no window");
    EXPECT_TRUE(main()->isVisible() && main()->isEnabled());

    // Asked again at the user's next close, over the same window.
    const QWidget* window = main();
    boxes.expect(LocaleText(639).section('\n', 1, 1), msgbox::IDYES);
    CloseProgram();
    EXPECT_EQ(boxes.shown().back().owner, window);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DamagedMemoJourney, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
