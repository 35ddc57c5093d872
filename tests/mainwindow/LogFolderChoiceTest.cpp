// The log folder a start chooses, told apart from whether folders are made: the read ahead
// looks only for folders that are there, the start makes them, and both choose alike.
#include "morvane/mainwindow/LogFolderChoice.h"

#include <gtest/gtest.h>

#include <set>

TEST(LogFolderChoiceTest, TheConfiguredFolderElseTheTopFoldersLogAndWhatIsKept) {
    const std::string top = "/top/";
    struct Case {
        const char* configured;
        std::set<std::string> there; // folders that can be had
        bool ok;
        const char* folder;
        const char* kept;
    };
    const Case cases[] = {
        {"", {"/top/Log/"}, true, "/top/Log/", ""},
        {"", {}, false, "", ""},
        {"/book/", {"/book/", "/top/Log/"}, true, "/book/", ""},
        {"/book/", {"/book/"}, true, "/book/", ""},
        {"/book/", {"/top/Log/"}, true, "/top/Log/", "/book/"}, // a drive not mounted for now
        {"/book", {"/top/Log/"}, true, "/top/Log/", "/book"},
        {"/top/Log", {"/top/Log/"}, true, "/top/Log/", ""},     // the fallback itself, spelt without '/'
        {"/book/", {}, false, "", ""},
    };
    for (const Case& c : cases) {
        const std::string what = std::string("configured '") + c.configured + "'";
        std::vector<std::string> asked;
        const auto have = [&](const std::string& folder) {
            asked.push_back(folder);
            return c.there.count(folder) > 0;
        };
        const TLogFolderChoice choice = ChooseLogFolder(top, c.configured, have);
        EXPECT_EQ(choice.ok, c.ok) << what;
        if (c.ok) {
            EXPECT_EQ(choice.folder, c.folder) << what;
        }
        EXPECT_EQ(choice.kept, c.kept) << what;
        EXPECT_EQ(choice.wanted, std::string(*c.configured ? c.configured : "/top/Log/")) << what;
        // The configured folder is asked for first and made before the fallback is.
        ASSERT_FALSE(asked.empty()) << what;
        EXPECT_EQ(asked.front(), choice.wanted) << what;
    }
}
