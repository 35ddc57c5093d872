#pragma once
// Stands in for the Windows private-profile (ini) files and the class library's memory ini file.
// One engine serves both: the settings library's profile functions and the main program's
// in-memory "USER.CNF". It keeps what those files rely on: section and key names are matched
// without regard to case, values are trimmed, section and key order is kept, CR LF lines are
// written (LF accepted on reading), and the text is in the ANSI code page on disk and UTF-8 in
// memory. Every save replaces the file atomically, so a crash never leaves a torn file, and
// whatever a read keeps, a rewrite gives back with the same meaning.
#include <string>
#include <string_view>
#include <vector>

namespace sys {

class IniDocument {
public:
    // One line of a section. Lines without "=" (comments, stray text) are kept so that a
    // rewrite loses nothing, but they never match a key.
    struct Line {
        std::string key;
        std::string value;
        bool hasValue = true;
        bool operator==(const Line&) const = default;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        bool operator==(const Section&) const = default;
    };

    // Parses code-page bytes (CR LF or LF). A second section of the same name joins the first.
    static IniDocument parse(std::string_view bytes, int codePage);
    static IniDocument parse(std::string_view bytes);
    // The document as code-page bytes with CR LF line ends.
    std::string serialize(int codePage) const;
    std::string serialize() const;

    // Reads the file; false (and an empty document) when it is missing, unreadable or no
    // regular file.
    bool load(const std::string& path);
    // Replaces the whole file (sys::ReplaceFile); false on failure.
    bool save(const std::string& path) const;

    const std::vector<Section>& sections() const { return sections_; }
    const Section* findSection(std::string_view name) const;
    // The value of the first line of the section whose key matches; null when missing.
    const std::string* find(std::string_view section, std::string_view key) const;
    // Replaces the value of an existing key in place, else appends the key (and the section).
    void set(std::string_view section, std::string_view key, std::string_view value);
    // True when something was removed. An emptied section stays, as Windows leaves it.
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);
    void clear();
    // The same lines in the same sections, names and values spelled alike.
    bool operator==(const IniDocument&) const = default;

private:
    Section* mutableSection(std::string_view name);

    std::vector<std::string> preamble_; // lines before the first section: kept, never matched
    std::vector<Section> sections_;
};

// Trims blanks and tabs at both ends.
std::string trimIni(std::string_view s);

// The path of an existing file named in any letter case (every component), else `path` itself,
// so one file spelled in several cases stays one file.
std::string iniFilePath(const std::string& path);

} // namespace sys

// The class library's memory ini file: the whole file held in memory, written back on demand.
class TMemIniFile {
public:
    explicit TMemIniFile(const std::string& fileName); // loads the file when it exists

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    double ReadFloat(const std::string& section, const std::string& ident, double def) const;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    void WriteFloat(const std::string& section, const std::string& ident, double value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    void ReadSection(const std::string& section, std::vector<std::string>& idents) const;
    void ReadSections(std::vector<std::string>& sections) const;
    // One "key=value" line per key of the section.
    void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);
    void Clear();

    // Writes the whole file atomically; false on failure.
    bool UpdateFile();
    // Names another file; with reload, its content replaces the one in memory.
    void Rename(const std::string& fileName, bool reload);
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    sys::IniDocument doc_;
};
