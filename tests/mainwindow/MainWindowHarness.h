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
#include "support/TestBook.h"

#include <cstdlib>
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

    // Closes the running program and starts a second installation with its own Windows and
    // program folders and an empty log book.
    void startSecondInstallation() {
        ASSERT_TRUE(main()->close());
        program.reset();
        const std::string windows2 = folders.makeDir("windows2"), program2 = folders.makeDir("program2");
        ::setenv("MORVANE_WINDOWS_DIR", windows2.c_str(), 1);
        ::setenv("MORVANE_PROGRAM_DIR", program2.c_str(), 1);
        sys::ensureDir(program2 + "/help");
        ASSERT_TRUE(start());
        idle();
        ASSERT_EQ(main()->LogDir(), program2 + "/Log/");
        ASSERT_EQ(list().RowCount(), 0);
    }

    // The list row of a log, or -1 when it is not listed.
    int rowOf(int logId) const {
        for (int i = 0; i < list().RowCount(); ++i)
            if (list().Row(i)->Data.logId == logId) return i;
        return -1;
    }
    int columnOf(const QString& caption) const {
        for (int c = 0; c < list().columnCount(); ++c)
            if (list().headerItem()->text(c) == caption) return c;
        return -1;
    }
    void selectOnly(int logId) {
        ASSERT_GE(rowOf(logId), 0) << "log " << logId << " is not listed";
        main()->SelectOnlyRow(list().Row(rowOf(logId)));
        main()->UpdateActionStates();
    }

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
