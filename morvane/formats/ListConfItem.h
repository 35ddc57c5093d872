#pragma once
// TListConfItem: one user-defined item list in memory (user articles, trip items, dive
// locations), each item with a name, a state mark, a content file and its entries; it reads
// the list's index and content files from USERCONF and on saving writes only what changed.
//
// Files: the index file holds one line "name,content-file" per item; a content file holds a
// header line and then one entry per line; both in the ANSI code page with CR LF line ends.
// Every file is replaced through a complete scratch file, and the content files of deleted
// items are removed only once the index no longer names them.
//
// The component is never shown, so it is a plain class: its list dialog owns one and moves its
// names and entries into its own widgets. Texts are UTF-8 here and code-page bytes on disk.
#include <functional>
#include <string>
#include <vector>

// The lists and their files: index file, content-file name pattern (one "%04d"), the fixed
// content file of the first item (user articles only), and the component's limits.
struct ListConfFiles {
    const char* IndexFile;
    const char* ContentFormat;
    const char* FixedContent;
    int MaxItems;
    int MaxSubItems;
};
inline constexpr ListConfFiles UserArticleList{"USERDEF.LST", "USER%04d.LST", "USERCOMN.LST", 1000, 1002};
inline constexpr ListConfFiles TripItemList{"TRDIARY.LST", "TRD%04d.LST", nullptr, 100, 102};
inline constexpr ListConfFiles PointList{"POINT.LST", "PNT%04d.LST", nullptr, 1000, 102};

// The first item of the user-article list.
inline constexpr const char* CommonItemName = "[Common]";

// Results besides 0 and the file codes -1001, -1002, -1004, -1005.
constexpr int ListFull = 1992;          // no room for another item or entry, or no free file name
constexpr int ListNoIndexFile = -5001;  // LoadData: the index file does not exist (no failure)
constexpr int ListNoItem = -1;          // no current item, or an index out of range

// The state marks.
constexpr char ItemLoaded = 'O';   // as loaded or last saved
constexpr char ItemCreated = 'C';  // created since then
constexpr char ItemModified = 'M'; // entries changed since then

struct ListConfRow {
    std::string Name;
    char State = ItemCreated;
    std::string FileName; // bare name of the content file; empty until the first save
    std::vector<std::string> Entries;
};

class TListConfItem {
public:
    TListConfItem(int maxItems, int maxSubItems);

    int MaxItems() const { return maxItems_; }
    int MaxSubItems() const { return maxSubItems_; }
    bool IndexChanged() const { return indexChanged_; }
    const std::vector<std::string>& DeletedFiles() const { return deletedFiles_; }
    int Count() const { return static_cast<int>(rows_.size()); }
    int CurrentIndex() const { return current_; }
    // Row `index` (0 .. Count-1).
    const ListConfRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }

    // Items. Indexes are 0-based; the operations that take no index act on the current item.
    int SetCurrentItem(int index);
    void LoadItem(std::vector<std::string>& out) const;
    int InsItem(const std::string& name, const std::string& fileName);
    int AddItem(const std::string& name);
    int DelItem();
    int ModItem(const std::string& name);
    int UpItem();
    int DownItem();

    // Entries of the current item.
    void LoadContent(std::vector<std::string>& out) const;
    void LoadContent(int index, std::vector<std::string>& out) const;
    // Appends the row's entries to out.
    static void LoadContent(const ListConfRow& row, std::vector<std::string>& out);
    int AddContent(const std::string& text);
    int DelContent(int index);
    int ModContent(int index, const std::string& text);
    int MoveContent(int index, int target);
    int UpContent(int index);
    int DownContent(int index);

    // Files. A content-file name read from the index is used only when it is a bare name of the
    // list's pattern (or its fixed name) that no earlier item names; otherwise the item has none.
    int LoadData(const std::string& dir, const std::string& indexFile, const std::string& contentNameFormat,
                 const char* fixedContentName = nullptr);
    int LoadData(const std::string& dir, const ListConfFiles& list);
    int SaveData(const std::string& dir, const std::string& indexFile, const std::string& contentNameFormat);
    int SaveData(const std::string& dir, const ListConfFiles& list);
    void DeleteContentFile(const std::string& dir);
    int CreateContentFile(const std::string& dir, const std::string& contentNameFormat, std::string& outName);
    int SaveContent(int index, const std::string& dir);

    // Called after each content file LoadData reads, so that a busy window stays painted.
    std::function<void()> OnPump;

private:
    bool hasCurrent() const { return current_ >= 0 && current_ < Count(); }
    ListConfRow& cur() { return rows_[static_cast<size_t>(current_)]; }
    bool nameInUse(const std::string& fileName) const;
    int loadIndex(const std::string& path, const std::string& contentNameFormat, const char* fixedContentName);
    int loadContents(const std::string& dir);
    int writeIndex(const std::string& dir, const std::string& indexFile);

    std::vector<ListConfRow> rows_;
    int current_ = -1;
    bool indexChanged_ = false;
    int maxItems_;
    int maxSubItems_;
    std::vector<std::string> deletedFiles_;
};
