/*
 * Tests the user-configuration layer built on the profile functions. It covers the top and log
 * folders named in the machine file, the USERCONF/USER.CNF file under the top folder, and typed
 * accessors for strings with unit defaults, integers, indexed data, integer and digit arrays,
 * graph look and per-line settings. configure() writes a generation-4 machine file and creates the
 * folders, so tests that skip it check the refusals when no top folder is named. Results are
 * checked both through the accessors and through the raw bytes of USER.CNF.
 */
#include "PellivarFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

class UserConfigTest : public pellivartest::PellivarTest {};

TEST_F(UserConfigTest, FolderKeysFollowTheGeneration) {
    // The Version value picks the key names: 4 gives the "Nx" keys, 3 the "TQ" keys, and 2 or no
    // Version the plain ones.
    struct Case { const char* version; const char* topKey; const char* logKey; } cases[] = {
        {"Version=4\r\n", "Nx Top Dir", "Nx Log Dir"}, {"Version=3\r\n", "TQ Top Dir", "TQ Log Dir"},
        {"Version=2\r\n", "Top Dir", "Log Dir"},       {"", "Top Dir", "Log Dir"}};
    for (const Case& c : cases) {
        writeFile(machineIni(), std::string("[Config]\r\n") + c.version);
        char top[] = "/data/top//";
        char log[] = "/data/log";
        // Trailing separators are cut from the caller's buffer before the folder is stored.
        EXPECT_EQ(set_top_dir(top), 1);
        EXPECT_STREQ(top, "/data/top");
        EXPECT_EQ(set_log_dir(log), 1);
        char buf[260];
        // 9 is the length of both "/data/top" and "/data/log".
        EXPECT_EQ(get_prof_string("Config", c.topKey, "QUENTARO.INI", sizeof buf, buf), 9) << c.topKey;
        EXPECT_EQ(get_prof_string("Config", c.logKey, "QUENTARO.INI", sizeof buf, buf), 9) << c.logKey;
        EXPECT_EQ(get_top_dir(buf), 9);
        EXPECT_STREQ(buf, "/data/top");
        EXPECT_EQ(get_log_dir(buf), 9);
        EXPECT_STREQ(buf, "/data/log");
    }
    // Under version 4 the plain "Top Dir" key is not read, so the call returns 0 with an empty
    // buffer.
    writeFile(machineIni(), "[Config]\r\nVersion=4\r\nTop Dir=/other\r\n");
    char buf[260] = "junk";
    EXPECT_EQ(get_top_dir(buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(UserConfigTest, AFolderTooLongForAPathBufferIsNotHandedOutCut) {
    writeFile(machineIni(), "[Config]\r\nVersion=4\r\nNx Top Dir=/" + std::string(300, 'a') + "\r\n");
    char buf[260 + 1];
    buf[260] = '#';
    // A stored folder of 301 characters gives 0 and an empty buffer rather than a cut path.
    // path_uconf_dir also fails, and the guard byte shows nothing was written past 260 bytes.
    EXPECT_EQ(get_top_dir(buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(path_uconf_dir(buf), 0);
    EXPECT_EQ(buf[260], '#');
}

TEST_F(UserConfigTest, UserConfigFolderAndFile) {
    char buf[260];
    // With no machine file there is no top folder, so the call returns 0.
    EXPECT_EQ(path_uconf_dir(buf), 0);
    configure(); // the top folder is stored with a trailing separator
    EXPECT_EQ(path_uconf_dir(buf), 1);
    // The stored top folder's trailing separator is dropped before USERCONF is appended.
    EXPECT_EQ(std::string(buf), top() + "/USERCONF");

    // The line end is cut from the caller's buffer, and the first write creates USER.CNF.
    char value[] = "bar\r\n";
    EXPECT_EQ(set_uconf_string("Measure", "Pressure", value), 1);
    EXPECT_STREQ(value, "bar");
    EXPECT_EQ(readFile(userCnf()), "[Measure]\r\nPressure=bar\r\n");
}

TEST_F(UserConfigTest, EverythingIsRefusedWithoutATopFolder) {
    char buf[64];
    char v[] = "x";
    int ints[2] = {1, 2};
    GraphConf g;
    LineConf l;
    // Each accessor here returns -2004 except get_uconf_int_array, which returns 0; ints keeps its
    // values.
    EXPECT_EQ(get_uconf_string("Measure", "Weight", sizeof buf, buf), -2004);
    EXPECT_STREQ(buf, "Kg"); // the default is already there
    EXPECT_EQ(set_uconf_string("S", "k", v), -2004);
    EXPECT_EQ(set_uconf_int("S", "k", 10, 1), -2004);
    EXPECT_EQ(get_uconf_int("S", "k", 10), -2004);
    EXPECT_EQ(set_uconf_index_data("S", 1, v), -2004);
    EXPECT_EQ(get_uconf_index_data("S", 1, sizeof buf, buf), -2004);
    EXPECT_EQ(set_uconf_array("S", "k", 2, ints), -2004);
    EXPECT_EQ(get_uconf_array("S", "k", 2, ints), -2004);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(set_uconf_int_array("S", "k", 2, ints), -2004);
    EXPECT_EQ(get_uconf_int_array("S", "k", 2, ints), 0);
    EXPECT_EQ(get_graph_conf(&g), -2004);
    EXPECT_EQ(set_graph_line(0, &l), -2004);
    // No folder or file was created under the top folder.
    EXPECT_TRUE(std::filesystem::is_empty(top()));
}

TEST_F(UserConfigTest, StringsAndTheirUnitDefaults) {
    configure();
    writeFile(userCnf(), "[Measure]\r\nPressure=Kg/cm2\r\nWeight=UNDEF\r\nConsumption=\r\n");
    // Measure keys have unit defaults: a missing key, a stored UNDEF and an empty value all give
    // the default with 1. A key with no default gives -2006 and an empty buffer, and "capacity"
    // misses the default because that lookup is case-sensitive.
    struct Case { const char* key; int result; const char* text; } cases[] = {
        {"Capacity", 1, "L"}, {"Mode", -2006, ""}, {"Pressure", 1, "Kg/cm2"},
        {"Weight", 1, "Kg"},  {"Consumption", 1, "Kg/cm2/min"}, {"capacity", -2006, ""}};
    for (const Case& c : cases) {
        char buf[64] = "junk";
        EXPECT_EQ(get_uconf_string("Measure", c.key, sizeof buf, buf), c.result) << c.key;
        EXPECT_STREQ(buf, c.text) << c.key;
    }

    char v[] = "Kg";
    set_uconf_string("Measure", "Weight", v);
    // A null value deletes the key, and a null key with a null value deletes the whole section,
    // leaving an empty file.
    set_uconf_string("Measure", "Pressure", nullptr);
    EXPECT_EQ(readFile(userCnf()), "[Measure]\r\nWeight=Kg\r\nConsumption=\r\n");
    EXPECT_EQ(set_uconf_string("Measure", nullptr, nullptr), 1);
    EXPECT_EQ(readFile(userCnf()), "");
}

TEST_F(UserConfigTest, IntegersAndTheListCounts) {
    configure();
    writeFile(userCnf(), "[Weather]\r\nCount=2\r\n1=Fine\r\n[Tank]\r\nCount=1\r\n[Suit]\r\nCount=1\r\n1=Dry\r\n");
    // Each write of Count 0 returns 1; Weather and Tank disappear whole, while Suit keeps its
    // "1=Dry" line.
    EXPECT_EQ(set_uconf_int("Weather", "Count", 10, 0), 1);
    EXPECT_EQ(set_uconf_int("Tank", "Count", 10, 0), 1);
    EXPECT_EQ(set_uconf_int("Suit", "Count", 10, 0), 1);
    EXPECT_EQ(readFile(userCnf()), "[Suit]\r\n1=Dry\r\n");
    // Radix 16 round-trips 0x1A14221, and a missing integer reads as 0.
    EXPECT_EQ(set_uconf_int("Graph", "Mode", 16, 0x1A14221), 1);
    EXPECT_EQ(get_uconf_int("Graph", "Mode", 16), 0x1A14221);
    EXPECT_EQ(get_uconf_int("Graph", "Missing", 10), 0);
}

TEST_F(UserConfigTest, IndexedData) {
    configure();
    char v[] = "Palau\n";
    // The trailing '\n' is cut from the caller's buffer.
    EXPECT_EQ(set_uconf_index_data("Point", 3, v), 1);
    EXPECT_STREQ(v, "Palau");
    char buf[64];
    EXPECT_EQ(get_uconf_index_data("Point", 3, sizeof buf, buf), 1);
    EXPECT_STREQ(buf, "Palau");
    // A missing index gives -2006 and an empty buffer, and writing UNDEF deletes the entry.
    EXPECT_EQ(get_uconf_index_data("Point", 4, sizeof buf, buf), -2006);
    EXPECT_STREQ(buf, "");
    char undef[] = "UNDEF";
    EXPECT_EQ(set_uconf_index_data("Point", 3, undef), 1);
    EXPECT_EQ(get_uconf_index_data("Point", 3, sizeof buf, buf), -2006);
}

TEST_F(UserConfigTest, IntegerArrays) {
    configure();
    int values[] = {1, -2, 30};
    // The values are stored as comma-separated decimals; a read of 2 fills only the first two and
    // leaves the third 9.
    EXPECT_EQ(set_uconf_int_array("Default", "List Column Size", 3, values), 1);
    char buf[64];
    get_uconf_string("Default", "List Column Size", sizeof buf, buf);
    EXPECT_STREQ(buf, "1,-2,30");
    int out[3] = {9, 9, 9};
    EXPECT_EQ(get_uconf_int_array("Default", "List Column Size", 2, out), 2);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{1, -2, 9}));

    writeFile(userCnf(), "[D]\r\na=1,, 3,x7\r\n");
    int four[4];
    // Empty fields and text read as 0 while " 3" reads as 3, and the count of filled positions is
    // returned.
    EXPECT_EQ(get_uconf_int_array("D", "a", 4, four), 4);
    EXPECT_EQ(std::vector<int>(four, four + 4), (std::vector<int>{1, 0, 3, 0}));
    EXPECT_EQ(get_uconf_int_array("D", "none", 4, four), 0);

    std::vector<int> wide(200, 123456); // 7 characters each with the separator
    // 200 values of 7 characters come to about 1400 characters, which is refused with -1030,
    // leaving the file unchanged.
    EXPECT_EQ(set_uconf_int_array("D", "a", 200, wide.data()), -1030);
    EXPECT_EQ(readFile(userCnf()), "[D]\r\na=1,, 3,x7\r\n");

    int digits[] = {3, 1, 4};
    // set_uconf_array stores single digits, which read back in the same order.
    EXPECT_EQ(set_uconf_array("D", "d", 3, digits), 1);
    int back[3];
    EXPECT_EQ(get_uconf_array("D", "d", 3, back), 3);
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{3, 1, 4}));
}

TEST_F(UserConfigTest, GraphLookDefaultsAndRoundTrip) {
    configure();
    GraphConf g;
    // The 0x55 fill shows that get_graph_conf sets every checked field from its defaults.
    std::memset(&g, 0x55, sizeof g);
    EXPECT_EQ(get_graph_conf(&g), 1);
    EXPECT_EQ(g.Mode, 0x1A14221);
    EXPECT_EQ(g.Effect, 1);
    EXPECT_EQ((std::vector<int>{g.Wall.Red, g.Wall.Green, g.Wall.Blue}), (std::vector<int>{255, 255, 0}));
    EXPECT_EQ((std::vector<int>{g.End.Red, g.End.Green, g.End.Blue}), (std::vector<int>{0, 128, 255}));
    EXPECT_EQ((std::vector<int>{g.Cur.Red, g.Cur.Green, g.Cur.Blue}), (std::vector<int>{0, 128, 0}));
    EXPECT_STREQ(g.BackImage, "");
    EXPECT_STREQ(g.GradationImage, "");

    writeFile(userCnf(), "[Graph]\r\nWall Color=10,20\r\nMode=0\r\n");
    get_graph_conf(&g);
    EXPECT_EQ((std::vector<int>{g.Wall.Red, g.Wall.Green, g.Wall.Blue}), (std::vector<int>{10, 20, 0}));
    // A stored Mode of 0 reads as the default 0x1A14221.
    EXPECT_EQ(g.Mode, 0x1A14221);

    g.Effect = 3;
    std::strcpy(g.BackImage, "/pics/back.jpg/");
    // The trailing separator is cut from BackImage in the caller's struct, and the whole struct
    // then round-trips byte for byte, with Mode written in lowercase hex.
    EXPECT_EQ(set_graph_conf(&g), 1);
    EXPECT_STREQ(g.BackImage, "/pics/back.jpg");
    GraphConf back;
    get_graph_conf(&back);
    EXPECT_EQ(std::memcmp(&g, &back, sizeof g), 0);
    EXPECT_NE(readFile(userCnf()).find("Mode=1a14221\r\n"), std::string::npos);

    // A path loses its line end in the record and the file as it does through a path write.
    std::strcpy(g.BackImage, "/pics/sea.jpg\r\n");
    EXPECT_EQ(set_graph_conf(&g), 1);
    EXPECT_STREQ(g.BackImage, "/pics/sea.jpg");
    EXPECT_NE(readFile(userCnf()).find("Back Image=/pics/sea.jpg\r\n"), std::string::npos);

    // A path member without room for its terminator fails alone.
    std::memset(g.GradationImage, 'a', sizeof g.GradationImage);
    g.Effect = 5;
    // An unterminated GradationImage makes the call return -2005, yet Effect is still stored and
    // the image reads back empty.
    EXPECT_EQ(set_graph_conf(&g), -2005);
    get_graph_conf(&back);
    EXPECT_EQ(back.Effect, 5);
    EXPECT_STREQ(back.GradationImage, "");
}

TEST_F(UserConfigTest, GraphLines) {
    configure();
    LineConf l;
    EXPECT_EQ(get_graph_line(3, &l), 1);
    EXPECT_EQ((std::vector<int>{l.Kind, l.Color.Red, l.Color.Green, l.Color.Blue, l.Width}),
              (std::vector<int>{1, 0, 255, 0, 1}));
    get_graph_line(9, &l);
    EXPECT_EQ((std::vector<int>{l.Color.Red, l.Color.Green, l.Color.Blue}), (std::vector<int>{0, 0, 0}));

    LineConf w{2, {1, 2, 3}, 0};
    // Width 0 is not written, so only Kind and Color are stored, and Width reads back as the
    // default 1.
    EXPECT_EQ(set_graph_line(5, &w), 1);
    EXPECT_EQ(readFile(userCnf()), "[Line5]\r\nKind=2\r\nColor=1,2,3\r\n");
    get_graph_line(5, &l);
    EXPECT_EQ((std::vector<int>{l.Kind, l.Color.Red, l.Color.Green, l.Color.Blue, l.Width}),
              (std::vector<int>{2, 1, 2, 3, 1}));

    // Palette indexes 1 to 17 map to colors; 0 and 18 give black, overwriting the 9s.
    struct Case { int index; ColorRGB rgb; } palette[] = {
        {1, {0, 0, 0}}, {7, {0, 255, 255}}, {12, {192, 192, 192}}, {17, {0, 128, 255}}, {0, {0, 0, 0}}, {18, {0, 0, 0}}};
    for (const Case& c : palette) {
        ColorRGB out{9, 9, 9};
        set_color_rgb(c.index, &out);
        EXPECT_EQ(std::memcmp(&out, &c.rgb, sizeof out), 0) << c.index;
    }
}

TEST_F(UserConfigTest, AConfigurationSpelledInAnotherCaseIsTheSameFile) {
    configure();
    std::filesystem::remove_all(top() + "/USERCONF");
    // Folder and file names match in any case: the existing UserConf/user.cnf is read and
    // rewritten in place, and path_uconf_dir reports that spelling.
    writeFile(top() + "/UserConf/user.cnf", "[Measure]\r\nMode=2\r\n");
    EXPECT_EQ(get_uconf_int("Measure", "Mode", 10), 2);
    EXPECT_EQ(set_uconf_int("Measure", "Mode", 10, 1), 1);
    EXPECT_EQ(readFile(top() + "/UserConf/user.cnf"), "[Measure]\r\nMode=1\r\n");
    char buf[260];
    path_uconf_dir(buf);
    EXPECT_EQ(std::string(buf), top() + "/UserConf");
    // TMemIniFile also finds the value with the upper-case path and lower-case section and key
    // names.
    TMemIniFile mem(userCnf());
    EXPECT_EQ(mem.ReadInteger("measure", "mode", 0), 1);
}

} // namespace
