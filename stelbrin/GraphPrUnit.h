#pragma once
// TPrintGraphForm: prints the graph window's picture "GraphBmp.bmp" from the work folder on
// one page, the product name as a title above it and the picture scaled to fit its box without
// distortion. The form is never shown: its Print action runs directly, so its page setup keeps
// its first state (A4) and the orientation follows the printer dialog.
#include "platform/report/LRImage.h"
#include "platform/report/LRItem.h"
#include "platform/report/LRPanel.h"
#include "platform/report/LightRep.h"

#include <QDialog>
#include <QPrinter>
#include <stdexcept>

class QComboBox;
class QPushButton;
class QRadioButton;
struct CommonData;

namespace report {
class TLRSink;
}

// A picture that cannot be read.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GraphFit {
    int left = 0;
    int width = 0;
    int height = 0;
};

class TPrintGraphForm : public QDialog {
public:
    // Throws report::EPrinter when printers exist but none can be used.
    TPrintGraphForm(QWidget* owner, const CommonData& data);

    QComboBox* PSizeComboBox;
    QRadioButton* PortRadioBtn;
    QRadioButton* LandRadioBtn;
    QPushButton* PrintButton;
    QPushButton* PrSetButton;
    QPushButton* CancelButton;
    QPrinter Printer;

    report::TLightRep LightRep;
    report::TLRLayoutPanel* LRLayoutPanel1;
    report::TLRLayoutPanel* LRLayoutPanel2;
    report::TLRItem* TitleText;
    report::TLRImage* LRImage;

    static GraphFit FitToBox(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);

    // The printer dialog (a PDF file where no printer exists), then one page on the chosen
    // printer. Throws EInvalidGraphic when the picture cannot be read, report::EPrintJob naming
    // the printer or file when the page cannot be printed.
    void PrintButtonClick();
    // Steps after the printer dialog: the page onto a sink, landscape or not. Throws
    // report::EPrintJob when the sink does not take the document.
    void PrintTo(report::TLRSink& sink, bool landscape);

private:
    const CommonData& data_;
};

extern TPrintGraphForm* _PrintGraphForm;
