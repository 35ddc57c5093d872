#pragma once
// A Work folder with one dive in it, read back through the exported readers.
#include "WatchFiles.h"
#include "ostrane/Ostrane.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace ostranetest {

struct ReadResult {
    int result = 0;
    ProfileInfo info{};
    std::string tmpPath;  // what the reader put into its path buffer
    std::string text;     // the profile text at that path ("" when missing)
};

class ProfileFolder : public testsupport::TempFolderTest {
protected:
    static constexpr std::uint32_t kWatchId = 0x1234ABCD;

    std::string work = folders.makeDir("Work");

    std::string path(const std::string& name) const { return work + "/" + name; }

    void writeDive(const LogHeader& header, const std::string& samples, bool nitrox = false) {
        testsupport::writeFile(path("LOG0001.SCB"), nitrox ? header.bytesNx() : header.bytes());
        testsupport::writeFile(path(header.sampleName), samples);
    }

    ReadResult read(bool nitrox = false, const std::string& logName = "LOG0001.SCB") const {
        ReadResult r;
        std::memset(&r.info, 0, sizeof r.info);
        r.info.WatchID = kWatchId;
        char buffer[OSTRANE_MAX_PATH] = {};
        const std::string log = path(logName);
        r.result = nitrox ? LoadProfileNx(log.c_str(), &r.info, buffer) : LoadProfile(log.c_str(), &r.info, buffer);
        r.tmpPath = std::string(buffer, strnlen(buffer, sizeof buffer));
        if (!r.tmpPath.empty()) r.text = testsupport::readFile(r.tmpPath);
        return r;
    }

    // The sample blocks: what follows the header line and its empty line.
    static std::string body(const std::string& text) {
        size_t at = text.find("\r\n\r\n");
        return at == std::string::npos ? "<no header line>" : text.substr(at + 4);
    }

    static std::string headerLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

    // Every file under the test's root, relative to it.
    std::set<std::string> allFiles() const {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folders.root()))
            out.insert(std::filesystem::relative(e.path(), folders.root()).string());
        return out;
    }
};

} // namespace ostranetest
