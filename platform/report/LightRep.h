#pragma once
// Stands in for the report component of the Windows report pack (TLightRep) together with the
// printer object it drives.
//
// A report is one page layout in report units (1/96 inch, from the page's top-left corner):
// A4 paper, portrait (794 x 1123) or landscape (1123 x 794), four margins, a print-job title and
// a default font, and the panels it owns, printed in the order they were added. At the start of
// every page the aligned panels are placed in the band area, the page less its margins and a
// one-unit border: laTop panels stacked down from its top, laBottom panels up from its bottom,
// the laClient panel between them; all take the band's left and width.
//
// Printing: BeginDoc opens a document on a sink (printer, PDF, recording), Print renders one page
// onto the current sheet, NewPage starts the next sheet, EndDoc ends the document. Preview:
// BeginPreview, then each PreviewPage renders the next page onto a canvas at the canvas's scale,
// or PreviewImage into a picture at a percentage; NewPage does nothing in preview. Every page
// begins with the report's font on the canvas, so preview and print draw alike.
#include "platform/report/LRFont.h"
#include "platform/report/LRPanel.h"
#include "platform/report/LRSink.h"

#include <QImage>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace report {

// Between the margins and the panels.
constexpr int kBandBorder = 1;

class TLightRep {
public:
    TLightRep();
    ~TLightRep();
    TLightRep(const TLightRep&) = delete;
    TLightRep& operator=(const TLightRep&) = delete;

    TLRPaperSize PaperSize = psA4;
    TLROrientation Orientation = poPortrait;
    int MarginTop = 0;
    int MarginLeft = 0;
    int MarginRight = 0;
    int MarginBottom = 0;
    QString Title;
    TLRFont Font;

    int Width() const;
    int Height() const;
    TRect BandRect() const;

    template <class P, class... Args>
    P* AddPanel(Args&&... args) {
        auto panel = std::make_unique<P>(std::forward<Args>(args)...);
        P* raw = panel.get();
        panels_.push_back(std::move(panel));
        return raw;
    }
    const std::vector<std::unique_ptr<TLRPanel>>& Panels() const { return panels_; }
    // Places the aligned panels; done at the start of every page.
    void Arrange();

    bool BeginDoc(TLRSink& sink);
    // Renders one page onto the current sheet; false without an open document.
    bool Print();
    bool NewPage();
    bool EndDoc();
    bool Printing() const { return sink_ != nullptr; }

    void BeginPreview();
    void PreviewPage(TLRCanvas& canvas);
    // The next page at percent (100: one pixel a report unit), on white.
    QImage PreviewImage(int percent);
    bool Previewing() const { return previewing_; }
    // Pages rendered since BeginDoc or BeginPreview.
    int PageCount() const { return pageCount_; }

private:
    void RenderPage(TLRCanvas& canvas);

    std::vector<std::unique_ptr<TLRPanel>> panels_;
    TLRSink* sink_ = nullptr;
    bool previewing_ = false;
    int pageCount_ = 0;
};

} // namespace report
