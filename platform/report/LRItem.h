#pragma once
// Stands in for the report pack's items: TLRCustomItem, the base of everything placed on a panel
// or sub-panel, and TLRItem, the single-line text item with an inner margin and frame lines.
//
// Positions are report units relative to the owning panel or sub-panel. The owner calls Print
// for every item of a page, in the order the items were added, with the item's rectangle on the
// page in report units, the cell's print status and the device scale; that is the one virtual
// operation a derived item overrides.
#include "platform/report/LRCanvas.h"
#include "platform/report/LRFont.h"
#include "platform/report/LRTypes.h"

#include <QColor>
#include <QString>

namespace report {

class TLRCustomItem {
public:
    virtual ~TLRCustomItem();

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    void SetBounds(int left, int top, int width, int height);

    virtual void Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) = 0;
};

// Frame lines along the four sides of an item, drawn inside its rectangle.
struct TLRLines {
    TLRLineStyle Left = lsNone;
    TLRLineStyle Top = lsNone;
    TLRLineStyle Right = lsNone;
    TLRLineStyle Bottom = lsNone;
    void SetAll(TLRLineStyle style) { Left = Top = Right = Bottom = style; }
};

// Draws the lines along the sides of a device rectangle. A single line is one report unit
// thick, a half-weight line half of that, a double line two single lines one unit apart.
void PrintLines(TLRCanvas& canvas, const TRect& deviceRect, const TLRLines& lines,
                const QColor& color, double scale);

// One line of text, aligned left, right or centred, vertically centred in the item less its
// margin, clipped to it. psLineOnly prints the frame lines only.
class TLRItem : public TLRCustomItem {
public:
    QString Text;
    TLRFont Font;
    QColor Color = Qt::white;
    bool Transparent = false;
    TLRAlignment Alignment = taLeftJustify;
    int Margin = 0;
    TLRLines Lines;
    QColor LineColor = Qt::black;

    void Print(TLRCanvas& canvas, const TRect& rect, TPrintStatus status, double scale) override;
};

} // namespace report
