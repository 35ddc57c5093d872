// What the user types into the log editor, the trip editor and the item-list dialogs is what is
// stored: a character the code page cannot hold and text past a column's bytes are refused at
// the key, with a notice, on an English (1252) and a Japanese (932) desktop. The date boxes take
// a typed year; the log editor's read-only date reads in the program's own format; a trip title
// is checked for a clash as it will be stored.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/editors/UConfItem.h"
#include "morvane/editors/UconfEdit.h"
#include "platform/sys/IniFile.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace editorpaths;
using namespace testsupport;

namespace {

// The same keys on both desktops; what each keeps.
struct TypingCase {
    Desktop desktop;
    const char* diverKept;   // "Aki 秋山" into a 20-byte box
    const char* weatherKept; // "晴れ時々曇り!" into a 12-byte box
    codepage::Refusal weatherRefusal;
    int memoKanaKept;        // "Reef", Enter and 200 kana into the 400-byte memo
};

class LogEditorTypingTest : public EditorPathTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(LogEditorTypingTest, BoxesKeepWhatTheLogStores) {
    const TypingCase c = GetParam();
    onDesktop(c.desktop);
    withHelpFolder();
    MakeLogBook(logDir(), std::vector<DiveRow>{DiveRow{}});
    ASSERT_TRUE(start());
    idle();
    main()->UserCnf->WriteInteger("Default", "Dive Type", 2); // a skin dive: the fewest required fields

    const QString memoKept = u("Reef\n") + repeated("あ", c.memoKanaKept);
    QString shownMemo, shownDiver, shownWeather;
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        // Each check below reads the live box text after typing, so the kept text is whatever the
        // key handler let through, not what the script sent.
        auto& form = dynamic_cast<TLogEditForm&>(d);
        showAsUser(form);
        QTest::keyClicks(form.Edit(logedit::TodayNo), "1");

        // On 932, "Aki " takes 4 bytes and the two kanji 4 more, 8 of 20, so all of it stays. On
        // 1252 the kanji cannot be held, so "Aki " stays with the CannotHold notice.
        typeText(form.Combo(logedit::Diver), u("Aki 秋山"));
        EXPECT_EQ(form.Combo(logedit::Diver)->currentText(), u(c.diverKept));
        // Only the 1252 desktop refuses a character here, so a 932 desktop must show no notice at
        // all.
        EXPECT_EQ(noticeShown(form), c.desktop.codePage == 1252 ? codepage::RefusalText(codepage::Refusal::CannotHold)
                                                                : QString());
        // Clears the diver's notice so that the next check sees only what the weather box says.
        hideNotice(form);
        // On 932 the six kanji and kana fill the 12 bytes, so the "!" is refused as TooLong. On
        // 1252 only the "!" can be held, and the rest is refused as CannotHold.
        typeText(form.Combo(logedit::Weather), u("晴れ時々曇り!"));
        EXPECT_EQ(form.Combo(logedit::Weather)->currentText(), u(c.weatherKept));
        EXPECT_EQ(noticeShown(form), codepage::RefusalText(c.weatherRefusal));
        hideNotice(form);

        QTest::keyClicks(form.Memo, "Reef");
        QTest::keyClick(form.Memo, Qt::Key_Return);
        // On 932 the memo keeps 197 kana: "Reef" (4 bytes) plus a stored CR LF (2) plus 197×2 =
        // 400. On 1252 no kana can be held, so none are kept.
        typeText(form.Memo, repeated("あ", 200));
        EXPECT_EQ(form.Memo->toPlainText(), memoKept);
        // Either desktop refuses some kana, by code page on 1252 and by length on 932, so some
        // notice must be up.
        EXPECT_FALSE(noticeShown(form).isEmpty()) << "the memo says why it took less";

        shownDiver = form.Combo(logedit::Diver)->currentText();
        shownWeather = form.Combo(logedit::Weather)->currentText();
        shownMemo = form.Memo->toPlainText();
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
        return form.result();
    });
    // The box with text 442 that comes up after OK is answered No.
    boxes.expect(LocaleText(442), msgbox::IDNO);
    // The dialog script runs inside this trigger, so the shown* strings are filled before the
    // record is fetched.
    Trigger(main()->ActionFileLogNew);

    // Nothing is cut behind the user's back: the log holds what the boxes showed.
    db::TRecord r = fetch("LogNx.db", 2);
    EXPECT_EQ(QString::fromStdString(r.FieldByName("Diver").AsString()), shownDiver);
    EXPECT_EQ(QString::fromStdString(r.FieldByName("Weather").AsString()), shownWeather);
    // The memo box holds bare line feeds, but the log stores CR LF, so the shown text is converted
    // before it is compared.
    EXPECT_EQ(QString::fromStdString(r.FieldByName("Memo").AsString()),
              QString(shownMemo).replace(u("\n"), u("\r\n")));
}

// The third argument names each instance after its desktop, so a failure reports which code page
// it ran on.
INSTANTIATE_TEST_SUITE_P(
    Desktops, LogEditorTypingTest,
    ::testing::Values(TypingCase{kEnglish, "Aki ", "!", codepage::Refusal::CannotHold, 0},
                      TypingCase{kJapanese, "Aki 秋山", "晴れ時々曇り", codepage::Refusal::TooLong, 197}),
    [](const auto& info) { return std::string(info.param.desktop.name); });

TEST_F(EditorPathTest, LogDateTakesATypedYearAndReadsInTheProgramsFormat) {
    withHelpFolder();
    // The dive is seeded with a known date so that its read-only text can be checked against the
    // format set below.
    MakeLogBook(logDir(), std::vector<DiveRow>{DiveRow{.id = 1, .date = db::EncodeDate(2023, 7, 14)}});
    {
        // A dive received from the watch shows its date as read-only text.
        db::TTable t(logDir(), "LogNx.db");
        t.Open();
        ASSERT_TRUE(t.Locate("ID", {std::int64_t{1}}));
        t.Edit();
        // A non-zero WatchData marks the dive as received from the watch, which makes the editor
        // show the date as text instead of the date box.
        t.FieldByName("WatchData").SetAsInteger(1);
        t.Post();
    }
    ASSERT_TRUE(start());
    idle();
    // The '/' in the short format is shown as the separator set next: 14 July 2023 under
    // "dd/mm/yyyy" with '.' reads "14.07.2023".
    SetShortDateFormat("dd/mm/yyyy");
    SetDateSeparator('.');

    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TLogEditForm&>(d);
        showAsUser(form);
        EXPECT_TRUE(form.DateEdit->isVisible());
        EXPECT_FALSE(form.Date->isVisible());
        EXPECT_EQ(form.DateEdit->text(), u("14.07.2023"));
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        return form.result();
    });
    Trigger(main()->ActionFileEdit);

    // Set again here because the second dialog is a new log, which needs the skin-dive default to
    // pass with only TodayNo filled.
    main()->UserCnf->WriteInteger("Default", "Dive Type", 2);
    boxes.expectDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TLogEditForm&>(d);
        showAsUser(form);
        // The year is typed into the date box's year section, and the check that follows confirms
        // the box took it before OK.
        typeYear(form.Date, "2019");
        EXPECT_EQ(form.Date->date().year(), 2019);
        QTest::keyClicks(form.Edit(logedit::TodayNo), "1");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
        return form.result();
    });
    boxes.expect(LocaleText(442), msgbox::IDNO);
    Trigger(main()->ActionFileLogNew);
    int y = 0, m = 0, day = 0;
    // The stored date is decoded to check that the typed year reached the log and not only the
    // box.
    db::DecodeDate(fetch("LogNx.db", 2).FieldByName("Date").AsDateTime(), y, m, day);
    EXPECT_EQ(y, 2019);
}

// ---- the trip editor ----

struct TripCase {
    Desktop desktop;
    const char* titleKept; // "Okinawa " then 20 kanji into the 40-byte title
    const char* itemKept;  // "ホテル名前です長い名前" into a 20-byte item
    int memoKanaKept;      // "Reef", Enter and 200 kana into the 400-byte memo
};

class TripEditorTypingTest : public EditorPathTest, public ::testing::WithParamInterface<TripCase> {};

TEST_P(TripEditorTypingTest, BoxesKeepWhatTheTripStores) {
    const TripCase c = GetParam();
    onDesktop(c.desktop);
    withHelpFolder();
    MakeLogBook(logDir(), std::vector<DiveRow>{DiveRow{}});
    ASSERT_TRUE(start());
    idle();

    // These are 20 kanji. With "Okinawa " (8 bytes) the 40-byte title keeps 16 of them on 932 (8 +
    // 32), and none on 1252.
    const QString kanji = u("沖縄本島北部西海岸二千二十四年夏季旅行記");
    QString shownTitle, shownItem, shownMemo;
    BoxScript boxes;
    boxes.expectDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TTravelEditForm&>(d);
        showAsUser(form);
        typeText(form.Title, u("Okinawa ") + kanji);
        EXPECT_EQ(form.Title->text(), u(c.titleKept));
        EXPECT_FALSE(noticeShown(form).isEmpty());
        // On 932 the 11 katakana and kanji need 22 bytes, so 10 fit in the item's 20. On 1252 none
        // can be held.
        typeText(form.UArt[0], u("ホテル名前です長い名前"));
        EXPECT_EQ(form.UArt[0]->currentText(), u(c.itemKept));
        QTest::keyClicks(form.Memo, "Reef");
        QTest::keyClick(form.Memo, Qt::Key_Return);
        typeText(form.Memo, repeated("あ", 200));
        EXPECT_EQ(form.Memo->toPlainText(), u("Reef\n") + repeated("あ", c.memoKanaKept));
        typeYear(form.StartDate, "2019");
        shownTitle = form.Title->text();
        shownItem = form.UArt[0]->currentText();
        shownMemo = form.Memo->toPlainText();
        QTest::mouseClick(form.btn_Ok, Qt::LeftButton);
        return form.result();
    });
    Trigger(main()->ActionFileTravelNew);

    // The new trip is the first trip record in this book.
    db::TRecord r = fetch("DiaNx.db", 1);
    EXPECT_EQ(QString::fromStdString(r.FieldByName("Title").AsString()), shownTitle);
    EXPECT_EQ(QString::fromStdString(r.FieldByName("UArt1").AsString()), shownItem);
    // The memo's line feeds are stored as CR LF, as in the log editor.
    EXPECT_EQ(QString::fromStdString(r.FieldByName("Memo").AsString()), shownMemo.replace(u("\n"), u("\r\n")));
    int y = 0, m = 0, day = 0;
    db::DecodeDate(r.FieldByName("Start").AsDateTime(), y, m, day);
    EXPECT_EQ(y, 2019);
}

INSTANTIATE_TEST_SUITE_P(Desktops, TripEditorTypingTest,
                         ::testing::Values(TripCase{kEnglish, "Okinawa ", "", 0},
                                           TripCase{kJapanese, "Okinawa 沖縄本島北部西海岸二千二十四年夏",
                                                    "ホテル名前です長い名", 197}),
                         [](const auto& info) { return std::string(info.param.desktop.name); });

// A title stored under the Western code page takes one byte more under the Japanese one, where
// it would be stored cut, under the title of another trip.
class TripTitleClashTest : public EditorPathTest, public ::testing::WithParamInterface<Desktop> {};

TEST_P(TripTitleClashTest, TitleIsCheckedAsItWillBeStored) {
    // The last character takes one byte in 1252 and two in 932, so only the 932 count goes past
    // the 40-byte title.
    const std::string longTitle = std::string(39, 'a') + "\xC2\xB0"; // 40 bytes in 1252, 41 in 932
    const std::string other(39, 'A');
    withHelpFolder();
    // The titles are written under the English desktop, so both are stored under 1252 before the
    // desktop under test is set.
    onDesktop(kEnglish);
    MakeLogBook(logDir(), std::vector<DiveRow>{DiveRow{}}, 2);
    {
        db::TTable t(logDir(), "DiaNx.db");
        t.Open();
        // Trips 1 and 2 must both exist, so a missing record fails at the Locate.
        for (const auto& [id, title] : {std::pair{1, longTitle}, std::pair{2, other}}) {
            ASSERT_TRUE(t.Locate("ID", {std::int64_t{id}}));
            t.Edit();
            t.FieldByName("Title").SetAsString(title);
            t.Post();
        }
    }
    const Desktop desktop = GetParam();
    onDesktop(desktop);
    // Only the 932 desktop would cut the title, so only there is the clash box expected and the
    // edit refused.
    const bool clash = desktop.codePage == 932;
    ASSERT_TRUE(start());
    idle();
    // Trip 1 is chosen first, so that File > Edit opens the trip editor on the long-titled trip.
    ChooseTripInBox(1);
    ASSERT_TRUE(main()->TravelInfoPanel->isVisible()) << "the trip display is not on screen";

    BoxScript boxes;
    if (clash) boxes.expect(LocaleText(506));
    boxes.expectDialog([&](QDialog& d) {
        auto& form = dynamic_cast<TTravelEditForm&>(d);
        showAsUser(form);
        EXPECT_EQ(form.Title->text().toStdString(), longTitle) << "a stored title is shown as it is";
        // A change to an item's content gives the save something to write, and the stored value
        // shows whether the save went through.
        QTest::keyClicks(form.UArtCont[0], "Sunny");
        QTest::mouseClick(form.btn_Ok, Qt::LeftButton);
        // On the clash the editor stays open after OK, so the script cancels it itself, and
        // nothing is written.
        if (clash) {
            EXPECT_TRUE(form.isVisible()) << "the editor stays open on the clash";
            QTest::mouseClick(form.btn_Cancel, Qt::LeftButton);
        }
        return form.result();
    });
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(fetch("DiaNx.db", 1).FieldByName("UArtCont1").AsString(), clash ? "" : "Sunny");
    // Trip 2's title is unchanged on both desktops, so the clash never writes over the other trip.
    EXPECT_EQ(fetch("DiaNx.db", 2).FieldByName("Title").AsString(), other);
}

INSTANTIATE_TEST_SUITE_P(Desktops, TripTitleClashTest, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the item-list dialogs ----

struct ListCase {
    Desktop desktop;
    const char* nameKept;    // "Camera カメラ本体" into a 12-byte name
    const char* defaultKept; // "水中ライト大型" into a 12-byte default item
};

class ListDialogTypingTest : public EditorPathTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListDialogTypingTest, NamesAndDefaultsKeepWhatTheListsStore) {
    const ListCase c = GetParam();
    onDesktop(c.desktop);
    withHelpFolder();
    MakeLogBook(logDir(), std::vector<DiveRow>{DiveRow{}});
    ASSERT_TRUE(start());
    idle();

    BoxScript boxes;
    QString shownName, shownDefault;
    boxes.expectDialog([&](QDialog& d) {
        auto& list = dynamic_cast<TFormConfItem&>(d);
        showAsUser(list);
        // The 12-byte default keeps 6 double-byte characters on 932, dropping the last. On 1252
        // nothing can be held.
        typeText(list.CBoxDI[0], u("水中ライト大型"));
        EXPECT_EQ(list.CBoxDI[0]->currentText(), u(c.defaultKept));
        EXPECT_FALSE(noticeShown(list).isEmpty());
        shownDefault = list.CBoxDI[0]->currentText();
        // The add button opens the entry dialog scripted next, which runs inside this click, so
        // the list holds the new name when the click returns.
        QTest::mouseClick(list.BtnIAdd, Qt::LeftButton);
        EXPECT_EQ(list.LBoxItem->count(), 2);
        // The guard keeps item(1) from being read when the count check above has failed.
        if (list.LBoxItem->count() == 2) shownName = list.LBoxItem->item(1)->text();
        QTest::mouseClick(list.BtnOk, Qt::LeftButton);
        return list.result();
    });
    boxes.expectDialog([&](QDialog& d) {
        auto& entry = dynamic_cast<TFormUConfEdit&>(d);
        showAsUser(entry);
        // On 932, "Camera " (7 bytes) and two katakana (4) make 11 of the 12 bytes, and a third
        // would need 13. On 1252 only "Camera " can be held.
        typeText(entry.EditContent, u("Camera カメラ本体"));
        EXPECT_EQ(entry.EditContent->text(), u(c.nameKept));
        EXPECT_FALSE(noticeShown(entry).isEmpty());
        QTest::mouseClick(entry.BtnOk, Qt::LeftButton);
        return entry.result();
    });
    Trigger(main()->ActionConfigUserArticle);

    EXPECT_EQ(shownName, u(c.nameKept));
    const std::string conf = folders.programDir() + "/USERCONF/";
    // The name is converted to the desktop's code page before the search, because the list file
    // holds it in that encoding.
    EXPECT_NE(readFile(conf + "USERDEF.LST").find(sys::toAnsi(shownName.toStdString())), std::string::npos);
    // The default typed into the first item box is stored under key "1" of the "User Item"
    // section.
    EXPECT_EQ(main()->UserCnf->ReadString("User Item", "1", ""), shownDefault.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Desktops, ListDialogTypingTest,
                         ::testing::Values(ListCase{kEnglish, "Camera ", ""},
                                           ListCase{kJapanese, "Camera カメ", "水中ライト大"}),
                         [](const auto& info) { return std::string(info.param.desktop.name); });

} // namespace
