#pragma once
// A recording stand-in for the main window: counts the busy levels, keeps every box with its
// flags, answers boxes from a script (OK when the script is empty), and can run a hook on
// every progress step (the crash tests stop a child there). Its end of a busy level can be
// made to fail, and every error box is kept with its text.
#include "morvane/core/MainServices.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace logbooktest {

struct Box {
    int messageId = 0; // 0 for a text box
    std::string text;
    unsigned flags = 0;
};

class FakeServices : public TMainServices {
public:
    void BeginWork() override { ++busy; ++beginCount; }
    void EndWork(bool) override {
        if (busy > 0) --busy;
        if (endWorkFails) endWorkFails();
    }
    void SetWorkMessage(const std::string& text) override { workMessages.push_back(text); }
    void SetProgressMax(std::int16_t n) override { progressMax.push_back(n); }
    void SetProgressPosition(std::int16_t) override {}
    void StepProgress(int) override {
        ++steps;
        if (onStep) onStep(steps);
    }

    std::string Message(int id) const override { return "msg" + std::to_string(id); }
    int ShowMessageBox(int messageId, int, unsigned flags) override { return answer({messageId, Message(messageId), flags}); }
    int ShowMessageBoxCaption(int messageId, const std::string&, unsigned flags) override {
        return answer({messageId, Message(messageId), flags});
    }
    void ShowError(const std::exception& e) override { errors.push_back(e.what()); }
    // The log book's own text box.
    int TextBox(const std::string& text, unsigned flags) { return answer({0, text, flags}); }

    bool DeleteFolder(const std::string&, bool) override { return true; }
    void RequestLogListRebuild() override { ++logListRequests; }
    void RequestTripComboRebuild() override { ++tripComboRequests; }
    void RequestTripInfoRefresh() override {}
    void RestartLogUpdateTimer() override {}
    void ShowLogFolderInCaption(const std::string& folder) override { caption = folder; }
    void SelectTrip(int tripId) override { selectedTrips.push_back(tripId); }
    void SetBatchBusy(bool b) override {
        batchBusy = b;
        if (b) ++batchBusyCount;
    }

    std::vector<int> boxIds() const {
        std::vector<int> ids;
        for (const auto& b : boxes) ids.push_back(b.messageId);
        return ids;
    }

    int busy = 0;
    int beginCount = 0;
    int steps = 0;
    int logListRequests = 0;
    int tripComboRequests = 0;
    int batchBusyCount = 0;
    bool batchBusy = false;
    std::string caption;
    std::vector<int> selectedTrips;
    std::vector<std::string> workMessages;
    std::vector<std::int16_t> progressMax;
    std::vector<Box> boxes;
    std::deque<int> answers; // button ids for the next boxes
    std::function<void(int steps)> onStep;
    std::function<void()> endWorkFails; // throws, when set, after each busy level has ended
    std::vector<std::string> errors;    // the texts of the error boxes

private:
    int answer(Box box) {
        boxes.push_back(std::move(box));
        if (answers.empty()) return 1; // IDOK
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace logbooktest
