/*
 * Receives dive files from a watch and hands them to the log book. RunDataTransfer runs the dialog
 * with output slots for the received local paths, the watch name, its id and the kind of source.
 * Start either fetches device info, the file list and the chosen files over OBEX into the work
 * folder, or captures one serial log. After an OK close, the kind selects ImportProfilesNx,
 * ImportProfiles or ImportSerialLogs, which pass each profile to the host's add-dive callback and
 * log rejected ones in the memo for ShowNotStoredDives. ReadWatchIdentity runs the same dialog
 * only as far as the watch id.
 */
#include "morvane/transfer/ProfRecv.h"

#include "common/Localestring.h"
#include "common/Qncommon.h"
#include "morvane/core/MainServices.h"
#include "morvane/settings/CablePort.h"
#include "morvane/transfer/ObexUnit.h"
#include "morvane/transfer/ProfIF.h"
#include "morvane/transfer/ProfRecvTemp.h"
#include "morvane/transfer/RecongAdd.h"
#include "morvane/transfer/RecongFile.h"
#include "morvane/transfer/SerialLog.h"
#include "pellivar/Pellivar.h"
#include "platform/db/DateTime.h"
#include "platform/obex/Obex.h"
#include "platform/sys/DelayLoad.h"
#include "platform/sys/DiskSpace.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/gui/DialogService.h"
#include "platform/sys/gui/MessageBoxService.h"
#include "platform/sys/gui/Pump.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Catalogue texts.
using catalogue::kMsgHelp, catalogue::kMsgProductName;
constexpr int kMsgInterface = 19, kMsgTransfer = 240;
constexpr int kMsgStart = 401, kMsgEnd = 402, kMsgLabel1 = 398, kMsgLabel2 = 399, kMsgLabel3 = 400;
constexpr int kMsgReceivingCompleted = 482, kMsgLowDiskSpace = 492, kMsgSpecifyEnvironment = 525;
constexpr int kMsgFileCreationFailed = 529, kMsgFileCantOpen = 530, kMsgSaveFailed = 542, kMsgReadFailed = 543;
constexpr int kMsgLogRegisterFull = 539, kMsgSaveDataFailed = 541;
constexpr int kMsgError = 549, kMsgTransferFailed = 550, kMsgInappropriateData = 554, kMsgConnectFailed = 557;
constexpr int kMsgWithoutWatchName = 580, kMsgExceededMaxNumber = 581, kMsgStartReceivingLogs = 585;
constexpr int kMsgReceivingLogList = 586, kMsgReceivingUserInfo = 587, kMsgConnected = 592;
constexpr int kMsgStartConnecting = 593, kMsgNewProfiles = 611;

constexpr std::uint64_t kMinFreeBytes = 20971520; // 20 MiB
constexpr const char* kIni = "QUENTARO.INI";
// Stored device values from this one up, like values below 1, are reset to IrDA.
constexpr int kDeviceMissing = 9999;
constexpr const char* kRemoteDevInfo = "/watch/devinfo.bin";
constexpr const char* kRemoteFileList = "/halvorn/pgm/filelist.dat";
constexpr const char* kDevInfoFile = "devinfo.bin";
constexpr const char* kFileListFile = "filelist.dat";
// A model code starting with this selects KindObexNx, and with it the LoadProfileNx reader.
constexpr const char* kNitroxModel = "K384";
constexpr const char* kHelpIdentity = "QTNX.chm::/Watch/Watch.html#add_user";
constexpr const char* kHelpTransfer = "QTNX.chm::/DataRecv/DataRecv.html";
constexpr int kMaxCaptureNumber = 9999;

std::string msg(int id) { return LocaleText(id).toStdString(); }

// The library is loaded once, on first use, and shared; every entry point below is looked up in it
// by name.
sys::DelayLoad& ostrane() {
    static sys::DelayLoad lib("libOstrane.so");
    return lib;
}

// The common data's WorkFolder wins when it is set, otherwise the Work folder under the program
// directory is used; the folder is resolved again on each call.
std::string workFolder() {
    std::string folder = _QuenCommonData && !_QuenCommonData->WorkFolder.empty()
                             ? _QuenCommonData->WorkFolder
                             : sys::iniFilePath(sys::programDir() + "/Work");
    sys::ensureDir(folder);
    return folder;
}

// The extension after the last dot is compared case-sensitively, so "A.SKN" is not a dive file.
bool isDiveExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = name.substr(dot);
    return ext == ".skn" || ext == ".scb" || ext == ".prf";
}

// The listed size; a text that is no number counts as -1.
std::int64_t parseSize(const std::string& text) {
    // An empty text, "12a" or a value beyond int64 all give -1.
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return -1;
    return v;
}

} // namespace

// ---- memo ----------------------------------------------------------------------------------

void TMemoLog::Add(const std::string& line) { memo_->appendPlainText(QString::fromStdString(line)); }

void TMemoLog::SetLast(const std::string& line) {
    // Only the block's own text: BlockUnderCursor selects nothing in an empty block, and the
    // progress line starts empty.
    QTextCursor cursor(memo_->document()->lastBlock());
    // The cursor starts at the beginning of the last block and selects to its end, so insertText
    // replaces that line's whole text; an empty line is simply filled.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(line));
}

void TMemoLog::Pump() { pump::pumpMessages(); }

// ---- road helpers -----------------------------------------------------------------------------

namespace profrecv {

// Reads alternating name and size texts; a trailing unpaired name is ignored. A file is kept only
// with a size above 0, a dive extension and a bare name, and a name repeated in any letter case
// keeps only its first entry. Logs (.scb, .skn) count against maxLogs, which is unlimited when
// negative, while .prf files never count. With maxLogs 1, [a.skn 10, b.scb 20, c.prf 5] gives
// a.skn and c.prf.
std::vector<WatchFile> SelectWatchFiles(const std::vector<std::string>& pairs, int maxLogs) {
    std::vector<WatchFile> out;
    int logs = 0;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const std::string& name = pairs[i];
        const std::int64_t size = parseSize(pairs[i + 1]);
        if (size <= 0 || !isDiveExtension(name) || !sys::isBareName(name)) continue;
        bool seen = false;
        for (const WatchFile& f : out) seen = seen || sys::equalsNoCase(f.Name, name);
        if (seen) continue;
        const bool isLog = name.ends_with(".scb") || name.ends_with(".skn");
        if (isLog) {
            if (maxLogs >= 0 && logs >= maxLogs) continue;
            ++logs;
        }
        out.push_back({name, size});
    }
    return out;
}

// Codes without a text of their own are shown as their number, e.g. -7 shows as "-7".
std::string ErrorText(int code) {
    switch (code) {
    case -5006: return msg(kMsgInappropriateData);
    case -5005: return msg(kMsgTransferFailed) + "(Close)";
    case -5004: return msg(kMsgTransferFailed) + "(Get)";
    case -5003: return msg(kMsgTransferFailed) + "(Put)";
    case -5002: return msg(kMsgTransferFailed) + "(Open)";
    case -3003: return msg(kMsgTransferFailed);
    case -3002:
    case -3001: return msg(kMsgConnectFailed);
    case -1005: return msg(kMsgSaveFailed);
    case -1004: return msg(kMsgReadFailed);
    case -1002: return msg(kMsgFileCreationFailed);
    case -1001: return msg(kMsgFileCantOpen);
    default: return std::to_string(code);
    }
}

bool EnoughSpaceForTransfer(TMainServices& services, const std::string& logDir) {
    if (sys::freeDiskSpace(logDir) >= kMinFreeBytes) return true;
    services.ShowMessageBox(kMsgLowDiskSpace, 0, msgbox::MB_OK | msgbox::MB_ICONWARNING);
    return false;
}

// Returns -1 when the dialog is left without OK, else the number of stored dives. The file limit
// is the room left below kMaxLogRows: once logRowCount reaches it, maxFiles is 0 and StartAllowed
// keeps Start disabled.
int RunDataTransfer(QWidget* owner, TTransferHost& host, int logRowCount) {
    std::vector<std::string> received;
    std::string watchName;
    std::uint32_t deviceId = 0;
    int kind = TFormProfRecv::KindNone;
    const int maxFiles = std::max(0, kMaxLogRows - std::max(0, logRowCount));
    TFormProfRecv dialog(owner, maxFiles, &received, &watchName, &deviceId, &kind, TFormProfRecv::ModeTransfer);
    dialog.SetStore(&host.Services, host.AddReceivedDive);
    // The intake reads the average water temperature through the dialog while it stands.
    struct WaterTempHook {
        TTransferHost& host;
        explicit WaterTempHook(TTransferHost& h) : host(h) {
            if (host.SetWaterTemp) host.SetWaterTemp(&TFormProfRecv::GetAverageWaterTemp);
        }
        ~WaterTempHook() {
            if (host.SetWaterTemp) host.SetWaterTemp({});
        }
    } waterTemp(host);

    // A cancel skips both the import and the summary message.
    if (dialogs::exec(dialog) != dialogs::mrOk) return -1;
    int stored = 0;
    if (!received.empty()) {
        // BeforeStoring and BeginWork run before the import; the destructor ends the work and then
        // runs AfterStoring, also when the import throws.
        struct StoringBracket {
            TTransferHost& host;
            explicit StoringBracket(TTransferHost& h) : host(h) {
                if (host.BeforeStoring) host.BeforeStoring();
                host.Services.BeginWork();
            }
            ~StoringBracket() {
                EndWorkFromGuard(host.Services, true);
                if (host.AfterStoring) host.AfterStoring();
            }
        } bracket(host);
        // The log display and the list rebuild are requested even when nothing was stored.
        auto imported = [&](int n) {
            stored = n;
            if (host.ShowLogDisplay) host.ShowLogDisplay();
            host.Services.RequestLogListRebuild();
        };
        switch (kind) {
        case TFormProfRecv::KindObexNx: imported(dialog.ImportProfilesNx(received, deviceId, watchName)); break;
        case TFormProfRecv::KindObex: imported(dialog.ImportProfiles(received, deviceId, watchName)); break;
        case TFormProfRecv::KindSerial: imported(dialog.ImportSerialLogs(received)); break;
        // A kind other than the three sources gets only a message, and nothing is stored.
        default:
            msgbox::show(LocaleText(kMsgInappropriateData), LocaleText(kMsgTransfer), msgbox::MB_OK, owner);
            break;
        }
    }
    // Comes before the count message: when dives were rejected, this reopens the dialog with their
    // error lines, and the count follows with "%d" replaced by the stored number.
    dialog.ShowNotStoredDives();
    msgbox::show(LocaleText(kMsgNewProfiles).replace(QStringLiteral("%d"), QString::number(stored)),
                 LocaleText(kMsgTransfer), msgbox::MB_OK, owner);
    return stored;
}

std::optional<std::uint32_t> ReadWatchIdentity(QWidget* owner) {
    std::uint32_t deviceId = 0;
    // A file limit of -1 and null outputs: only the id is wanted, and the other slots fall back to
    // the dialog's own members.
    TFormProfRecv dialog(owner, -1, nullptr, nullptr, &deviceId, nullptr, TFormProfRecv::ModeIdentity);
    if (dialogs::exec(dialog) != dialogs::mrOk) return std::nullopt;
    return deviceId;
}

} // namespace profrecv

// ---- the dialog ------------------------------------------------------------------------------

TFormProfRecv::TFormProfRecv(QWidget* owner, int maxFiles, std::vector<std::string>* received,
                             std::string* watchName, std::uint32_t* deviceId, int* resultKind, int mode)
    : QDialog(owner), received_(received ? received : &ownReceived_), watchName_(watchName ? watchName : &ownWatchName_),
      deviceId_(deviceId ? deviceId : &ownDeviceId_), resultKind_(resultKind ? resultKind : &ownResultKind_),
      maxFiles_(maxFiles), mode_(mode) {
    setObjectName(QStringLiteral("FormProfRecv"));
    if (_QuenCommonData) {
        QFont f = font();
        _QuenCommonData->ApplyFont(f);
        setFont(f);
    }
    Label1 = new QLabel(LocaleText(kMsgLabel1), this);
    Label2 = new QLabel(LocaleText(kMsgLabel2), this);
    Label3 = new QLabel(LocaleText(kMsgLabel3), this);
    CommunicateLog = new QPlainTextEdit(this);
    CommunicateLog->setObjectName(QStringLiteral("CommunicateLog"));
    CommunicateLog->setReadOnly(true);
    auto makeButton = [this](const char* name, int caption) {
        auto* b = new QPushButton(LocaleText(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnStart = makeButton("BtnStart", kMsgStart);
    BtnEnd = makeButton("BtnEnd", kMsgEnd);
    BtnInterface = makeButton("BtnInterface", kMsgInterface);
    BtnHelp = new QToolButton(this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnHelp->setText(LocaleText(kMsgHelp));
    setWindowTitle(LocaleText(kMsgTransfer));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(CommunicateLog);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnInterface);
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    buttons->addWidget(BtnStart);
    buttons->addWidget(BtnEnd);
    layout->addLayout(buttons);

    log_ = std::make_unique<TMemoLog>(CommunicateLog);
    // The outputs are reset here, so a caller's vector or name from an earlier run does not carry
    // into this one.
    received_->clear();
    *resultKind_ = KindNone;
    *deviceId_ = 0;
    watchName_->clear();

    // DeviceIrDA is 0, so a stored 0 maps to IrDA like any invalid value, while USB (1) and serial
    // (100) are kept; port_ stays 1-based and at least 1.
    device_ = get_prof_time("Config", "Device", kIni);
    if (device_ < 1 || device_ >= kDeviceMissing) device_ = DeviceIrDA;
    port_ = get_prof_int("Config", "Serial Port", 10, kIni);
    if (port_ < 1) port_ = 1;

    connect(BtnStart, &QPushButton::clicked, this, &TFormProfRecv::BtnStartClick);
    connect(BtnEnd, &QPushButton::clicked, this, &TFormProfRecv::BtnEndClick);
    connect(BtnInterface, &QPushButton::clicked, this, &TFormProfRecv::BtnInterfaceClick);
    connect(BtnHelp, &QToolButton::clicked, this, &TFormProfRecv::BtnHelpClick);
    BtnStart->setEnabled(StartAllowed());
}

TFormProfRecv::~TFormProfRecv() {
    if (_QuenCommonData) _QuenCommonData->CloseHelp();
}

void TFormProfRecv::SetStore(TMainServices* services, profrecv::AddDiveFn addDive) {
    services_ = services;
    addDive_ = std::move(addDive);
}

// Identity mode cannot read the id over the cable. A negative maxFiles_ means no limit; with
// maxFiles_ 3, Start turns off once three paths have been received.
bool TFormProfRecv::StartAllowed() const {
    if (mode_ == ModeIdentity && device_ == DeviceSerial) return false;
    return maxFiles_ < 0 || static_cast<long long>(received_->size()) < maxFiles_;
}

void TFormProfRecv::EnableButtons() {
    BtnStart->setEnabled(StartAllowed());
    BtnEnd->setEnabled(true);
    BtnHelp->setEnabled(true);
    // interfaceLocked_ is set by a completed serial capture and keeps the interface choice fixed
    // from then on.
    BtnInterface->setEnabled(!interfaceLocked_);
}

void TFormProfRecv::BtnStartClick() {
    // Clicks that arrive while messages are pumped during an attempt are ignored.
    if (attemptRunning_) return;
    BtnStart->setEnabled(false);
    BtnEnd->setEnabled(false);
    BtnInterface->setEnabled(false);
    BtnHelp->setEnabled(false);
    // The window keeps painting while the watch is awaited; clicks meanwhile meet disabled
    // buttons and are dropped, so none starts a second attempt afterwards.
    attemptRunning_ = true;
    // While OBEX waits, this hook keeps pumping messages, which is why the flag above and the
    // disabled buttons are needed.
    obx::setWaitHook([] { pump::pumpMessages(); });
    // A missing library surfaces as an exception; the dialog must stay closable.
    struct Reenable {
        TFormProfRecv* d;
        // Runs on every exit, exceptions included: it clears the hook, drops the flag and restores
        // the buttons for the current state.
        ~Reenable() {
            obx::setWaitHook({});
            d->attemptRunning_ = false;
            d->EnableButtons();
        }
    } reenable{this};
    if (device_ == DeviceIrDA || device_ == DeviceUsb) {
        RunObexExchange();
    } else if (device_ == DeviceSerial) {
        FindUsbCablePort();
        // The port is read again from the INI after the search, instead of using the value held
        // since construction or since the interface dialog.
        port_ = get_prof_int("Config", "Serial Port", 10, kIni);
        RunSerialCapture();
    } else if (_QuenCommonData) {
        // For a device that is neither OBEX nor serial, only the environment message appears.
        _QuenCommonData->ShowMessage(kMsgSpecifyEnvironment, kMsgProductName, this);
    }
}

// endResult_ becomes mrOk after a serial capture, so End then reports the captured log to
// RunDataTransfer.
void TFormProfRecv::BtnEndClick() { done(endResult_); }

void TFormProfRecv::reject() {
    // Escape and window close do nothing while an attempt is running.
    if (attemptRunning_) return;
    QDialog::reject();
}

void TFormProfRecv::BtnInterfaceClick() {
    // The serial choice is offered only in transfer mode; the chosen 0-based port item is kept
    // 1-based in port_.
    TFormProfIF f(this, port_, device_, mode_ == ModeTransfer);
    if (dialogs::exec(f) == dialogs::mrOk) {
        device_ = f.Device();
        port_ = f.PortIndex() + 1;
    }
    // In identity mode Start is set again here because the serial cable cannot read the id.
    if (mode_ == ModeIdentity) BtnStart->setEnabled(device_ != DeviceSerial);
}

void TFormProfRecv::BtnHelpClick() {
    if (_QuenCommonData) _QuenCommonData->ShowHelp(mode_ == ModeIdentity ? kHelpIdentity : kHelpTransfer);
}

void TFormProfRecv::FindUsbCablePort() { cableport::FindUsbCablePort(); }

void TFormProfRecv::LogError(int code) {
    log_->Add(msg(kMsgError) + profrecv::ErrorText(code));
    log_->Add("");
}

void TFormProfRecv::RunObexExchange() {
    obex_ = std::make_unique<TObexUnit>(static_cast<std::uint8_t>(device_), *log_);
    log_->Add(msg(kMsgStartConnecting));
    if (obex_->Connect() != obexunit::kOk) {
        obex_.reset();
        log_->Add(msg(kMsgError) + msg(kMsgConnectFailed));
        log_->Add("");
        return;
    }
    log_->Add(msg(kMsgConnected));
    int result = 0;
    try {
        result = FetchWatchFiles(*obex_);
    } catch (...) {
        // Destroying the unit aborts an open remote file and disconnects before the exception
        // moves on to the Reenable guard.
        obex_.reset();
        throw;
    }
    obex_->Disconnect();
    obex_.reset();
    // The connection is closed before the result is judged; only success closes the dialog with
    // mrOk, and an error leaves it open for another attempt.
    if (result < 0) {
        LogError(result);
        return;
    }
    log_->Add(msg(kMsgReceivingCompleted));
    log_->Add("");
    if (mode_ == ModeTransfer) msgbox::show(LocaleText(kMsgReceivingCompleted), windowTitle(), msgbox::MB_OK, this);
    done(dialogs::mrOk);
}

// Each step returns the first negative code it meets. The steps are device info, then, in transfer
// mode only, the user binding, the file list and each selected file, all saved in the work folder
// under their listed names.
int TFormProfRecv::FetchWatchFiles(TObexUnit& obex) {
    const std::string work = workFolder();
    log_->Add(msg(kMsgReceivingUserInfo));
    const std::string devInfoPath = work + "/" + kDevInfoFile;
    if (int r = obex.GetFile(devInfoPath, kRemoteDevInfo, -1); r < 0) return r;
    _DeviceInfo info{};
    if (int r = ostrane().proc<LoadDevInfoFn>("LoadDevInfo")(devInfoPath.c_str(), &info); r < 0) return r;
    // Model and id are copied out before FreeDeviceInfo releases the record's contents; a null
    // model code becomes empty.
    const std::string model = info.ModelCode ? info.ModelCode : "";
    const std::uint32_t watchId = info.WatchId;
    ostrane().proc<FreeDeviceInfoFn>("FreeDeviceInfo")(&info);
    *deviceId_ = watchId;
    *resultKind_ = model.starts_with(kNitroxModel) ? KindObexNx : KindObex;
    // Identity mode stops here with the id and the kind already set.
    if (mode_ == ModeIdentity) return 0;

    *watchName_ = BindWatchUser(watchId);

    log_->Add(msg(kMsgReceivingLogList));
    const std::string listPath = work + "/" + kFileListFile;
    if (int r = obex.GetFile(listPath, kRemoteFileList, -1); r < 0) return r;
    log_->Add(msg(kMsgStartReceivingLogs));
    fileList_.clear();
    if (int r = ostrane().proc<LoadFilelistFn>("LoadFilelist")(listPath.c_str(), &fileList_); r < 0) return r;

    // A path is appended only after its download succeeded, so after a failure the earlier files
    // stay listed even though the attempt reports an error.
    received_->clear();
    for (const profrecv::WatchFile& f : profrecv::SelectWatchFiles(fileList_, maxFiles_)) {
        log_->Add(f.Name);
        const std::string local = work + "/" + f.Name;
        if (int r = obex.GetFile(local, f.Name, f.Size); r < 0) return r;
        received_->push_back(local);
        pump::pumpMessages();
    }
    return 0;
}

// Returns the user name bound to the watch, or "" when the register already holds
// recong::kMaxCount entries or the user declines the dialog. A watch whose state is StateRename
// gets its name back without the dialog being shown.
std::string TFormProfRecv::BindWatchUser(std::uint32_t watchId) {
    TFormRecongAdd f(this, recong::WatchIdText(watchId), 0);
    const QString withoutName = LocaleText(kMsgWithoutWatchName);
    const unsigned flags = msgbox::MB_OK | msgbox::MB_ICONINFORMATION;
    if (f.Count() >= recong::kMaxCount) {
        msgbox::show(LocaleText(kMsgExceededMaxNumber) + withoutName, LocaleText(kMsgProductName), flags, this);
        return {};
    }
    if (f.State() == TFormRecongAdd::StateRename) return f.Name();
    if (dialogs::exec(f) == dialogs::mrOk) return f.Name();
    msgbox::show(withoutName, LocaleText(kMsgProductName), flags, this);
    return {};
}

void TFormProfRecv::RunSerialCapture() {
    const std::string work = workFolder();
    std::string path;
    // captureCounter_ keeps its value between attempts, so the search resumes at the last name
    // used. With quen0000.log and quen0001.log present and the counter at 0, quen0002.log is
    // chosen; a failed existence check counts as a free name.
    for (; captureCounter_ <= kMaxCaptureNumber; ++captureCounter_) {
        // Room for any int, so the name is never cut.
        char name[32];
        // %04d pads with zeros, so 7 gives quen0007.log.
        std::snprintf(name, sizeof name, "quen%04d.log", captureCounter_);
        path = work + "/" + name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) break;
    }
    if (captureCounter_ > kMaxCaptureNumber) {
        LogError(seriallog::kCannotCreate);
        return;
    }
    log_->Add(msg(kMsgStartConnecting));
    const int r = ReceiveSerialProfile(*log_, port_, path, serialTimings_);
    if (r < 0) {
        LogError(r);
        return;
    }
    // Unlike the OBEX path, the dialog stays open: the kind is set, the interface is locked and
    // End will return mrOk, and Start may capture further logs as long as StartAllowed permits.
    received_->push_back(path);
    *resultKind_ = KindSerial;
    log_->Add(msg(kMsgReceivingCompleted));
    log_->Add("");
    msgbox::show(LocaleText(kMsgReceivingCompleted), windowTitle(), msgbox::MB_OK, this);
    interfaceLocked_ = true;
    endResult_ = dialogs::mrOk;
}

// ---- storing ----------------------------------------------------------------------------------

std::optional<int> TFormProfRecv::GetAverageWaterTemp(int mode, int& flags, const std::string& path) {
    return profrecv::GetAverageWaterTemp(mode, flags, path);
}

int TFormProfRecv::ImportProfilesNx(const std::vector<std::string>& files, std::uint32_t watchId,
                                    const std::string& watchName) {
    // Without files, no library lookup happens and the count is 0.
    if (files.empty()) return 0;
    return ImportWith(ostrane().proc<LoadProfileFn>("LoadProfileNx"), files, watchId, watchName);
}

int TFormProfRecv::ImportProfiles(const std::vector<std::string>& files, std::uint32_t watchId,
                                  const std::string& watchName) {
    if (files.empty()) return 0;
    return ImportWith(ostrane().proc<LoadProfileFn>("LoadProfile"), files, watchId, watchName);
}

int TFormProfRecv::ImportWith(LoadProfileFn* reader, const std::vector<std::string>& files, std::uint32_t watchId,
                              const std::string& watchName) {
    ProfileInfo info{};
    int count = 0;
    // Progress values are int16, so counts above INT16_MAX stop at that value.
    if (services_) services_->SetProgressMax(static_cast<std::int16_t>(std::min<size_t>(files.size(), INT16_MAX)));
    for (size_t i = 0; i < files.size(); ++i) {
        if (services_) services_->SetProgressPosition(static_cast<std::int16_t>(std::min<size_t>(i + 1, INT16_MAX)));
        const std::string& path = files[i];
        // The test is a substring search over the whole path, not a suffix check; skipped files
        // still advance the progress.
        if (path.find(".scb") == std::string::npos && path.find(".skn") == std::string::npos) continue;
        char tmpPath[OSTRANE_MAX_PATH] = {};
        info.WatchID = watchId;
        // WatchID is set before the read for the reader, and again after it, so the stored record
        // carries the given id whatever the reader writes there.
        const int r = reader(path.c_str(), &info, tmpPath);
        info.WatchID = watchId;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (r < 0) {
            int text = 0;
            switch (r) {
            case -1004: text = kMsgReadFailed; break;
            case -1002: text = kMsgFileCreationFailed; break;
            case -1001: text = kMsgFileCantOpen; break;
            case -1005: text = kMsgSaveFailed; break;
            }
            const QString shown = (text ? LocaleText(text) : QString::number(r)) + QStringLiteral(" [") +
                                  QString::fromStdString(path) + QStringLiteral("]");
            msgbox::show(shown, LocaleText(kMsgTransfer), msgbox::MB_OK, nullptr);
            // The first failed read stops the import after its message; the dives stored until
            // then are still counted.
            return count;
        }
        // The last byte is forced to 0 so the path is terminated whatever the reader wrote.
        tmpPath[OSTRANE_MAX_PATH - 1] = '\0';
        if (addDive_) {
            const IntakeResult stored = addDive_(info, tmpPath, watchName, r);
            if (stored == IntakeResult::Stored) ++count;
            else LogNotStored(info, stored);
        }
        pump::pumpMessages();
    }
    return count;
}

int TFormProfRecv::ImportSerialLogs(const std::vector<std::string>& files) {
    if (!services_) return 0;
    auto add = [this](const ProfileInfo& info, const std::string& path) {
        if (!addDive_) return 0;
        // Serial logs carry no watch name, and the constant 1 takes the place of the reader
        // result.
        const IntakeResult stored = addDive_(info, path, std::string(), 1);
        if (stored == IntakeResult::Stored) return 1;
        LogNotStored(info, stored);
        return 0;
    };
    return seriallog::ImportSerialLogs(files, *services_, add, pump::pumpMessages);
}

void TFormProfRecv::LogNotStored(const ProfileInfo& info, IntakeResult result) {
    int reason = 0;
    switch (result) {
    case IntakeResult::Stored:
    // Duplicates are skipped silently and do not count as failures.
    case IntakeResult::Duplicate: return;
    case IntakeResult::BookFull: reason = kMsgLogRegisterFull; break;
    case IntakeResult::FolderFailed: reason = kMsgFileCreationFailed; break;
    case IntakeResult::ProfileUnreadable: reason = kMsgReadFailed; break;
    case IntakeResult::RowFailed: reason = kMsgSaveDataFailed; break;
    }
    ++notStored_;
    // The record is packed: its times are read by value.
    const TDateTime date = info.Date, entry = info.EntryTime;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    db::DecodeDate(date, year, month, day);
    db::DecodeTime(entry, hour, minute, second, msec);
    // Hours and minutes are zero-padded and seconds are dropped, so 7 h 5 min shows as "07:05".
    const QString when = FormatShortDate(QDate(year, month, day)) +
                         QStringLiteral(" %1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    log_->Add(msg(kMsgError) + when.toStdString() + " : " + msg(reason));
}

// Runs the dialog again modally after the import, with only End and Help usable, so the memo
// listing the rejected dives stays on screen until End.
void TFormProfRecv::ShowNotStoredDives() {
    if (notStored_ == 0) return;
    log_->Add("");
    BtnStart->setEnabled(false);
    BtnInterface->setEnabled(false);
    BtnEnd->setEnabled(true);
    BtnHelp->setEnabled(true);
    dialogs::exec(*this);
}
