// The log editor's form: the OK paths with their boxes, Prev/Next, the modes, and a log that
// another window changed while the editor was open.
#include "LogEditFixture.h"

#include "morvane/editors/LogEditRecord.h"
#include "morvane/editors/LogEditUnit.h"
#include "platform/sys/gui/Application.h"
#include "support/BoxScript.h"

#include "common/Localestring.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

using namespace logedit;
using namespace logedittest;
using testsupport::BoxScript;

namespace {

// The main window's side, with the list as a vector of log IDs.
class FakeHost : public TLogEditHost {
public:
    // Stands in for the main window's list with the rows vector of log IDs. current is the
    // selected row index, and -1 means no row is selected.
    explicit FakeHost(db::TTable& table, std::string logDir, std::string uconfDir)
        : table_(table), logDir_(std::move(logDir)), uconfDir_(std::move(uconfDir)) {}
    db::TTable& LogTable() override { return table_; }
    std::string LogDir() const override { return logDir_; }
    std::string UserConfDir() const override { return uconfDir_; }
    void SetLanguageFont(QFont&) const override {}
    int CurrentLogRow() const override { return current; }
    int LogRowCount() const override { return static_cast<int>(rows.size()); }
    // at() throws for a row outside rows, so an editor that asks for a row past the list ends the
    // test with an exception.
    int LogIdOfRow(int row) const override { return rows.at(static_cast<size_t>(row)); }
    // Appends the ID and returns the index of the new last row.
    int AddLogRow(int logId) override {
        rows.push_back(logId);
        return static_cast<int>(rows.size()) - 1;
    }
    // Records every ID it is asked about. It returns -1 when the ID is not in the list. When the
    // ID equals dropOnRefresh, it removes that row and returns the row now at the same position,
    // or the last row if the removed one was last, or -1 if the list is empty. Example: rows
    // {1,2,3} with dropOnRefresh 2 gives rows {1,3} and returns 1, which now holds log 3.
    int RefreshLogRow(int logId, bool& removed) override {
        refreshed.push_back(logId);
        removed = false;
        const auto it = std::find(rows.begin(), rows.end(), logId);
        if (it == rows.end()) return -1;
        const int row = static_cast<int>(it - rows.begin());
        if (dropOnRefresh == logId) {
            rows.erase(it);
            removed = true;
            if (rows.empty()) return -1;
            return std::min(row, static_cast<int>(rows.size()) - 1);
        }
        return row;
    }
    void SelectOnlyRow(int row) override { selected.push_back(row); }
    void RefreshTables() override { ++refreshes; }
    // Records the id and caption, then shows a real box whose text is the id as a number. This
    // lets a BoxScript expect "442" and choose the button.
    int ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) override {
        boxes.push_back(messageId);
        captions.push_back(caption);
        return msgbox::show(QString::number(messageId), QString::fromStdString(caption), flags);
    }
    void ShowHelp(const std::string& topic) override { help.push_back(topic); }
    void CloseHelp() override {}
    bool DeleteFolder(const std::string&, bool) override { return true; }

    std::vector<int> rows;
    int current = -1;
    int dropOnRefresh = 0;
    std::vector<int> refreshed, selected, boxes;
    std::vector<std::string> captions, help;
    int refreshes = 0;

private:
    db::TTable& table_;
    std::string logDir_, uconfDir_;
};

// Records what the editor asks of its album stage.
class FakeAlbum : public TLogEditAlbum {
public:
    // calls refers to the fixture's album vector, which outlives every form made in a test.
    explicit FakeAlbum(std::vector<std::string>& calls) : calls_(calls) {}
    void EditAlbum(QWidget*, int logId) override { calls_.push_back("edit " + std::to_string(logId)); }
    void Commit(QWidget*, int logId) override { calls_.push_back("commit " + std::to_string(logId)); }
    void Discard() override { calls_.push_back("discard"); }

private:
    std::vector<std::string>& calls_;
};

class LogEditFormTest : public LogTableTest {
protected:
    void SetUp() override {
        LogTableTest::SetUp();
        // Built after the base SetUp has opened the table, because the host keeps a reference to
        // it.
        host = std::make_unique<FakeHost>(log, logDir, uconfDir);
    }
    std::unique_ptr<TLogEditForm> open(bool isNew) {
        // Each form gets its own FakeAlbum, but all of them write into the same album vector.
        return std::make_unique<TLogEditForm>(nullptr, *host, *userCnf, isNew, std::make_unique<FakeAlbum>(album));
    }
    void addLogs(std::initializer_list<int> ids) {
        // Stores each log and appends its ID to the list in order, so row i holds the i-th ID
        // given.
        for (int id : ids) {
            db::TRecord r = fullScubaLog(id);
            add(r);
            host->rows.push_back(id);
        }
    }

    std::unique_ptr<FakeHost> host;
    std::vector<std::string> album;
};

TEST_F(LogEditFormTest, NewSkinLogIsStoredAndAnotherOneOffered) {
    // With IDs 1, 2 and 4 taken, the new log is stored as 3, as the fetch below shows.
    addLogs({1, 2, 4});
    userCnf->WriteInteger("Default", "Dive Type", 2);
    userCnf->WriteInteger("Measure", "Mode", 2);
    userCnf->WriteString("Default", "Diver", "Ann");
    auto form = open(true);
    EXPECT_TRUE(form->PreButton->isHidden());
    EXPECT_TRUE(form->DiveTypeCombo->isEnabled());
    EXPECT_EQ(form->Combo(Diver)->currentText(), "Ann");
    EXPECT_EQ(form->UnitLabel("LengthUnit1")->text(), LocaleText(98));
    EXPECT_FALSE(form->Edit(DiveNo)->isEnabled());

    form->Edit(TodayNo)->setText("1");
    form->Edit(MaxDepth)->setText("12.5");
    {
        BoxScript script;
        // Box 442 is answered Yes, which keeps the editor open on a fresh log.
        script.expect("442", msgbox::IDYES);
        form->OkButton->click();
    }
    db::TRecord r = fetch(3);
    EXPECT_EQ(col(r, logcol::DiveType).AsInteger(), kSkin);
    EXPECT_EQ(col(r, logcol::Mode).AsInteger(), 2);
    EXPECT_EQ(col(r, logcol::WatchData).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(col(r, logcol::MaxDepth).AsFloat(), 12.5);
    EXPECT_EQ(col(r, logcol::Diver).AsString(), "Ann");
    EXPECT_EQ(host->rows.back(), 3);
    EXPECT_EQ(host->selected, std::vector<int>{3});
    EXPECT_EQ(album, std::vector<std::string>{"commit 3"});
    // Yes keeps the editor open on a fresh log; Cancel then still reports the stored log.
    EXPECT_TRUE(form->Saved);
    EXPECT_TRUE(form->Edit(TodayNo)->text().isEmpty());
    form->CancelButton->click();
    // Cancel after a stored log still ends Accepted, and the album stage is discarded.
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(album.back(), "discard");
}

// A scuba log without a dive number shows box 508 under the caption LocaleText(229) and stores
// nothing. Once DiveNo is filled, answering No to box 442 closes the editor with the log stored.
TEST_F(LogEditFormTest, RequiredFieldsKeepTheEditorOpen) {
    auto form = open(true);
    form->DiveTypeCombo->setCurrentIndex(kScuba);
    form->SetScuba(true);
    form->Edit(TodayNo)->setText("1");
    {
        BoxScript script;
        script.expect("508");
        form->OkButton->click();
    }
    EXPECT_EQ(host->captions.back(), LocaleText(229).toStdString());
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    form->Edit(DiveNo)->setText("17");
    {
        BoxScript script;
        script.expect("442", msgbox::IDNO);
        form->OkButton->click();
    }
    EXPECT_EQ(form->result(), QDialog::Accepted);
    db::TRecord r = fetch(1);
    EXPECT_EQ(col(r, logcol::DiveNo).AsInteger(), 17);
}

// "1e2" is rejected with box 505 before anything is stored. FieldExit accepts an empty hour and
// pads "7" to two digits.
TEST_F(LogEditFormTest, AnInvalidFieldIsJudgedBeforeOk) {
    auto form = open(true);
    form->Edit(TodayNo)->setText("1");
    form->Edit(DiveNo)->setText("1");
    form->Edit(MaxDepth)->setText("1e2");
    {
        BoxScript script;
        script.expect("505");
        form->OkButton->click();
    }
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    EXPECT_TRUE(form->FieldExit(RestHour)); // empty is fine
    form->Edit(RestHour)->setText("7");
    EXPECT_TRUE(form->FieldExit(RestHour));
    EXPECT_EQ(form->Edit(RestHour)->text(), "07");
}

TEST_F(LogEditFormTest, EditStoresTheShownLogByItsIdWhateverAnotherWindowDid) {
    addLogs({1, 2, 3});
    // Row 1 is current, so the editor opens on log 2.
    host->current = 1;
    auto form = open(false);
    EXPECT_FALSE(form->DiveTypeCombo->isEnabled());
    EXPECT_EQ(form->LogId(), 2);
    EXPECT_TRUE(form->PreButton->isEnabled());
    EXPECT_TRUE(form->NextButton->isEnabled());

    // Meanwhile another window files log 2 into a trip and moves the shared cursor.
    db::TRecord other = fetch(2);
    col(other, logcol::TravelID).SetAsInteger(9);
    log.UpdateRecord(other);
    // Moving the shared cursor to the last record checks that OK finds the log by its ID, not by
    // where the cursor stands.
    log.Last();

    form->Combo(Weather)->setEditText("Rain");
    form->OkButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    db::TRecord r2 = fetch(2), r3 = fetch(3);
    EXPECT_EQ(col(r2, logcol::Weather).AsString(), "Rain");
    // The TravelID another window set survives, so the store writes only what the editor shows and
    // leaves other columns alone.
    EXPECT_EQ(col(r2, logcol::TravelID).AsInteger(), 9);
    EXPECT_EQ(col(r3, logcol::Weather).AsString(), "Sunny");
    EXPECT_EQ(host->refreshed, std::vector<int>{2});
    EXPECT_EQ(host->selected, std::vector<int>{1});
    EXPECT_EQ(album.front(), "commit 2");
}

// A loaded text wider than its box must show from its first character, so its cursor sits at 0
// after show().
TEST_F(LogEditFormTest, LoadedTextsLongerThanTheirBoxesShowFromTheirStart) {
    db::TRecord r = fullScubaLog(1);
    col(r, logcol::Suit).SetAsString("Wet suit 5mm hooded");
    add(r);
    host->rows.push_back(1);
    host->current = 0;
    auto form = open(false);
    form->show();
    QLineEdit* suit = form->Combo(Suit)->lineEdit();
    ASSERT_NE(suit, nullptr);
    EXPECT_EQ(suit->text(), "Wet suit 5mm hooded");
    EXPECT_EQ(suit->cursorPosition(), 0);
    EXPECT_EQ(form->Edit(MaxDepth)->cursorPosition(), 0);
}

// Log 1 is deleted behind the open editor. OK then shows box 541, adds no record and never commits
// the album stage.
TEST_F(LogEditFormTest, ALogDeletedMeanwhileIsReportedNotRecreated) {
    addLogs({1});
    host->current = 0;
    auto form = open(false);
    log.First();
    log.Delete();
    {
        BoxScript script;
        script.expect("541");
        form->OkButton->click();
    }
    EXPECT_EQ(log.RecordCountUnfiltered(), 0);
    EXPECT_EQ(album, std::vector<std::string>{}); // the stage is not committed anywhere
}

TEST_F(LogEditFormTest, PrevAndNextStoreAndFollowTheList) {
    addLogs({1, 2, 3});
    host->current = 2;
    auto form = open(false);
    EXPECT_FALSE(form->NextButton->isEnabled());
    form->Combo(Weather)->setEditText("Hail");
    // Prev from the last row first stores log 3 with "Hail", then shows log 2.
    form->PreButton->click();
    EXPECT_EQ(form->LogId(), 2);
    db::TRecord r3 = fetch(3);
    EXPECT_EQ(col(r3, logcol::Weather).AsString(), "Hail");
    EXPECT_TRUE(form->Saved);

    // Log 2 leaves the filtered list when stored: Next shows the row that took its place.
    host->dropOnRefresh = 2;
    // Next stores log 2, and RefreshLogRow drops it and returns row 1, which now holds log 3. That
    // row is last, so Next becomes disabled.
    form->NextButton->click();
    EXPECT_EQ(form->LogId(), 3);
    EXPECT_FALSE(form->NextButton->isEnabled());
    form->CancelButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(LogEditFormTest, AnUnreadableMemoIsStoredOnlyOnceTheUserTypesOne) {
    // Bytes another tool wrote in code page 932: no text, so the memo cannot be read.
    const std::string bytes = "Reef \x82\xA0\x83\x7E end";
    for (int id : {1, 2}) {
        db::TRecord r = fullScubaLog(id);
        col(r, logcol::Memo).SetAsString(bytes);
        add(r);
        host->rows.push_back(id);
    }
    // get_if yields null when the stored value is not a string, such as a null memo, and the
    // lambda then returns an empty string.
    auto storedMemo = [this](int id) {
        db::TRecord r = fetch(id);
        const auto value = col(r, logcol::Memo).Value();
        const std::string* stored = std::get_if<std::string>(&value);
        return stored ? *stored : std::string();
    };
    host->current = 0;
    auto form = open(false);
    // The stored bytes cannot be shown as text, so the memo box starts empty.
    EXPECT_EQ(form->Memo->toPlainText(), QString());

    // Next stores the shown log with its memo left alone.
    form->NextButton->click();
    EXPECT_EQ(form->LogId(), 2);
    EXPECT_EQ(storedMemo(1), bytes);

    // The user types in the second log's memo: OK stores what was typed.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    // sendEvent delivers the key press at once, so the memo has been typed into before OK is
    // clicked.
    QApplication::sendEvent(form->Memo, &key);
    form->OkButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(storedMemo(2), "x");
    // Log 1 still holds the original bytes, because only the log whose memo was typed into gets a
    // new memo.
    EXPECT_EQ(storedMemo(1), bytes);
}

TEST_F(LogEditFormTest, WithoutACurrentRowTheEditorEndsCancelled) {
    addLogs({1});
    auto form = open(false);
    // With current left at -1 there is no log to edit, so exec returns Rejected.
    EXPECT_EQ(form->exec(), QDialog::Rejected);
}

TEST_F(LogEditFormTest, ModesFollowTheDiveTypeAndTheWatch) {
    auto form = open(true);
    // Nitrox enables the O2 percent field. Switching to skin then forces Air, disables Nitrox and
    // pressure, and enables the dive count.
    form->RadioNx->click();
    EXPECT_TRUE(form->IsNitrox);
    EXPECT_TRUE(form->Edit(PO2Percent)->isEnabled());
    form->DiveTypeCombo->setCurrentIndex(kSkin);
    form->SetScuba(false);
    EXPECT_TRUE(form->RadioAir->isChecked());
    EXPECT_FALSE(form->IsNitrox);
    EXPECT_FALSE(form->RadioNx->isEnabled());
    EXPECT_FALSE(form->Edit(StartPre)->isEnabled());
    EXPECT_TRUE(form->Edit(DiveCount)->isEnabled());
    form->SetScuba(true);
    EXPECT_TRUE(form->Edit(StartPre)->isEnabled());
    EXPECT_TRUE(form->RadioAir->isChecked());

    // A log from the watch keeps what the watch measured.
    db::TRecord r = fullScubaLog(5);
    // WatchData 1 marks a log from the watch, so the measured fields become read-only and the gas
    // and altitude controls are disabled. The dive number stays editable.
    col(r, logcol::WatchData).SetAsInteger(1);
    add(r);
    host->rows = {5};
    host->current = 0;
    auto watch = open(false);
    EXPECT_TRUE(watch->Date->isHidden());
    EXPECT_FALSE(watch->DateEdit->isHidden());
    EXPECT_TRUE(watch->Edit(MaxDepth)->isReadOnly());
    EXPECT_FALSE(watch->RadioAir->isEnabled());
    EXPECT_FALSE(watch->AltCheck->isEnabled());
    EXPECT_FALSE(watch->Edit(DiveNo)->isReadOnly());
    EXPECT_TRUE(watch->Edit(StopDepth)->isEnabled());
}

TEST_F(LogEditFormTest, CalculatorsWriteTheirFields) {
    auto form = open(true);
    form->SetScuba(true);
    form->Edit(StartPre)->setText("200");
    form->Edit(EndPre)->setText("50");
    form->Edit(AveDepth)->setText("9.9");
    form->Edit(DiveHour)->setText("00");
    form->Edit(DiveMin)->setText("50");
    // The button is enabled by hand so that ConsButtonClick does not depend on the form having
    // enabled it.
    form->ConsButton->setEnabled(true);
    form->ConsButtonClick();
    // 200 to 50 bar over 50 minutes at an average of 9.9 m shows 1.56. Zero minutes then brings
    // box 520 instead.
    EXPECT_EQ(form->Edit(Consum)->text(), "1.56");
    form->Edit(DiveMin)->setText("00");
    {
        BoxScript script;
        script.expect("520");
        form->ConsButtonClick();
    }
    form->Edit(PO2Percent)->setText("32");
    form->Edit(MaxDepth)->setText("30");
    form->PO2ATAButtonClick();
    // 32 percent O2 at a maximum depth of 30 m shows 1.27.
    EXPECT_EQ(form->Edit(PO2ATA)->text(), "1.27");
}

// A dive time the calculator cannot read ends in the standard error box, under the program's
// title like every other box of the program, never under the process's name.
TEST_F(LogEditFormTest, AnUnreadableDiveTimeIsReportedUnderTheProgramsTitle) {
    // The title is set before the form is made and reset to empty at the end, so later tests see
    // no title.
    MorvaneApplication::setTitle(QStringLiteral("Program title"));
    auto form = open(true);
    form->SetScuba(true);
    for (const auto& [field, text] : {std::pair{StartPre, "200"}, {EndPre, "50"}, {AveDepth, "9"}, {DiveHour, "x"},
                                      {DiveMin, "50"}})
        form->Edit(field)->setText(text);
    form->ConsButton->setEnabled(true);
    {
        BoxScript script;
        // The expected text is the integer conversion's own message for "x", shown in the standard
        // error box.
        script.expect("'x' is not a valid integer value");
        form->ConsButtonClick();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].caption.toStdString(), "Program title");
    }
    MorvaneApplication::setTitle(QString());
}

} // namespace
