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

QSize ViewerClientSize(QSize picture, QSize workArea, QSize decoration, int statusHeight, QSize frame) {
    QSize client;
    if (workArea.height() >= picture.height() && decoration.height() + picture.height() < workArea.height())
        client.setHeight(picture.height() + statusHeight + frame.height());
    else
        client.setHeight(workArea.height() - decoration.height());
    if (workArea.width() >= picture.width() && decoration.width() + picture.width() < workArea.width())
        client.setWidth(picture.width() + frame.width());
    else
        client.setWidth(workArea.width() - decoration.width());
    return client;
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
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    QSize workArea = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    QSize decoration = frameGeometry().size() - size();
    int frameWidth = 2 * pScrBox->frameWidth();
    QSize client = ViewerClientSize(Image_.size(), workArea, decoration, pstbBar->sizeHint().height(),
                                    QSize(frameWidth, frameWidth));
    resize(client);
    FormResize();
    SizePanel->setText(SizeText());
    update();
}

void TPicDispForm::FormResize() {
    int statusHeight = pstbBar->sizeHint().height();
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
        done(QDialog::Rejected);
        return;
    default:
        event->accept(); // other keys do nothing
    }
}
