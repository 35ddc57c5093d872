// The converter against a standard image tool (ImageMagick): what it writes opens there with the
// right pixels, and 1-bit BMPs the tool writes are read. Skipped where the tool is not installed.
#include "rvx/Rvx.h"
#include "RvxPictures.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

using namespace rvxtest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr const char* Convert = "/usr/bin/convert";
constexpr const char* Identify = "/usr/bin/identify";

// Runs a program from an argument list (no shell), its standard output into outPath.
// Returns its exit status, or -1 when it could not run or did not exit.
int run(const std::vector<std::string>& args, const std::string& outPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The picture as a plain PBM file: 1 is a dark pixel.
std::string pbmOf(const Picture& p, bool negated) {
    std::string out = "P1\n" + std::to_string(p.width()) + " " + std::to_string(p.height()) + "\n";
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) out += (p.dark(x, y) != negated) ? "1 " : "0 ";
        out += '\n';
    }
    return out;
}

class RvxImageTool : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(Convert) || !std::filesystem::exists(Identify))
            FAIL() << "ImageMagick is not installed: imagemagick belongs to packages.txt";
    }
    std::string path(const std::string& name) const { return folders.root() + "/" + name; }
};

TEST_F(RvxImageTool, WrittenBmpsOpenWithTheRightPixels) {
    const Picture pictures[] = {
        pictureOf({"#..........#", ".#........#.", "..#......#..", "...######...", "............",
                   "############", "#.#.#.#.#.#.", ".#.#.#.#.#.#", "............", "#..........."}),
        randomPicture(33, 7, 11),
        randomPicture(64, 32, 12),
        randomPicture(2048, 1, 13), // wider than the reading side takes, still a valid BMP
        randomPicture(1, 256, 14),
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(std::to_string(p.width()) + " x " + std::to_string(p.height()));
        const std::string bmp = path("pic.bmp"), info = path("info.txt"), gray = path("pic.gray");
        ASSERT_EQ(gp_rvx2bmp(bmp.c_str(), &p.header, p.pixels.data()), 0);

        ASSERT_EQ(run({Identify, "-format", "%w %h %m", bmp}, info), 0);
        EXPECT_EQ(readFile(info), std::to_string(p.width()) + " " + std::to_string(p.height()) + " BMP3"); // the 40-byte header

        ASSERT_EQ(run({Convert, bmp, "-colorspace", "Gray", "-depth", "8", "gray:" + gray}, path("out.txt")), 0);
        const std::string levels = readFile(gray);
        ASSERT_EQ(levels.size(), static_cast<std::size_t>(p.width() * p.height()));
        int wrong = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (static_cast<unsigned char>(levels[y * p.width() + x]) != (p.dark(x, y) ? 0x00 : 0xFF)) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

// The tool stores a picture with a black first palette entry, and its negative with a white one.
TEST_F(RvxImageTool, ItsOneBitBmpsAreReadInEitherPolarity) {
    const Picture p = randomPicture(40, 21, 21);
    for (bool negated : {false, true}) {
        SCOPED_TRACE(negated ? "negated" : "as drawn");
        writeFile(path("pic.pbm"), pbmOf(p, negated));
        const std::string bmp = path("pic.bmp");
        ASSERT_EQ(run({Convert, path("pic.pbm"), "-type", "bilevel", "BMP3:" + bmp}, path("out.txt")), 0);
        RvxHeader h = headerOf(0, 0, 1);
        std::vector<unsigned char> pixels(p.header.Size);
        ASSERT_EQ(gp_bmp2rvx(bmp.c_str(), &h, pixels.data()), 0);
        EXPECT_EQ(std::memcmp(&h, &p.header, sizeof h), 0);
        std::vector<unsigned char> expected = p.pixels;
        if (negated) {
            for (auto& b : expected) b = static_cast<unsigned char>(~b);
            for (int x = 0; x < p.width(); ++x) expected[2 * p.width() + x] &= 0x1F; // rows 21 to 23 stay clear
        }
        EXPECT_EQ(pixels, expected);
    }
}

// The tool's default BMP carries a 108-byte info header, which the converter does not read.
TEST_F(RvxImageTool, ItsDefaultBmpsWithLargerHeadersAreRefused) {
    const Picture p = randomPicture(16, 8, 31);
    writeFile(path("pic.pbm"), pbmOf(p, false));
    const std::string bmp = path("pic.bmp");
    ASSERT_EQ(run({Convert, path("pic.pbm"), "-type", "bilevel", "BMP:" + bmp}, path("out.txt")), 0);
    ASSERT_EQ(readFile(bmp).substr(14, 1), "\x6C");
    RvxHeader h = headerOf(0, 0, 1);
    std::vector<unsigned char> pixels(p.header.Size);
    EXPECT_EQ(gp_bmp2rvx(bmp.c_str(), &h, pixels.data()), -1);
}

} // namespace
