// The date picker: a click on a part of the date selects it, so typed digits replace it.
#include "platform/sys/gui/DatePicker.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The picker's text box, where the user clicks.
QLineEdit* textBox(TDatePicker& picker) { return picker.findChild<QLineEdit*>(); }

struct ClickCase {
    QDateTimeEdit::Section part;
    const char* typed;
    QDate expected;
};

class DatePickerTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(DatePickerTest, ClickedPartIsReplacedByWhatIsTyped) {
    const ClickCase c = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* picker = new TDatePicker(&window);
    layout->addWidget(other);
    layout->addWidget(picker);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    picker->setDate(QDate(2024, 5, 3));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();

    // Click inside the part, as a user does, not on its edge.
    QLineEdit* box = textBox(*picker);
    const QString text = box->text();
    const int start = c.part == QDateTimeEdit::YearSection ? 0 : c.part == QDateTimeEdit::MonthSection ? 5 : 8;
    const int x = box->contentsRect().left() + box->textMargins().left() + 2 +
                  box->fontMetrics().horizontalAdvance(text.left(start + 1));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
    EXPECT_EQ(picker->currentSection(), c.part);
    QTest::keyClicks(picker, QString::fromLatin1(c.typed));
    EXPECT_EQ(picker->date(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Parts, DatePickerTest,
                         ::testing::Values(ClickCase{QDateTimeEdit::YearSection, "2019", QDate(2019, 5, 3)},
                                           ClickCase{QDateTimeEdit::MonthSection, "11", QDate(2024, 11, 3)},
                                           ClickCase{QDateTimeEdit::DaySection, "28", QDate(2024, 5, 28)}));

} // namespace
