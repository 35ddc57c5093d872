/*
 * Reads and writes the diver name list, one name a line, converting between UTF-8 and the ANSI
 * code page through sys and stopping at MaxNames.
 */
#include "morvane/editors/DiverList.h"

#include "morvane/formats/ListTextFile.h"
#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"

namespace diverlist {

int Read(const std::string& dir, std::vector<std::string>& names) {
    names.clear();
    const auto path = sys::findNoCase(dir, FileName);
    if (!path) return 0;
    listfile::LineReader reader;
    if (reader.Open(*path) != 0) return listfile::OpenFailed;
    std::string line;
    // The cap is checked before each read, so at most MaxNames lines are consumed.
    while (static_cast<int>(names.size()) < MaxNames) {
        const int r = reader.Next(line);
        if (r < 0) return listfile::ReadFailed;
        if (r == 0) break;
        names.push_back(sys::fromAnsi(line));
    }
    return 0;
}

int Write(const std::string& dir, const std::vector<std::string>& names) {
    std::string bytes;
    int written = 0;
    for (const std::string& name : names) {
        // Names past MaxNames are dropped without an error.
        if (written++ >= MaxNames) break;
        // A line break inside a name would split it into two names on the next reading.
        std::string one = sys::toAnsi(name);
        for (char& c : one)
            if (c == '\r' || c == '\n') c = ' ';
        bytes += one + "\r\n";
    }
    return listfile::ReplaceFile(dir, FileName, bytes);
}

} // namespace diverlist
