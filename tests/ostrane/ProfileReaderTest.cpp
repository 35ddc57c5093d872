// The dive-log readers on well-formed files: the summary record, the profile text, the
// decoder, the gap fill and the clamping of the header.
#include "ProfileFixture.h"

#include <gtest/gtest.h>

using namespace ostranetest;

namespace {

// Writes well-formed dives with writeDive, reads them with read and checks the ProfileInfo record
// and the text: a header line, a blank line, one depth per line and, when temperatures are
// written, a blank line and one temperature per line, each ended by CR LF. The result is 1 when
// the stream holds temperature words and 0 otherwise. Record times are fractions of a day, so one
// second is 1/86400 and 10:20:30 is 37230 * kSecond.
constexpr double kSecond = 1.0 / 86400;

class ProfileReader : public ProfileFolder {};

TEST_F(ProfileReader, MetricScubaDiveGivesRecordAndExactProfileText) {
    LogHeader h;
    h.aveDepth = 0x8000 | 100;  // the flag bit stays with the value
    writeDive(h, stream({depth(100), depth(90), temp(-15), kEnd}));
    ReadResult r = read();

    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.tmpPath, path("DIVE0001.tmp"));
    // Field order: unit letter, date, dive of the day, entry, surface and rest clocks, maximum
    // depth, minimum water, average depth, dive and decompression clocks, the watch id, the first
    // flag byte in hex and the dive number; depths print with at least three digits.
    EXPECT_EQ(r.text,
              "M,2001,2,28,1,10,20,30,11,0,5,1,30,0,123,-15,32868,0,40,35,0,3,0,1234abcd,20,42\r\n"
              "\r\n"
              "100\r\n090\r\n"
              "\r\n"
              "-15\r\n");
    // Date counts days from 1899-12-30, so 2001-02-28 is 36950.
    const ProfileInfo& i = r.info;
    EXPECT_EQ(i.WatchID, kWatchId);
    EXPECT_EQ(i.Attr, 0x20);
    EXPECT_EQ(i.Mode, 1);
    EXPECT_EQ(i.DiveType, 0);
    EXPECT_EQ(i.Nx, 0);
    EXPECT_EQ(i.HighlandDive, 0);
    EXPECT_EQ(i.DiveNo, 42);
    EXPECT_DOUBLE_EQ(i.Date, 36950.0);  // 2001-02-28
    EXPECT_EQ(i.TodayNO, 1);
    EXPECT_DOUBLE_EQ(i.EntryTime, (10 * 3600 + 20 * 60 + 30) * kSecond);
    EXPECT_DOUBLE_EQ(i.SurfTime, (11 * 3600 + 5) * kSecond);
    EXPECT_DOUBLE_EQ(i.DiveTime, (40 * 60 + 35) * kSecond);
    EXPECT_DOUBLE_EQ(i.RestTime, (3600 + 30 * 60) * kSecond);
    EXPECT_DOUBLE_EQ(i.Decompression, 3 * 60 * kSecond);
    EXPECT_EQ(i.MaxDepth, 123);
    EXPECT_EQ(i.MinWater, -15);
    EXPECT_EQ(i.AveDepth, 32868);
    EXPECT_EQ(i.O2Percent, 0);
}

TEST_F(ProfileReader, NitroxImperialDiveAddsOxygenToRecordAndHeaderLine) {
    LogHeader h;
    h.flags0 = 0x60;  // imperial scuba
    h.flags1 = 0x60;  // Nitrox, high altitude
    h.maxDepth = 60;
    h.minWater = 75;
    h.o2Percent = 32;
    writeDive(h, stream({depth(10), depth(20)}), true);
    ReadResult r = read(true);

    // Result 0, as the stream has no temperature word.
    ASSERT_EQ(r.result, 0);
    // The Nitrox line adds the oxygen percent as its last field; depths are printed as stored,
    // with no unit conversion.
    EXPECT_EQ(r.text, "F,2001,2,28,1,10,20,30,11,0,5,1,30,0,60,75,100,0,40,35,0,3,0,1234abcd,60,42,32\r\n"
                      "\r\n"
                      "010\r\n020\r\n");
    // Attr joins both flag bytes, the second shifted up by eight bits.
    EXPECT_EQ(r.info.Attr, 0x60 + 256 * 0x60);
    EXPECT_EQ(r.info.Mode, 2);
    EXPECT_EQ(r.info.DiveType, 0);
    EXPECT_EQ(r.info.Nx, 1);
    EXPECT_EQ(r.info.HighlandDive, 1);
    EXPECT_EQ(r.info.O2Percent, 32);
}

// Flags of the second byte count only for scuba: with flags0 0x00 its 0x20 bit leaves Nx at 0.
TEST_F(ProfileReader, NitroxFlagsCountOnlyWhereTheyApply) {
    LogHeader h;
    h.flags0 = 0x00;  // skin dive
    h.flags1 = 0x20;
    writeDive(h, stream({depth(10)}), true);
    ReadResult skin = read(true);
    ASSERT_EQ(skin.result, 0);
    EXPECT_EQ(skin.info.DiveType, 1);
    EXPECT_EQ(skin.info.Nx, 0);

    // The older watches' reader never reads the second flag byte's meaning.
    h.flags0 = 0x20;
    h.flags1 = 0x60;
    writeDive(h, stream({depth(10)}));
    ReadResult older = read();
    ASSERT_EQ(older.result, 0);
    // The second byte still reaches Attr, but Nx, HighlandDive and O2Percent stay 0.
    EXPECT_EQ(older.info.Attr, 0x20 + 256 * 0x60);
    EXPECT_EQ(older.info.Nx, 0);
    EXPECT_EQ(older.info.HighlandDive, 0);
    EXPECT_EQ(older.info.O2Percent, 0);
}

TEST_F(ProfileReader, ImperialDiveIsMarkedF) {
    LogHeader h;
    // Bit 0x40 alone gives imperial units and, without the scuba bit 0x20, a skin dive.
    h.flags0 = 0x40;
    writeDive(h, stream({}));
    ReadResult r = read();
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.info.Mode, 2);
    EXPECT_EQ(r.info.DiveType, 1);
    EXPECT_EQ(r.text.substr(0, 2), "F,");
}

TEST_F(ProfileReader, DateAndTimesAreClampedIntoRange) {
    struct Case {
        std::uint16_t year;
        std::uint8_t month, day;
        const char* shown;
        double serial;
    };
    // Year 4000 and month 13 clamp to 3000 and 12; day 30 clamps to the month's last day, 29 in
    // the leap year 2000 and 28 in 1900, which is not one.
    const Case cases[] = {
        {4000, 13, 31, "M,3000,12,31,", 402133},
        {2001, 2, 30, "M,2001,2,28,", 36950},
        {2000, 2, 30, "M,2000,2,29,", 36585},
        {1900, 2, 29, "M,1900,2,28,", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        LogHeader h;
        h.year = c.year;
        h.month = c.month;
        h.day = c.day;
        // 25:61:60 clamps field by field to 23:59:59 in all five clocks.
        h.entry = h.surface = h.dive = h.rest = h.decompression = {25, 61, 60};
        writeDive(h, stream({}));
        ReadResult r = read();
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.text.substr(0, std::string(c.shown).size()), c.shown);
        EXPECT_DOUBLE_EQ(r.info.Date, c.serial);
        for (double t : {r.info.EntryTime, r.info.SurfTime, r.info.DiveTime, r.info.RestTime, r.info.Decompression})
            EXPECT_DOUBLE_EQ(t, (23 * 3600 + 59 * 60 + 59) * kSecond);
        EXPECT_NE(headerLine(r.text).find(",23,59,59,23,59,59,23,59,59,"), std::string::npos) << r.text;
    }
}

TEST_F(ProfileReader, SampleStreamsDecodeAndFillGaps) {
    const std::uint16_t M = kMissingDepth;
    struct Case {
        const char* name;
        std::vector<std::uint16_t> words;
        std::vector<std::string> depthLines;
        std::vector<std::string> tempLines;
        bool hasTemps = false;  // beyond what tempLines shows
    };
    // Gaps fill in steps: 100 to 60 over two intervals gives 80; 1 to 40 over three steps by 13,
    // giving 14; a fall of 11 over six steps by 2, a fall of 24 over five by 4 before jumping to
    // 76, a rise of 11 over six by 1, and a fall of 5 over eleven by 1, stopping at 95. Without an
    // earlier depth, gaps and repeats use 1; a first repeat(0) still writes one line, while after
    // a depth it writes none.
    const Case cases[] = {
        {"end word only", {kEnd}, {}, {}},
        {"empty stream", {}, {}, {}},
        {"words after the end word are not read", {depth(5), kEnd, depth(6), 0x12}, {"005"}, {}},
        {"first word repeats once", {repeat(1)}, {"001"}, {}},
        {"first word repeats three times", {repeat(3)}, {"001", "001", "001"}, {}},
        {"first word repeats none", {repeat(0), depth(7)}, {"001", "007"}, {}},
        {"repeat copies the last valid depth", {depth(10), M, M, repeat(3)}, {"010", "010", "010", "010", "010", "010"}, {}},
        {"repeat of nothing adds nothing", {depth(10), repeat(0)}, {"010"}, {}},
        {"repeat after only missing depths", {M, repeat(2)}, {"001", "001", "001"}, {}},
        {"leading gap starts from 1", {M, M, depth(40)}, {"001", "014", "040"}, {}},
        {"two gaps", {depth(100), M, depth(60), M, depth(20)}, {"100", "080", "060", "040", "020"}, {}},
        {"trailing gap keeps the last depth", {depth(70), M, M}, {"070", "070", "070"}, {}},
        {"missing depths only", {M, M, M}, {"001", "001", "001"}, {}},
        {"even fall", {depth(100), M, M, M, M, depth(50)}, {"100", "090", "080", "070", "060", "050"}, {}},
        {"fall rounds its step up", {depth(100), M, M, M, M, M, depth(89)},
         {"100", "098", "096", "094", "092", "090", "089"}, {}},
        {"remainder of 4 does not round", {depth(100), M, M, M, M, depth(76)}, {"100", "096", "092", "088", "084", "076"}, {}},
        {"rise keeps its step", {depth(50), M, M, M, M, M, depth(61)}, {"050", "051", "052", "053", "054", "055", "061"}, {}},
        {"step never passes the next depth", {depth(100), M, M, M, M, M, M, M, M, M, M, depth(95)},
         {"100", "099", "098", "097", "096", "095", "095", "095", "095", "095", "095", "095"}, {}},
        {"largest depth", {depth(4095)}, {"4095"}, {}},
        {"other kinds are skipped", {0x3001, depth(12), 0x4FFF, 0x9123, 0xB000, 0xF000, depth(13)}, {"012", "013"}, {}},
        {"temperatures are signed twelve-bit values", {depth(1), temp(250), temp(-5), temp(-2048), temp(2047), temp(0)},
         {"001"}, {"250", "-05", "-2048", "2047", "000"}},
        {"missing temperatures stay 9999", {depth(1), kMissingTemp, temp(240), kMissingTemp}, {"001"}, {"9999", "240", "9999"}},
        {"temperatures without depth are not written", {temp(200), temp(190)}, {}, {}, true},
    };
    // Each case rewrites the default dive; the result is 1 whenever the stream holds temperature
    // words, even ones never written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDive(LogHeader(), stream(c.words));
        ReadResult r = read();
        EXPECT_EQ(r.result, (c.hasTemps || !c.tempLines.empty()) ? 1 : 0);
        std::string expected = lines(c.depthLines);
        if (!c.tempLines.empty()) expected += "\r\n" + lines(c.tempLines);
        EXPECT_EQ(body(r.text), expected);
    }
}

TEST_F(ProfileReader, NitroxReaderDecodesTheSameStream) {
    writeDive(LogHeader(), stream({depth(100), kMissingDepth, depth(60), temp(-3)}), true);
    ReadResult r = read(true);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(body(r.text), "100\r\n080\r\n060\r\n\r\n-03\r\n");
}

// The sample file is stored in lower case while the header names it in upper case; the reader
// still finds it, and the text takes the header's spelling.
TEST_F(ProfileReader, SampleFileIsFoundInAnySpellingAndNamesTheText) {
    LogHeader h;
    writeDive(h, "");
    std::filesystem::rename(path("DIVE0001.PRF"), path("dive0001.prf"));
    testsupport::writeFile(path("dive0001.prf"), stream({depth(33)}));
    ReadResult r = read();
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.tmpPath, path("DIVE0001.tmp"));
    EXPECT_EQ(body(r.text), "033\r\n");
}

TEST_F(ProfileReader, SampleNameWithoutExtensionOrWithSeveralDots) {
    // A name without a dot gets .tmp appended; with several dots only the last extension is
    // replaced.
    for (const auto& [name, tmp] : {std::pair{"DIVE1", "DIVE1.tmp"}, std::pair{"a.b.prf", "a.b.tmp"}}) {
        SCOPED_TRACE(name);
        LogHeader h;
        h.sampleName = name;
        writeDive(h, stream({depth(1)}));
        ReadResult r = read();
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.tmpPath, path(tmp));
    }
}

TEST_F(ProfileReader, LongestNameOfTheOlderHeaderIsReadWhole) {
    LogHeader h;
    // A 204-character name, read whole from the older header's NUL-ended field.
    h.sampleName = std::string(200, 'n') + ".prf";
    writeDive(h, stream({depth(2)}));
    ReadResult r = read();
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.tmpPath, path(std::string(200, 'n') + ".tmp"));
}

TEST_F(ProfileReader, ADayOfSamplesIsTheMostAStreamMayHold) {
    // 24 * 60 * 12 = 17280 depths and 24 * 12 = 288 temperatures, the most a stream may hold.
    std::vector<std::uint16_t> words(24 * 60 * 12, depth(5));
    for (int i = 0; i < 24 * 12; ++i) words.push_back(temp(100));
    writeDive(LogHeader(), stream(words));
    ReadResult r = read();
    ASSERT_EQ(r.result, 1);
    // Header and blank line, 17280 depths, the blank line before the temperatures and 288
    // temperatures.
    EXPECT_EQ(std::count(r.text.begin(), r.text.end(), '\n'), 2 + 24 * 60 * 12 + 1 + 24 * 12);
}

TEST_F(ProfileReader, TextIsReplacedOnEachRead) {
    writeDive(LogHeader(), stream({depth(1), depth(2), depth(3)}));
    ASSERT_EQ(read().result, 0);
    // The shorter second dive must leave none of the first dive's lines behind.
    writeDive(LogHeader(), stream({depth(9)}));
    ReadResult r = read();
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(body(r.text), "009\r\n");
}

} // namespace
