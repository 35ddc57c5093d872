// The dive-log readers: one log file and the sample file it names become a ProfileInfo and a
// profile text beside the log file.
#include "ostrane/Ostrane.h"

#include "ostrane/FileIo.h"
#include "ostrane/LogHeader.h"
#include "ostrane/ProfileText.h"
#include "ostrane/SampleDecoder.h"

#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

using namespace ostrane;

enum class Generation { Older, Nitrox };

int loadProfile(Generation generation, const std::string& logPath, ProfileInfo& info, char* tmpPathOut) {
    const bool nitrox = generation == Generation::Nitrox;
    const std::string folder = folderOf(logPath);
    LogHeader header{};
    {
        File log = openForRead(logPath);
        if (!log) return OSTRANE_CANNOT_OPEN;
        int r = nitrox ? ReadLogHeaderNx(log.get(), header) : ReadLogHeader(log.get(), header);
        if (r != OSTRANE_OK) return r;
    }

    // The name comes from the watch: it may only name a file beside the log file.
    const std::string name = sys::fromAnsi(header.sampleName);
    if (!sys::isBareName(name)) return OSTRANE_BAD_FILE;
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);

    std::lock_guard<std::mutex> lock(sampleListsLock());
    SampleLists& samples = sampleLists();
    {
        const auto samplePath = sys::findNoCase(folder, name);
        File sampleFile = samplePath ? openForRead(*samplePath) : nullptr;
        if (!sampleFile) return OSTRANE_CANNOT_OPEN;
        int r = DecodeProfileSamples(sampleFile.get(), samples);
        if (r != OSTRANE_OK) return r;
    }

    if (!ClampLogHeader(header)) return OSTRANE_BAD_FILE;
    // The caller's buffer holds the path of the text: a longer one cannot be handed back.
    const std::string tmpPath = joinPath(folder, base + ".tmp");
    if (tmpPath.size() >= OSTRANE_MAX_PATH) return OSTRANE_CANNOT_CREATE;
    if (nitrox)
        FillProfileInfoNx(header, info);
    else
        FillProfileInfo(header, info);

    std::memcpy(tmpPathOut, tmpPath.c_str(), tmpPath.size() + 1);
    const std::string text =
        nitrox ? WriteProfileTextNx(header, info, samples) : WriteProfileText(header, info, samples);
    int r = replaceFile(tmpPath, text);
    if (r != OSTRANE_OK) return r;
    return samples.temp.empty() ? 0 : 1;
}

int guardedLoad(Generation generation, const char* logPath, ProfileInfo* info, char* tmpPathOut) {
    if (!logPath || !info || !tmpPathOut) return OSTRANE_CANNOT_OPEN;
    return noThrow(OSTRANE_BAD_FILE, [&] { return loadProfile(generation, logPath, *info, tmpPathOut); });
}

} // namespace

MORVANE_EXPORT int LoadProfile(const char* logPath, ProfileInfo* info, char* tmpPathOut) {
    return guardedLoad(Generation::Older, logPath, info, tmpPathOut);
}

MORVANE_EXPORT int LoadProfileNx(const char* logPath, ProfileInfo* info, char* tmpPathOut) {
    return guardedLoad(Generation::Nitrox, logPath, info, tmpPathOut);
}
