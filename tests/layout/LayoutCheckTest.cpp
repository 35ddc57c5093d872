// The layout check itself: each fault it is there to find, made on purpose in a small window,
// is found; a sound window passes.
#include "layout/LayoutCheck.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace layouttest {
namespace {

// One deliberately broken window. `build` puts the faulty control into a 300 x 200 window. `fault`
// is looked for as a substring of all the check's lines joined together, so it only has to be a
// distinctive piece of the message the check is expected to give.
struct BrokenCase {
    const char* what;
    std::function<void(QWidget& window)> build;
    const char* fault; // a part of the line the check must give
};

// Each entry builds one faulty arrangement. For example, the button at x 250 with width 80 ends at
// 330, which is past the window's 300, so it reaches out of its parent.
const BrokenCase kBroken[] = {
    {"a button too narrow for its caption",
     [](QWidget& w) { (new QPushButton(QStringLiteral("Movie thumbnail"), &w))->setGeometry(10, 10, 40, 25); },
     "caption \"Movie thumbnail\" needs"},
    {"a radio button squeezed to a sliver",
     [](QWidget& w) { (new QCheckBox(QStringLiteral("Log and diving record"), &w))->setGeometry(10, 10, 200, 3); },
     "caption \"Log and diving record\" needs"},
    {"a control of no height", [](QWidget& w) { (new QPushButton(QStringLiteral("OK"), &w))->setGeometry(10, 10, 80, 0); },
     "visible with no size"},
    {"a control reaching out of its window",
     [](QWidget& w) { (new QPushButton(QStringLiteral("OK"), &w))->setGeometry(250, 10, 80, 25); },
     "reaches out of its parent"},
    {"two controls on top of each other",
     [](QWidget& w) {
         (new QPushButton(QStringLiteral("OK"), &w))->setGeometry(10, 10, 80, 25);
         (new QPushButton(QStringLiteral("Cancel"), &w))->setGeometry(50, 20, 80, 25);
     },
     "overlap"},
    {"a label cut short", [](QWidget& w) { (new QLabel(QStringLiteral("Ave. Depth"), &w))->setGeometry(10, 10, 20, 16); },
     "caption \"Ave. Depth\" needs"},
    {"a group title wider than its group",
     [](QWidget& w) { (new QGroupBox(QStringLiteral("Export data type"), &w))->setGeometry(10, 10, 40, 40); },
     "caption \"Export data type\" needs"},
    {"a picture bigger than its label",
     [](QWidget& w) {
         // A 40 x 20 pixmap in a 20 x 20 label is too wide by 20 pixels; the expected message
         // names the picture's own size, not the label's.
         auto* l = new QLabel(&w);
         QPixmap pm(40, 20);
         pm.fill(Qt::blue);
         l->setPixmap(pm);
         l->setGeometry(10, 10, 20, 20);
     },
     "picture of 40 x 20 cut"},
    {"a tool bar whose last item spills over",
     [](QWidget& w) {
         // Four text-only actions in a 120-pixel bar; the text style is set after the actions are
         // added, and the check must still see the items that land in the overflow menu.
         auto* bar = new QToolBar(&w);
         bar->setGeometry(0, 0, 120, 30);
         for (int i = 0; i < 4; ++i) bar->addAction(QStringLiteral("Action %1").arg(i));
         bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
     },
     "tool bar overflows"},
    {"content wider than a view that cannot scroll sideways",
     [](QWidget& w) {
         // With the horizontal scroll bar always off, the right 100 pixels of the 200-wide content
         // in the 100-wide view can never be scrolled into sight.
         auto* view = new QScrollArea(&w);
         view->setGeometry(10, 10, 100, 100);
         view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         auto* content = new QWidget;
         content->setFixedSize(200, 50);
         view->setWidget(content);
     },
     "wider than its view"},
};

// Every case gets a fresh window, so faults from one case cannot show up in the next. The window
// is shown before the check because the check walks a shown window. On failure the case's
// description is printed with every line the check gave.
TEST(LayoutCheckTest, FindsEachKindOfFault) {
    for (const BrokenCase& c : kBroken) {
        QWidget window;
        window.resize(300, 200);
        c.build(window);
        window.show();
        const QStringList faults = layoutcheck::Check(window);
        EXPECT_TRUE(faults.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.fault)))
            << c.what << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// A window laid out only by layouts must give no fault at all. The same window is then checked
// again without declaring the host layered, and must give at least one fault, which proves the
// `Options` entry is what silences the labels' overlap.
TEST(LayoutCheckTest, PassesASoundWindowAndLayeredHosts) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* group = new QGroupBox(QStringLiteral("Output data type"), &window);
    (new QVBoxLayout(group))->addWidget(new QCheckBox(QStringLiteral("Log only"), group));
    column->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("OK"), &window));
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel"), &window));
    column->addLayout(buttons);
    // A host whose children stand on one another on purpose.
    auto* host = new QWidget(&window);
    // A fixed size lets the labels at (0,0) and (10,5), both 50 x 20, stay inside the host, since
    // B ends at x 60 and y 25, while still overlapping over 40 x 15.
    host->setFixedSize(100, 40);
    (new QLabel(QStringLiteral("A"), host))->setGeometry(0, 0, 50, 20);
    (new QLabel(QStringLiteral("B"), host))->setGeometry(10, 5, 50, 20);
    column->addWidget(host);
    // Showing lets the layouts hand out their geometry before the check reads it.
    window.show();
    layoutcheck::Options options;
    options.layered.push_back(host);
    const QStringList faults = layoutcheck::Check(window, options);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The same host not declared layered is a fault.
    EXPECT_FALSE(layoutcheck::Check(window).isEmpty());
}

} // namespace
} // namespace layouttest
