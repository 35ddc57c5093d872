#pragma once
// The forms were designed in pixels for the Windows fonts. A form keeps its designed size and
// places unless its captions, in the user's language and this system's fonts, need more room:
// then the control or the form grows just enough, keeping the designed arrangement.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QLayout>
#include <QPushButton>
#include <QSize>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <initializer_list>

namespace formsize {

// Fixes the form's size at `designed`, or at what its layout needs when that is more. Call it
// after the captions are set.
inline void FixAtLeast(QWidget& form, QSize designed) {
    QSize size = designed;
    if (QLayout* layout = form.layout()) {
        layout->invalidate();
        layout->activate();
        size = size.expandedTo(layout->totalMinimumSize());
    }
    form.setFixedSize(size);
}

// The width a button needs for its caption: the text and the style's margins around it.
inline int CaptionWidth(const QAbstractButton& button) {
    const QStyle* s = button.style();
    int w = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
    w += s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
         2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    if (auto* push = qobject_cast<const QPushButton*>(&button); push && (push->autoDefault() || push->isDefault()))
        w += 2 * s->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, &button);
    return w;
}

struct Place {
    QAbstractButton* button;
    int left;
    int width;
};

// Puts a row of buttons at their designed places; a button whose caption needs more widens,
// and the buttons after it move along to keep `gap` between them.
inline void PlaceRow(std::initializer_list<Place> row, int top, int height, int gap) {
    int next = 0;
    for (const Place& p : row) {
        const int width = std::max(p.width, CaptionWidth(*p.button));
        const int left = std::max(p.left, next);
        p.button->setGeometry(left, top, width, height);
        next = left + width + gap;
    }
}

} // namespace formsize
