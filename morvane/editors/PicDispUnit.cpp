/*
 * Shows one picture in a dialog sized by ViewerClientSize and placed by ViewerPosition each time
 * it is shown. Image_ holds the loaded picture, and the Image label shows it at full size inside a
 * scroll area. FormResize lays out the scroll area above the status bar after every resize. Enter,
 * Return and Esc end the dialog with Rejected.
 */
#include "morvane/editors/PicDispUnit.h"

#include "morvane/editors/Albunit.h"
#include "platform/sys/Locale.h"

#include "common/Qncommon.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>

#include <algorithm>

QSize ViewerClientSize(QSize picture, QSize workArea, QSize decoration, int statusHeight, QSize frame) {
    QSize client;
    // A side keeps the picture's size only if the picture plus decoration is strictly smaller than
    // the work area. For example, with a work area 1000 high and decoration 30, a picture 600 high
    // gives 600 + status + frame, while one 990 high gives 970.
    if (workArea.height() >= picture.height() && decoration.height() + picture.height() < workArea.height())
        client.setHeight(picture.height() + statusHeight + frame.height());
    else
        client.setHeight(workArea.height() - decoration.height());
    if (workArea.width() >= picture.width() && decoration.width() + picture.width() < workArea.width())
        client.setWidth(picture.width() + frame.width());
    else
        client.setWidth(workArea.width() - decoration.width());
    // The status bar below the picture is not counted in the test above.
    return client.boundedTo(workArea - decoration);
}

QPoint ViewerPosition(const QRect& owner, QSize frame, const QRect& workArea) {
    const QPoint centred = owner.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // Each coordinate is clamped with min before max, so a frame wider than the area lands at the
    // area's left edge. For example, a frame 1200 wide in an area 1024 wide gives min -176, then
    // max 0.
    const int x = std::max(workArea.left(), std::min(centred.x(), workArea.right() + 1 - frame.width()));
    const int y = std::max(workArea.top(), std::min(centred.y(), workArea.bottom() + 1 - frame.height()));
    return {x, y};
}

TPicDispForm::TPicDispForm(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    QFont font = this->font();
    ApplyLanguageFont(font, sys::userLocaleId());
    setFont(font);
    pScrBox = new QScrollArea(this);
    pScrBox->setWidgetResizable(false);
    Image = new QLabel;
    Image->setScaledContents(false);
    pScrBox->setWidget(Image);
    pstbBar = new QStatusBar(this);
    pstbBar->setSizeGripEnabled(false);
    SizePanel = new QLabel(pstbBar);
    SizePanel->setMinimumWidth(50);
    pstbBar->addWidget(SizePanel);
}

bool TPicDispForm::LoadPicture(const std::string& path) {
    QImage picture = albumgrid::LoadPicture(path);
    if (picture.isNull()) return false;
    Image_ = picture;
    Image->setPixmap(QPixmap::fromImage(Image_));
    return true;
}

QString TPicDispForm::SizeText() const {
    return QStringLiteral("%1 x %2").arg(Image_.width()).arg(Image_.height());
}

void TPicDispForm::FormShow() {
    Image->resize(Image_.size());
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // A fixed 1024 x 768 area stands in when no screen is found.
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize decoration = frameGeometry().size() - size();
    // The scroll area's frame lies on both sides.
    int frameWidth = 2 * pScrBox->frameWidth();
    QSize client = ViewerClientSize(Image_.size(), workArea.size(), decoration, pstbBar->sizeHint().height(),
                                    QSize(frameWidth, frameWidth));
    resize(client);
    // The dialog placed itself at the size it had before the picture's; it is centred again at
    // its own size.
    move(ViewerPosition(owner ? owner->frameGeometry() : workArea, client + decoration, workArea));
    // Called directly so the layout follows the new size at once.
    FormResize();
    SizePanel->setText(SizeText());
    update();
}

void TPicDispForm::FormResize() {
    int statusHeight = pstbBar->sizeHint().height();
    // The max keeps the scroll area's height from going negative when the dialog is shorter than
    // the status bar.
    pScrBox->setGeometry(0, 0, width(), std::max(0, height() - statusHeight));
    pstbBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
}

void TPicDispForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TPicDispForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TPicDispForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Enter closes the dialog too, and also with Rejected; the dialog never returns Accepted.
        done(QDialog::Rejected);
        return;
    default:
        // Other keys are consumed here and never reach QDialog's own key handling.
        event->accept(); // other keys do nothing
    }
}
