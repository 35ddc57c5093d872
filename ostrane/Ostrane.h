#pragma once
// libOstrane.so: readers (and two writers) of the data files a watch hands over: the
// device information "devinfo.bin", the file list "filelist.dat", the dive logs with their
// sample streams (both watch generations), the time-sync file, the system-configuration block
// and plain line lists such as "DIVER.LST".
//
// The main program binds the library by name on first use (sys::DelayLoad); the *Fn aliases
// below are the types to bind with. Every function reports through its result alone and never
// throws; the library shows nothing itself (LoadSystemCfg hands its box to the caller's
// handler). Every file it reads may come from a watch and is treated as hostile: lengths,
// counts and names are checked before use.
//
// Paths are the program's own path text (UTF-8, "/" separators). Names and texts read from
// the files are in the ANSI code page on disk and UTF-8 here. Every buffer, record and string
// list belongs to the caller, except the four texts of _DeviceInfo, which the library
// allocates with malloc: release them with FreeDeviceInfo (or free).
//
// The dive-log readers share one set of sample lists in the process; calls are serialised
// inside the library, so two threads may call it but never run a decode at once.
#include "platform/sys/Export.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// Result codes.
#define OSTRANE_OK 0
#define OSTRANE_CANNOT_OPEN (-1001)    // a file to read cannot be opened
#define OSTRANE_CANNOT_CREATE (-1002)  // a file to write cannot be created
#define OSTRANE_BAD_FILE (-1004)       // a read error, or a file short, cut or malformed
#define OSTRANE_WRITE_FAILED (-1005)   // a write failed
#define OSTRANE_TSYNC_FAILED (-5202)   // the time-sync file was refused

// Size of the caller's buffer that receives the path of a profile text, terminator included.
#define OSTRANE_MAX_PATH 260

// ---- Device information and file list --------------------------------------------------

// The watch's identity as read from "devinfo.bin". The texts are malloc'ed by LoadDevInfo.
struct _DeviceInfo {
    char* InfoText;       // text at offset 8
    char* ModelCode;      // text at offset 20; a Nitrox watch's begins with "K384"
    char* CodeHex;        // bytes 32 to 35 as eight upper-case hexadecimal digits, file order
    char* WatchIdHex;     // the watch ID as eight upper-case hexadecimal digits
    std::uint32_t WatchId;
};

// Fills info from the 46-byte device-information file (a longer file is read to byte 46).
// 0; -1001 cannot open; -1004 read error or fewer than 46 bytes. info is written only on
// success, and its previous texts are not freed: free them first.
MORVANE_EXPORT int LoadDevInfo(const char* path, _DeviceInfo* info);
// Frees the four texts of info and sets them to null. A null info does nothing.
MORVANE_EXPORT void FreeDeviceInfo(_DeviceInfo* info);

// Clears list and appends two entries per file of "filelist.dat": the name, then its size as
// unsigned decimal text. Names are returned as they stand in the file (only converted from the
// code page): the caller checks them before it uses one as a file name.
// 0 read to the end (a name length of 0 ends the list); -1001 cannot open (list untouched);
// -1004 a record cut short, a read error, or more than 65536 records (the pairs read before stay).
MORVANE_EXPORT int LoadFilelist(const char* path, std::vector<std::string>* list);

// ---- Dive logs ----------------------------------------------------------------------------

using TDateTime = double;  // days since 1899-12-30; the fraction is the time of day

// The summary of one dive: 96 bytes, byte-packed, little-endian, as it crosses into the program.
#pragma pack(push, 1)
struct ProfileInfo {
    std::uint32_t WatchID;     // set by the caller; the readers never change it
    std::int32_t Attr;         // header flag byte 0 + 256 x flag byte 1
    std::int32_t Mode;         // 1 metric, 2 imperial
    std::int32_t DiveType;     // 0 scuba, 1 skin dive
    std::int32_t Nx;           // 1 Nitrox (LoadProfileNx, scuba only), else 0
    std::int32_t HighlandDive; // 1 high-altitude dive (LoadProfileNx), else 0
    std::int32_t DiveNo;
    TDateTime Date;
    std::int32_t TodayNO;
    TDateTime EntryTime;
    TDateTime SurfTime;
    TDateTime DiveTime;
    TDateTime RestTime;
    TDateTime Decompression;
    std::int32_t MaxDepth;     // metric: tenths of a metre; imperial: feet
    std::int32_t MinWater;     // metric: tenths of a degree Celsius; imperial: degrees Fahrenheit
    std::int32_t AveDepth;     // as MaxDepth; bit 15 is a flag kept with the value
    std::int32_t O2Percent;    // LoadProfileNx only, else 0
};
#pragma pack(pop)
static_assert(std::endian::native == std::endian::little);
static_assert(std::is_standard_layout_v<ProfileInfo> && std::is_trivially_copyable_v<ProfileInfo>);
static_assert(sizeof(ProfileInfo) == 96);
static_assert(offsetof(ProfileInfo, WatchID) == 0);
static_assert(offsetof(ProfileInfo, Attr) == 4);
static_assert(offsetof(ProfileInfo, Mode) == 8);
static_assert(offsetof(ProfileInfo, DiveType) == 12);
static_assert(offsetof(ProfileInfo, Nx) == 16);
static_assert(offsetof(ProfileInfo, HighlandDive) == 20);
static_assert(offsetof(ProfileInfo, DiveNo) == 24);
static_assert(offsetof(ProfileInfo, Date) == 28);
static_assert(offsetof(ProfileInfo, TodayNO) == 36);
static_assert(offsetof(ProfileInfo, EntryTime) == 40);
static_assert(offsetof(ProfileInfo, SurfTime) == 48);
static_assert(offsetof(ProfileInfo, DiveTime) == 56);
static_assert(offsetof(ProfileInfo, RestTime) == 64);
static_assert(offsetof(ProfileInfo, Decompression) == 72);
static_assert(offsetof(ProfileInfo, MaxDepth) == 80);
static_assert(offsetof(ProfileInfo, MinWater) == 84);
static_assert(offsetof(ProfileInfo, AveDepth) == 88);
static_assert(offsetof(ProfileInfo, O2Percent) == 92);

// Reads one dive: the log file at logPath (LoadProfile: 30-byte header of the older watches;
// LoadProfileNx: 44-byte header of the Nitrox watches) and the sample file it names, which
// must be a bare name in the log file's folder. Fills info (all but WatchID) and writes the
// profile text beside the log file, named after the sample file with ".tmp"; its path goes to
// tmpPathOut (OSTRANE_MAX_PATH bytes).
//   1  done, the dive has temperature samples      0  done, no temperature samples
//   -1001  the log or the sample file cannot be opened
//   -1004  a short header, a sample-file name that is not a bare name, a date with year, month
//          or day 0, a cut or unreadable sample stream, more than a day of samples
//   -1002  the profile text cannot be created, or its path does not fit tmpPathOut
//   -1005  a write to the profile text failed
// Before the profile text is started, a failure leaves info and tmpPathOut untouched; the
// profile text is never left half-written.
MORVANE_EXPORT int LoadProfile(const char* logPath, ProfileInfo* info, char* tmpPathOut);
MORVANE_EXPORT int LoadProfileNx(const char* logPath, ProfileInfo* info, char* tmpPathOut);

// ---- System configuration, time sync, line lists ----------------------------------------------

#define OSTRANE_SYSTEM_CFG_SIZE 79

// Shows a box with an OK button and no owner window. Texts are UTF-8.
using OstraneBoxHandler = void (*)(const char* text, const char* caption, void* context);
// Installs the handler through which LoadSystemCfg shows its box; null shows nothing.
MORVANE_EXPORT void SetSystemCfgBoxHandler(OstraneBoxHandler handler, void* context);

// Reads the 79-byte block (zeroed first; on a short read it keeps what was read). On success
// shows the box "DLL" with bytes 20, 21, 22 in decimal and the block's address in hexadecimal.
// 0; -1001 cannot open; -1004 read error or fewer than 79 bytes.
MORVANE_EXPORT int LoadSystemCfg(const char* path, unsigned char* block);
// Writes the 79-byte block (note the order of the arguments). 0; -1002; -1005.
MORVANE_EXPORT int SaveSystemCfg(const unsigned char* block, const char* path);

// The platform's broken-down clock time.
struct SYSTEMTIME {
    std::uint16_t wYear;
    std::uint16_t wMonth;
    std::uint16_t wDayOfWeek;
    std::uint16_t wDay;
    std::uint16_t wHour;
    std::uint16_t wMinute;
    std::uint16_t wSecond;
    std::uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// Reads the watch's 93-byte time-sync file through the time-sync library: the watch's clock
// and its offset. 0; -1001; -1004 read error or fewer than 93 bytes; -5202 refused.
// time and offset are written only on success.
MORVANE_EXPORT int LoadTimesync(const char* path, SYSTEMTIME* time, int* offset);

// Clears list and reads the text file into it, one entry per line (CR LF or LF), keeping at
// most maxLines entries, the first ones. A missing file gives an empty list. Always 0.
MORVANE_EXPORT int LoadLineData(const char* path, int maxLines, std::vector<std::string>* list);
// Writes the entries with index 0 to maxIndex (so maxIndex + 1 of them), each ended by CR LF.
// 0; -1002 cannot create; -1005 write error (the file is then left as it was).
MORVANE_EXPORT int SaveLineData(const char* path, int maxIndex, const std::vector<std::string>* list);

// The types to bind the entry points with.
using LoadDevInfoFn = int(const char*, _DeviceInfo*);
using FreeDeviceInfoFn = void(_DeviceInfo*);
using LoadFilelistFn = int(const char*, std::vector<std::string>*);
using LoadProfileFn = int(const char*, ProfileInfo*, char*);
using SetSystemCfgBoxHandlerFn = void(OstraneBoxHandler, void*);
using LoadSystemCfgFn = int(const char*, unsigned char*);
using SaveSystemCfgFn = int(const unsigned char*, const char*);
using LoadTimesyncFn = int(const char*, SYSTEMTIME*, int*);
using LoadLineDataFn = int(const char*, int, std::vector<std::string>*);
using SaveLineDataFn = int(const char*, int, const std::vector<std::string>*);
