/*
 * Tests for the trip editor form with a fake host and a real trip table: a new trip takes the
 * lowest free ID, and its album, edited in a staging folder, moves into the trip's folder on OK;
 * titles are checked for being empty or duplicated; a memo that cannot be read is shown empty and
 * kept; Cancel leaves table and album as they were; item lists come from the diary files. The
 * host's fakes record what the form asked for, so each test checks both the calls and the files
 * and rows left behind.
 */
#include "morvane/editors/TravelEditUnit.h"

#include "morvane/core/FieldTables.h"
#include "morvane/core/TableSchema.h"
#include "morvane/core/Managedirunit.h"
#include "morvane/editors/RecordEditorHost.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Message gives "msg" followed by the ID, which is why the tests expect texts such as "msg507";
// the message boxes go through msgbox::show, where BoxScript catches them.
class FakeServices : public TMainServices {
public:
    void BeginWork() override {}
    void EndWork(bool) override {}
    void SetWorkMessage(const std::string&) override {}
    void SetProgressMax(std::int16_t) override {}
    void SetProgressPosition(std::int16_t) override {}
    void StepProgress(int) override {}
    std::string Message(int id) const override { return "msg" + std::to_string(id); }
    int ShowMessageBox(int messageId, int, unsigned flags) override {
        return msgbox::show(QString::fromStdString(Message(messageId)), "", flags);
    }
    int ShowMessageBoxCaption(int messageId, const std::string& caption, unsigned flags) override {
        return msgbox::show(QString::fromStdString(Message(messageId)), QString::fromStdString(caption), flags);
    }
    void ShowError(const std::exception& e) override { msgbox::show(QString::fromUtf8(e.what()), "", 0); }
    // Counts the folder deletions and also performs them on disk.
    bool DeleteFolder(const std::string& folder, bool removeFolder) override {
        ++deletes;
        return DeleteDirectory(folder, removeFolder);
    }
    void RequestLogListRebuild() override {}
    void RequestTripComboRebuild() override {}
    void RequestTripInfoRefresh() override {}
    void RestartLogUpdateTimer() override {}
    void ShowLogFolderInCaption(const std::string&) override {}
    void SelectTrip(int) override {}
    void SetBatchBusy(bool) override {}
    int deletes = 0;
};

class FakeHost : public TRecordEditorHost {
public:
    TMainServices& Services() override { return services; }
    std::string LogDir() const override { return logDir; }
    std::string TopDir() const override { return topDir; }
    int CurrentTripId() const override { return tripId; }
    void RefreshTables() override { ++refreshes; }
    // When recordFree is set, this object's own address is returned, reinterpreted, as the common
    // data; otherwise null. closes records, for each close, whether its pointer was non-null.
    CommonData* OpenCommonData() override { return recordFree ? reinterpret_cast<CommonData*>(this) : nullptr; }
    void CloseCommonData(CommonData* r) override { closes.push_back(r != nullptr); }
    void SetLanguageFont(QFont&) const override {}
    // Records the folder and kind it was called with and returns albumEditor's answer, or 2 when
    // none is set.
    int RunAlbumEditor(QWidget*, const std::string& folder, int kind) override {
        editorFolder = folder;
        editorKind = kind;
        return albumEditor ? albumEditor(folder) : 2;
    }

    FakeServices services;
    std::string logDir, topDir;
    int tripId = 0, refreshes = 0, editorKind = -1;
    bool recordFree = true;
    std::vector<bool> closes;
    std::string editorFolder;
    std::function<int(const std::string&)> albumEditor;
};

class TravelEditTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        // The log and top folders end with "/" because the form builds paths by appending names to
        // them.
        host.logDir = folders.makeDir("Log") + "/";
        host.topDir = folders.programDir() + "/";
        fs::create_directories(host.topDir + "USERCONF");
        writeFile(host.topDir + "USERCONF/USER.CNF", "");
        // USER.CNF starts empty, so each test writes the defaults it needs.
        userCnf = std::make_unique<TMemIniFile>(host.topDir + "USERCONF/USER.CNF");
        table.SetDatabaseName(host.logDir);
        table.SetTableName("DiaNx.db");
        schema::DefineTripTable(table);
        // The trip table DiaNx.db is created in the log folder with the trip schema and left open
        // for the tests and the form.
        table.CreateTable();
        table.Open();
    }
    void addTrip(int id, const std::string& title) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(id);
        table.FieldByName("Title").SetAsString(title);
        table.Post();
    }
    travel::TTravelRecord trip(int id) {
        travel::TTravelRecord t;
        // The load is asserted here, so a missing trip shows up as a test failure.
        EXPECT_TRUE(travel::LoadTrip(table, id, t));
        return t;
    }
    // symlink_status makes a dangling link count as existing.
    bool exists(const std::string& p) const { return fs::exists(fs::symlink_status(p)); }

    FakeHost host;
    std::unique_ptr<TMemIniFile> userCnf;
    db::TTable table;
};

// IDs 1, 2 and 4 are taken, so 3 is the lowest free one.
TEST_F(TravelEditTest, NewTripTakesTheLowestFreeIdAndItsAlbum) {
    addTrip(1, "One");
    addTrip(2, "Two");
    addTrip(4, "Four");
    // Key "1" of Travel Diary Item is the default of the first item box; without diary files its
    // content box has no entries.
    userCnf->WriteString("Travel Diary Item", "1", "Hotel");
    TTravelEditForm form(host, nullptr, table, *userCnf, true);
    EXPECT_EQ(form.UArt[0]->currentText(), "Hotel");
    EXPECT_EQ(form.UArtCont[0]->count(), 0);

    form.Title->setText("Okinawa");
    form.StartDate->setDate(QDate(2024, 5, 3));
    form.EndDate->setDate(QDate(2024, 5, 1)); // no order is enforced
    form.UArtCont[7]->setEditText("Window seat");
    form.Memo->setPlainText("Warm water");
    host.albumEditor = [](const std::string& folder) {
        writeFile(folder + "/thumb01.jpg", "t");
        return 1;
    };
    form.btn_AlbumClick();
    EXPECT_EQ(host.editorKind, 1);
    // Before an ID exists, the album is edited in the staging folder Qnnx-001.nxt with kind 1.
    EXPECT_EQ(host.editorFolder, host.logDir + "Qnnx-001.nxt");

    form.btn_OkClick();
    EXPECT_EQ(form.result(), dialogs::mrOk);
    // OK stores trip 3, refreshes the tables once, moves the staged thumbnail into Qnnx0003.nxt,
    // writes an empty quen.alb there and removes the staging folder.
    EXPECT_EQ(form.StoredId(), 3);
    EXPECT_EQ(host.refreshes, 1);
    const travel::TTravelRecord t = trip(3);
    EXPECT_EQ(t.Title, "Okinawa");
    EXPECT_EQ(t.UArt[0], "Hotel");
    EXPECT_EQ(t.UArtCont[7], "Window seat");
    EXPECT_EQ(t.Memo, "Warm water");
    EXPECT_TRUE(db::SameDateTime(t.End, db::EncodeDate(2024, 5, 1)));
    EXPECT_EQ(readFile(host.logDir + "Qnnx0003.nxt/thumb01.jpg"), "t");
    EXPECT_EQ(readFile(host.logDir + "Qnnx0003.nxt/quen.alb"), "[List]\r\nCount=0\r\n");
    EXPECT_FALSE(exists(host.logDir + "Qnnx-001.nxt"));
}

TEST_F(TravelEditTest, TitleValidation) {
    addTrip(5, "OKINAWA");
    struct Case {
        const char* title;
        bool isNew;
        const char* message; // null: accepted
    };
    // An empty title gives msg507; "Okinawa" for a new trip clashes with "OKINAWA", whatever the
    // case, and gives msg506; trip 5 may rename itself with a change of case; a single space is
    // accepted.
    for (const Case c : {Case{"", true, "msg507"}, Case{"Okinawa", true, "msg506"}, Case{"okinawa", false, nullptr},
                         Case{" ", true, nullptr}}) {
        SCOPED_TRACE(c.title);
        host.tripId = c.isNew ? 0 : 5;
        TTravelEditForm form(host, nullptr, table, *userCnf, c.isNew);
        form.Title->setText(c.title);
        testsupport::BoxScript script;
        if (c.message) script.expect(c.message);
        form.btn_OkClick();
        // A refused OK leaves the result at 0, so the dialog stays open, and its message carries
        // the window title as caption.
        EXPECT_EQ(form.result(), c.message ? 0 : dialogs::mrOk);
        if (c.message) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].caption, form.windowTitle());
        }
    }
    EXPECT_EQ(trip(5).Title, "okinawa");
}

TEST_F(TravelEditTest, AnUnreadableMemoShowsEmptyOnGreyUntilTheUserTypes) {
    // A trip table whose memo cannot be read: the trip opens, its memo empty and grey.
    db::TTable damaged;
    damaged.SetDatabaseName(folders.makeDir("Damaged") + "/");
    damaged.SetTableName("DiaNx.db");
    static_assert(tripcol::Memo + 1 == kTripFieldCount, "the memo is the last column");
    // Columns are defined only up to the memo, and the static_assert ensures that this leaves out
    // nothing but the memo column.
    schema::DefineColumns(damaged, TripFieldTable, tripcol::Memo);
    damaged.IndexDefs.Add(kPrimaryIndexName, "ID", db::ixPrimary);
    damaged.CreateTable();
    damaged.Open();
    damaged.Append();
    damaged.FieldByName("ID").SetAsInteger(3);
    damaged.FieldByName("Title").SetAsString("Reef week");
    damaged.Post();
    host.tripId = 3;

    const QColor grey = QApplication::palette().color(QPalette::Mid);
    const QColor window = QApplication::palette().color(QPalette::Base);
    TTravelEditForm form(host, nullptr, damaged, *userCnf, false);
    EXPECT_EQ(form.Title->text(), "Reef week");
    EXPECT_TRUE(form.Memo->toPlainText().isEmpty());
    // The empty memo is shown on the palette's Mid colour; the first key typed restores the Base
    // colour.
    EXPECT_EQ(form.Memo->palette().color(QPalette::Base), grey);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(form.Memo, &key);
    EXPECT_EQ(form.Memo->toPlainText(), "x");
    EXPECT_EQ(form.Memo->palette().color(QPalette::Base), window);

    // A readable memo is on the window colour.
    addTrip(4, "Calm");
    host.tripId = 4;
    TTravelEditForm readable(host, nullptr, table, *userCnf, false);
    EXPECT_EQ(readable.Memo->palette().color(QPalette::Base), window);
}

TEST_F(TravelEditTest, AnUnreadableMemoKeepsItsBytesUntilTheUserTypesOne) {
    // Bytes another tool wrote in code page 932: no text, so the memo cannot be read.
    const std::string bytes = "Reef \x82\xA0\x83\x7E end";
    addTrip(3, "Reef week");
    ASSERT_TRUE(table.Locate("ID", {std::int64_t{3}}));
    table.Edit();
    table.FieldByName("Memo").SetAsString(bytes);
    table.Post();
    host.tripId = 3;
    // Reads the memo column of trip 3 straight from the table, as the string stored there, or
    // empty when the value is not a string.
    auto storedMemo = [this] {
        db::TRecord r;
        EXPECT_TRUE(table.FetchRecord("ID", db::TValue(std::int64_t(3)), r));
        const auto value = r.FieldByName("Memo").Value();
        const std::string* stored = std::get_if<std::string>(&value);
        return stored ? *stored : std::string();
    };

    // The core: a record loaded with its memo unreadable stores everything else and not the memo.
    travel::TTravelRecord t = trip(3);
    ASSERT_TRUE(t.MemoUnreadable);
    t.Title = "Reef weeks";
    // StoreTrip returns the ID it stored; the memo column keeps its original bytes.
    EXPECT_EQ(travel::StoreTrip(table, 3, t, nullptr), 3);
    EXPECT_EQ(trip(3).Title, "Reef weeks");
    EXPECT_EQ(storedMemo(), bytes);

    // The editor: OK with the memo left alone keeps it; a memo typed replaces it.
    {
        TTravelEditForm form(host, nullptr, table, *userCnf, false);
        form.btn_OkClick();
        EXPECT_EQ(form.StoredId(), 3);
        EXPECT_EQ(storedMemo(), bytes);
    }
    TTravelEditForm form(host, nullptr, table, *userCnf, false);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(form.Memo, &key);
    form.btn_OkClick();
    EXPECT_EQ(storedMemo(), "x");
}

TEST_F(TravelEditTest, CancelStoresNothingAndLeavesTheAlbumAsItWas) {
    addTrip(2, "Keep");
    // Trip 2 already has an album with an old thumbnail.
    writeFile(host.logDir + "Qnnx0002.nxt/quen.alb", "[List]\r\nCount=0\r\n");
    writeFile(host.logDir + "Qnnx0002.nxt/thumb01.jpg", "old");
    host.tripId = 2;
    {
        TTravelEditForm form(host, nullptr, table, *userCnf, false);
        EXPECT_EQ(form.Title->text(), "Keep");
        host.albumEditor = [](const std::string& folder) {
            fs::remove(folder + "/thumb01.jpg");
            return 1;
        };
        form.btn_AlbumClick();
        // The album editor works on the staging copy, so removing the thumbnail there leaves the
        // trip folder untouched.
        EXPECT_TRUE(exists(host.logDir + "Qnnx-001.nxt"));
        form.Title->setText("Changed");
        form.reject();
        EXPECT_EQ(form.result(), dialogs::mrCancel);
    }
    // After reject the title is not stored, the old thumbnail is still there and the staging
    // folder is gone.
    EXPECT_EQ(trip(2).Title, "Keep");
    EXPECT_EQ(readFile(host.logDir + "Qnnx0002.nxt/thumb01.jpg"), "old");
    EXPECT_FALSE(exists(host.logDir + "Qnnx-001.nxt"));
}

TEST_F(TravelEditTest, AlbumButtonWithoutCommonDataShowsNothing) {
    host.recordFree = false;
    TTravelEditForm form(host, nullptr, table, *userCnf, true);
    form.btn_AlbumClick();
    EXPECT_EQ(host.editorKind, -1);
    // With no common data no editor runs, yet CloseCommonData is still called once, with null.
    EXPECT_EQ(host.closes, std::vector<bool>{false});
}

TEST_F(TravelEditTest, ItemListsFollowTheDiaryFiles) {
    const std::string uconf = host.topDir + "USERCONF/";
    // Each line of TRDIARY.LST is an item name followed by its content file; the Evil entry points
    // outside USERCONF at a file that does exist.
    writeFile(uconf + "TRDIARY.LST", "Hotel,TRD0001.LST\r\nFlight,TRD0002.LST\r\nEvil,../../x\r\n");
    writeFile(uconf + "TRD0002.LST", "Flight\r\nWindow\r\nAisle\r\n");
    writeFile(host.topDir + "x", "head\r\nsecret\r\n");
    TTravelEditForm form(host, nullptr, table, *userCnf, true);
    // The item boxes list all three names, Evil included.
    ASSERT_EQ(form.UArt[3]->count(), 3);
    EXPECT_EQ(form.UArt[3]->itemText(1), "Flight");

    form.UArtCont[1]->setEditText("kept");
    // The item name is matched regardless of case; the first line of TRD0002.LST repeats the item
    // and is skipped, leaving Window and Aisle; the text typed into the content box stays.
    form.UArt[1]->setEditText("flight");
    ASSERT_EQ(form.UArtCont[1]->count(), 2);
    EXPECT_EQ(form.UArtCont[1]->itemText(0), "Window");
    EXPECT_EQ(form.UArtCont[1]->currentText(), "kept");

    form.UArt[1]->setEditText("Hotel"); // its content file is missing
    EXPECT_EQ(form.UArtCont[1]->count(), 0);
    form.UArt[1]->setEditText("Evil"); // a content name that leaves the folder is never opened
    EXPECT_EQ(form.UArtCont[1]->count(), 0);
}

TEST_F(TravelEditTest, ItemTextsPutInOfferNoEntriesUntilTheItemIsChosen) {
    const std::string uconf = host.topDir + "USERCONF/";
    writeFile(uconf + "TRDIARY.LST", "Hotel,TRD0001.LST\r\nFlight,TRD0002.LST\r\n");
    writeFile(uconf + "TRD0002.LST", "Flight\r\nWindow\r\nAisle\r\n");
    // Key "2" is the default of the second item box of a new trip; trip 5 holds Flight in its
    // third item column.
    userCnf->WriteString("Travel Diary Item", "2", "Flight");
    addTrip(5, "Five");
    ASSERT_TRUE(table.Locate("ID", {std::int64_t{5}}));
    table.Edit();
    table.FieldByName("UArt3").SetAsString("Flight");
    table.Post();
    host.tripId = 5;
    const struct {
        bool isNew;
        int item;
    } cases[] = {{true, 1}, {false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isNew ? "new trip" : "trip 5");
        TTravelEditForm form(host, nullptr, table, *userCnf, c.isNew);
        // Whether it comes from the defaults or from the row, the name is shown but its content
        // list stays empty until it is chosen.
        ASSERT_EQ(form.UArt[c.item]->currentText(), "Flight");
        EXPECT_EQ(form.UArtCont[c.item]->count(), 0);
        // Chosen from the list, though the box shows it already.
        emit form.UArt[c.item]->activated(form.UArt[c.item]->findText("Flight"));
        EXPECT_EQ(form.UArtCont[c.item]->count(), 2);
    }
}

TEST_F(TravelEditTest, FailedStoreKeepsTheTripFolder) {
    addTrip(7, "Seven");
    writeFile(host.logDir + "Qnnx0007.nxt/thumb01.jpg", "old");
    album::TAlbumStage stage(host.logDir, album::TripAlbum);
    // The stage is prepared for trip 7 with a new thumbnail.
    writeFile(stage.Prepare(7) + "/thumb02.jpg", "new");
    travel::TTravelRecord t;
    t.Title = "Seven";
    // Storing to a row that does not exist returns 0, and the staged thumbnail is not moved; a
    // store that succeeds moves it into Qnnx0007.nxt next to the old one.
    EXPECT_EQ(travel::StoreTrip(table, 8, t, &stage), 0); // no such row
    EXPECT_FALSE(exists(host.logDir + "Qnnx0007.nxt/thumb02.jpg"));
    EXPECT_EQ(travel::StoreTrip(table, 7, t, &stage), 7);
    EXPECT_EQ(readFile(host.logDir + "Qnnx0007.nxt/thumb02.jpg"), "new");
}

} // namespace
