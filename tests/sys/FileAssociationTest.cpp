// The program the desktop opens a file type with, by the freedesktop.org association files in
// folders the test makes (the XDG variables point at them).
#include "platform/sys/gui/FileAssociation.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

constexpr const char* kType = "video/x-msvideo";

class FileAssociationTest : public testsupport::TempFolderTest {
protected:
    // Each XDG variable is saved first, as nullopt when unset, so TearDown can restore it or unset
    // it. The lookup then sees only folders this fixture creates.
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                 "XDG_CURRENT_DESKTOP"}) {
            const char* v = std::getenv(name);
            saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        // config becomes XDG_CONFIG_HOME, data becomes XDG_DATA_HOME, and system becomes the only
        // XDG_DATA_DIRS entry. XDG_CONFIG_DIRS names a folder that is never created, so no list is
        // read from there.
        config = folders.makeDir("config");
        data = folders.makeDir("data");
        // The desktop name "Reef" set below is what makes reef-mimeapps.list count as the
        // desktop's own list in DefaultsComeFirstAndRemovalsHide.
        system = folders.makeDir("system");
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folders.root() + "/no-config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
        ::setenv("XDG_CURRENT_DESKTOP", "Reef", 1);
    }
    // This restores or unsets exactly the saved variables, so later tests in the same process see
    // the original environment.
    void TearDown() override {
        for (const auto& [name, v] : saved) {
            if (v) ::setenv(name.c_str(), v->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    // An installed entry in the system's applications folder.
    void install(const std::string& id, const std::string& mimeTypes, bool hidden = false) {
        // The entry declares the given semicolon-separated MimeType list. When hidden is true it
        // also gets Hidden=true, which the lookup must skip.
        testsupport::writeFile(system + "/applications/" + id,
                               "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=player %f\nMimeType=" +
                                   mimeTypes + "\n" + (hidden ? "Hidden=true\n" : ""));
    }
    void list(const std::string& path, const std::string& text) { testsupport::writeFile(path, text); }
    // An empty string means no program was found for kType.
    std::string lookup() const { return shell::associatedApplicationOfType(kType).toStdString(); }

    std::map<std::string, std::optional<std::string>> saved;
    std::string config, data, system;
};

TEST_F(FileAssociationTest, NoProgramWhereTheDesktopKnowsNone) {
    EXPECT_EQ(lookup(), "");
    install("viewer.desktop", "image/png;");
    EXPECT_EQ(lookup(), "") << "a program for another type";
    // This entry declares kType, yet Hidden=true keeps it out of the result.
    install("ghost.desktop", std::string(kType) + ";", true);
    EXPECT_EQ(lookup(), "") << "a hidden entry";
}

TEST_F(FileAssociationTest, AnEntryThatDeclaresTheTypeOpensIt) {
    install("player.desktop", "video/mp4;" + std::string(kType) + ";");
    EXPECT_EQ(lookup(), "player.desktop");
}

TEST_F(FileAssociationTest, DefaultsComeFirstAndRemovalsHide) {
    install("player.desktop", std::string(kType) + ";");
    install("other.desktop", std::string(kType) + ";");
    // missing.desktop is not installed, so the lookup passes over it to the next default listed.
    list(config + "/mimeapps.list", "[Default Applications]\n" + std::string(kType) + "=missing.desktop;other.desktop;\n");
    EXPECT_EQ(lookup(), "other.desktop") << "the first default that is installed";

    // This list sits in the same folder as mimeapps.list but is read first, so its default
    // replaces other.desktop.
    list(config + "/reef-mimeapps.list", "[Default Applications]\n" + std::string(kType) + "=player.desktop\n");
    EXPECT_EQ(lookup(), "player.desktop") << "the desktop's own list is read first";

    list(config + "/reef-mimeapps.list", "");
    // Both entries still declare kType, but a removal in the config list hides both of them.
    list(config + "/mimeapps.list", "[Removed Associations]\n" + std::string(kType) + "=player.desktop;other.desktop;\n");
    EXPECT_EQ(lookup(), "");
    // This adds an association in the data folder's list, but the XDG_CONFIG_HOME list outranks
    // it, so the removal still applies.
    list(data + "/applications/mimeapps.list", "[Added Associations]\n" + std::string(kType) + "=player.desktop;\n");
    EXPECT_EQ(lookup(), "") << "a removal in a more important list wins";
    list(config + "/mimeapps.list", "");
    // With the removal emptied, the result is player.desktop, the entry named by the Added
    // Associations line.
    EXPECT_EQ(lookup(), "player.desktop");
}

} // namespace
