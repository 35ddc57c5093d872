#pragma once
// The one-time take-over of an older product generation's user settings: which installation
// is there, and how its copied "USER.CNF" and point list are brought up to date. Free of
// widgets; TMainForm::ConvertEnvironment asks the user and copies the folder.
#include "morvane/mainwindow/KeptFolder.h"

#include <array>
#include <functional>
#include <string>

namespace envconvert {

// [Config] of "QUENTARO.INI": the tag that records the question as settled.
inline constexpr const char* kTagKey = "Env Convert Nx";
inline constexpr const char* kSettledTag = "QTNx";

inline constexpr int kMsgAskCopy = 629;       // copy the user settings of %s to %s?
inline constexpr int kMsgAskAgain = 630;      // "Do you show this message next time?"
inline constexpr int kMsgCopyFailed = 626;    // "Failed in transferring "General Preferences"."
inline constexpr int kMsgCopyDone = 627;      // "Transfer completed."
inline constexpr int kMsgCaption = 438;       // "Copying user setting"

struct OlderGeneration {
    const char* dirKey;      // [Config] key of its folder
    const char* programFile; // proves the installation
    const char* productName;
    const char* tag;         // written after a take-over
};

// In the order they are tried; the last one keeps its place names in "LOCA.LST".
inline constexpr std::array<OlderGeneration, 3> kOlderGenerations{{
    {"TQ Top Dir", "QuentaroGraph2001.exe", "QuentaroGraph 2001", "QT2001 --> QTNx"},
    {"ZQ Top Dir", "QuentaroGraph2V21.exe", "QuentaroGraph 2V21", "QT2V21 --> QTNx"},
    {"Top Dir", "Quentaro.exe", "QuentaroGraph 2", "QT2 --> QTNx"},
}};
inline constexpr int kOldestGeneration = 2;

// Settled: the tag's last four characters are "QTNx" in any letter case.
bool IsSettled(const std::string& tag);

// The machine settings file's [Config] keys, read and written directly (missing: `def`).
std::string ReadMachineKey(const std::string& key, const std::string& def);
bool WriteMachineKey(const std::string& key, const std::string& value);

// The folder a generation's key names (the key's value cut to 259 bytes, missing: "QTNx"), with
// a trailing '/'; empty when the key is empty.
std::string GenerationFolder(const std::string& keyValue);
// The first generation whose folder holds its program file, or -1; `folder` gets its folder.
int FindOlderGeneration(const std::function<std::string(const char* key)>& readKey, std::string& folder);

// The copied "USER.CNF": the list-column keys of [Default] go, and [Measure] "Preaaure" of the
// old file (default "Kg/cm2") becomes "Pressure". False when the file cannot be written.
bool AdjustUserCnf(const std::string& newUserConfDir, const std::string& oldUserConfDir);

// "LOCA.LST" in `userConfDir` becomes "POINT.LST" with "," after every line. False when there
// is no "LOCA.LST" or the new list cannot be written (the old one then stays).
bool ConvertPointList(const std::string& userConfDir);

// Whether `folder` holds a file of its own (the copy fails without one).
bool HoldsFiles(const std::string& folder);

} // namespace envconvert
