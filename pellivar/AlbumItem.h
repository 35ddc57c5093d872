#pragma once
// One album item as the album files keep it: the record the album functions read and write.
// The item's own file path is not in the record; it names the item's section.
#include <cstdint>

// The design's limit of a comment, counted in code-page bytes.
constexpr int AlbumCommentBytes = 20;
// The comment member holds that many code-page bytes as UTF-8 (a code-page byte takes at most
// three UTF-8 bytes) and a terminator.
constexpr int AlbumCommentSize = AlbumCommentBytes * 3 + 1;
constexpr int AlbumImageIndexSize = 260;

struct AlbumItem {
    std::int32_t Kind;                     // "Kind"
    char Comment[AlbumCommentSize];        // "Comment", UTF-8
    char ImageIndex[AlbumImageIndexSize];  // "Image Index": thumbnail file name in the record's folder
    std::int32_t ImportFlag;               // "ImportFlag": 1 when copied in by an import
    std::int32_t DeleteFlag;               // "DeleteFlag"
};
