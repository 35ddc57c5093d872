#pragma once
// Runs the program's start-up on the test's temporary folders: the log book is made first
// (when given); a desktop with a stand-in browser keeps the "no help" notice away unless a test
// wants it.
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/MainUnit.h"
#include "morvane/mainwindow/ProgramEntry.h"
#include "platform/sys/Folders.h"
#include "platform/sys/gui/Pump.h"
#include "platform/sys/gui/Shell.h"
#include "support/BoxScript.h"
#include "support/TempFolders.h"
#include "tests/mainwindow/LogBookFixture.h"

#include <memory>
#include <vector>

namespace testsupport {

class MainWindowTest : public TempFolderTest {
protected:
    std::string logDir() const { return folders.programDir() + "/Log/"; }

    // A desktop that opens pages, with a stand-in browser that records them: help is there and
    // the start shows no notice.
    void withHelpFolder() {
        shell::setUrlOpenerAvailable(true);
        shell::setHandler([this](const QString& program, const QStringList& args) {
            if (program.isEmpty() && !args.isEmpty()) opened.push_back(args.front());
            return true;
        });
    }

    // Starts the program; false when it ended at once.
    bool start() {
        program = std::make_unique<entry::TProgram>();
        if (!program->Start()) return false;
        main()->show();
        return true;
    }
    void idle() { pump::runIdleUntilDone(); }
    TMainForm* main() const { return program->Main(); }
    TLogListView& list() const { return *main()->LogList; }

    std::vector<int> listedIds() const {
        std::vector<int> ids;
        for (int i = 0; i < list().RowCount(); ++i) ids.push_back(list().Row(i)->Data.logId);
        return ids;
    }

    void TearDown() override { program.reset(); }

    std::unique_ptr<entry::TProgram> program;
    // What the stand-in browser was asked to open.
    std::vector<QString> opened;
};

} // namespace testsupport
