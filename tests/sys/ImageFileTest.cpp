// Pictures are read from regular files only: a named pipe or a folder gives no picture, at once.
#include "platform/sys/gui/ImageFile.h"
#include "support/TempFolders.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ImageFileTest : public testsupport::TempFolderTest {};

TEST_F(ImageFileTest, ReadsAPictureFileAndNothingElse) {
    const std::string dir = folders.makeDir("pictures");
    QImage red(6, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir + "/red.png")));
    ASSERT_EQ(::mkfifo((dir + "/pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directories(dir + "/folder.png");
    ::alarm(20); // a read that blocks ends the test here instead of hanging it
    struct Case {
        const char* name;
        QByteArray format;
        bool read;
    };
    const Case cases[] = {
        {"red.png", QByteArray(), true}, {"red.png", "png", true},       {"red.png", "jpeg", false},
        {"pipe.png", QByteArray(), false}, {"folder.png", QByteArray(), false}, {"missing.png", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = sysgui::ReadImageFile(QString::fromStdString(dir + "/" + c.name), c.format);
        EXPECT_EQ(!image.isNull(), c.read);
        if (c.read) {
            EXPECT_EQ(image.size(), QSize(6, 4));
        }
    }
    ::alarm(0);
}

} // namespace
