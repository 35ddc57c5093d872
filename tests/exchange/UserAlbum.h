#pragma once
// Albums as a user leaves them: the pictures and movies in a folder of the user's own, named
// like a camera names them, and the record's "quen.alb" naming them by full path with the
// thumbnails the album editor makes in the record's folder.
#include "morvane/formats/AlbumFile.h"
#include "morvane/formats/AlbumThumb.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace exchangetest {

// A JPEG picture of width x height: a gradient in one tint, so two pictures differ.
inline std::string Jpeg(int width, int height, int tint) {
    album::Picture p;
    p.Width = width;
    p.Height = height;
    p.Rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* px = p.Rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            px[0] = static_cast<unsigned char>(x * 255 / width);
            px[1] = static_cast<unsigned char>(y * 255 / height);
            px[2] = static_cast<unsigned char>(tint);
        }
    std::string bytes, error;
    EXPECT_TRUE(album::EncodeJpeg(p, bytes, error)) << error;
    return bytes;
}

struct UserItem {
    std::string Path; // the file, full path
    std::string Comment;
    bool Movie = false; // a movie's thumbnail is a frame picture
};

// Writes the album of a record folder as the album editor does: Kind 2 for every item, each
// with its thumbnail thumb01.jpg, thumb02.jpg, ... in the folder.
inline void WriteUserAlbum(const std::string& recordFolder, const std::vector<UserItem>& items) {
    std::filesystem::create_directories(recordFolder);
    std::vector<album::AlbumEntry> entries;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string thumb = album::ThumbName(static_cast<int>(i) + 1);
        const std::string target = recordFolder + "/" + thumb;
        std::string error;
        if (items[i].Movie) testsupport::writeFile(target, Jpeg(224, 168, 40 + static_cast<int>(i)));
        else EXPECT_TRUE(album::MakeJpegThumbnail(items[i].Path, target, album::ThumbBox, album::ThumbBox, error)) << error;
        entries.push_back({items[i].Path, album::MakeAlbumItem(album::KindThumbnail, items[i].Comment, thumb)});
    }
    ASSERT_EQ(album::WriteAlbum(recordFolder, entries), 0);
}

// The files of a folder tree whose bytes contain `marker`, and every link in it: what must
// never reach a log book from outside an import folder.
inline std::vector<std::string> FilesHolding(const std::string& folder, const std::string& marker) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink(ec)) {
            out.push_back("link " + it->path().string());
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        if (testsupport::readFile(it->path().string()).find(marker) != std::string::npos)
            out.push_back(it->path().string());
    }
    return out;
}

} // namespace exchangetest
