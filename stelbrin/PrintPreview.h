#pragma once
// TPrintPreviewForm: the pages of the log or trip report as they will print, one at a time, at
// 40 to 100 percent. The report fills a page by consuming print items in order, so Next renders
// the next page, while going back or changing the zoom renders the run again from its first
// item up to the page shown.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class TPrForm;
class TPrintForm;

class TPrintPreviewForm : public QDialog {
public:
    TPrintPreviewForm(TPrintForm* owner, TPrForm* report, TPrintForm* dialog);

    TPrForm* Report;
    TPrintForm* Dialog;
    int Scale = 100;
    int PageNo = 1;
    int BaseHeight = 0;
    int BaseWidth = 0;

    QWidget* ToolPanel;
    QPushButton* ButtonPrev;
    QPushButton* ButtonNext;
    QPushButton* ButtonCancel;
    QLabel* TitlePage;
    QLabel* PageLabel;
    QPushButton* ReduceButton;
    QPushButton* ExpandButton;
    QScrollArea* PreScrollBox;
    QWidget* PreviewPanel;
    QLabel* PreviewImage;

    // Called when the window closes (the print dialog takes its controls back).
    std::function<void()> OnClose;
    // Pages rendered since the window was made; tests read it.
    int RenderCount = 0;

    void ButtonPrevClick();
    void ButtonNextClick();
    void ReduceButtonClick();
    void ExpandButtonClick();
    void FormShow();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RenderPage();
    void ReRun();
    void Rescale();
    bool shown_ = false;
};
