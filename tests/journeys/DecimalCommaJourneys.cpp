// A user whose numbers take a decimal comma (LC_NUMERIC=de_DE.UTF-8, set before the program's
// application object exists, as the desktop sets it): the graph window's cursor reads depths and
// temperatures off with the comma, as every other number the program shows.
#include "journeys/Journey.h"

#include "common/DecimalText.h"
#include "morvane/graph/GraphUnit.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <cstdlib>
#include <gtest/gtest.h>

namespace journeys {
namespace {

// Before main: the application object and QLocale read the environment once.
const bool kDecimalComma = [] {
    ::unsetenv("LC_ALL");
    ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    return true;
}();

class DecimalCommaJourneys : public Journey {
protected:
    void SetUp() override {
        ASSERT_TRUE(kDecimalComma);
        ASSERT_EQ(UserDecimalSeparator(), ',') << "the journey needs Qt's de_DE number settings";
        Journey::SetUp();
    }
};

TEST_F(DecimalCommaJourneys, TheGraphCursorReadsOffWithTheUsersComma) {
    ClickLogs({1});
    Trigger(main()->ActionViewGraphToggle);
    TGraphForm& g = *program->Graph();
    ASSERT_TRUE(g.isVisible());
    const struct {
        QPushButton* TGraphForm::*button;
        const char* depth;
        const char* water;
    } steps[] = {
        {&TGraphForm::btn_SetFirst, "10,0", ""},
        {&TGraphForm::btn_ForwardLarge, "10,0", "25,0"},
        {&TGraphForm::btn_SetFirst, "10,0", ""},
        {&TGraphForm::btn_Forward, "12,3", ""},
    };
    for (const auto& s : steps) {
        Click(g.*s.button);
        EXPECT_EQ(g.SeriesDepth[0]->text(), s.depth) << g.CurPosPanel->text().toStdString();
        EXPECT_EQ(g.SeriesWater[0]->text(), s.water) << g.CurPosPanel->text().toStdString();
    }
}

} // namespace
} // namespace journeys
