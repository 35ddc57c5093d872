/*
 * Collects the folders an export must not write into: the given log folder first, then the open
 * common-data record's non-empty log, work and user-configuration folders.
 */
#include "morvane/transfer/ExportTarget.h"

#include "common/Qncommon.h"

namespace exchange {

std::vector<std::string> LogBookFolders(const std::string& logDir) {
    std::vector<std::string> folders;
    if (!logDir.empty()) folders.push_back(logDir);
    if (_QuenCommonData) {
        for (const std::string* f :
             {&_QuenCommonData->LogFolder, &_QuenCommonData->WorkFolder, &_QuenCommonData->UserConfFolder})
            if (!f->empty()) folders.push_back(*f);
    }
    return folders;
}

} // namespace exchange
