/*
 * Keeps every drawing call as a placement on the current recorded page instead of painting it. The
 * recording sink gives each page a vector and points the canvas at the newest one. TextLines and
 * PlacementsOf read a page back.
 */
#include "platform/report/LRRecording.h"

#include <algorithm>
#include <map>

namespace report {

TLRRecordingCanvas::TLRRecordingCanvas(double scale) : TLRCanvas(scale) {}

// A null page sends recording back to the canvas's own page, so drawing after EndDoc no longer
// lands in the sink's pages.
void TLRRecordingCanvas::Redirect(TLRRecordedPage* page) { out_ = page ? page : &own_; }

void TLRRecordingCanvas::DoFillRect(const TRect& rect, const QColor& color) {
    TLRPlacement p;
    p.kind = TLRPlacement::Fill;
    p.rect = rect;
    p.color = color;
    out_->push_back(p);
}

void TLRRecordingCanvas::TextRect(const TRect& clip, int x, int y, const QString& text) {
    if (text.isEmpty() || clip.IsEmpty()) return;
    TLRPlacement p;
    p.kind = TLRPlacement::Text;
    // Text keeps its clip rectangle and cell corner, not the clipped result, and its width is
    // measured with the current font.
    p.rect = clip;
    p.x = x;
    p.y = y;
    p.width = TextWidth(text);
    p.text = text;
    p.font = Font();
    out_->push_back(p);
}

void TLRRecordingCanvas::DrawBar(const TRect& bar, const QColor& color) {
    if (bar.IsEmpty()) return;
    TLRPlacement p;
    p.kind = TLRPlacement::Bar;
    p.rect = bar;
    p.color = color;
    out_->push_back(p);
}

void TLRRecordingCanvas::StretchDraw(const TRect& dest, const QImage& picture) {
    if (dest.IsEmpty() || picture.isNull()) return;
    TLRPlacement p;
    p.kind = TLRPlacement::Picture;
    p.rect = dest;
    // Only the picture's size is kept, not its pixels.
    p.pictureSize = picture.size();
    out_->push_back(p);
}

TLRRecordingSink::TLRRecordingSink(double scale) : canvas_(scale) {}

bool TLRRecordingSink::BeginDoc(const TLRDocInfo& doc) {
    doc_ = doc;
    // Each BeginDoc discards the pages of the previous document.
    pages_.clear();
    pages_.emplace_back();
    // Growing pages_ may move earlier pages, so the canvas is redirected after every emplace_back;
    // only the last page is ever written.
    canvas_.Redirect(&pages_.back());
    open_ = true;
    ++docCount_;
    return true;
}

bool TLRRecordingSink::NewPage() {
    if (!open_) return false;
    pages_.emplace_back();
    canvas_.Redirect(&pages_.back());
    return true;
}

bool TLRRecordingSink::EndDoc() {
    if (!open_) return false;
    open_ = false;
    canvas_.Redirect(nullptr);
    return true;
}

QStringList TextLines(const TLRRecordedPage& page) {
    // The map keyed by top orders the rows from top to bottom.
    std::map<int, std::vector<const TLRPlacement*>> rows;
    for (const TLRPlacement& p : page)
        if (p.kind == TLRPlacement::Text) rows[p.y].push_back(&p);
    QStringList lines;
    for (auto& [y, pieces] : rows) {
        // Stable, so pieces with the same x keep the order they were drawn in.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const TLRPlacement* a, const TLRPlacement* b) { return a->x < b->x; });
        QString line;
        int end = 0;
        for (const TLRPlacement* p : pieces) {
            // For example, "ab" at x 0 of width 10 followed by "cd" at x 10 gives "abcd", and the
            // same "cd" at x 14 gives "ab cd"; end follows the last piece, not the widest one.
            if (!line.isEmpty() && p->x > end) line += QLatin1Char(' ');
            line += p->text;
            end = p->x + p->width;
        }
        lines << line;
    }
    return lines;
}

std::vector<TLRPlacement> PlacementsOf(const TLRRecordedPage& page, TLRPlacement::Kind kind) {
    std::vector<TLRPlacement> out;
    for (const TLRPlacement& p : page)
        if (p.kind == kind) out.push_back(p);
    return out;
}

} // namespace report
