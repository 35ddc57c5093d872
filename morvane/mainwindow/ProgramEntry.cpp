#include "morvane/mainwindow/ProgramEntry.h"

#include "common/Localestring.h"
#include "morvane/core/ErrorText.h"
#include "morvane/graph/GraphUnit.h"
#include "morvane/mainwindow/MainUnit.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Locale.h"
#include "platform/sys/WinVersion.h"
#include "platform/sys/gui/Application.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <filesystem>

namespace entry {
namespace {

// The two start-up warnings are fixed texts, not catalogue messages; the locale test is made
// again at each box.
void warn(const char* english, const char* japanese) {
    const bool ja = sys::userLocaleId() == sys::kLocaleJapanese;
    msgbox::show(QString::fromUtf8(ja ? japanese : english), QString::fromUtf8(kApplicationTitle),
                 msgbox::MB_OK | msgbox::MB_ICONWARNING, nullptr);
}

} // namespace

TProgram::TProgram() = default;

TProgram::~TProgram() {
    pump::setIdleHandler({});
    MorvaneApplication::setErrorText({});
    graph_.reset();
    main_.reset();
    GraphForm = nullptr;
    lock_.release();
}

bool TProgram::Start() {
    if (!sys::isSupportedWindows(sys::windowsVersion())) {
        warn("QUENTARO GRAPH Nx does not run on Windows95/NT.",
             "QUENTARO GRAPH NxはWindows95/NTでは動作しません。");
        return false;
    }
    MorvaneApplication::setTitle(QString::fromUtf8(kApplicationTitle));
    // The error box words what it can in the program's language.
    MorvaneApplication::setErrorText([](const std::exception& e) {
        return QString::fromStdString(ErrorText(AppLocale ? AppLocale->Lcid : sys::userLocaleId(), e));
    });
    sys::anchorFolderVariables();

    // Only a holder means another program of the family; a lock that cannot be made at all
    // (a settings folder that cannot be written) lets the program run on without it.
    if (lock_.take(kMutexName) == sys::InstanceLock::Result::Held) {
        warn("You cannot run more than one of QTNx/QT2001/TQPgm/QT2V21 at the same time.",
             "QTNX/QT2001/TQPgm/QT2V21 は、同時に複数起動できません。");
        return false;
    }

    try {
        main_ = std::make_unique<TMainForm>();
        graph_ = std::make_unique<TGraphForm>();
        // The message loop runs until the main window closes, whatever else stands.
        graph_->setAttribute(Qt::WA_QuitOnClose, false);
        GraphForm = graph_.get();
        TMainForm* main = main_.get();
        QObject::connect(graph_.get(), &TGraphForm::hiddenByUser, main, [main] {
            if (main->ActionViewGraphToggle) main->ShowGraphWindow(false);
        });
        // The graph window's print writes and re-reads "USER.CNF" as the main window's own does.
        GraphForm->OpenCommonDataHook = [main] { return main->OpenCommonData(); };
        GraphForm->CloseCommonDataHook = [main](CommonData* c) { main->CloseCommonData(c); };
        main->ApplyGraphSettings();
    } catch (const std::exception& e) {
        graph_.reset();
        GraphForm = nullptr;
        main_.reset();
        MorvaneApplication::showException(e);
        lock_.release();
        return false;
    }
    pump::setIdleHandler([](bool& done) {
        if (MainForm) MainForm->ApplicationEventsIdle(done);
    });
    return true;
}

int WinMain(MorvaneApplication& app) {
    TProgram program;
    // Installed before anything is shown: the end of the desktop session closes a running
    // window as the user's own close does; during the start-up it closes the standing box,
    // answers any later box as its close box would, and once the start-up is through the
    // program ends without showing its window, by the user's close all the same: the log book
    // is open by then, and its close writes the backup and the settings.
    bool running = false;
    bool endedWhileStarting = false;
    app.setSessionEndHandler([&] {
        if (running) {
            if (MainForm) MainForm->close();
            return;
        }
        endedWhileStarting = true;
        msgbox::setSessionEnded(true);
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    struct Release {
        MorvaneApplication& app;
        ~Release() {
            app.setSessionEndHandler({});
            msgbox::setSessionEnded(false);
        }
    } release{app};
    if (!program.Start()) return 0;
    if (endedWhileStarting) {
        program.Main()->close();
        return 0;
    }
    running = true;
    program.Main()->show();
    app.exec();
    return 0;
}

} // namespace entry
