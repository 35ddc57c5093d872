#pragma once
// The transfer dialog: downloads what a watch holds into the Work folder, over OBEX (infrared
// or USB) or the serial cable, and hands back the received files; after OK the transfer road
// turns them into log rows through the watch readers and the dive intake. In identity mode it
// reads only the watch's device information (Data > Change User).
//
// The main window calls RunDataTransfer for Data > Transfer and ReadWatchIdentity for Data >
// Change User; both expect the common-data record to be open. Shown through dialogs::exec.
#include "morvane/core/DiveIntake.h"
#include "morvane/transfer/SerialRecv.h"
#include "ostrane/Ostrane.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TMainServices;
class TObexUnit;

namespace profrecv {

// Stores one received dive: TMainForm::AddReceivedDive (info, profile text path, watch name,
// has temperature), with the intake's own result, so a dive that is not stored can be named.
using AddDiveFn = std::function<IntakeResult(const ProfileInfo& info, const std::string& profilePath,
                                             const std::string& watchName, int hasTemperature)>;

// What the transfer road needs of the main window while it stores the received dives.
struct TTransferHost {
    TMainServices& Services;
    AddDiveFn AddReceivedDive;
    // Before the dives are stored: stop list repaints, open the log table, switch its filter
    // off (each remembering its state). After: restore all three. After runs whenever Before ran.
    std::function<void()> BeforeStoring, AfterStoring;
    // After each import kind: TMainForm::SetDisplayMode (log display).
    std::function<void()> ShowLogDisplay;
    // Points the intake's average water temperature at the dialog (FormProfRecv), or clears it
    // with an empty function: TMainForm::ReceivedDiveWaterTemp.
    std::function<void(AverageWaterTempFn)> SetWaterTemp;
};

// Data > Transfer, steps after the common-data record was opened: shows the dialog with room
// for 9999 - logRowCount files, stores what it received and reports the count (message 611).
// Returns the number of dives stored, or -1 when the dialog was closed without OK (nothing to
// report; the caller only refreshes its tables then). On 0 or more the caller switches the
// search mode off. Exceptions from storing (a bad capture file, a missing library) propagate
// after the host's AfterStoring, the busy state and the water-temperature hook were released.
int RunDataTransfer(QWidget* owner, TTransferHost& host, int logRowCount);

// Data > Transfer, step 1: false (after message 492) when the log folder's volume has less
// than 20 MiB free.
bool EnoughSpaceForTransfer(TMainServices& services, const std::string& logDir);

// Data > Change User: the dialog in identity mode. The watch ID after OK, else nullopt.
std::optional<std::uint32_t> ReadWatchIdentity(QWidget* owner);

// Room the log book has for new dives.
inline constexpr int kMaxLogRows = 9999;

// One file the watch offers for download, as its file list names it.
struct WatchFile {
    std::string Name;       // the listed name, a bare file name
    std::int64_t Size = 0;  // the listed size, above 0
};
// The dive files of a file list ((name, size) pairs): sizes above 0, extensions exactly ".skn",
// ".scb" or ".prf", in list order. The list comes from the watch: a name that is not a bare
// file name, or one listed before in any letter case, is left out, and so are dive logs
// (".scb", ".skn") beyond `maxLogs` (negative: no limit).
std::vector<WatchFile> SelectWatchFiles(const std::vector<std::string>& pairs, int maxLogs);
// The memo's error text of a result code (without the leading "Error:").
std::string ErrorText(int code);

} // namespace profrecv

// The dialog's memo as the exchange and the capture write it.
class TMemoLog : public TSerialLog {
public:
    explicit TMemoLog(QPlainTextEdit* memo) : memo_(memo) {}
    void Add(const std::string& line) override;
    void SetLast(const std::string& line) override;
    void Pump() override;

private:
    QPlainTextEdit* memo_;
};

class TFormProfRecv : public QDialog {
    Q_OBJECT
public:
    enum { ModeTransfer = 1, ModeIdentity = 2 };
    enum { DeviceIrDA = 0, DeviceUsb = 1, DeviceSerial = 100 };
    enum { KindNone = -1, KindSerial = 1, KindObex = 2, KindObexNx = 3 };

    // `received`, `watchName`, `deviceId` and `resultKind` belong to the caller and may be null;
    // `maxFiles` negative means no limit.
    TFormProfRecv(QWidget* owner, int maxFiles, std::vector<std::string>* received, std::string* watchName,
                  std::uint32_t* deviceId, int* resultKind, int mode);
    ~TFormProfRecv() override;

    QLabel *Label1, *Label2, *Label3;
    QPlainTextEdit* CommunicateLog;
    QPushButton *BtnStart, *BtnEnd, *BtnInterface;
    QToolButton* BtnHelp;

    void BtnStartClick();
    void BtnEndClick();
    void BtnInterfaceClick();
    void BtnHelpClick();
    // True while a Start's exchange or capture runs; the window keeps painting meanwhile.
    bool AttemptRunning() const { return attemptRunning_; }
    // Escape and the close box do nothing while an attempt runs, as End is disabled then.
    void reject() override;

    // Storing after OK; each returns the number of dives stored. A failing reader ends the
    // loop with a box naming the file.
    int ImportProfilesNx(const std::vector<std::string>& files, std::uint32_t watchId, const std::string& watchName);
    int ImportProfiles(const std::vector<std::string>& files, std::uint32_t watchId, const std::string& watchName);
    // Throws seriallog::ESerialLogError for a capture file with a bad header line.
    int ImportSerialLogs(const std::vector<std::string>& files);
    // The dive intake's average water temperature (uses nothing of the dialog).
    static std::optional<int> GetAverageWaterTemp(int mode, int& flags, const std::string& path);
    void FindUsbCablePort();

    // Where ImportProfiles* and ImportSerialLogs store and show progress; set by the road.
    void SetStore(TMainServices* services, profrecv::AddDiveFn addDive);
    // Dives the storing refused (a duplicate is no refusal); each has its line in the memo.
    int NotStoredCount() const { return notStored_; }
    // After the storing: shows the dialog again with its memo, which names every dive that
    // was not stored and why, for the user to read and close with End. Nothing when all were.
    void ShowNotStoredDives();

    int Device() const { return device_; }
    int Port() const { return port_; }
    int Mode() const { return mode_; }
    // Serial tests shorten the capture's waits.
    void SetSerialTimings(const TSerialTimings& t) { serialTimings_ = t; }

private:
    void EnableButtons();
    bool StartAllowed() const;
    void RunObexExchange();
    void RunSerialCapture();
    int FetchWatchFiles(TObexUnit& obex);
    std::string BindWatchUser(std::uint32_t watchId);
    void LogError(int code);
    // Counts a dive the intake refused and names it in the memo: date, time and the reason.
    void LogNotStored(const ProfileInfo& info, IntakeResult result);
    int ImportWith(LoadProfileFn* reader, const std::vector<std::string>& files, std::uint32_t watchId,
                   const std::string& watchName);

    std::unique_ptr<TMemoLog> log_;
    std::vector<std::string>* received_;
    std::string* watchName_;
    std::uint32_t* deviceId_;
    int* resultKind_;
    int maxFiles_;
    int mode_;
    int device_ = DeviceIrDA;
    int port_ = 1;
    int endResult_ = 2;
    bool interfaceLocked_ = false;
    bool attemptRunning_ = false;
    int captureCounter_ = 0;
    std::vector<std::string> fileList_;
    std::unique_ptr<TObexUnit> obex_;
    TMainServices* services_ = nullptr;
    profrecv::AddDiveFn addDive_;
    int notStored_ = 0;
    TSerialTimings serialTimings_;
    // Local fallbacks for the caller's outputs it passed as null.
    std::vector<std::string> ownReceived_;
    std::string ownWatchName_;
    std::uint32_t ownDeviceId_ = 0;
    int ownResultKind_ = KindNone;
};
