/*
 * Finds layout faults in a shown window: Check starts a Walk at the window, which for each visible
 * widget compares its size with what its caption, spin text, picture, tabs or tool bar need, then
 * goes into the children of containers, reporting any child that reaches outside its parent or
 * overlaps a sibling. Controls whose insides belong to Qt are checked as a whole; a scroll area's
 * content is checked against its view and then walked as a level of its own. Faults are gathered
 * as "path: what" strings, the path joined from NameOf at each level.
 */
#include "layout/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace layoutcheck {
namespace {

// Turns a mnemonic caption into its shown text: "&&" is parked as \x01 so that removing the single
// '&' markers leaves it, then comes back as one '&'; e.g. "Save && &Close" gives "Save & Close".
QString plain(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text.simplified();
}

QString sizeText(int w, int h) { return QStringLiteral("%1 x %2").arg(w).arg(h); }

// Controls whose inside belongs to Qt: the walk checks them as a whole and goes no deeper.
bool isControl(const QWidget& w) {
    if (qobject_cast<const QScrollArea*>(&w)) return true; // its content is walked separately
    return qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QComboBox*>(&w) ||
           qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QLabel*>(&w) ||
           qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QAbstractSlider*>(&w) ||
           qobject_cast<const QProgressBar*>(&w) || qobject_cast<const QTabBar*>(&w) ||
           qobject_cast<const QMenuBar*>(&w) || qobject_cast<const QAbstractScrollArea*>(&w) ||
           qobject_cast<const QCalendarWidget*>(&w);
}

QString captionOf(const QWidget& w) {
    // Buttons and group titles lose their mnemonic markers; a label's text is only
    // whitespace-simplified.
    if (auto* b = qobject_cast<const QAbstractButton*>(&w)) return plain(b->text());
    if (auto* l = qobject_cast<const QLabel*>(&w)) return l->text().simplified();
    if (auto* g = qobject_cast<const QGroupBox*>(&w)) return plain(g->title());
    return QString();
}

// Rebuilds a push button's width from its parts: text width with mnemonics, icon plus a 4-pixel
// gap when there is text, the menu indicator, the style's button margin and two frame widths, and
// two default indicators for a default or auto-default button.
int pushButtonWidthNeeded(const QPushButton& b) {
    const QStyle* s = b.style();
    const QString text = b.text();
    int w = text.isEmpty() ? 0 : b.fontMetrics().size(Qt::TextShowMnemonic, text).width();
    if (!b.icon().isNull()) w += b.iconSize().width() + (text.isEmpty() ? 0 : 4);
    if (b.menu()) w += s->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &b);
    w += s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &b) + 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
    if (b.autoDefault() || b.isDefault()) w += 2 * s->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, &b);
    return w;
}

// Height a caption needs: one line of its font, plus what the style puts around it.
int captionHeightNeeded(const QWidget& w) {
    if (auto* l = qobject_cast<const QLabel*>(&w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return 0;
        // A word-wrapped label needs the height for its current width, so narrowing it raises the
        // need.
        if (l->wordWrap()) return l->heightForWidth(l->width());
        return l->sizeHint().height();
    }
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w))
        return static_cast<const QAbstractButton&>(w).text().isEmpty() ? 0 : w.fontMetrics().height();
    if (auto* b = qobject_cast<const QPushButton*>(&w))
        return b->text().isEmpty() ? 0 : b->fontMetrics().height() + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    return 0;
}

// Holds the window being checked, against which every child's visibility is judged, the options,
// and the faults found so far.
struct Walk {
    const QWidget& window;
    const Options& options;
    QStringList faults;

    void fault(const QString& path, const QString& what) { faults << path + QStringLiteral(": ") + what; }

    // Hosts listed in options.layered may stack their children, so walkChildren skips the overlap
    // test for them.
    bool layered(const QWidget& host) const {
        return std::find(options.layered.begin(), options.layered.end(), &host) != options.layered.end();
    }

    // Direct children only, leaving out separate windows and any child hidden as seen from the
    // checked window, e.g. one on a hidden page.
    std::vector<QWidget*> visibleChildren(const QWidget& parent) const {
        std::vector<QWidget*> out;
        for (QWidget* c : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!c->isWindow() && c->isVisibleTo(&window)) out.push_back(c);
        return out;
    }

    void checkControl(const QWidget& w, const QString& path) {
        // A visible widget of zero size gets only this fault; walk also stops at it, so nothing
        // inside is checked.
        if (w.width() <= 0 || w.height() <= 0) {
            fault(path, QStringLiteral("visible with no size (%1)").arg(sizeText(w.width(), w.height())));
            return;
        }
        const int needW = CaptionWidthNeeded(w);
        const int needH = captionHeightNeeded(w);
        // Width and height are tested together, so a caption too wide or too high gets one fault
        // carrying both needs.
        if (needW > w.width() || needH > w.height())
            fault(path, QStringLiteral("caption \"%1\" needs %2, has %3")
                            .arg(captionOf(w), sizeText(needW, needH), sizeText(w.width(), w.height())));
        if (auto* spin = qobject_cast<const QAbstractSpinBox*>(&w); spin && spin->minimumSizeHint().width() > w.width())
            fault(path, QStringLiteral("text \"%1\" needs %2 wide, has %3")
                            .arg(spin->text())
                            .arg(spin->minimumSizeHint().width())
                            .arg(w.width()));
        // A scaled picture fits any size, so only unscaled pixmaps are compared with the contents
        // rectangle, at their device-independent size so a high-DPI pixmap counts by its logical
        // pixels.
        if (auto* l = qobject_cast<const QLabel*>(&w); l && !l->pixmap().isNull() && !l->hasScaledContents()) {
            const QSize picture = l->pixmap().deviceIndependentSize().toSize();
            if (picture.width() > l->contentsRect().width() || picture.height() > l->contentsRect().height())
                fault(path, QStringLiteral("picture of %1 cut to %2").arg(sizeText(picture.width(), picture.height()),
                                                                          sizeText(l->width(), l->height())));
        }
        if (auto* tabs = qobject_cast<const QTabBar*>(&w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i)) continue;
                const int need = tabs->fontMetrics().size(Qt::TextShowMnemonic, tabs->tabText(i)).width();
                const QRect r = tabs->tabRect(i);
                // A tab cut by the bar's edge is reported with the whole bar's wanted width; only
                // a tab wholly in view has its own text compared with its rectangle.
                if (!tabs->rect().contains(r))
                    fault(path, QStringLiteral("tab \"%1\" not wholly in view: the tabs need %2, the bar has %3")
                                    .arg(plain(tabs->tabText(i)))
                                    .arg(tabs->sizeHint().width())
                                    .arg(tabs->width()));
                else if (need > r.width())
                    fault(path, QStringLiteral("tab \"%1\" needs %2 wide, has %3").arg(plain(tabs->tabText(i))).arg(need).arg(r.width()));
            }
        }
        if (auto* bar = qobject_cast<const QToolBar*>(&w)) {
            for (QWidget* c : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->objectName() == QLatin1String("qt_toolbar_ext_button") && c->isVisibleTo(&window)) {
                    QStringList hidden;
                    for (QAction* a : bar->actions()) {
                        QWidget* item = bar->widgetForAction(a);
                        if (item && !item->isVisibleTo(&window) && a->isVisible() && !a->isSeparator())
                            hidden << NameOf(*item);
                    }
                    fault(path, QStringLiteral("tool bar overflows; in its overflow menu: ") + hidden.join(QStringLiteral(", ")));
                }
        }
    }

    // The children of `parent`: each inside it, none over a sibling, each checked itself.
    void walkChildren(const QWidget& parent, const QString& path) {
        const std::vector<QWidget*> kids = visibleChildren(parent);
        const QRect inside = parent.rect();
        for (QWidget* c : kids) {
            const QString childPath = path + QLatin1Char('/') + NameOf(*c);
            // Compared with the parent's own rectangle: a child exactly filling it passes, one a
            // pixel past the edge fails.
            if (!inside.contains(c->geometry()))
                fault(childPath, QStringLiteral("reaches out of its parent (%1 at %2,%3 in %4)")
                                     .arg(sizeText(c->width(), c->height()))
                                     .arg(c->x())
                                     .arg(c->y())
                                     .arg(sizeText(inside.width(), inside.height())));
            // Each child is walked before the siblings are compared, so faults inside a child come
            // before its parent's overlap faults.
            walk(*c, childPath);
        }
        if (layered(parent)) return;
        // Each pair is compared once; rectangles that only touch do not intersect, e.g. one at x 0
        // with width 10 and one at x 10.
        for (size_t i = 0; i < kids.size(); ++i)
            for (size_t j = i + 1; j < kids.size(); ++j)
                if (kids[i]->geometry().intersects(kids[j]->geometry()))
                    fault(path, QStringLiteral("%1 and %2 overlap").arg(NameOf(*kids[i]), NameOf(*kids[j])));
    }

    void walk(const QWidget& w, const QString& path) {
        checkControl(w, path);
        // Stops at a widget of zero size, already reported by checkControl.
        if (w.width() <= 0 || w.height() <= 0) return;
        if (auto* scroll = qobject_cast<const QScrollArea*>(&w)) {
            // The content may be larger than the view where the view scrolls; its own children
            // may not reach out of it.
            if (QWidget* content = scroll->widget(); content && content->isVisibleTo(&window)) {
                const QSize view = scroll->viewport()->size();
                // Overflow counts only along an axis whose scroll bar is always off; under any
                // other policy larger content is allowed.
                if (scroll->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && content->width() > view.width())
                    fault(path, QStringLiteral("content %1 wider than its view (%2), which cannot scroll sideways")
                                    .arg(content->width())
                                    .arg(view.width()));
                if (scroll->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && content->height() > view.height())
                    fault(path, QStringLiteral("content %1 higher than its view (%2), which cannot scroll")
                                    .arg(content->height())
                                    .arg(view.height()));
                // The content's own children are then checked against the content's rectangle, not
                // the view's.
                walk(*content, path + QLatin1Char('/') + NameOf(*content));
            }
            return;
        }
        // Containers are walked into; controls end the walk here.
        if (!isControl(w)) walkChildren(w, path);
    }
};

} // namespace

// Returns 0 where no width need is reckoned: empty captions, pictures, word-wrapped labels,
// icon-only tool buttons and widgets of other kinds.
int CaptionWidthNeeded(const QWidget& w) {
    if (auto* l = qobject_cast<const QLabel*>(&w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap()) return 0;
        return l->sizeHint().width();
    }
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w))
        return static_cast<const QAbstractButton&>(w).text().isEmpty() ? 0 : w.sizeHint().width();
    if (auto* b = qobject_cast<const QPushButton*>(&w)) return pushButtonWidthNeeded(*b);
    if (auto* t = qobject_cast<const QToolButton*>(&w)) {
        if (t->text().isEmpty() || t->toolButtonStyle() == Qt::ToolButtonIconOnly) return 0;
        return t->sizeHint().width();
    }
    if (auto* g = qobject_cast<const QGroupBox*>(&w)) {
        if (g->title().isEmpty()) return 0;
        // The title sits on the frame, 8 pixels in from either side.
        int need = g->fontMetrics().size(Qt::TextShowMnemonic, g->title()).width() + 1 + 16;
        if (g->isCheckable()) need += g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g) + 6;
        return need;
    }
    return 0;
}

QString NameOf(const QWidget& w) {
    // A set object name is used unless it is one of Qt's own "qt_" names; otherwise the class name
    // followed by up to 40 characters of caption in quotes, e.g. QPushButton"OK".
    if (!w.objectName().isEmpty() && !w.objectName().startsWith(QLatin1String("qt_"))) return w.objectName();
    const QString caption = captionOf(w);
    QString name = QString::fromLatin1(w.metaObject()->className());
    if (!caption.isEmpty()) name += QStringLiteral("\"") + caption.left(40) + QStringLiteral("\"");
    return name;
}

// The path starts with the window's own name, and the faults come back in walk order.
QStringList Check(const QWidget& window, const Options& options) {
    Walk walk{window, options, {}};
    walk.walk(window, NameOf(window));
    return walk.faults;
}

} // namespace layoutcheck
