#pragma once
// The album file "quen.alb" of a record's folder: section `List` with the numbered item paths,
// `Count` and `ImportCount`, then one section per item named by its path. Every access goes
// through the settings library's album functions. An album is never rewritten in place: the
// new file is written aside and renamed over the old one, so a failed write keeps the album.
#include "pellivar/AlbumItem.h"

#include <string>
#include <string_view>
#include <vector>

namespace album {

// The most items an album holds; entries past it are ignored on reading.
constexpr int MaxItems = 50;
// Size of the buffer an item path is read into: a path of 260 code-page bytes may take more
// bytes as UTF-8.
constexpr int PathBufferSize = 1024;

inline constexpr const char* AlbumFileName = "quen.alb";
inline constexpr const char* ListSection = "List";

// Values of "Kind".
enum ItemKind { KindOwnFile = 1, KindThumbnail = 2 };
// The record kind of an album.
enum RecordKind { DiveAlbum = 0, TripAlbum = 1 };

struct AlbumEntry {
    std::string Path; // the item's file, full path; also its section name
    AlbumItem Item;
};

// An item record with every field zero but those given; the comment is cut to 20 code-page
// bytes without splitting a character.
AlbumItem MakeAlbumItem(int kind, std::string_view comment, std::string_view imageIndex, int importFlag = 0,
                        int deleteFlag = 0);

// "quen.alb" in the folder, in the spelling of an existing file of any letter case.
std::string AlbumFilePath(const std::string& folder);

// Reads an album file. Returns the number of entries read (at most MaxItems), or the file's
// `Count` when that is negative (nothing is read then). A missing file is an empty album. An
// entry whose path key is missing keeps its place with an empty path. An "Image Index" that is
// not a bare thumbnail name is dropped: the item then has no thumbnail.
int ReadAlbum(const std::string& albumFile, std::vector<AlbumEntry>& out);

// Writes the album of a folder from scratch: `List` with keys "1" .. "n", `Count`, `ImportCount`,
// then the item sections in album order. Returns 0, or -2009 when a write failed or the album
// holds more than MaxItems items; the folder's album is then unchanged. `diskFull`, when given,
// tells whether a failure was the folder's volume having no room.
int WriteAlbum(const std::string& folder, const std::vector<AlbumEntry>& items, bool* diskFull = nullptr);

// The folder of a record's thumbnails: "qnnx%04d.nxl" (dive) or "qnnx%04d.nxt" (trip) in the
// log folder. False when no log folder is configured.
bool ThumbnailFolder(int recordId, int recordKind, std::string& out);
// The full path of an item's thumbnail in that folder; empty when the item has none.
std::string ThumbnailPath(const std::string& thumbnailFolder, const AlbumItem& item);

} // namespace album
