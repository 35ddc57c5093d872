#pragma once
// Walks the widget tree of a shown window and lists what a user would see as broken: a visible
// control with no size, a control that reaches out of its parent (and so out of its window), two
// sibling controls on top of each other, a caption that does not fit its control, and a tool bar
// whose items spill into its overflow menu.
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace layoutcheck {

struct Options {
    // Hosts whose children are stacked on purpose (a panel host that shows one of them, a picture
    // laid over a chart): their children may overlap one another.
    std::vector<const QWidget*> layered;
};

// One line per fault, naming the control by its path from the window.
QStringList Check(const QWidget& window, const Options& options = {});

// The width a caption needs in its control: text, indicator or icon and the style's margins.
// 0 for controls without a caption.
int CaptionWidthNeeded(const QWidget& control);

// A readable name of a control: its object name, else its class and caption.
QString NameOf(const QWidget& widget);

} // namespace layoutcheck
