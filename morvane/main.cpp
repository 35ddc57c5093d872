// Program entry.
#include "morvane/mainwindow/ProgramEntry.h"
#include "platform/sys/gui/Application.h"

// Builds the application object and returns the entry routine's exit code.
int main(int argc, char** argv) {
    MorvaneApplication app(argc, argv);
    return entry::WinMain(app);
}
