#include "morvane/mainwindow/LogFolderChoice.h"

#include "common/Localestring.h"
#include "morvane/core/LogBook.h"
#include "platform/db/ReadAhead.h"
#include "platform/sys/Locale.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

} // namespace

TLogFolderChoice ChooseLogFolder(const std::string& topDir, const std::string& configured,
                                 const std::function<bool(const std::string&)>& have) {
    TLogFolderChoice choice;
    const std::string fallback = topDir + "Log/";
    choice.wanted = configured.empty() ? fallback : configured;
    // Asked before the folder is had, so that none is made inside a refused folder, and after,
    // since the program's folders may be made only by having it.
    const auto refused = [&] {
        if (!configured.empty()) choice.refusal = RefusedLogFolder(configured, topDir);
        return choice.refusal != TLogFolderRefusal::None;
    };
    bool own = refused();
    if (!own && have(choice.wanted) && !(own = refused())) {
        choice.ok = true;
        choice.folder = choice.wanted;
        return choice;
    }
    if (!have(fallback)) return choice;
    if (!own && !configured.empty() && withSlash(configured) != fallback) choice.kept = configured;
    choice.ok = true;
    choice.folder = fallback;
    return choice;
}

std::string RefusedBookText(const std::string& folder, TLogFolderRefusal refusal) {
    const CLocaleString fallback(sys::userLocaleId());
    const CLocaleString& locale = AppLocale ? *AppLocale : fallback;
    std::string text = locale.GetString(catalogue::Added::LogBookNotOpened);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, folder);
    // The refusal's reason without the settings dialog's line that asks for another folder.
    const std::string why = locale.GetString(LogFolderRefusalText(refusal));
    return text + "\n" + why.substr(0, why.find('\n'));
}

std::vector<db::TReadAhead> ReadAheadLogBook(const std::string& topDir, const std::string& configured) {
    std::vector<db::TReadAhead> reads;
    try {
        const TLogFolderChoice choice = ChooseLogFolder(topDir, configured, [](const std::string& folder) {
            std::error_code ec;
            return fs::is_directory(folder, ec);
        });
        if (!choice.ok) return reads;
        for (const char* name : {logbook::kLogTableName, logbook::kTripTableName})
            reads.emplace_back(withSlash(choice.folder) + name);
    } catch (...) {
        // The open reads the tables itself.
    }
    return reads;
}
