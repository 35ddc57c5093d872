#include "morvane/mainwindow/MainUnit.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Morvane"));
    resize(800, 600);
}
