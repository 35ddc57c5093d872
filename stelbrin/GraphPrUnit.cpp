/*
 * Builds a one-page report of two stacked panels, a right-justified product-name title and the
 * graph picture, and prints it when PrintButtonClick runs. PrintButtonClick lets the user choose a
 * target through TPrintTarget. PrintTo then loads GraphBmp.bmp from the work folder, picks the A4
 * box for the chosen orientation and fits the picture into it with FitToBox. It also moves the
 * title so that it ends at the picture's right edge. Print failures are rethrown with the target's
 * name attached.
 */
#include "stelbrin/GraphPrUnit.h"

#include "common/Localestring.h"
#include "common/MessageIds.h"
#include "common/Qncommon.h"
#include "pellivar/Pellivar.h"
#include "platform/report/LRPagedSink.h"
#include "platform/report/PrintTarget.h"
#include "platform/report/Printers.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/gui/DialogService.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>

using namespace report;

TPrintGraphForm* _PrintGraphForm = nullptr;

namespace {

// Left edge of the picture item; PrintTo adds the fit's centring offset to it.
constexpr int kImageLeft = 56;
// PrintTo places the title's left edge this far before the picture's right edge, so the
// right-justified text ends over it.
constexpr int kTitleWidth = 283;

struct PaperRow {
    int titlePoints;
    int boxWidth;
    int boxHeight;
};
// A4 rows; the title stands right-aligned over the picture's right edge.
constexpr PaperRow kA4Portrait{16, 605, 895};
constexpr PaperRow kA4Landscape{16, 934, 567};

} // namespace

// RequireUsablePrinter runs before anything is built. The orientation, title size, title position
// and image bounds set here are only a start, since PrintTo overwrites them before each print.
TPrintGraphForm::TPrintGraphForm(QWidget* owner, const CommonData& data) : QDialog(owner), data_(data) {
    RequireUsablePrinter();
    setWindowTitle(data_.GetMessage(335));
    PSizeComboBox = new QComboBox(this);
    PSizeComboBox->addItems({"A4", "A5", "B5", "Letter"});
    PSizeComboBox->setCurrentIndex(0);
    PortRadioBtn = new QRadioButton(data_.GetMessage(304), this);
    LandRadioBtn = new QRadioButton(data_.GetMessage(305), this);
    PortRadioBtn->setChecked(true);
    PrintButton = new QPushButton(data_.GetMessage(335), this);
    PrSetButton = new QPushButton(data_.GetMessage(313), this);
    CancelButton = new QPushButton(data_.GetMessage(catalogue::kMsgCancel), this);

    LightRep.PaperSize = psA4;
    LightRep.Orientation = poLandscape;
    LightRep.MarginTop = 74;
    LightRep.MarginLeft = 36;
    LightRep.MarginRight = 74;
    LightRep.MarginBottom = 74;

    LRLayoutPanel1 = LightRep.AddPanel<TLRLayoutPanel>();
    LRLayoutPanel1->LRAlign = laTop;
    LRLayoutPanel1->Height = 56;
    TitleText = LRLayoutPanel1->Add<TLRItem>();
    TitleText->SetBounds(728, 24, kTitleWidth, 32);
    TitleText->Text = data_.GetMessage(catalogue::kMsgProductName);
    TitleText->Alignment = taRightJustify;
    TitleText->Font.Name = QStringLiteral("Arial");
    TitleText->Font.Bold = true;
    TitleText->Font.Color = Qt::blue;
    TitleText->Font.SetSize(16);
    TitleText->Transparent = true;
    TitleText->Margin = 2;

    LRLayoutPanel2 = LightRep.AddPanel<TLRLayoutPanel>();
    LRLayoutPanel2->LRAlign = laTop;
    LRLayoutPanel2->Height = 620;
    LRImage = LRLayoutPanel2->Add<TLRImage>();
    LRImage->SetBounds(kImageLeft, 0, 921, 561);
}

// A box of zero or negative width, or an empty or negative picture, would divide by zero below, so
// the whole box is returned unscaled.
GraphFit TPrintGraphForm::FitToBox(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || boxWidth <= 0) return {0, boxWidth, boxHeight};
    const float pictureRatio = static_cast<float>(pictureHeight) / static_cast<float>(pictureWidth);
    const float boxRatio = static_cast<float>(boxHeight) / static_cast<float>(boxWidth);
    // Equal ratios return the box itself, with no rounding of a scaled side.
    if (pictureRatio == boxRatio) return {0, boxWidth, boxHeight};
    // Taller than the box: the height fills it and the scaled width is centred. For example, a 400
    // x 567 picture in the 934 x 567 landscape box gives s = 1, so the result is {267, 400, 567}.
    if (pictureRatio > boxRatio) {
        const float s = static_cast<float>(boxHeight) / static_cast<float>(pictureHeight);
        const int width = static_cast<int>(pictureWidth * static_cast<double>(s));
        return {(boxWidth - width) / 2, width, boxHeight};
    }
    // Wider than the box: the width fills it and the picture stays at the box's top, with no
    // vertical centring. For example, a 1210 x 800 picture in the 605 x 895 portrait box gives s =
    // 0.5, so the result is {0, 605, 400}.
    const float s = static_cast<float>(boxWidth) / static_cast<float>(pictureWidth);
    return {0, boxWidth, static_cast<int>(pictureHeight * static_cast<double>(s))};
}

void TPrintGraphForm::PrintButtonClick() {
    QPrintDialog dialog(&Printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    TPrintTarget target(Printer);
    if (!target.Choose(dialog, parentWidget(), data_.GetMessage(335), data_.GetMessage(catalogue::kMsgProductName),
                       data_.GetMessage(catalogue::Added::ReplaceFile))) {
        setResult(dialogs::mrCancel);
        return;
    }
    // A PDF file keeps the printer's own orientation, portrait.
    const bool landscape = !target.ToFile() && Printer.pageLayout().orientation() == QPageLayout::Landscape;
    // Rethrown with the target's name and whether it is a file, so the message can say where
    // printing failed; EInvalidGraphic passes through unchanged.
    try {
        PrintTo(target.Sink(), landscape);
    } catch (const EPrintJob& e) {
        throw EPrintJob(e.what(), target.Name(), target.ToFile());
    }
}

void TPrintGraphForm::PrintTo(TLRSink& sink, bool landscape) {
    (landscape ? LandRadioBtn : PortRadioBtn)->setChecked(true);

    // Stretch is off while the picture loads and its size is read, and turned back on only once
    // the item has its fitted bounds.
    LRImage->Stretch = false;
    const std::string work = data_.WorkFolder;
    // A file whose name differs only in case is used if found; otherwise the exact name is tried,
    // and a missing file fails at the load.
    auto found = sys::findNoCase(work, "GraphBmp.bmp");
    const std::string path = found ? *found : work + "/GraphBmp.bmp";
    if (!LRImage->LoadFromFile(QString::fromStdString(path)))
        throw EInvalidGraphic("The picture GraphBmp.bmp cannot be read.");
    const int pictureWidth = LRImage->Picture.width();
    const int pictureHeight = LRImage->Picture.height();

    // The form is never shown, so the size box stays at A4: only the two A4 rows occur.
    const PaperRow row = LandRadioBtn->isChecked() ? kA4Landscape : kA4Portrait;
    LightRep.PaperSize = psA4;
    LightRep.Orientation = LandRadioBtn->isChecked() ? poLandscape : poPortrait;
    TitleText->Font.SetSize(row.titlePoints);
    const GraphFit fit = FitToBox(row.boxWidth, row.boxHeight, pictureWidth, pictureHeight);
    // The title ends at fit.left + fit.width. With fit {267, 400, 567} its left is 267 + 400 - 283
    // = 384.
    TitleText->Left = fit.left + fit.width - kTitleWidth;

    LRImage->Left = kImageLeft + fit.left;
    LRImage->Width = fit.width;
    LRImage->Height = fit.height;
    LRImage->Stretch = true;

    LightRep.Title = data_.GetMessage(catalogue::kMsgProductName);
    // EndDoc runs whether or not Print succeeded, and either failure throws.
    if (!LightRep.BeginDoc(sink)) throw EPrintJob("The print document could not be started.");
    const bool printed = LightRep.Print();
    if (!LightRep.EndDoc() || !printed) throw EPrintJob("The print document could not be written.");
    // Reached only after the document was written, so a failed print never reports success.
    setResult(dialogs::mrOk);
}
