#pragma once
// The program entry: refuses unsupported systems, lets only one program of the family run at a
// time (the named lock "QuentaroGraph2001Family", shared with the sibling programs), creates
// the main window and then the graph window, dresses both charts and runs the message loop.
#include "platform/sys/InstanceLock.h"

#include <memory>

class MorvaneApplication;
class TGraphForm;
class TMainForm;

namespace entry {

inline constexpr const char* kMutexName = "QuentaroGraph2001Family";

// The two forms of the run and the single-instance lock, from Start to destruction.
class TProgram {
public:
    TProgram();
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Runs the start-up; false when the program is to end at once, after the box that says why
    // (an unsupported system, a second instance, or the start-up's own error).
    bool Start();
    TMainForm* Main() const { return main_.get(); }
    TGraphForm* Graph() const { return graph_.get(); }

private:
    sys::InstanceLock lock_;
    std::unique_ptr<TMainForm> main_;
    std::unique_ptr<TGraphForm> graph_;
};

// The whole run; returns the exit code (always 0).
int WinMain(MorvaneApplication& app);

} // namespace entry
