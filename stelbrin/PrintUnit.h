#pragma once
// TPrintForm: the modal print dialog of the log and trip print. Three boxes choose the contents
// (log sheets or, for a trip, its sheet; graphs; album pictures), and where a tick combination
// offers two page arrangements, one of two layout panels chooses between them. Print asks for a
// printer and runs the print job under its progress box; Preview shows the pages. The dialog
// owns the report form; the item list and the layouts come from PrintItems.
#include "common/OutputRecords.h"
#include "stelbrin/PrintItems.h"

#include <QDialog>
#include <QFrame>
#include <QPrinter>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;
struct CommonData;
class TPrForm;
class TPrintPreviewForm;

// The blocks a layout's sketch draws top-down, as the layout prints them: "H" a log's heading,
// "Lo" its table, "Gr" a profile, "Al" its pictures. Layouts of several logs show two logs; a
// name ending in "Gr2" has no graph per log but one graph of all logs at the end.
std::vector<std::string> LayoutSketchBlocks(int code);

// A layout panel: a small sketch of its page arrangement; the chosen one is lowered.
class TLayoutPanel : public QFrame {
public:
    TLayoutPanel(QWidget* parent, int code);
    const int Code;
    std::function<void()> OnClick;

    void SetLowered(bool lowered);
    bool Lowered() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TPrintForm : public QDialog {
public:
    // Throws report::EPrinter when printers exist but none can be used (the report form asks).
    TPrintForm(QWidget* owner, const CommonData& data);
    ~TPrintForm() override;

    int Layout = LoGrAl::None;
    int RecordCount = 0;
    std::array<int, kMaxPrintItems> Items{};
    int ItemCount = 0;
    const LogStruct* Logs = nullptr;
    int LogCount = 0;
    const TravelStruct* Trip = nullptr;
    bool TripMode = false;

    QCheckBox* LogCheckBox;
    QCheckBox* GraphCheckBox;
    QCheckBox* PictureCheckBox;
    QWidget* SelectScrollBox;
    QPushButton* PrintButton;
    QPushButton* PreviewButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    // The printer the printer dialog chooses.
    QPrinter Printer;

    // The opening states the entry points set before the dialog is shown.
    void SetupLogs(const LogStruct* logs, int count);
    void SetupTrip(const TravelStruct* trip);

    TLayoutPanel* Panel(int code) const;
    TPrForm* Report() const { return report_.get(); }
    const std::string& PrintFolder() const { return printDir_; }

    void CloseDialog(int modalResult);
    int BuildPrintItems();
    // Builds the list and hands it with the records to the report form.
    void HandOver();

    void FormShow();
    void CheckBoxClick();
    void LayoutClick(int code);
    void PrintButtonClick();
    void PreviewButtonClick();
    void HelpButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Esc and the close box end the dialog as Cancel does.
    void reject() override;

private:
    PrintChoice Choice() const;
    void PlaceControls();

    const CommonData& data_;
    std::unique_ptr<TPrForm> report_;
    std::map<int, TLayoutPanel*> panels_;
    std::string printDir_;
};

// The dialog of the call in progress, its report form and its last preview window.
extern TPrintForm* _PrintForm;
extern TPrForm* _PrForm;
extern TPrintPreviewForm* _PrintPreviewForm;
