/*
 * Builds the about dialog entirely in code. A framed grid holds a stretched icon to the left of
 * the product name and version, with a localised note spanning the grid beneath them. A centred
 * default OK button accepts the dialog. The font follows the main window's language font when that
 * window exists, and the size is fixed once every widget is in place.
 */
#include "morvane/mainwindow/AboutUnit.h"

#include "common/Localestring.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr const char* kProductName = "QUENTARO GRAPH Nx";
constexpr const char* kVersion = "5.0.0.0";
} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    QFont f = font();
    // Before the main window exists, MainForm is null and the dialog keeps its default font.
    if (MainForm) MainForm->SetLanguageFont(f);
    setFont(f);
    setWindowTitle(LocaleText(563));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    ImgIcon = new QLabel(panel);
    ImgIcon->setFixedSize(64, 64);
    ImgIcon->setScaledContents(true);
    // The program's 32 x 32 picture, stretched.
    QIcon icon = QApplication::windowIcon();
    // Without a window icon, the style's standard computer icon stands in.
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    ImgIcon->setPixmap(icon.pixmap(32, 32));
    LblProductName = new QLabel(QString::fromUtf8(kProductName), panel);
    LblVersion = new QLabel(QString::fromUtf8(kVersion), panel);
    LblNote = new QLabel(LocaleText(catalogue::Added::AboutNote), panel);
    grid->addWidget(ImgIcon, 0, 0, 2, 1);
    grid->addWidget(LblProductName, 0, 1);
    grid->addWidget(LblVersion, 1, 1);
    grid->addWidget(LblNote, 2, 0, 1, 2);
    layout->addWidget(panel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    buttons->addWidget(OKButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    // The size is fixed only after every widget is added, so the size hint covers all of them.
    setFixedSize(sizeHint());
}

// OK only accepts; nothing in the dialog needs saving.
void TAboutBox::OKButtonClick() { accept(); }
