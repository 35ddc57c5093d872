#pragma once
// A main window that does nothing: the busy bracket, progress and rebuild requests are ignored,
// boxes answer OK and texts are empty. Fakes derive from it and override only what a test
// watches or answers differently.
#include "morvane/core/MainServices.h"

#include <cstdint>
#include <string>

namespace testsupport {

class QuietMainServices : public TMainServices {
public:
    void BeginWork() override {}
    void EndWork(bool) override {}
    void SetWorkMessage(const std::string&) override {}
    void SetProgressMax(std::int16_t) override {}
    void SetProgressPosition(std::int16_t) override {}
    void StepProgress(int) override {}
    std::string Message(int) const override { return {}; }
    int ShowMessageBox(int, int, unsigned) override { return 1; }
    int ShowMessageBoxCaption(int, const std::string&, unsigned) override { return 1; }
    void ShowError(const std::exception&) override {}
    bool DeleteFolder(const std::string&, bool) override { return true; }
    void RequestLogListRebuild() override {}
    void RequestTripComboRebuild() override {}
    void RequestTripInfoRefresh() override {}
    void RestartLogUpdateTimer() override {}
    void ShowLogFolderInCaption(const std::string&) override {}
    void SelectTrip(int) override {}
    void SetBatchBusy(bool) override {}
};

} // namespace testsupport
