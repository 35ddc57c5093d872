/*
 * Checks how the list files in a user configuration folder become editor choices. LocationNames
 * reads location names from Point.lst, and PointListFor opens the file named for a chosen
 * location. UserItemNames and UserEntryListFor do the same from USERDEF.LST, with USERCOMN.LST's
 * entries appended. Each test writes its files into the folder SetUp makes, and missing files
 * yield empty lists.
 */
#include "morvane/editors/LogEditLists.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

using namespace logedit;
using testsupport::writeFile;

namespace {

using Strings = std::vector<std::string>;

class LogEditListsTest : public testsupport::TempFolderTest {
protected:
    // The trailing slash lets tests build paths as dir + name, and the list functions are given
    // the folder in this form.
    void SetUp() override { dir = folders.makeDir("USERCONF") + "/"; }
    std::string dir;
};

TEST_F(LogEditListsTest, LocationsAndTheirSites) {
    writeFile(dir + "Point.lst", "Reef,P1.LST\r\nno comma\r\nBay,Far,P2.LST\r\nEscape,../x.lst\r\n");
    writeFile(dir + "P1.LST", "Reef\r\nNorth Wall\r\nSouth Wall\r\n");
    const Strings locations = LocationNames(dir);
    // A line with no comma keeps its place as an empty name. Only the last comma splits a line, so
    // "Bay,Far,P2.LST" gives "Bay,Far".
    EXPECT_EQ(locations, (Strings{"Reef", "", "Bay,Far", "Escape"}));
    // The lookup ignores case, and the content file's first line, which repeats the location name,
    // is dropped.
    EXPECT_EQ(PointListFor(dir, locations, "reef"), (Strings{"North Wall", "South Wall"}));
    EXPECT_TRUE(PointListFor(dir, locations, "Typed by hand").empty());
    EXPECT_TRUE(PointListFor(dir, locations, "Bay,Far").empty()); // its content file is missing
    EXPECT_TRUE(PointListFor(dir, locations, "Escape").empty());  // never outside the folder
}

TEST_F(LogEditListsTest, UserItemsAndTheirEntriesWithTheCommonOnes) {
    writeFile(dir + "USERDEF.LST", "[Common], C.LST\r\n Camera ,CAM.LST\r\n[common],X.LST\r\n");
    writeFile(dir + "CAM.LST", "Camera\r\nHousing\r\nStrobe\r\nLens\r\n");
    writeFile(dir + "USERCOMN.LST", "Common\r\nNote\r\nOther\r\n");
    const Strings items = UserItemNames(dir);
    // The leading and trailing spaces of " Camera " are trimmed, and the list keeps "[common]" but
    // not "[Common]".
    EXPECT_EQ(items, (Strings{"Camera", "[common]"}));
    EXPECT_EQ(UserEntryListFor(dir, items, "Camera"), (Strings{"Housing", "Strobe", "Lens", "Note", "Other"}));
    // An unknown item, or an empty item list, still gets the common entries without USERCOMN.LST's
    // first line.
    EXPECT_EQ(UserEntryListFor(dir, items, "Unknown"), (Strings{"Note", "Other"}));
    EXPECT_EQ(UserEntryListFor(dir, {}, "Camera"), (Strings{"Note", "Other"}));
}

TEST_F(LogEditListsTest, MissingFilesGiveEmptyLists) {
    EXPECT_TRUE(LocationNames(dir).empty());
    EXPECT_TRUE(UserItemNames(dir).empty());
    // Without USERCOMN.LST, even the common part is empty.
    EXPECT_TRUE(UserEntryListFor(dir, {"A"}, "A").empty());
}

} // namespace
