#pragma once
// Temporary Windows and program folders, a chosen user language (the library takes its code
// page from it), and the machine settings that name the top and log folders.
#include "pellivar/Pellivar.h"
#include "platform/sys/IniFile.h"
#include "support/DesktopLanguage.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pellivartest {

class PellivarTest : public testsupport::TempFolderTest {
protected:
    std::string machineIni() const { return folders.windowsDir() + "/QUENTARO.INI"; }
    std::string top() const { return folders.programDir(); }
    std::string logFolder() const { return folders.programDir() + "/Log"; }
    std::string userCnf() const { return top() + "/USERCONF/USER.CNF"; }

    // Generation 4 with the top and log folders, both created.
    void configure() {
        testsupport::writeFile(machineIni(),
                               "[Config]\r\nVersion=4\r\nNx Top Dir=" + top() + "/\r\nNx Log Dir=" + logFolder() + "\r\n");
        std::filesystem::create_directories(top() + "/USERCONF");
        std::filesystem::create_directories(logFolder());
    }

    static std::string getString(const char* section, const char* key, const std::string& file, int size = 300) {
        char buf[300] = {};
        get_prof_string(section, key, file.c_str(), size, buf);
        return buf;
    }

    testsupport::DesktopLanguage language{testsupport::kEnglish};
};

} // namespace pellivartest
