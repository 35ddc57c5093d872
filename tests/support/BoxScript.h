#pragma once
// Scripts the message boxes and modal dialogs a GUI test expects.
// Outside a script every box and dialog fails the test and is answered at once with its
// escape answer (boxes) or Cancel (dialogs), so a test never blocks.
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

// Installed by the GUI test main.
void installStrictBoxes();

class BoxScript {
public:
    BoxScript();
    ~BoxScript(); // fails the test when expected boxes were not shown

    // The next box must contain `textPart` in its text; it is answered with `answer`.
    BoxScript& expect(const QString& textPart, int answer = msgbox::IDOK);
    // The next modal dialog runs its real exec(); once it stands, `fn` gets it from inside the
    // dialog's own event loop, and the dialog ends with `fn`'s result.
    BoxScript& expectDialog(std::function<int(QDialog&)> fn);
    // The next file dialog answers `path` (empty: cancelled).
    BoxScript& expectFile(const QString& path);
    // Runs while each box or file dialog stands, before its answer: a real one runs the event
    // loop meanwhile, and with it timers and idle passes.
    BoxScript& whileShown(std::function<void()> fn);
    // From now on each expected box stands on screen as the program's own box does: a window
    // over its owner that takes the keyboard and is answered by a click on its button once it
    // has it. Its owner gets the keyboard back as after a real box: at once offscreen, when the
    // display gives it on a real one.
    BoxScript& onScreen();

    // Every box shown while the script was active, in order.
    const std::vector<msgbox::Request>& shown() const { return shown_; }
    // Every file dialog asked for while the script was active, in order.
    const std::vector<dialogs::FileRequest>& fileRequests() const { return fileRequests_; }

private:
    struct Box {
        QString textPart;
        int answer;
    };
    std::deque<Box> boxes_;
    std::deque<std::function<int(QDialog&)>> dialogs_;
    std::deque<QString> files_;
    std::function<void()> whileShown_;
    bool onScreen_ = false;
    std::vector<msgbox::Request> shown_;
    std::vector<dialogs::FileRequest> fileRequests_;
};

} // namespace testsupport
