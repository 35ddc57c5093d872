// The dates of the log and trip editors read as the program's other dates do, in the short form
// of the user's desktop (11/20/2025 in the US, 20.11.2025 in Germany, 2025/11/20 in Japan), and
// a date changed part by part is stored and listed as typed. A date typed whole, as it is shown,
// stays in its box: each separator moves on to the next part of the date, and only Tab and
// Backtab leave the box.
//
// The calendar drop-down speaks the program's language, English on a German desktop, while the
// date keeps the desktop's format.
//
// A date typed whole over a selected one is the date taken, and the next log after "Continue
// registration?" takes one as the first did, also where the keyboard comes back from the box late.
//
// What OK stores is the date the box shows, whatever keys made it: Left and Right go from part to
// part, a year of two digits lies in the century nearest today, a day the month lacks is the
// month's last, and a date with a part left empty is refused with a box, nothing stored.
//
// The box shows a date in the desktop's digits (Arabic-Indic on an Egyptian desktop, which the
// list does not use) and reads any digits typed by their value; it takes the dates the tables
// store, and OK refuses one before them with a box that names that range. A date stepped with
// the wheel after a day the month lacked is stored as shown, and a leap day typed whole stays.
//
// The desktop's language is read once, before the application object exists: ctest runs this
// program once for each desktop (LC_ALL), and on any other desktop the editors are held to the
// dates of the list and the panels; for English and Japanese once more on xcb under Xvfb.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/FieldTables.h"
#include "morvane/editors/LogEditUnit.h"
#include "morvane/editors/TravelEditUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "morvane/mainwindow/SearchUnit.h"
#include "platform/sys/Locale.h"
#include "platform/sys/gui/DateParts.h"
#include "platform/sys/gui/DatePicker.h"
#include "platform/sys/gui/Pump.h"
#include "support/DateBox.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QToolButton>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace journeys {
namespace {

// How the user's desktop writes a date in its short form, in Qt's notation, and the separator
// its users type; empty for a desktop this table does not know. An Egyptian date reads right to
// left: marks of that direction stand before its separators.
struct DesktopDates {
    const char* lcAll;
    const char* format;
    char separator;
};
DesktopDates DesktopDatesOfRun() {
    const DesktopDates desktops[] = {
        {"en_US.UTF-8", "MM/dd/yyyy", '/'},
        {"de_DE.UTF-8", "dd.MM.yyyy", '.'},
        {"ja_JP.UTF-8", "yyyy/MM/dd", '/'},
        {"ar_EG.UTF-8", "dd\u200F/MM\u200F/yyyy", '/'},
    };
    const char* lcAll = std::getenv("LC_ALL");
    for (const auto& d : desktops)
        if (lcAll && std::strcmp(lcAll, d.lcAll) == 0) return d;
    return {"", "", '/'};
}
QString DesktopDateFormat() { return QString::fromUtf8(DesktopDatesOfRun().format); }

// How the desktop's users type into a date box: its separator, its digits, and the arrow key
// that goes on to the next part, the one toward the date's end on the screen (Left where dates
// read right to left).
testsupport::DateKeys DesktopKeys() {
    const bool rightToLeft = FormatShortDate(QDate(2026, 7, 16)).isRightToLeft();
    return {QLatin1Char(DesktopDatesOfRun().separator), rightToLeft ? Qt::Key_Left : Qt::Key_Right, QLocale::system()};
}

class DateJourneys : public Program {
protected:
    // Logs 1 to 3 of 2026/07/14, 2026/08/02 and 2025/08/02, and trip 1 of 2004/02/01 to
    // 2004/02/02.
    void MakeThreeLogsAndATrip() {
        std::vector<testsupport::DiveRow> dives(3);
        const QDate logDates[] = {QDate(2026, 7, 14), QDate(2026, 8, 2), QDate(2025, 8, 2)};
        for (int i = 0; i < 3; ++i) {
            dives[i].id = dives[i].diveNo = i + 1;
            dives[i].date = db::EncodeDate(logDates[i].year(), logDates[i].month(), logDates[i].day());
        }
        testsupport::MakeLogBook(logDir(), dives, 1);
    }

    // The text the user expects for a date: the desktop's, which is also what the list shows.
    static QString Shown(const QDate& date) {
        const QString format = DesktopDateFormat();
        const QString listed = FormatShortDate(date);
        if (!format.isEmpty()) {
            EXPECT_EQ(listed, date.toString(format)) << "the program does not follow the desktop";
        }
        return listed;
    }
    static QString TextOf(TDatePicker* date) { return date->lineEdit()->text(); }
    // The text a date box shows for a date: the list's, in the desktop's digits.
    static QString BoxText(const QDate& date) { return InBoxDigits(Shown(date)); }
    static QString InBoxDigits(const QString& text) { return testsupport::inDigitsOf(QLocale::system(), text); }
    // The date in the desktop's order with no leading zeros (3/5/2017 in the US), as many type it.
    static QString Short(const QDate& date) {
        return date.toString(ShortDateDisplayFormat().replace(QStringLiteral("MM"), QStringLiteral("M"))
                                 .replace(QStringLiteral("dd"), QStringLiteral("d")));
    }

    // A click into the first part of a date box, then the whole date typed key by key into
    // whatever has the focus, as the keyboard gives it.
    static void TypeWholeDate(TDatePicker* date, const QString& text) {
        ClickDatePart(date, DatePartAt(date, 0));
        TypeKeys(text);
    }

    // Keys typed one by one where the keyboard is, as the keyboard gives them (no direction
    // marks, which no key gives).
    static void TypeKeys(const QString& keys) {
        testsupport::typeDateKeys(keys);
        pump::runIdleUntilDone();
    }

    // A click into a date box, Ctrl+A over its whole date and a date typed whole over it.
    static void TypeOverTheWholeDate(TDatePicker* date, const QDate& typed) {
        ClickDatePart(date, DatePartAt(date, 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QLineEdit* text = date->lineEdit();
        ASSERT_EQ(text->selectedText(), text->text()) << "Ctrl+A did not select the date";
        TypeKeys(Shown(typed));
    }

    static QDate StoredDate(db::TRecord record, const char* field) {
        int y = 0, m = 0, d = 0;
        db::DecodeDate(record.FieldByName(field).AsDateTime(), y, m, d);
        return QDate(y, m, d);
    }

    // Tab leaves a date box for the next control and Backtab comes back.
    static void ExpectTabLeavesFor(TDatePicker* date, QWidget* next) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(next->hasFocus()) << "Tab went to " << QApplication::focusWidget()->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_TRUE(date->hasFocus()) << "Backtab went to " << QApplication::focusWidget()->objectName().toStdString();
    }

    // A date written in the desktop's order from the texts of its parts, as typed: "07/16/25" in
    // the US for ("25", "07", "16").
    static QString InDesktopOrder(const QString& year, const QString& month, const QString& day) {
        static const QRegularExpression part(QStringLiteral("y+|M+|d+"));
        // The separators stand quoted in the format.
        const QString format = ShortDateDisplayFormat().remove(QLatin1Char('\''));
        QString out;
        qsizetype at = 0;
        for (auto it = part.globalMatch(format); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += format.mid(at, m.capturedStart() - at);
            const QChar c = m.captured().at(0);
            out += c == QLatin1Char('y') ? year : c == QLatin1Char('M') ? month : day;
            at = m.capturedEnd();
        }
        return out + format.mid(at);
    }
    // Whether the desktop writes the year last, where a short year stays short until the box is
    // left (elsewhere the separator after it writes it out).
    static bool YearLast(TDatePicker* date) { return DatePartAt(date, 2) == dateparts::Part::Year; }

    // Keys pressed one by one where the keyboard is.
    static void Press(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "no control has the keyboard";
        QTest::keyClick(focused, key);
        pump::runIdleUntilDone();
    }

    // The date cell of a log's list row.
    QString ListedDate(int logId) {
        const int column = columnOf(LocaleText(LogFieldTable[logcol::Date].captionId));
        EXPECT_GE(column, 0);
        EXPECT_GE(rowOf(logId), 0);
        if (column < 0 || rowOf(logId) < 0) return QString();
        return list().Row(rowOf(logId))->text(column);
    }
};

TEST_F(DateJourneys, TheLogEditorShowsAndTakesTheDesktopsDate) {
    // Logs entered by hand: the editor offers their date in its date box.
    std::vector<testsupport::DiveRow> dives(2);
    dives[0].id = 1;
    dives[0].date = db::EncodeDate(2025, 11, 20);
    dives[1].id = 2;
    dives[1].diveNo = 2;
    dives[1].date = db::EncodeDate(2025, 11, 22);
    testsupport::MakeLogBook(logDir(), dives);
    ASSERT_TRUE(start());
    Settle();

    ClickLogs({1});
    ASSERT_EQ(ListedDate(1), Shown(QDate(2025, 11, 20)));
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        ASSERT_TRUE(f.Date->isVisible());
        EXPECT_EQ(TextOf(f.Date), BoxText(QDate(2025, 11, 20)));
        TypeDatePart(f.Date, dateparts::Part::Day, "05");
        TypeDatePart(f.Date, dateparts::Part::Month, "03");
        TypeDatePart(f.Date, dateparts::Part::Year, "2019");
        EXPECT_EQ(f.Date->date(), QDate(2019, 3, 5));
        EXPECT_EQ(TextOf(f.Date), BoxText(QDate(2019, 3, 5)));
        Click(f.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    int y = 0, m = 0, d = 0;
    db::DecodeDate(Fetch("LogNx.db", 1).FieldByName("Date").AsDateTime(), y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2019, 3, 5));
    EXPECT_EQ(ListedDate(1), Shown(QDate(2019, 3, 5)));
    ClickLogs({1});
    EXPECT_TRUE(main()->LogInfoPanel->lbl_Date->text().startsWith(Shown(QDate(2019, 3, 5))))
        << main()->LogInfoPanel->lbl_Date->text().toStdString();

    // A new log starts on today, in the same form.
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        EXPECT_EQ(TextOf(f.Date), BoxText(QDate::currentDate()));
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionFileLogNew);
}

TEST_F(DateJourneys, TheLogEditorTakesADateTypedWithItsSeparators) {
    std::vector<testsupport::DiveRow> dives(1);
    dives[0].date = db::EncodeDate(2025, 11, 20);
    testsupport::MakeLogBook(logDir(), dives);
    ASSERT_TRUE(start());
    Settle();

    ClickLogs({1});
    boxes.expectDialog(OnDialog<TLogEditForm>([](TLogEditForm& f) {
        QLineEdit* repetition = f.Edit(logedit::TodayNo);
        const QString repetitionBefore = repetition->text();
        // Each part filled to its width, then its separator: the separator is no second step.
        TypeWholeDate(f.Date, Shown(QDate(2017, 3, 15)));
        EXPECT_EQ(f.Date->date(), QDate(2017, 3, 15)) << TextOf(f.Date).toStdString();
        EXPECT_TRUE(f.Date->hasFocus());
        EXPECT_EQ(repetition->text(), repetitionBefore);
        EXPECT_EQ(NoticeShown(f), QString());
        // A part of one digit goes on at its separator.
        TypeWholeDate(f.Date, Short(QDate(2018, 1, 5)));
        EXPECT_EQ(f.Date->date(), QDate(2018, 1, 5)) << TextOf(f.Date).toStdString();
        EXPECT_EQ(repetition->text(), repetitionBefore);
        EXPECT_EQ(NoticeShown(f), QString());
        ExpectTabLeavesFor(f.Date, repetition);
        Click(f.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    int y = 0, m = 0, d = 0;
    db::DecodeDate(Fetch("LogNx.db", 1).FieldByName("Date").AsDateTime(), y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2018, 1, 5));
    EXPECT_EQ(ListedDate(1), Shown(QDate(2018, 1, 5)));
}

TEST_F(DateJourneys, TheTripEditorShowsAndTakesTheDesktopsDates) {
    testsupport::MakeLogBook(logDir(), std::vector<testsupport::DiveRow>(1), 1);
    ASSERT_TRUE(start());
    Settle();

    // The trip of 2004/02/01 to 2004/02/02.
    ShowTrip(1);
    const TTravelInfoPanel& panel = *main()->TravelInfoPanel;
    ASSERT_EQ(panel.lbl_StartDay->text(), Shown(QDate(2004, 2, 1)));
    ASSERT_EQ(panel.lbl_EndDay->text(), Shown(QDate(2004, 2, 2)));
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        EXPECT_EQ(TextOf(f.StartDate), BoxText(QDate(2004, 2, 1)));
        EXPECT_EQ(TextOf(f.EndDate), BoxText(QDate(2004, 2, 2)));
        TypeDatePart(f.StartDate, dateparts::Part::Day, "03");
        TypeDatePart(f.EndDate, dateparts::Part::Month, "03");
        TypeDatePart(f.EndDate, dateparts::Part::Year, "2005");
        EXPECT_EQ(TextOf(f.StartDate), BoxText(QDate(2004, 2, 3)));
        EXPECT_EQ(TextOf(f.EndDate), BoxText(QDate(2005, 3, 2)));
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionFileEdit);
    db::TRecord trip = Fetch("DiaNx.db", 1);
    int y = 0, m = 0, d = 0;
    db::DecodeDate(trip.FieldByName("Start").AsDateTime(), y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2004, 2, 3));
    db::DecodeDate(trip.FieldByName("End").AsDateTime(), y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2005, 3, 2));
    EXPECT_EQ(panel.lbl_StartDay->text(), Shown(QDate(2004, 2, 3)));
    EXPECT_EQ(panel.lbl_EndDay->text(), Shown(QDate(2005, 3, 2)));
    EXPECT_TRUE(main()->TravelSelectCombo->currentText().startsWith(Shown(QDate(2004, 2, 3))))
        << main()->TravelSelectCombo->currentText().toStdString();

    // A new trip, from the display of all logs, starts on today, in the same form.
    Trigger(main()->ActionDisplayModeToLog);
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        EXPECT_EQ(TextOf(f.StartDate), BoxText(QDate::currentDate()));
        EXPECT_EQ(TextOf(f.EndDate), BoxText(QDate::currentDate()));
        Click(f.btn_Cancel);
    }));
    Trigger(main()->ActionFileTravelNew);
}

TEST_F(DateJourneys, TheTripEditorTakesDatesTypedWithTheirSeparators) {
    testsupport::MakeLogBook(logDir(), std::vector<testsupport::DiveRow>(1), 1);
    ASSERT_TRUE(start());
    Settle();

    ShowTrip(1);
    boxes.expectDialog(OnDialog<TTravelEditForm>([](TTravelEditForm& f) {
        TypeWholeDate(f.StartDate, Shown(QDate(2017, 3, 15)));
        EXPECT_EQ(f.StartDate->date(), QDate(2017, 3, 15)) << TextOf(f.StartDate).toStdString();
        EXPECT_TRUE(f.StartDate->hasFocus());
        EXPECT_EQ(f.EndDate->date(), QDate(2004, 2, 2)) << "the typing went on in the next date";
        ExpectTabLeavesFor(f.StartDate, f.EndDate);
        TypeWholeDate(f.EndDate, Short(QDate(2018, 1, 5)));
        EXPECT_EQ(f.EndDate->date(), QDate(2018, 1, 5)) << TextOf(f.EndDate).toStdString();
        EXPECT_TRUE(f.EndDate->hasFocus());
        EXPECT_EQ(f.StartDate->date(), QDate(2017, 3, 15));
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionFileEdit);
    db::TRecord trip = Fetch("DiaNx.db", 1);
    int y = 0, m = 0, d = 0;
    db::DecodeDate(trip.FieldByName("Start").AsDateTime(), y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2017, 3, 15));
    db::DecodeDate(trip.FieldByName("End").AsDateTime(), y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(2018, 1, 5));
}

// New logs one after another: after "Continue registration?" answered Yes on the box, the
// editor comes back with the keyboard in the next log's date, and a date typed whole goes in
// from its first part, as in the first log.
TEST_F(DateJourneys, TheNextLogAfterContinuingTakesADateTypedWhole) {
    testsupport::MakeLogBook(logDir(), std::vector<testsupport::DiveRow>(1));
    ASSERT_TRUE(start());
    Settle();

    const QDate dates[] = {QDate(2026, 7, 16), QDate(2025, 3, 9)};
    boxes.onScreen().expect(LocaleText(442), msgbox::IDYES).expect(LocaleText(442), msgbox::IDNO);
    boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
        for (int i = 0; i < 2; ++i) {
            // The user types once the editor is in front again.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f)) << "the editor never came back, log " << i + 2;
            ASSERT_TRUE(f.Date->hasFocus()) << "the keyboard is in "
                                            << QApplication::focusWidget()->objectName().toStdString();
            EXPECT_EQ(f.Date->date(), QDate::currentDate());
            TypeKeys(Shown(dates[i]));
            EXPECT_EQ(f.Date->date(), dates[i]) << "log " << i + 2 << ": " << TextOf(f.Date).toStdString();
            TypeInto(f.Edit(logedit::TodayNo), "1");
            TypeInto(f.Edit(logedit::DiveNo), QString::number(i + 2));
            Click(f.OkButton);
        }
    }));
    Trigger(main()->ActionFileLogNew);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(StoredDate(Fetch("LogNx.db", i + 2), "Date"), dates[i]) << "log " << i + 2;
        EXPECT_EQ(ListedDate(i + 2), Shown(dates[i]));
    }
}

// Today for the reading of short years, for as long as a journey runs.
struct TodayIs {
    explicit TodayIs(QDate day) { dateparts::SetTodayForTesting(day); }
    ~TodayIs() { dateparts::SetTodayForTesting(QDate()); }
};

// The keys of a date typed into the log editor, then OK: the date stored and listed is the date
// the box showed. A part emptied with BackSpace makes no date: OK is refused with a box, as for a
// missing required field, nothing is stored, and the keyboard is back in the empty part.
TEST_F(DateJourneys, TheLogEditorStoresTheDateItShows) {
    const TodayIs today(QDate(2026, 12, 13));
    std::vector<testsupport::DiveRow> dives(1);
    dives[0].date = db::EncodeDate(2025, 11, 20);
    testsupport::MakeLogBook(logDir(), dives);
    ASSERT_TRUE(start());
    Settle();

    // BackSpace over the day, then OK.
    ClickLogs({1});
    boxes.onScreen().expect(LocaleText(catalogue::Added::DateIncomplete), msgbox::IDOK);
    boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
        TypeDatePart(f.Date, dateparts::Part::Day, QString());
        Press(Qt::Key_Backspace);
        const QString emptied = TextOf(f.Date);
        ASSERT_EQ(emptied, InBoxDigits(InDesktopOrder("2025", "11", ""))) << emptied.toStdString();
        Click(f.OkButton);
        ASSERT_TRUE(f.isVisible()) << "OK took a date with no day";
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.Date->hasFocus(); }))
            << "the keyboard is in " << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_EQ(TextOf(f.Date), emptied);
        EXPECT_EQ(StoredDate(Fetch("LogNx.db", 1), "Date"), QDate(2025, 11, 20));
        // The day typed where the keyboard is makes the date whole.
        TypeKeys("5");
        EXPECT_EQ(TextOf(f.Date), BoxText(QDate(2025, 11, 5)));
        Click(f.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(StoredDate(Fetch("LogNx.db", 1), "Date"), QDate(2025, 11, 5));
    EXPECT_EQ(ListedDate(1), Shown(QDate(2025, 11, 5)));

    // The part in the middle of the desktop's order: the day in the US, the month elsewhere.
    const bool middleIsDay = InDesktopOrder("y", "m", "d").split(QRegularExpression(QStringLiteral("[^ymd]+"))).value(1) ==
                             QStringLiteral("d");
    const struct {
        const char* keys;
        std::function<void(TLogEditForm&)> type;
        QDate expected;
        std::function<QString(TLogEditForm&)> shown; // the box's text at OK
    } cases[] = {
        {"a year of two digits",
         [](TLogEditForm& f) { TypeWholeDate(f.Date, InDesktopOrder("25", "07", "16")); }, QDate(2025, 7, 16),
         [](TLogEditForm& f) { return YearLast(f.Date) ? InBoxDigits(InDesktopOrder("25", "07", "16")) : BoxText(QDate(2025, 7, 16)); }},
        {"a year of two digits nearer the last century",
         [](TLogEditForm& f) { TypeWholeDate(f.Date, InDesktopOrder("80", "07", "16")); }, QDate(1980, 7, 16),
         [](TLogEditForm& f) { return YearLast(f.Date) ? InBoxDigits(InDesktopOrder("80", "07", "16")) : BoxText(QDate(1980, 7, 16)); }},
        {"each part, then the arrow to the next",
         [](TLogEditForm& f) {
             for (int i = 0; i < 3; ++i) {
                 const dateparts::Part part = DatePartAt(f.Date, i);
                 const QString text = part == dateparts::Part::Year    ? QStringLiteral("2026")
                                      : part == dateparts::Part::Month ? QStringLiteral("07")
                                                                       : QStringLiteral("16");
                 if (i == 0) TypeDatePart(f.Date, part, text);
                 else TypeKeys(text);
                 if (i + 1 < 3) Press(DesktopKeys().forward);
             }
         },
         QDate(2026, 7, 16), [](TLogEditForm&) { return BoxText(QDate(2026, 7, 16)); }},
        {"a day February lacks",
         [](TLogEditForm& f) { TypeWholeDate(f.Date, InDesktopOrder("2026", "02", "30")); }, QDate(2026, 2, 28),
         [](TLogEditForm&) { return BoxText(QDate(2026, 2, 28)); }},
        {"the arrow back to a part typed before",
         [](TLogEditForm& f) {
             TypeWholeDate(f.Date, InDesktopOrder("2024", "03", "09"));
             Press(DesktopKeys().forward == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right);
             TypeKeys(f.Date->currentPart() == dateparts::Part::Year    ? QStringLiteral("2023")
                      : f.Date->currentPart() == dateparts::Part::Month ? QStringLiteral("04")
                                                                        : QStringLiteral("08"));
         },
         middleIsDay ? QDate(2024, 3, 8) : QDate(2024, 4, 9), [&](TLogEditForm&) {
             return BoxText(middleIsDay ? QDate(2024, 3, 8) : QDate(2024, 4, 9));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        QString atOk;
        ClickLogs({1});
        boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
            c.type(f);
            atOk = TextOf(f.Date);
            EXPECT_EQ(atOk, c.shown(f));
            Click(f.OkButton);
        }));
        Trigger(main()->ActionFileEdit);
        const QDate stored = StoredDate(Fetch("LogNx.db", 1), "Date");
        EXPECT_EQ(stored, c.expected);
        // The date the box showed at OK reads as the one stored, and the list shows it whole.
        EXPECT_EQ(dateparts::ReadShownDate(ShortDateDisplayFormat(), atOk, 2026).date, stored) << atOk.toStdString();
        EXPECT_EQ(ListedDate(1), Shown(stored));
    }
}

// The search and the trip editor take the dates their boxes show, as the log editor does: a year
// of two digits in its nearest century; a box with an empty part is refused at OK with a box and
// the keyboard back in it.
TEST_F(DateJourneys, TheSearchAndTheTripEditorTakeTheDatesTheyShow) {
    const TodayIs today(QDate(2026, 12, 13));
    MakeThreeLogsAndATrip();
    ASSERT_TRUE(start());
    Settle();

    // The logs of 08/02/25: the third one, not that of 2026.
    boxes.expectDialog(OnDialog<TSearchForm>([&](TSearchForm& f) {
        TypeWholeDate(f.StartDate, InDesktopOrder("25", "08", "02"));
        TypeWholeDate(f.EndDate, InDesktopOrder("25", "08", "02"));
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionViewSearchLog);
    EXPECT_EQ(listedIds(), std::vector<int>{3});
    Trigger(main()->ActionViewSearchLog); // the search ends

    // The trip of 2004/02/01 to 2004/02/02: a short year for its start, its end's day emptied.
    ShowTrip(1);
    boxes.onScreen().expect(LocaleText(catalogue::Added::DateIncomplete), msgbox::IDOK);
    boxes.expectDialog(OnDialog<TTravelEditForm>([&](TTravelEditForm& f) {
        TypeWholeDate(f.StartDate, InDesktopOrder("25", "08", "02"));
        TypeDatePart(f.EndDate, dateparts::Part::Day, QString());
        Press(Qt::Key_Backspace);
        const QString emptied = TextOf(f.EndDate);
        Click(f.btn_Ok);
        ASSERT_TRUE(f.isVisible()) << "OK took an end with no day";
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.EndDate->hasFocus(); }))
            << "the keyboard is in " << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_EQ(TextOf(f.EndDate), emptied);
        TypeKeys("9");
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionFileEdit);
    const db::TRecord trip = Fetch("DiaNx.db", 1);
    EXPECT_EQ(StoredDate(trip, "Start"), QDate(2025, 8, 2));
    EXPECT_EQ(StoredDate(trip, "End"), QDate(2004, 2, 9));
    EXPECT_EQ(main()->TravelInfoPanel->lbl_StartDay->text(), Shown(QDate(2025, 8, 2)));
    EXPECT_EQ(main()->TravelInfoPanel->lbl_EndDay->text(), Shown(QDate(2004, 2, 9)));
}

// Ctrl+A over a date and a date typed whole: the date typed is the date taken, in every dialog
// with a date box.
TEST_F(DateJourneys, AWholeDateTypedOverTheSelectedDateIsTheDateTaken) {
    // Log 1 of 2026/07/14 (in the box when its editor opens), log 3 on the day typed and log 2
    // on its day and month of the year shown; trip 1 of 2004/02/01 to 2004/02/02. The typed
    // year differs from every year shown, so no part of the date is right by chance.
    MakeThreeLogsAndATrip();
    ASSERT_TRUE(start());
    Settle();

    const QDate typed(2025, 8, 2), typedEnd(2025, 8, 3);
    const struct {
        const char* dialog;
        std::function<void()> before; // the display the dialog is opened from
        QAction* open;
        std::function<int(QDialog&)> answer;
        std::function<void()> expectTaken;
    } cases[] = {
        {"search", [] {}, main()->ActionViewSearchLog,
         OnDialog<TSearchForm>([&](TSearchForm& f) {
             TypeOverTheWholeDate(f.StartDate, typed);
             TypeOverTheWholeDate(f.EndDate, typed);
             EXPECT_EQ(f.StartDate->date(), typed);
             EXPECT_EQ(f.EndDate->date(), typed);
             Click(f.btn_Ok);
         }),
         [&] {
             EXPECT_EQ(listedIds(), std::vector<int>{3});
             Trigger(main()->ActionViewSearchLog); // the search ends
         }},
        {"log editor", [&] { ClickLogs({1}); }, main()->ActionFileEdit,
         OnDialog<TLogEditForm>([&](TLogEditForm& f) {
             EXPECT_EQ(TextOf(f.Date), BoxText(QDate(2026, 7, 14)));
             TypeOverTheWholeDate(f.Date, typed);
             EXPECT_EQ(f.Date->date(), typed);
             Click(f.OkButton);
         }),
         [&] {
             EXPECT_EQ(StoredDate(Fetch("LogNx.db", 1), "Date"), typed);
             EXPECT_EQ(ListedDate(1), Shown(typed));
         }},
        {"trip editor", [&] { ShowTrip(1); }, main()->ActionFileEdit,
         OnDialog<TTravelEditForm>([&](TTravelEditForm& f) {
             TypeOverTheWholeDate(f.StartDate, typed);
             TypeOverTheWholeDate(f.EndDate, typedEnd);
             EXPECT_EQ(f.StartDate->date(), typed);
             EXPECT_EQ(f.EndDate->date(), typedEnd);
             Click(f.btn_Ok);
         }),
         [&] {
             const db::TRecord trip = Fetch("DiaNx.db", 1);
             EXPECT_EQ(StoredDate(trip, "Start"), typed);
             EXPECT_EQ(StoredDate(trip, "End"), typedEnd);
             EXPECT_EQ(main()->TravelInfoPanel->lbl_StartDay->text(), Shown(typed));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        c.before();
        boxes.expectDialog(c.answer);
        Trigger(c.open);
        c.expectTaken();
    }
}

// The names the calendar drop-down shows on the desktop of the run: the program's language
// (English, or Japanese on a Japanese desktop) for December, with the desktop's first day of the
// week; empty for a desktop this table does not know.
struct CalendarNames {
    const char* december;
    const char* firstDay;
};
CalendarNames DesktopCalendarNames() {
    const struct {
        const char* lcAll;
        CalendarNames names;
    } desktops[] = {
        {"en_US.UTF-8", {"December", "Sun"}},
        {"de_DE.UTF-8", {"December", "Mon"}},
        {"ja_JP.UTF-8", {"12月", "日"}},
        {"ar_EG.UTF-8", {"December", "Sat"}},
    };
    const char* lcAll = std::getenv("LC_ALL");
    for (const auto& d : desktops)
        if (lcAll && std::strcmp(lcAll, d.lcAll) == 0) return d.names;
    return {"", ""};
}

// The calendar drop-down of the log editor's date speaks the program's language, as the rest of
// the editor does, whatever the desktop's; the dates keep the desktop's format, in the box and
// once a day of the calendar is clicked.
TEST_F(DateJourneys, TheCalendarSpeaksTheProgramsLanguageAndTheDateKeepsTheDesktopsFormat) {
    std::vector<testsupport::DiveRow> dives(1);
    dives[0].date = db::EncodeDate(2025, 12, 20);
    testsupport::MakeLogBook(logDir(), dives);
    ASSERT_TRUE(start());
    Settle();
    const QLocale program = ProgramLanguageLocale();
    ASSERT_EQ(program.language(), sys::userLocaleId() == sys::kLocaleJapanese ? QLocale::Japanese : QLocale::English);

    ClickLogs({1});
    boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
        EXPECT_EQ(TextOf(f.Date), BoxText(QDate(2025, 12, 20)));
        // The user opens the calendar with the box's arrow.
        QStyleOptionComboBox option;
        option.initFrom(f.Date);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow =
            f.Date->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, f.Date);
        QTest::mouseClick(f.Date, Qt::LeftButton, {}, arrow.center());
        QCalendarWidget* calendar = f.Date->calendarWidget();
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); })) << "the calendar did not open";

        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(month, nullptr);
        ASSERT_NE(days, nullptr);
        const QAbstractItemModel& cells = *days->model();
        EXPECT_EQ(month->text(), program.standaloneMonthName(12));
        const Qt::DayOfWeek firstDay = QLocale::system().firstDayOfWeek();
        for (int column = 0; column < 7; ++column) {
            const int day = (int(firstDay) - 1 + column) % 7 + 1;
            EXPECT_EQ(cells.index(0, column).data().toString(), program.dayName(day, QLocale::ShortFormat)) << column;
        }
        const CalendarNames expected = DesktopCalendarNames();
        if (*expected.december) {
            EXPECT_EQ(month->text(), QString::fromUtf8(expected.december));
            EXPECT_EQ(cells.index(0, 0).data().toString(), QString::fromUtf8(expected.firstDay));
        }

        // A click on the 24th takes it, in the desktop's format. The first row may end the month
        // before: the month shown begins at its 1st.
        QModelIndex the24th;
        bool inMonth = false;
        for (int cell = 7; cell < cells.rowCount() * 7 && !the24th.isValid(); ++cell) {
            const QModelIndex at = cells.index(cell / 7, cell % 7);
            inMonth = inMonth || at.data().toString() == QStringLiteral("1");
            if (inMonth && at.data().toString() == QStringLiteral("24")) the24th = at;
        }
        ASSERT_TRUE(the24th.isValid());
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(the24th).center());
        ASSERT_TRUE(QTest::qWaitFor([calendar] { return !calendar->isVisible(); })) << "the calendar stayed open";
        EXPECT_EQ(f.Date->date(), QDate(2025, 12, 24));
        EXPECT_EQ(TextOf(f.Date), BoxText(QDate(2025, 12, 24)));
        Click(f.OkButton);
    }));
    Trigger(main()->ActionFileEdit);
    EXPECT_EQ(ListedDate(1), Shown(QDate(2025, 12, 24)));
}

// The untouched dates of a new log, a new trip and a search are taken as the boxes show them,
// in whatever digits the desktop writes them: nothing is refused and each is stored.
TEST_F(DateJourneys, UntouchedDatesAreTakenInTheDesktopsDigits) {
    testsupport::MakeLogBook(logDir(), std::vector<testsupport::DiveRow>(1));
    ASSERT_TRUE(start());
    Settle();
    const QDate today = QDate::currentDate();

    // A new log: its numbers typed, its date as it came.
    boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
        EXPECT_EQ(TextOf(f.Date), BoxText(today));
        TypeInto(f.Edit(logedit::TodayNo), "1");
        TypeInto(f.Edit(logedit::DiveNo), "2");
        Click(f.OkButton);
    }));
    boxes.expect(LocaleText(442), msgbox::IDNO);
    Trigger(main()->ActionFileLogNew);
    EXPECT_EQ(StoredDate(Fetch("LogNx.db", 2), "Date"), today);
    EXPECT_EQ(ListedDate(2), Shown(today));

    // A new trip: its title typed, its dates as they came.
    boxes.expectDialog(OnDialog<TTravelEditForm>([&](TTravelEditForm& f) {
        EXPECT_EQ(TextOf(f.StartDate), BoxText(today));
        EXPECT_EQ(TextOf(f.EndDate), BoxText(today));
        TypeInto(f.Title, "Red Sea");
        Click(f.btn_Ok);
    }));
    Trigger(main()->ActionFileTravelNew);
    const db::TRecord trip = Fetch("DiaNx.db", 1);
    EXPECT_EQ(StoredDate(trip, "Start"), today);
    EXPECT_EQ(StoredDate(trip, "End"), today);

    // A search of dive numbers, its dates as they came.
    ExpectSearchOfDiveNos("2", "2");
    Trigger(main()->ActionViewSearchLog);
    EXPECT_EQ(listedIds(), std::vector<int>{2});
    Trigger(main()->ActionViewSearchLog); // the search ends
}

// A case of the table below: the keys (testsupport::workDateBox's, after a click on the box's
// first part), the text the box shows at OK ("[y,m,d]" in the desktop's format and digits), and
// the date stored; none where OK refuses a date before those the tables store.
struct TypedCase {
    std::string what;
    std::string keys;
    std::string shown;
    QDate stored;
    bool desktopDigits = false;
};

std::vector<TypedCase> TypedCases() {
    std::vector<TypedCase> cases;
    // Every year of two digits up to 16 in the century nearest today (2026): 2000 to 2016.
    for (int yy = 0; yy <= 16; ++yy) {
        const std::string year = (yy < 10 ? "0" : "") + std::to_string(yy);
        cases.push_back({"a year " + year, "[" + year + ",07,16]", "[20" + year + ",07,16]", QDate(2000 + yy, 7, 16)});
    }
    const TypedCase more[] = {
        {"the desktop's digits typed", "[2026,07,16]", "[2026,07,16]", QDate(2026, 7, 16), true},
        // After a day the month lacks, shown as the month's last: the wheel on the month or day.
        {"the wheel up on the month", "[2026,02,30]M+", "[2026,03,28]", QDate(2026, 3, 28)},
        {"the wheel down on the day", "[2026,02,30]D---", "[2026,02,25]", QDate(2026, 2, 25)},
        {"a leap day typed whole", "[2028,02,29]", "[2028,02,29]", QDate(2028, 2, 29)},
        // Early years the tables store, and the year 0 before them.
        {"the year 1752", "[1752,01,01]", "[1752,01,01]", QDate(1752, 1, 1)},
        {"the year 100", "[0100,07,16]", "[0100,07,16]", QDate(100, 7, 16)},
        {"the year 0", "[0000,07,16]", "[0000,07,16]", QDate()},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    return cases;
}

// A date typed into the search, the trip editor and the log editor: what the box shows when OK
// is clicked is what is stored (and listed), whatever keys and wheel made it; a date before the
// first the tables store is refused with a box that names the range, nothing is stored and the
// box still shows what was typed. Today is 2026-12-13.
TEST_F(DateJourneys, EveryDialogStoresTheDateItShows) {
    const TodayIs today(QDate(2026, 12, 13));
    const std::vector<TypedCase> cases = TypedCases();
    // Log 1 for the log editor, and one log on each day a case stores, for the search to find
    // alone; trip 1 for the trip editor.
    std::vector<testsupport::DiveRow> dives(1);
    dives[0].date = db::EncodeDate(2025, 11, 20);
    std::vector<int> logOf(cases.size(), 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].stored.isValid()) continue;
        testsupport::DiveRow row;
        row.id = row.diveNo = static_cast<int>(dives.size()) + 1;
        row.date = db::EncodeDate(cases[i].stored.year(), cases[i].stored.month(), cases[i].stored.day());
        dives.push_back(row);
        logOf[i] = row.id;
    }
    testsupport::MakeLogBook(logDir(), dives, 1);
    ASSERT_TRUE(start());
    Settle();
    const std::vector<int> everyLog = listedIds();

    QString outside = LocaleText(catalogue::Added::DateOutsideRange);
    for (const QDate& end : {QDate(1, 1, 1), QDate(9999, 12, 31)})
        outside.replace(outside.indexOf(QLatin1String("%s")), 2, BoxText(end));
    ASSERT_TRUE(outside.contains(BoxText(QDate(9999, 12, 31)))) << outside.toStdString();
    boxes.onScreen();

    const auto typeCase = [](TDatePicker* box, const TypedCase& c) {
        testsupport::DateKeys keys = DesktopKeys();
        keys.desktopDigits = c.desktopDigits;
        testsupport::workDateBox(box, ("F" + c.keys).c_str(), keys);
        pump::runIdleUntilDone();
    };
    // After OK refused the date: the dialog stands, the keyboard is back on the box's year, and
    // the box shows what it showed; then the user cancels.
    const auto expectRefused = [](QDialog& dialog, TDatePicker* box, const QString& shown, QAbstractButton* cancel) {
        ASSERT_TRUE(dialog.isVisible()) << "OK took the year 0";
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }))
            << "the keyboard is in " << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_EQ(box->currentPart(), dateparts::Part::Year);
        EXPECT_EQ(TextOf(box).toStdString(), shown.toStdString());
        Click(cancel);
    };

    for (const char* dialog : {"search", "trip editor", "log editor"}) {
        SCOPED_TRACE(dialog);
        if (std::strcmp(dialog, "trip editor") == 0) ShowTrip(1);
        if (std::strcmp(dialog, "log editor") == 0) Trigger(main()->ActionDisplayModeToLog);
        for (size_t i = 0; i < cases.size(); ++i) {
            const TypedCase& c = cases[i];
            SCOPED_TRACE(c.what);
            const QString shown = InBoxDigits(testsupport::inBoxOrder(ShortDateDisplayFormat(), QString::fromStdString(c.shown)));
            const bool refused = !c.stored.isValid();
            if (refused) boxes.expect(outside, msgbox::IDOK);
            QString atOk;
            const db::TRecord tripBefore = Fetch("DiaNx.db", 1);
            const QDate logBefore = StoredDate(Fetch("LogNx.db", 1), "Date");

            if (std::strcmp(dialog, "search") == 0) {
                // Both dates of the search: the logs of the day shown, and only those.
                boxes.expectDialog(OnDialog<TSearchForm>([&](TSearchForm& f) {
                    typeCase(f.StartDate, c);
                    typeCase(f.EndDate, c);
                    Click(f.btn_Ok);
                    atOk = TextOf(f.StartDate);
                    EXPECT_EQ(TextOf(f.EndDate), atOk);
                    if (refused) expectRefused(f, f.StartDate, shown, f.btn_Cancel);
                }));
                Trigger(main()->ActionViewSearchLog);
                if (refused) {
                    EXPECT_EQ(listedIds(), everyLog);
                } else {
                    EXPECT_EQ(listedIds(), std::vector<int>{logOf[i]});
                    Trigger(main()->ActionViewSearchLog); // the search ends
                }
            } else if (std::strcmp(dialog, "trip editor") == 0) {
                boxes.expectDialog(OnDialog<TTravelEditForm>([&](TTravelEditForm& f) {
                    typeCase(f.StartDate, c);
                    Click(f.btn_Ok);
                    atOk = TextOf(f.StartDate);
                    if (refused) expectRefused(f, f.StartDate, shown, f.btn_Cancel);
                }));
                Trigger(main()->ActionFileEdit);
                const QDate stored = StoredDate(Fetch("DiaNx.db", 1), "Start");
                EXPECT_EQ(stored, refused ? StoredDate(tripBefore, "Start") : c.stored);
                EXPECT_EQ(main()->TravelInfoPanel->lbl_StartDay->text(), Shown(stored));
            } else {
                ClickLogs({1});
                boxes.expectDialog(OnDialog<TLogEditForm>([&](TLogEditForm& f) {
                    typeCase(f.Date, c);
                    Click(f.OkButton);
                    atOk = TextOf(f.Date);
                    if (refused) expectRefused(f, f.Date, shown, f.CancelButton);
                }));
                Trigger(main()->ActionFileEdit);
                const QDate stored = StoredDate(Fetch("LogNx.db", 1), "Date");
                EXPECT_EQ(stored, refused ? logBefore : c.stored);
                EXPECT_EQ(ListedDate(1), Shown(stored));
            }
            // What the box showed at OK, and that it reads as the date stored.
            EXPECT_EQ(atOk.toStdString(), shown.toStdString());
            if (!refused) {
                EXPECT_EQ(dateparts::ReadShownDate(ShortDateDisplayFormat(), atOk, 2026).date, c.stored)
                    << atOk.toStdString();
            }
        }
    }
}

} // namespace
} // namespace journeys
