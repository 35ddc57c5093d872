#pragma once
// Stands in for the printer's canvas and the preview picture's canvas: a TLRCanvas on a real
// device (a printer page, a PDF page, a picture) drawn through QPainter in device pixels. Text
// is measured with the device's own font metrics.
#include "platform/report/LRCanvas.h"

class QPainter;

namespace report {

class TLRPainterCanvas : public TLRCanvas {
public:
    // The painter must be active on its device while the canvas is used.
    TLRPainterCanvas(QPainter& painter, double scale);

    void TextRect(const TRect& clip, int x, int y, const QString& text) override;
    void DrawBar(const TRect& bar, const QColor& color) override;
    void StretchDraw(const TRect& dest, const QImage& picture) override;

protected:
    void DoFillRect(const TRect& rect, const QColor& color) override;
    const QPaintDevice* MetricsDevice() const override;

private:
    QPainter& painter_;
};

} // namespace report
