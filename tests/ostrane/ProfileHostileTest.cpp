// Damaged and hostile dive logs: refused with the reader's code, nothing written outside the
// log file's folder, no path longer than the caller's buffer, and no run on memory.
#include "ProfileFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace ostranetest;

namespace {

// Feeds LoadProfile and LoadProfileNx log and sample files that are truncated, oversized, randomly
// mutated or that name paths outside the work folder, then checks each call's return code and what
// it left on disk. Each test writes LOG0001.SCB and its sample file into the work folder first,
// then calls expectRefused or reads the resulting text. expectRefused fills the record with 0xA5
// and the path buffer with 'Z' before the call, so any byte a refusing reader writes shows as a
// broken pattern. The mutation test runs 3000 seeded variants, and the last test reads four
// distinct dives from four threads at once against texts read one at a time beforehand.
class ProfileHostile : public ProfileFolder {
protected:
    // Reads with a record and a path buffer full of a pattern, and checks that a refusal left
    // both alone and wrote no file.
    void expectRefused(int code, bool nitrox = false) {
        // Comparing this listing after the call shows that a refusal created no file, a .tmp text
        // included.
        const auto before = allFiles();
        ProfileInfo info;
        // Filling every byte, padding too, lets the byte-by-byte check below catch even a partial
        // write into the record.
        std::memset(&info, 0xA5, sizeof info);
        char buffer[OSTRANE_MAX_PATH];
        std::memset(buffer, 'Z', sizeof buffer);
        const std::string log = path("LOG0001.SCB");
        int r = nitrox ? LoadProfileNx(log.c_str(), &info, buffer) : LoadProfile(log.c_str(), &info, buffer);
        EXPECT_EQ(r, code);
        EXPECT_EQ(allFiles(), before);
        EXPECT_TRUE(std::all_of(buffer, buffer + sizeof buffer, [](char c) { return c == 'Z'; }));
        EXPECT_TRUE(std::all_of(reinterpret_cast<unsigned char*>(&info), reinterpret_cast<unsigned char*>(&info + 1),
                                [](unsigned char b) { return b == 0xA5; }));
    }
};

TEST_F(ProfileHostile, SampleNameThatLeavesTheFolderIsRefused) {
    // A file the names point at, to show that it is never read.
    testsupport::writeFile(folders.root() + "/outside.prf", stream({depth(1)}));
    // inner.prf exists, so refusing either sub/inner.prf spelling must come from the name, not
    // from a missing file.
    testsupport::writeFile(work + "/sub/inner.prf", stream({depth(1)}));
    // The names cover a parent step, bare dot entries, a subfolder with either separator, an
    // absolute path, a drive-relative name and the empty name.
    for (const char* name : {"../outside.prf", "..", ".", "sub/inner.prf", "sub\\inner.prf", "/etc/passwd", "c:x.prf", ""}) {
        SCOPED_TRACE(name);
        LogHeader h;
        h.sampleName = name;
        // Each name is tried in both header layouts: the older one ends the name at a NUL, the
        // Nitrox one pads it to 13 bytes.
        testsupport::writeFile(path("LOG0001.SCB"), h.bytes());
        expectRefused(OSTRANE_BAD_FILE);
        testsupport::writeFile(path("LOG0001.SCB"), h.bytesNx());
        expectRefused(OSTRANE_BAD_FILE, true);
    }
}

TEST_F(ProfileHostile, DamagedFilesGiveTheirCodes) {
    const LogHeader h;
    const std::string valid = stream({depth(10), depth(11)});
    struct Case {
        const char* name;
        std::string log;
        std::string samples;
        int code;
        bool nitrox = false;
    };
    // The fixed header part is 30 bytes, so 29 stop inside it and 30 end before any name; the
    // Nitrox layout is 30 + 13 + 1 = 44 bytes, so 43 lack the oxygen byte. 17281 is one more than
    // the 24 * 60 * 12 depths a stream may hold and 289 one more than 24 * 12 temperatures; one
    // depth plus five repeats of 4095 gives 20476 depths, where four would give 16381.
    const Case cases[] = {
        {"empty log file", "", valid, OSTRANE_BAD_FILE},
        {"header of 29 bytes", h.bytes().substr(0, 29), valid, OSTRANE_BAD_FILE},
        {"no name after the header", h.bytes().substr(0, 30), valid, OSTRANE_BAD_FILE},
        {"Nitrox header of 43 bytes", h.bytesNx().substr(0, 43), valid, OSTRANE_BAD_FILE, true},
        {"older header read as Nitrox is short", h.bytes().substr(0, 40), valid, OSTRANE_BAD_FILE, true},
        {"stream of odd length", h.bytes(), valid + "x", OSTRANE_BAD_FILE},
        {"one byte of stream", h.bytes(), "x", OSTRANE_BAD_FILE},
        {"more than a day of depths", h.bytes(), stream(std::vector<std::uint16_t>(17281, depth(5))), OSTRANE_BAD_FILE},
        {"more than a day of temperatures", h.bytes(), stream(std::vector<std::uint16_t>(289, temp(5))), OSTRANE_BAD_FILE},
        {"repeat words past a day", h.bytes(), stream({depth(3), repeat(4095), repeat(4095), repeat(4095), repeat(4095), repeat(4095)}),
         OSTRANE_BAD_FILE},
        {"repeat words without end", h.bytes(), stream(std::vector<std::uint16_t>(100000, repeat(4095))), OSTRANE_BAD_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(path("LOG0001.SCB"), c.log);
        // The samples go under the header's default name DIVE0001.PRF, so cases that damage only
        // the stream still have a findable sample file.
        testsupport::writeFile(path(h.sampleName), c.samples);
        expectRefused(c.code, c.nitrox);
    }
}

TEST_F(ProfileHostile, MissingFilesCannotBeOpened) {
    expectRefused(OSTRANE_CANNOT_OPEN);
    testsupport::writeFile(path("LOG0001.SCB"), LogHeader().bytes());
    // A valid log whose sample file does not exist gives the same code as a missing log.
    expectRefused(OSTRANE_CANNOT_OPEN);
    // A folder by the sample file's name is not a sample file.
    std::filesystem::create_directory(path("DIVE0001.PRF"));
    expectRefused(OSTRANE_CANNOT_OPEN);
}

TEST_F(ProfileHostile, DateWithoutYearMonthOrDayIsRefused) {
    // Each pass zeroes one of year, month and day, keeping the rest of the default date
    // 2001-02-28.
    for (int field = 0; field < 3; ++field) {
        SCOPED_TRACE(field);
        LogHeader h;
        if (field == 0) h.year = 0;
        if (field == 1) h.month = 0;
        if (field == 2) h.day = 0;
        writeDive(h, stream({depth(1)}));
        expectRefused(OSTRANE_BAD_FILE);
    }
}

TEST_F(ProfileHostile, TextPathLongerThanTheBufferIsNotCreated) {
    // The folder and the sample's name together pass the caller's 260 bytes.
    LogHeader h;
    // The name is OSTRANE_MAX_PATH - work.size() - 1 characters, so work + "/" + name with ".tmp"
    // for ".prf" is exactly OSTRANE_MAX_PATH characters, leaving no room for its NUL.
    h.sampleName = std::string(OSTRANE_MAX_PATH - work.size() - 5, 'n') + ".prf";  // text path: 260 bytes
    writeDive(h, stream({depth(1)}));
    expectRefused(OSTRANE_CANNOT_CREATE);

    // One character shorter, the path and its NUL fill the buffer exactly.
    h.sampleName = std::string(OSTRANE_MAX_PATH - work.size() - 6, 'n') + ".prf";  // 259 bytes fit
    writeDive(h, stream({depth(1)}));
    ReadResult r = read();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.tmpPath.size(), OSTRANE_MAX_PATH - 1u);
}

TEST_F(ProfileHostile, LinkInPlaceOfTheTextIsReplacedNotFollowed) {
    const std::string outside = folders.root() + "/outside.txt";
    testsupport::writeFile(outside, "keep");
    // The link sits where the text DIVE0001.tmp is written and points outside the work folder.
    std::filesystem::create_symlink(outside, path("DIVE0001.tmp"));
    writeDive(LogHeader(), stream({depth(1)}));
    ReadResult r = read();
    ASSERT_EQ(r.result, 0);
    // The target keeps its content and the link is gone, so the reader wrote a new file rather
    // than through the link.
    EXPECT_EQ(testsupport::readFile(outside), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(path("DIVE0001.tmp")));
    EXPECT_EQ(body(r.text), "001\r\n");
}

// Thousands of damaged variants of two valid dives: every call ends with one of the reader's
// codes, writes only a ".tmp" text inside the folder and stays inside the path buffer.
TEST_F(ProfileHostile, MutatedDivesNeverCrashHangOrWriteOutsideTheFolder) {
    LogHeader h;
    h.sampleName = "S.PRF";
    std::vector<std::uint16_t> words;
    // By index: i % 7 == 3 gives a missing depth, i % 11 == 5 a repeat of i, i % 13 == 0 a
    // negative temperature, the rest depth i * 3; so i = 0 becomes temp(0) and i = 5 repeat(5).
    for (unsigned i = 0; i < 40; ++i)
        words.push_back(i % 7 == 3 ? kMissingDepth : i % 11 == 5 ? repeat(i) : i % 13 == 0 ? temp(-static_cast<int>(i)) : depth(i * 3));
    const std::string samples = stream(words);
    const std::string logs[] = {h.bytes(), h.bytesNx()};

    // A fixed seed repeats the same variants on every run, so a failing iteration number can be
    // reproduced.
    std::mt19937 rng(20240611);
    // Uniform in 0 .. n - 1; n must be at least 1, which is why the edits guard empty strings or
    // pass size + 1.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // Applies one to four edits: flip a bit, overwrite a byte, truncate (possibly to nothing),
    // append a byte, or put 0x10 to 0x1F into a little-endian word's high byte, making it a repeat
    // word.
    auto mutate = [&](std::string s) {
        for (size_t k = 0, n = 1 + pick(4); k < n; ++k) {
            switch (pick(5)) {
            case 0: if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8)); break;
            case 1: if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256)); break;
            case 2: s.resize(pick(s.size() + 1)); break;
            case 3: s += static_cast<char>(pick(256)); break;
            default: if (s.size() > 1) s[pick(s.size() / 2) * 2 + 1] = static_cast<char>(0x10 | pick(16)); break;  // a repeat word
            }
        }
        return s;
    };

    // After every call the root must hold exactly these entries, so nothing was made beside the
    // work folder.
    const std::set<std::string> rootBefore = {"Work", "windows", "program"};
    for (int i = 0; i < 3000; ++i) {
        const bool nitrox = i % 2 == 1;
        std::filesystem::remove_all(work);
        std::filesystem::create_directory(work);
        // pick(3) is nonzero two times in three, so about a third of the logs and of the sample
        // files stay valid.
        testsupport::writeFile(path("LOG0001.SCB"), pick(3) ? mutate(logs[nitrox]) : logs[nitrox]);
        testsupport::writeFile(path("S.PRF"), pick(3) ? mutate(samples) : samples);

        ProfileInfo info{};
        // Sixteen guard bytes past OSTRANE_MAX_PATH catch any write beyond the caller's buffer.
        char buffer[OSTRANE_MAX_PATH + 16];
        std::memset(buffer, 'Z', sizeof buffer);
        const std::string log = path("LOG0001.SCB");
        int r = nitrox ? LoadProfileNx(log.c_str(), &info, buffer) : LoadProfile(log.c_str(), &info, buffer);

        // 0 and 1 are the success results, 1 when the stream holds temperatures; anything else
        // must be one of the reader's error codes.
        ASSERT_TRUE(r == 0 || r == 1 || r == OSTRANE_CANNOT_OPEN || r == OSTRANE_BAD_FILE || r == OSTRANE_CANNOT_CREATE)
            << "iteration " << i << " gave " << r;
        ASSERT_TRUE(std::all_of(buffer + OSTRANE_MAX_PATH, buffer + sizeof buffer, [](char c) { return c == 'Z'; }))
            << "iteration " << i;
        std::set<std::string> root;
        for (const auto& e : std::filesystem::directory_iterator(folders.root())) root.insert(e.path().filename().string());
        ASSERT_EQ(root, rootBefore) << "iteration " << i;
        // Only the two inputs and regular .tmp files may remain; a link or a folder fails.
        for (const auto& e : std::filesystem::directory_iterator(work)) {
            const std::string name = e.path().filename().string();
            ASSERT_TRUE(name == "LOG0001.SCB" || name == "S.PRF" || (e.is_regular_file() && e.path().extension() == ".tmp"))
                << "iteration " << i << " left " << name;
        }
        if (r >= 0) {
            // strnlen stops at OSTRANE_MAX_PATH, so a buffer lacking a NUL is not read past its
            // end.
            const std::string written(buffer, strnlen(buffer, OSTRANE_MAX_PATH));
            ASSERT_EQ(std::filesystem::path(written).parent_path().string(), work) << "iteration " << i;
            ASSERT_TRUE(std::filesystem::is_regular_file(written)) << "iteration " << i;
        }
    }
}

// The sample lists are shared by the whole process: reads from several threads must each
// get their own dive whole.
TEST_F(ProfileHostile, ConcurrentReadsEachGetTheirOwnDive) {
    // Depths offset by 100 * t and a last temperature of 10 * t make each thread's dive differ, so
    // a mix-up changes the text.
    constexpr int kThreads = 4;
    std::string folder[kThreads], expected[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        folder[t] = folders.makeDir("Work" + std::to_string(t));
        std::vector<std::uint16_t> words;
        for (int k = 0; k < 600; ++k) words.push_back(k % 9 == 4 ? kMissingDepth : depth(static_cast<unsigned>(100 * t + k % 50)));
        words.push_back(temp(10 * t));
        LogHeader h;
        testsupport::writeFile(folder[t] + "/LOG.SCB", h.bytes());
        testsupport::writeFile(folder[t] + "/" + h.sampleName, stream(words));
        ProfileInfo info{};
        char buffer[OSTRANE_MAX_PATH];
        // The result is 1 because each stream ends in a temperature word.
        ASSERT_EQ(LoadProfile((folder[t] + "/LOG.SCB").c_str(), &info, buffer), 1);
        expected[t] = testsupport::readFile(buffer);
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                ProfileInfo info{};
                char buffer[OSTRANE_MAX_PATH];
                if (LoadProfile((folder[t] + "/LOG.SCB").c_str(), &info, buffer) != 1 ||
                    testsupport::readFile(buffer) != expected[t])
                    ++mismatches;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
