#pragma once
// Stands in for the platform canvas (TCanvas) that report items draw on. Everything is in device
// pixels; Scale() gives the pixels per report unit. The font and the brush stay as the last item
// left them, so an item can read the font of the item printed before it. Text is placed as
// Windows places it: by the top-left corner of its cell, clipped to a rectangle.
//
// Drawing goes to a painter (TLRPainterCanvas: printer, PDF, preview picture) or to a record of
// what was placed where (TLRRecordingCanvas, for tests).
#include "platform/report/LRFont.h"
#include "platform/report/LRTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <optional>

class QPaintDevice;

namespace report {

class TLRCanvas {
public:
    explicit TLRCanvas(double scale);
    virtual ~TLRCanvas();
    TLRCanvas(const TLRCanvas&) = delete;
    TLRCanvas& operator=(const TLRCanvas&) = delete;

    double Scale() const { return scale_; }

    // The font in device pixels (see ScaleFont).
    void SetFont(const TLRFont& deviceFont);
    const TLRFont& Font() const { return font_; }

    // A brush colour makes the brush solid; ClearBrush makes fills draw nothing.
    void SetBrushColor(const QColor& color);
    void ClearBrush();
    bool BrushClear() const { return brushClear_; }
    QColor BrushColor() const { return brushColor_; }

    // Text measures of the current font, whole pixels as the platform gives them.
    int TextWidth(const QString& text);
    int CellHeight();
    int Ascent();

    // Fills with the brush; nothing when the brush is clear.
    void FillRect(const TRect& rect);
    // Text whose cell's top-left corner is at (x, y), drawn only inside clip.
    virtual void TextRect(const TRect& clip, int x, int y, const QString& text) = 0;
    // A line drawn as a solid bar of its own width.
    virtual void DrawBar(const TRect& bar, const QColor& color) = 0;
    // The whole picture scaled into dest.
    virtual void StretchDraw(const TRect& dest, const QImage& picture) = 0;

protected:
    virtual void DoFillRect(const TRect& rect, const QColor& color) = 0;
    // The device whose metrics text is measured with; none for device-independent pixels.
    virtual const QPaintDevice* MetricsDevice() const { return nullptr; }
    const QFont& Realised();

private:
    double scale_;
    TLRFont font_;
    std::optional<QFont> realised_;
    QColor brushColor_ = Qt::white;
    bool brushClear_ = false;
};

} // namespace report
