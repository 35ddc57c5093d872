#pragma once
// Has no Windows counterpart: a canvas and a sink that keep, page by page, what was placed where
// (fills, text pieces, line bars, pictures) in device pixels, instead of drawing it. Tests read
// it to check wrapping, clipping, crop and stretch, and the page flow. Text is still measured
// with real font metrics, so a QGuiApplication is needed for text.
#include "platform/report/LRCanvas.h"
#include "platform/report/LRSink.h"

#include <QSize>
#include <QStringList>
#include <vector>

namespace report {

struct TLRPlacement {
    enum Kind { Fill, Text, Bar, Picture };
    Kind kind = Fill;
    TRect rect;          // Fill: the area; Text: the clip; Bar: the bar; Picture: the destination
    int x = 0;           // Text: the top-left corner of its cell
    int y = 0;
    int width = 0;       // Text: its measured width
    QString text;        // Text
    TLRFont font;        // Text: the device font
    QColor color;        // Fill, Bar
    QSize pictureSize;   // Picture: the size of the picture drawn (after any crop)
};

using TLRRecordedPage = std::vector<TLRPlacement>;

class TLRRecordingCanvas : public TLRCanvas {
public:
    explicit TLRRecordingCanvas(double scale = 1.0);

    void TextRect(const TRect& clip, int x, int y, const QString& text) override;
    void DrawBar(const TRect& bar, const QColor& color) override;
    void StretchDraw(const TRect& dest, const QImage& picture) override;

    // What was placed since construction or the last Redirect.
    const TLRRecordedPage& Placements() const { return *out_; }
    // Records into another page from here on (the recording sink's page breaks).
    void Redirect(TLRRecordedPage* page);

protected:
    void DoFillRect(const TRect& rect, const QColor& color) override;

private:
    TLRRecordedPage own_;
    TLRRecordedPage* out_ = &own_;
};

class TLRRecordingSink : public TLRSink {
public:
    explicit TLRRecordingSink(double scale = 1.0);

    bool BeginDoc(const TLRDocInfo& doc) override;
    TLRCanvas& Canvas() override { return canvas_; }
    bool NewPage() override;
    bool EndDoc() override;

    const TLRDocInfo& Doc() const { return doc_; }
    const std::vector<TLRRecordedPage>& Pages() const { return pages_; }
    bool Open() const { return open_; }
    int DocCount() const { return docCount_; }

private:
    TLRRecordingCanvas canvas_;
    TLRDocInfo doc_;
    std::vector<TLRRecordedPage> pages_;
    bool open_ = false;
    int docCount_ = 0;
};

// The text of a page line by line, top to bottom: pieces with the same top joined in order, with
// one blank where a gap lies between two pieces.
QStringList TextLines(const TLRRecordedPage& page);
// Only the placements of one kind.
std::vector<TLRPlacement> PlacementsOf(const TLRRecordedPage& page, TLRPlacement::Kind kind);

} // namespace report
