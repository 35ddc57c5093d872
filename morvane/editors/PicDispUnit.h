#pragma once
// TPicDispForm: one album picture at its own size in a window of its own, centred on its owner,
// scrolled when it is larger than the screen. Enter or Esc closes it. The caller sets the caption (the item's
// comment), loads the picture, runs it modally and frees it.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>

class QLabel;
class QScrollArea;
class QStatusBar;

// The window's client size for a picture: the picture with the status bar below and the
// sizing frame, as long as the window (with its decoration) stays within the work area; a side
// that does not fit takes the work area's extent instead. The window never outgrows the work
// area, so its status bar stays in sight. Pure, so it is testable anywhere.
QSize ViewerClientSize(QSize picture, QSize workArea, QSize decoration, int statusHeight, QSize frame);

// Where the window (its frame) stands: centred on its owner's frame, then moved as little as
// needed to lie inside the work area; a frame larger than the area keeps its top left corner in
// sight. Pure, as above.
QPoint ViewerPosition(const QRect& owner, QSize frame, const QRect& workArea);

class TPicDispForm : public QDialog {
    Q_OBJECT
public:
    explicit TPicDispForm(QWidget* owner);

    // Loads the picture shown; false (nothing loaded) when the file cannot be read as one.
    bool LoadPicture(const std::string& path);
    const QImage& Picture() const { return Image_; }
    // The status bar's text: "640 x 480".
    QString SizeText() const;

    QScrollArea* pScrBox = nullptr;
    QLabel* Image = nullptr;
    QStatusBar* pstbBar = nullptr;
    QLabel* SizePanel = nullptr;

    void FormShow();
    void FormResize();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage Image_;
};
