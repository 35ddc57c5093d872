/*
 * Exercises MoviePlayer against small generated clips whose frames each carry a known grey level,
 * so every check reads the centre pixel and maps it back to a frame number. A fixture writes a
 * 25-frame, 25 fps AVI into a temp folder and opens it, and each test then drives open, seek, play
 * and update. The clock and the end callback are replaced by lambdas over locals, so time moves
 * only when a test adds to its counter. Further tests cover an MPEG program stream, broken or
 * non-movie files that must fail or play without harm, and the minutes:seconds.milliseconds text
 * of a media time.
 */
#include "platform/media/MoviePlayer.h"

#include "MovieMaker.h"
#include "tests/support/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using media::MoviePlayer;
using media::OpenResult;
using media::PlayState;
using testsupport::writeFile;

namespace {

// One second of video: 25 frames at 25 fps give 40 ms per frame, which the clock steps below rely
// on (200 ms is five frames, 80 ms two).
constexpr int Frames = 25;
constexpr int Fps = 25;

// The grey level in the middle of a picture.
int levelOf(const QImage& image) { return qGray(image.pixel(image.width() / 2, image.height() / 2)); }

// Decoded grey is close to what was encoded, never exact; video levels 16 .. 235 span 0 .. 255.
void expectFrame(const MoviePlayer& player, int frame) {
    QImage image = player.currentFrame();
    ASSERT_FALSE(image.isNull());
    // Maps the encoded level from the 16..235 range to 0..255. For example, frame 5 is encoded as
    // 56, and (56 - 16) * 255 / 219 gives 46 by integer division.
    int grey = (testsupport::TestMovieLevel(frame) - 16) * 255 / 219;
    // A tolerance of 4 absorbs codec loss but still separates neighbouring frames. Their encoded
    // levels differ by 8, which is about 9 after scaling.
    EXPECT_NEAR(levelOf(image), grey, 4) << "frame " << frame;
}

class MoviePlayerTest : public testsupport::TempFolderTest {
protected:
    void SetUp() override {
        // The .avi extension makes MakeTestMovie use its MPEG-4-in-AVI encoder.
        movie = folders.root() + "/clip.avi";
        if (!testsupport::MakeTestMovie(movie, Frames, Fps)) FAIL() << "no MPEG-4 encoder built in: the libavcodec of packages.txt has it";
        // Every fixture test starts from a freshly opened player that is paused at position 0, as
        // the first test checks.
        ASSERT_EQ(player.open(movie), OpenResult::Ok);
    }
    std::string movie;
    MoviePlayer player;
};

TEST_F(MoviePlayerTest, OpensPausedAtTheFirstFrameWithSizeRateAndLength) {
    EXPECT_EQ(player.videoWidth(), 64);
    EXPECT_EQ(player.videoHeight(), 48);
    EXPECT_TRUE(player.hasFrameRate());
    EXPECT_EQ(player.frameCount(), Frames);
    // 25 frames at 25 fps last exactly one second, so the duration equals UnitsPerSecond.
    EXPECT_EQ(player.duration(), media::UnitsPerSecond);
    EXPECT_EQ(player.state(), PlayState::Paused);
    EXPECT_EQ(player.position(), 0);
    expectFrame(player, 0);
}

TEST_F(MoviePlayerTest, SeekShowsTheFrameAtATimeBackwardAndForward) {
    // The order jumps back and forth, so each seek lands both before and after the current
    // position, including at the first and the last frame.
    for (int frame : {12, 3, 24, 0, 7}) {
        ASSERT_TRUE(player.seek(player.frameToTime(frame)));
        EXPECT_EQ(player.position(), player.frameToTime(frame));
        EXPECT_EQ(player.timeToFrame(player.position()), frame);
        expectFrame(player, frame);
    }
    // A time inside a frame shows that frame; a time past the end the last one.
    ASSERT_TRUE(player.seek(player.frameToTime(5) + player.frameToTime(1) / 2));
    expectFrame(player, 5);
    // Ten seconds is far past the one-second clip. The seek still succeeds and shows the last
    // frame.
    ASSERT_TRUE(player.seek(10 * media::UnitsPerSecond));
    expectFrame(player, Frames - 1);
}

TEST_F(MoviePlayerTest, PlaysAgainstTheClockAndReportsTheEndOnce) {
    // A non-zero start shows that playback counts time from play() and not from zero. Frame 5
    // after 200 ms only holds if that is so.
    std::int64_t now = 1000;
    player.setClock([&] { return now; });
    int ends = 0;
    player.setEndCallback([&] { ++ends; });

    EXPECT_FALSE(player.update()); // paused: nothing moves
    ASSERT_TRUE(player.play());
    now += 200; // five frames of 40 ms
    EXPECT_TRUE(player.update());
    expectFrame(player, 5);
    EXPECT_EQ(player.position(), player.frameToTime(5));

    // 5000 ms runs far past the 1 s end, so this single update reaches the last frame and fires
    // the end callback.
    now += 5000;
    player.update();
    expectFrame(player, Frames - 1);
    EXPECT_EQ(ends, 1);
    // A further update after the end must not report the end a second time.
    now += 100;
    player.update();
    EXPECT_EQ(ends, 1);

    // Stop keeps the frame; play after a seek to the start runs from there.
    player.stop();
    EXPECT_EQ(player.state(), PlayState::Stopped);
    expectFrame(player, Frames - 1);
    ASSERT_TRUE(player.seek(0));
    ASSERT_TRUE(player.play());
    // 80 ms after playing from the start is two 40 ms frames, so frame 2 shows.
    now += 80;
    player.update();
    expectFrame(player, 2);
}

TEST_F(MoviePlayerTest, AnEndCallbackThatSeeksToTheStartLoopsTheMovie) {
    std::int64_t now = 0;
    player.setClock([&] { return now; });
    int ends = 0;
    player.setEndCallback([&] {
        ++ends;
        // After the end the test expects state Playing and frame 0. A seek made from inside the
        // callback must therefore restart playback rather than be overridden by it.
        player.seek(0);
    });
    player.play();
    // 1100 ms passes the 1000 ms end within a single update.
    now += 1100;
    player.update();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player.state(), PlayState::Playing);
    expectFrame(player, 0);
    // 120 ms after the restart is three frames, so frame 3 shows.
    now += 120;
    player.update();
    expectFrame(player, 3);
}

TEST(MoviePlayerMpeg, OpensAnMpegProgramStream) {
    testsupport::TempFolders folders;
    std::string movie = folders.root() + "/clip.mpg";
    // The .mpg extension selects MPEG-1 in a program stream, so the seek to frame 10 checks this
    // container as well.
    if (!testsupport::MakeTestMovie(movie, Frames, Fps)) FAIL() << "no MPEG-1 encoder built in: the libavcodec of packages.txt has it";
    MoviePlayer player;
    ASSERT_EQ(player.open(movie), OpenResult::Ok);
    EXPECT_EQ(player.videoWidth(), 64);
    ASSERT_TRUE(player.seek(player.frameToTime(10)));
    expectFrame(player, 10);
}

// Outside files: each must end in a clean failure (or a movie that plays what it holds).
TEST(MoviePlayerHostile, BrokenFilesFailCleanly) {
    testsupport::TempFolders folders;
    const std::string root = folders.root();
    std::string good = root + "/good.avi";
    // The good clip is optional. Without an encoder the truncated and flipped variants built from
    // it are left out, and the other cases still run.
    bool haveGood = testsupport::MakeTestMovie(good, Frames, Fps);

    MoviePlayer player;
    // A missing path, an empty path and a folder all report NotFound, not a decode error.
    EXPECT_EQ(player.open(root + "/missing.avi"), OpenResult::NotFound);
    EXPECT_EQ(player.open(""), OpenResult::NotFound);
    EXPECT_EQ(player.open(root), OpenResult::NotFound); // a folder

    struct Case {
        const char* name;
        std::string bytes;
        bool mustFail = true;
    };
    // A fixed seed gives the same noise bytes on every run, so a failing case can be repeated.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::vector<Case> cases = {
        {"empty.avi", ""},
        {"text.mpg", "This is no movie at all.\r\n"},
        {"noise.avi", noise},
        {"riff.avi", std::string("RIFF\xff\xff\xff\x7f" "AVI LIST", 16)},
        {"playlist.mpg", "ffconcat version 1.0\nfile '/etc/passwd'\n"},
    };
    if (haveGood) {
        std::string bytes = testsupport::readFile(good);
        // Cut or corrupted copies of a real clip may open (mustFail is false), but whatever opens
        // must survive seeking and playing.
        cases.push_back({"half.avi", bytes.substr(0, bytes.size() / 2), false});
        cases.push_back({"head.avi", bytes.substr(0, 600), false});
        std::string flipped = bytes;
        // Inverts every 97th byte from offset 400 on and leaves the first 400 bytes untouched.
        for (size_t i = 400; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(~flipped[i]);
        cases.push_back({"flipped.avi", flipped, false});
    }
    for (const Case& c : cases) {
        std::string path = root + "/" + c.name;
        writeFile(path, c.bytes);
        OpenResult r = player.open(path);
        if (r == OpenResult::Ok) {
            // What opened must also position and play without harm.
            EXPECT_FALSE(player.currentFrame().isNull()) << c.name;
            // Seeks to the start, half a second in and far past the end.
            for (std::int64_t t : {std::int64_t{0}, media::UnitsPerSecond / 2, 100 * media::UnitsPerSecond})
                player.seek(t);
            player.play();
            player.update();
        } else {
            // The same player is reused for every case, so a failed open must also leave no
            // earlier movie open.
            EXPECT_FALSE(player.isOpen()) << c.name;
            EXPECT_TRUE(player.currentFrame().isNull()) << c.name;
        }
        if (c.mustFail) {
            EXPECT_NE(r, OpenResult::Ok) << c.name;
        }
    }
    // Nothing is open after a failure: every call is harmless.
    player.open(root + "/missing.avi");
    EXPECT_FALSE(player.seek(0));
    EXPECT_FALSE(player.play());
    EXPECT_FALSE(player.update());
}

TEST(MediaTimeText, MinutesSecondsAndMilliseconds) {
    struct Case {
        std::int64_t time;
        const char* text;
    } cases[] = {
        {0, "000:00.000"},
        {90 * media::UnitsPerSecond + 5'000'000, "001:30.500"},
        {3599 * media::UnitsPerSecond + 9'999'999, "059:59.999"},
        {-5, "000:00.000"},
    };
    // The cases show that 5'000'000 units are half a second, so UnitsPerSecond is 10'000'000.
    // Also, 9'999'999 extra units truncate to .999 rather than round up, and a negative time
    // prints as zero.
    for (const Case& c : cases) EXPECT_EQ(media::FormatMediaTime(c.time), c.text) << c.time;
}

} // namespace
