// Program entry.
#include "morvane/mainwindow/MainUnit.h"
#include "platform/sys/gui/Application.h"

int main(int argc, char** argv) {
    MorvaneApplication app(argc, argv);
    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
