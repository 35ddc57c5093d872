#pragma once
// The program started as its entry starts it, on an English or a Japanese desktop, with the
// editors and dialogs shown on screen as the user meets them: typed into, clicked, read back.
#include "platform/db/Table.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/gui/CodePageEntry.h"
#include "support/TypeText.h"
#include "tests/mainwindow/MainWindowHarness.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <string>

namespace editorpaths {

// A desktop: its language decides the catalogue and the ANSI code page (1252 or 932).
struct Desktop {
    const char* name;
    const char* lcAll;
    int codePage;
};
inline constexpr Desktop kEnglish{"English", "en_US.UTF-8", 1252};
inline constexpr Desktop kJapanese{"Japanese", "ja_JP.UTF-8", 932};

class EditorPathTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("LC_ALL")) savedLcAll_ = v;
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        if (savedLcAll_) ::setenv("LC_ALL", savedLcAll_->c_str(), 1);
        else ::unsetenv("LC_ALL");
        sys::setAnsiCodePage(0);
    }
    // Before start(): the desktop the program runs on.
    void onDesktop(const Desktop& d) {
        ::setenv("LC_ALL", d.lcAll, 1);
        sys::setAnsiCodePage(0);
        ASSERT_EQ(sys::ansiCodePage(), d.codePage);
    }

    // A dialog handed to a test is put on screen as exec() would put it.
    static void showAsUser(QWidget& w) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QApplication::processEvents();
    }
    // The refusal notice of a window, when it is on screen.
    static QString noticeShown(QWidget& window) {
        auto* notice = window.findChild<QLabel*>(codepage::NoticeName);
        return notice && notice->isVisible() ? notice->text() : QString();
    }
    static void hideNotice(QWidget& window) {
        if (auto* notice = window.findChild<QLabel*>(codepage::NoticeName)) notice->hide();
    }
    // A click into the year of a date box, then the year typed.
    static void typeYear(QDateEdit* date, const char* year) {
        auto* box = date->findChild<QLineEdit*>();
        const int x = box->contentsRect().left() + box->textMargins().left() + 2 +
                      box->fontMetrics().horizontalAdvance(box->text().left(1));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
        QTest::keyClicks(date, QString::fromLatin1(year));
    }
    // Selects the whole text of a box and types over it.
    static void typeOver(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        testsupport::typeText(box, text);
    }

    db::TRecord fetch(const char* table, int id) {
        db::TTable t(logDir(), table);
        t.Open();
        db::TRecord r = t.NewRecord();
        EXPECT_TRUE(t.FetchRecord("ID", db::TValue{std::int64_t{id}}, r)) << table << " " << id;
        return r;
    }

private:
    std::optional<std::string> savedLcAll_;
};

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString repeated(const char* utf8, int n) { return u(utf8).repeated(n); }

} // namespace editorpaths
