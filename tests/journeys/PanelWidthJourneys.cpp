// The log panel keeps its column whatever the log holds: a value longer than the panel is cut
// at its edge, and the small profile chart with its right axis stays whole in view.
#include "journeys/Journey.h"

#include "morvane/core/FieldTables.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/chart/Chart.h"

#include <QScrollArea>
#include <gtest/gtest.h>

namespace journeys {
namespace {

struct WideCase {
    const char* name;
    Desktop desktop;
    const char* letter; // a wide letter of the desktop's code page
    int bytes;          // the bytes it takes there
};

class PanelWidthJourneys : public Program, public ::testing::WithParamInterface<WideCase> {};

TEST_P(PanelWidthJourneys, ValuesAsLongAsTheLogHoldsAreCutAndTheChartStaysInView) {
    const WideCase c = GetParam();
    OnDesktop(c.desktop);
    std::vector<testsupport::DiveRow> dives = book::Dives();
    dives.resize(2);
    testsupport::MakeLogBook(logDir(), dives);
    // Log 2: every text of the panel as long as its column holds, in the widest letters.
    std::vector<std::pair<std::string, QString>> longTexts;
    {
        db::TTable logs(logDir(), "LogNx.db");
        logs.Open();
        ASSERT_TRUE(logs.Locate("ID", {std::int64_t{2}}));
        logs.Edit();
        for (int i = 0; i < kLogFieldCount; ++i) {
            const FieldDesc& f = LogFieldTable[i];
            if (f.type != fieldtype::String) continue;
            const QString text = repeated(c.letter, f.width / c.bytes);
            logs.FieldByName(f.name).SetAsString(text.toStdString());
            longTexts.emplace_back(f.name, text);
        }
        logs.Post();
    }
    for (const auto& [field, text] : longTexts)
        ASSERT_EQ(QString::fromStdString(Fetch("LogNx.db", 2).FieldByName(field).AsString()), text) << field;
    ASSERT_TRUE(start());
    Settle();

    TLogInfoPanel& panel = *main()->LogInfoPanel;
    auto* scroll = main()->InfoPanel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QWidget* view = scroll->viewport();
    // The part of a control the user sees of it across the panel's column.
    const auto inView = [view](const QWidget* w) {
        const QRect r(w->mapTo(view, QPoint(0, 0)), w->size());
        return r.left() >= 0 && r.right() < view->width();
    };

    ClickLogs({1});
    const int width = panel.width();
    const int chartWidth = panel.MainGraph->width();
    ASSERT_TRUE(inView(panel.MainGraph)) << "the chart is cut with a short value";

    ClickLogs({2});
    ASSERT_EQ(panel.lbl_LocationName->text(), repeated(c.letter, 20 / c.bytes));
    EXPECT_EQ(panel.width(), width) << "the values widened the panel";
    EXPECT_EQ(panel.MainGraph->width(), chartWidth);
    EXPECT_TRUE(inView(panel.MainGraph)) << "the chart's right side lies beyond the panel";
    for (const QLabel* value : {panel.lbl_LocationName, panel.lbl_PointName, panel.lbl_DiverName,
                                panel.lbl_UserArticleContext[0]})
        EXPECT_TRUE(inView(value)) << value->text().toStdString() << " runs past the panel's edge";
    EXPECT_TRUE(inView(panel.lbl_LocationLabel));

    // Back on the short log, nothing is left over.
    ClickLogs({1});
    EXPECT_EQ(panel.width(), width);
    EXPECT_TRUE(inView(panel.MainGraph));
}

INSTANTIATE_TEST_SUITE_P(Desktops, PanelWidthJourneys,
                         ::testing::Values(WideCase{"English", kEnglish, "W", 1},
                                           WideCase{"Japanese", kJapanese, "W", 1},
                                           WideCase{"JapaneseKanji", kJapanese, "沖", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
