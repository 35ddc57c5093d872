/*
 * Shows the report page by page in a scrolling dialog, scaled from 40 to 100 percent in steps of
 * 10. The constructor sizes the panel to the report's page and starts a preview run, and the first
 * show renders page 1. Next moves the report on by one page. Previous and every scale change
 * rewind the report to ItemIndex 0 and LogIndex -1, then render again from the start up to PageNo,
 * because the report only moves forward. OnClose runs on every way the dialog ends.
 */
#include "stelbrin/PrintPreview.h"

#include "common/Qncommon.h"
#include "stelbrin/PrFormatUnit.h"
#include "stelbrin/PrintUnit.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The scale is a percentage of the page's full size.
constexpr int kMinScale = 40;
constexpr int kMaxScale = 100;
constexpr int kScaleStep = 10;
} // namespace

TPrintPreviewForm::TPrintPreviewForm(TPrintForm* owner, TPrForm* report, TPrintForm* dialog)
    : QDialog(owner), Report(report), Dialog(dialog) {
    const CommonData& data = report->Data();
    setWindowTitle(data.GetMessage(314));
    resize(444, 599);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolPanel = new QWidget(this);
    ToolPanel->setFixedHeight(67);
    layout->addWidget(ToolPanel);
    ButtonPrev = new QPushButton(data.GetMessage(315), ToolPanel);
    ButtonPrev->setGeometry(7, 7, 82, 25);
    ButtonNext = new QPushButton(data.GetMessage(316), ToolPanel);
    ButtonNext->setGeometry(96, 7, 80, 25);
    ButtonCancel = new QPushButton(QStringLiteral("OK"), ToolPanel);
    ButtonCancel->setGeometry(210, 7, 70, 23);
    ButtonCancel->setDefault(true);
    TitlePage = new QLabel(data.GetMessage(317), ToolPanel);
    TitlePage->move(292, 15);
    PageLabel = new QLabel(ToolPanel);
    PageLabel->move(329, 15);
    ReduceButton = new QPushButton(data.GetMessage(436), ToolPanel);
    ReduceButton->setGeometry(7, 40, 82, 25);
    ExpandButton = new QPushButton(data.GetMessage(435), ToolPanel);
    ExpandButton->setGeometry(97, 40, 80, 25);
    connect(ButtonPrev, &QPushButton::clicked, this, [this] { ButtonPrevClick(); });
    connect(ButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { accept(); });
    connect(ReduceButton, &QPushButton::clicked, this, [this] { ReduceButtonClick(); });
    connect(ExpandButton, &QPushButton::clicked, this, [this] { ExpandButtonClick(); });

    PreScrollBox = new QScrollArea(this);
    layout->addWidget(PreScrollBox, 1);
    auto* canvas = new QWidget;
    PreviewPanel = new QWidget(canvas);
    PreviewPanel->move(64, 32);
    PreviewImage = new QLabel(PreviewPanel);
    PreviewImage->setScaledContents(true);
    PreScrollBox->setWidget(canvas);

    // FormCreate
    PreviewPanel->resize(Report->LightRep.Width(), Report->LightRep.Height());
    BaseHeight = PreviewPanel->height();
    BaseWidth = PreviewPanel->width();
    // The panel sits at (64, 32) on a canvas 128 wider and 64 taller, which leaves a 64-pixel
    // margin at each side and 32 pixels above and below at full scale.
    canvas->resize(BaseWidth + 128, BaseHeight + 64);
    PreviewImage->resize(PreviewPanel->size());
    Scale = kMaxScale;
    ExpandButton->setEnabled(false);
    PageNo = 1;
    PageLabel->setText(QStringLiteral("1"));
    Report->LightRep.BeginPreview();
}

void TPrintPreviewForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show renders; later shows leave the current page in place.
    if (!shown_) FormShow();
}

void TPrintPreviewForm::FormShow() {
    shown_ = true;
    RenderPage();
}

void TPrintPreviewForm::done(int result) {
    if (OnClose) OnClose();
    QDialog::done(result);
}

void TPrintPreviewForm::RenderPage() {
    // RenderCount rises with every rendering, so rewinding to page n adds n.
    PreviewImage->setPixmap(QPixmap::fromImage(Report->LightRep.PreviewImage(Scale)));
    ++RenderCount;
}

// For PageNo 3, this starts the preview, renders, then does NewPage and renders twice, leaving
// page 3 on screen.
void TPrintPreviewForm::ReRun() {
    Report->ItemIndex = 0;
    Report->LogIndex = -1;
    Report->LightRep.BeginPreview();
    RenderPage();
    for (int page = 1; page < PageNo; ++page) {
        Report->LightRep.NewPage();
        RenderPage();
    }
}

void TPrintPreviewForm::ButtonNextClick() {
    // When no items are left, Next does nothing and PageNo stays the same.
    if (Report->ItemIndex >= Report->ItemCount) return;
    ++PageNo;
    PageLabel->setText(QString::number(PageNo));
    Report->LightRep.NewPage();
    PreviewImage->hide();
    RenderPage();
    PreviewImage->show();
}

void TPrintPreviewForm::ButtonPrevClick() {
    if (PageNo <= 1) return;
    --PageNo;
    PreviewImage->hide();
    ReRun();
    PageLabel->setText(QString::number(PageNo));
    PreviewImage->show();
}

void TPrintPreviewForm::Rescale() {
    PreviewPanel->hide();
    // Both factors are rounded down to tens: BaseWidth 595 at Scale 70 gives 59 × 7 = 413.
    PreviewPanel->resize((BaseWidth / 10) * (Scale / 10), (BaseHeight / 10) * (Scale / 10));
    PreviewImage->resize(PreviewPanel->size());
    ReRun();
    PageLabel->setText(QString::number(PageNo));
    PreviewPanel->show();
}

void TPrintPreviewForm::ReduceButtonClick() {
    // At the minimum, a click only re-enables Expand.
    if (Scale <= kMinScale) {
        ExpandButton->setEnabled(true);
        return;
    }
    Scale -= kScaleStep;
    // Going from 50 to 40 disables Reduce.
    ReduceButton->setEnabled(Scale != kMinScale);
    ExpandButton->setEnabled(true);
    Rescale();
}

void TPrintPreviewForm::ExpandButtonClick() {
    // At the maximum, a click only re-enables Reduce.
    if (Scale >= kMaxScale) {
        ReduceButton->setEnabled(true);
        return;
    }
    Scale += kScaleStep;
    ExpandButton->setEnabled(Scale != kMaxScale);
    ReduceButton->setEnabled(true);
    Rescale();
}
