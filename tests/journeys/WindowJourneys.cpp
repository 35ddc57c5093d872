// The main window as it stands whatever the user shows in it: the information panel keeps its
// place for logs with and without a profile, values come back in the panel's own look after a
// red one, and the windows' titles name the program once.
#include "journeys/Journey.h"

#include "morvane/editors/LogEditUnit.h"
#include "morvane/mainwindow/InfoPanels.h"
#include "platform/sys/gui/Application.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <gtest/gtest.h>

namespace journeys {
namespace {

using WindowJourneys = Journey;

// Where the panel's parts stand, in the information panel's own coordinates.
struct PanelPlaces {
    int contentWidth = 0; // the scrolled panels' width
    int viewWidth = 0;    // the width the user sees of them
    QRect picture, exitTime, safetyStop;
    int dayNumberRight = 0; // the day number stands at the panel's right, however many digits
    bool operator==(const PanelPlaces&) const = default;
};

PanelPlaces placesOf(TMainForm& main) {
    TLogInfoPanel& p = *main.LogInfoPanel;
    auto* scroll = main.InfoPanel->findChild<QScrollArea*>();
    PanelPlaces out;
    if (!scroll) return out;
    out.contentWidth = scroll->widget()->width();
    out.viewWidth = scroll->viewport()->width();
    auto rectOf = [&](QWidget* w) { return QRect(w->mapTo(main.InfoPanel, QPoint(0, 0)), w->size()); };
    out.picture = rectOf(p.TypedDiveImage);
    out.dayNumberRight = rectOf(p.lbl_TimeOnDay).right();
    out.exitTime = rectOf(p.ExitTimePanel);
    out.safetyStop = rectOf(p.SafetyStopPanel);
    return out;
}

std::string describe(const PanelPlaces& s) {
    auto r = [](const QRect& q) {
        return std::to_string(q.x()) + "," + std::to_string(q.y()) + " " + std::to_string(q.width()) + "x" +
               std::to_string(q.height());
    };
    return "content " + std::to_string(s.contentWidth) + " of " + std::to_string(s.viewWidth) + ", picture " +
           r(s.picture) + ", day number to " + std::to_string(s.dayNumberRight) + ", exit time " + r(s.exitTime) +
           ", stop " + r(s.safetyStop);
}

TEST_F(WindowJourneys, TheLogPanelKeepsItsPlaceWhateverTheLog) {
    using namespace book;
    ClickLogs({1});
    ASSERT_TRUE(main()->LogInfoPanel->MainGraphCover->isHidden()) << "dive 1 has a profile";
    const PanelPlaces withProfile = placesOf(*main());
    SCOPED_TRACE(describe(withProfile));
    // Everything lies inside what the user sees of the panel.
    EXPECT_LE(withProfile.contentWidth, withProfile.viewWidth);
    for (const QRect& r : {withProfile.picture, withProfile.exitTime}) EXPECT_LE(r.right(), withProfile.viewWidth);
    EXPECT_LE(withProfile.dayNumberRight, withProfile.viewWidth);

    const struct {
        std::function<void()> show;
        const char* what;
    } others[] = {
        {[this] { ClickLogs({kErrorDive}); }, "a log entered by hand"},
        {[this] { ClickLogs({kSkinDive}); }, "a skin dive"},
        {[this] { CtrlClickLog(kSkinDive); }, "no log"},
        {[this] { ClickLogs({2}); }, "a log with a profile again"},
    };
    for (const auto& o : others) {
        o.show();
        EXPECT_EQ(placesOf(*main()), withProfile) << o.what << ": " << describe(placesOf(*main()));
    }
}

TEST_F(WindowJourneys, ValuesComeBackInThePanelsLookAfterARedOne) {
    TLogInfoPanel& p = *main()->LogInfoPanel;
    const std::vector<QLabel*> values = {p.lbl_MaxDepth, p.lbl_AveDepth, p.lbl_DiveTime, p.lbl_ExitTime,
                                         p.lbl_AveWater, p.lbl_MinWater, p.lbl_DiverName};
    auto looks = [&] {
        std::vector<std::pair<QString, QColor>> out;
        for (QLabel* l : values) out.emplace_back(l->font().toString(), l->palette().color(QPalette::WindowText));
        return out;
    };
    ClickLogs({2});
    const auto plain = looks();
    ClickLogs({book::kErrorDive});
    EXPECT_EQ(p.lbl_MaxDepth->palette().color(QPalette::WindowText), QColor(Qt::red)) << "the flagged dive";
    for (int id : {2, 3}) {
        ClickLogs({id});
        EXPECT_EQ(looks(), plain) << "log " << id;
        // The values draw in the font of their captions.
        EXPECT_EQ(p.lbl_MaxDepth->font().toString(), p.lbl_MaxDepthLabel->font().toString());
    }
}

// A title as the desktop shows it: the platform adds the application's display name, when the
// program has set one, to every title that does not already end with it.
QString titleOnDesktop(const QWidget& w) {
    const QString shown = w.windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    const bool set = name != QCoreApplication::applicationName();
    return set && !shown.endsWith(name) ? shown + QStringLiteral(" \u2014 ") + name : shown;
}

TEST_F(WindowJourneys, EveryWindowTitleNamesTheProgramOnce) {
    const QString product = MorvaneApplication::title();
    ASSERT_FALSE(product.isEmpty());
    auto once = [&product](const QWidget& w) {
        const QString t = titleOnDesktop(w);
        EXPECT_EQ(t.count(product), 1) << t.toStdString();
    };
    once(*main());
    EXPECT_TRUE(main()->windowTitle().contains(QString::fromStdString(main()->LogDir())));
    ClickLogs({1});
    ClickToolButton(main()->ActionViewGraphToggle);
    ASSERT_TRUE(program->Graph()->isVisible());
    // The graph window and the editors carry their own titles, without the program's name.
    EXPECT_EQ(titleOnDesktop(*program->Graph()).count(product), 0) << titleOnDesktop(*program->Graph()).toStdString();
    boxes.expectDialog(OnDialog<TLogEditForm>([product](TLogEditForm& f) {
        EXPECT_EQ(titleOnDesktop(f).count(product), 0) << titleOnDesktop(f).toStdString();
        Click(f.CancelButton);
    }));
    Trigger(main()->ActionFileEdit);
}

} // namespace
} // namespace journeys
