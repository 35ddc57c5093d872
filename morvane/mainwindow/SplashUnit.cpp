/*
 * Shows a frameless, always-on-top start-up window that does not take focus, with a painted title
 * picture, an info line and a progress bar that starts hidden. Its picture is drawn in code by
 * TitlePicture. Closing it restores the cursor, and destroying it re-enables the configuration,
 * graph and main windows, which may be null.
 */
#include "morvane/mainwindow/SplashUnit.h"

#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/MainUnit.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>

TSplashForm::TSplashForm(QWidget* owner)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    (void)owner;
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(480, 360);
    // The designed screen position, with the same size as the fixed size above.
    move(366, 200);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The designed place, kept on screens too small for it.
        const QRect area = screen->availableGeometry();
        if (!area.contains(QRect(366, 200, 480, 360))) move(area.center() - rect().center());
    }
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    QFont f = font();
    // The main window may not exist yet this early, and then the default font stays.
    if (MainForm) MainForm->SetLanguageFont(f);
    setFont(f);

    Bevel = new QFrame(this);
    Bevel->setFrameShape(QFrame::Box);
    // Bevel, picture and the form share one 480 by 360 rectangle.
    Bevel->setGeometry(0, 0, 480, 360);

    TitleImage = new QLabel(this);
    TitleImage->setGeometry(0, 0, 480, 360);
    TitleImage->setPixmap(TitlePicture());

    lbl_Info = new QLabel(this);
    // The info line sits across the bottom of the picture, transparent so the picture shows
    // through.
    lbl_Info->setGeometry(8, 320, 457, 13);
    lbl_Info->setAttribute(Qt::WA_TranslucentBackground);
    lbl_Info->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(16, 336, 449, 16);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    // The picture was created after the bevel, so these calls bring bevel, text and bar back above
    // it.
    Bevel->raise();
    lbl_Info->raise();
    ProgressBar->raise();
    setCursor(Qt::BusyCursor);
}

TSplashForm::~TSplashForm() {
    // The main window leaves itself disabled for the whole start-up; this is where it opens.
    if (ConfigForm) ConfigForm->setEnabled(true);
    if (GraphForm) GraphForm->setEnabled(true);
    // Each window is checked for null, since the splash can go before all of them exist.
    if (MainForm) MainForm->setEnabled(true);
}

void TSplashForm::closeEvent(QCloseEvent* event) {
    // Restores the busy cursor set in the constructor.
    FormClose();
    QWidget::closeEvent(event);
}

void TSplashForm::FormClose() { unsetCursor(); }

QPixmap TSplashForm::TitlePicture() {
    // Drawn entirely in code: a sea gradient, a dive profile, bubbles and the title text.
    QPixmap pm(480, 360);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sea(0, 0, 0, 360);
    sea.setColorAt(0.0, QColor(20, 110, 170));
    sea.setColorAt(0.55, QColor(8, 52, 110));
    sea.setColorAt(1.0, QColor(2, 16, 48));
    p.fillRect(pm.rect(), sea);

    // A dive profile drawn across the picture.
    QPainterPath profile;
    profile.moveTo(30, 70);
    profile.cubicTo(70, 70, 90, 230, 150, 240);
    profile.lineTo(250, 250);
    profile.cubicTo(300, 252, 320, 180, 360, 170);
    profile.lineTo(400, 150);
    profile.cubicTo(420, 140, 430, 90, 450, 70);
    p.setPen(QPen(QColor(255, 210, 60), 3));
    p.drawPath(profile);

    // Bubbles.
    p.setPen(QPen(QColor(220, 240, 255, 180), 1.5));
    const int bubbles[][3] = {{70, 120, 6}, {82, 100, 4}, {76, 84, 3}, {390, 120, 5}, {398, 104, 3}};
    // Each row is centre x, centre y and radius.
    for (const auto& b : bubbles) p.drawEllipse(QPointF(b[0], b[1]), b[2], b[2]);

    QFont title(QStringLiteral("Sans Serif"));
    title.setBold(true);
    title.setPixelSize(34);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 260, 480, 44), Qt::AlignCenter, QStringLiteral("QUENTARO GRAPH Nx"));
    p.end();
    return pm;
}
