#include "platform/sys/IniFile.h"

#include "platform/sys/Codepage.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/IniTesting.h"
#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplaceFile.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace sys {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A value that holds a line feed would split into lines of its own on the next read (and could
// forge keys), so a line feed inside a name or value is written as a blank. A carriage return
// stays as it is: the reader ends lines at line feeds only and keeps a carriage return inside a
// line, so writing it back unchanged keeps what the line meant (a blank in its place could turn
// stray text into a section header).
std::string oneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

bool isLineEndBlank(char c) { return isBlank(c) || c == '\r'; }

std::string lowerBytes(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The loads of one file that a test watches (IniTesting.h); with no file watched, a load looks
// at one flag.
std::atomic<bool> watching{false};
std::mutex& watchMutex() {
    static std::mutex m;
    return m;
}
std::string& watchedPath() {
    static std::string path;
    return path;
}
int watchedLoads = 0;

void noteLoad(const std::string& path) {
    if (!watching.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(watchMutex());
    if (path == watchedPath()) ++watchedLoads;
}

// The "]" that ends a section header. A name whose last byte is a lead byte that a read kept
// alone (its line ended, or lost its "]", right after it) would take the "]" as its trail on the
// next read: the section would be renamed and lose its "]". A blank between them keeps them
// apart, and the reader trims it off the name again.
std::string closingBracket(std::string_view name, int codePage) {
    const std::string bytes = toAnsiKeepingBytes(oneLine(name), codePage);
    return fromAnsiKeepingBytes(bytes + "]", codePage).ends_with(']') ? "]" : " ]";
}

} // namespace

std::string trimIni(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

IniDocument IniDocument::parse(std::string_view bytes) { return parse(bytes, ansiCodePage()); }

IniDocument IniDocument::parse(std::string_view bytes, int codePage) {
    // Whole text first: a trail byte of a double-byte character may look like '[' or ']'.
    std::string text = fromAnsiKeepingBytes(bytes, codePage);
    IniDocument doc;
    Section* current = nullptr;
    // The sections met so far by their name in lower case, as equalsNoCase compares: a file
    // of many sections (an album names one per item) is parsed without a walk through the
    // earlier ones at each header.
    std::unordered_map<std::string, size_t> byName;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view raw(text.data() + pos, end - pos);
        pos = end + 1;
        // Blanks and carriage returns at the end go together, so that what a line keeps at
        // its end never differs from what a rewrite of it gives back.
        while (!raw.empty() && isLineEndBlank(raw.back())) raw.remove_suffix(1);
        std::string line = trimIni(raw);
        if (line.empty()) continue;
        if (line[0] == '[') {
            // The last ']' closes the name: item sections are named by paths that may hold ']'.
            size_t close = line.rfind(']');
            std::string name = trimIni(close == std::string::npos || close == 0
                                           ? std::string_view(line).substr(1)
                                           : std::string_view(line).substr(1, close - 1));
            auto [known, isNew] = byName.try_emplace(lowerBytes(name), doc.sections_.size());
            if (isNew) doc.sections_.push_back(Section{name, {}});
            current = &doc.sections_[known->second];
            continue;
        }
        Line l;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            l.key = line;
            l.hasValue = false;
        } else {
            l.key = trimIni(std::string_view(line).substr(0, eq));
            l.value = trimIni(std::string_view(line).substr(eq + 1));
        }
        if (current)
            current->lines.push_back(std::move(l));
        else
            doc.preamble_.push_back(line);
    }
    return doc;
}

std::string IniDocument::serialize() const { return serialize(ansiCodePage()); }

std::string IniDocument::serialize(int codePage) const {
    std::string text;
    for (const std::string& l : preamble_) text += oneLine(l) + "\r\n";
    bool first = preamble_.empty();
    for (const Section& s : sections_) {
        if (!first) text += "\r\n";
        first = false;
        text += "[" + oneLine(s.name) + closingBracket(s.name, codePage) + "\r\n";
        for (const Line& l : s.lines) {
            text += oneLine(l.key);
            if (l.hasValue) text += "=" + oneLine(l.value);
            text += "\r\n";
        }
    }
    return toAnsiKeepingBytes(text, codePage);
}

bool IniDocument::load(const std::string& path) {
    clear();
    noteLoad(path);
    std::string bytes;
    if (!ReadRegularFile(path, bytes)) return false;
    *this = parse(bytes);
    return true;
}

bool IniDocument::save(const std::string& path) const {
    return !path.empty() && ReplaceFile(path, serialize()) == ReplaceStatus::Ok;
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const {
    for (const Section& s : sections_)
        if (equalsNoCase(s.name, name)) return &s;
    return nullptr;
}

IniDocument::Section* IniDocument::mutableSection(std::string_view name) {
    for (Section& s : sections_)
        if (equalsNoCase(s.name, name)) return &s;
    return nullptr;
}

const std::string* IniDocument::find(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return nullptr;
    for (const Line& l : s->lines)
        if (l.hasValue && equalsNoCase(l.key, key)) return &l.value;
    return nullptr;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = mutableSection(section);
    if (!s) {
        sections_.push_back(Section{trimIni(section), {}});
        s = &sections_.back();
    }
    for (Line& l : s->lines) {
        if (l.hasValue && equalsNoCase(l.key, key)) {
            l.value = trimIni(value);
            return;
        }
    }
    s->lines.push_back(Line{trimIni(key), trimIni(value), true});
}

bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    Section* s = mutableSection(section);
    if (!s) return false;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->hasValue && equalsNoCase(it->key, key)) {
            s->lines.erase(it);
            return true;
        }
    }
    return false;
}

bool IniDocument::removeSection(std::string_view section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (equalsNoCase(it->name, section)) {
            sections_.erase(it);
            return true;
        }
    }
    return false;
}

void IniDocument::clear() {
    preamble_.clear();
    sections_.clear();
}

std::string iniFilePath(const std::string& path) { return resolveNoCase(path); }

namespace detail {

void WatchIniLoads(const std::string& path) {
    std::lock_guard<std::mutex> lock(watchMutex());
    watchedPath() = path;
    watchedLoads = 0;
    watching.store(!path.empty(), std::memory_order_relaxed);
}

int WatchedIniLoads() {
    std::lock_guard<std::mutex> lock(watchMutex());
    return watchedLoads;
}

} // namespace detail

} // namespace sys

namespace {

// Whole-text integer as the class library reads it: decimal with a sign, or hexadecimal
// after "0x" or "$". Anything else, or a number outside int, is not a number.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    bool neg = false;
    if (*b == '-' || *b == '+') {
        neg = *b == '-';
        ++b;
    }
    int base = 10;
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
        base = 16;
        b += 2;
    } else if (e - b > 1 && b[0] == '$') {
        base = 16;
        b += 1;
    }
    if (b == e) return false;
    long long v = 0;
    auto r = std::from_chars(b, e, v, base);
    if (r.ec != std::errc() || r.ptr != e) return false;
    if (neg) v = -v;
    if (base == 16 && !neg && v > std::numeric_limits<int>::max() && v <= 0xFFFFFFFFLL)
        v = static_cast<int>(static_cast<unsigned>(v)); // hexadecimal names a bit pattern
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

TMemIniFile::TMemIniFile(const std::string& fileName) : fileName_(fileName) {
    doc_.load(sys::iniFilePath(fileName_));
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) const {
    const std::string* v = doc_.find(section, ident);
    return v ? *v : def;
}

int TMemIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    const std::string* v = doc_.find(section, ident);
    int n = 0;
    return (v && parseInt(*v, n)) ? n : def;
}

bool TMemIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) const {
    const std::string* v = doc_.find(section, ident);
    if (!v || v->empty()) return def;
    const char* b = v->data();
    const char* e = b + v->size();
    if (*b == '+') ++b;
    double d = 0;
    auto r = std::from_chars(b, e, d);
    return (r.ec == std::errc() && r.ptr == e) ? d : def;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    doc_.set(section, ident, value);
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    doc_.set(section, ident, std::to_string(value));
}

void TMemIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    doc_.set(section, ident, value ? "1" : "0");
}

void TMemIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    doc_.set(section, ident, std::string(buf, r.ptr));
}

bool TMemIniFile::SectionExists(const std::string& section) const { return doc_.findSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    return doc_.find(section, ident) != nullptr;
}

void TMemIniFile::ReadSection(const std::string& section, std::vector<std::string>& idents) const {
    idents.clear();
    if (const auto* s = doc_.findSection(section))
        for (const auto& l : s->lines)
            if (l.hasValue) idents.push_back(l.key);
}

void TMemIniFile::ReadSections(std::vector<std::string>& sections) const {
    sections.clear();
    for (const auto& s : doc_.sections()) sections.push_back(s.name);
}

void TMemIniFile::ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const {
    lines.clear();
    if (const auto* s = doc_.findSection(section))
        for (const auto& l : s->lines)
            if (l.hasValue) lines.push_back(l.key + "=" + l.value);
}

void TMemIniFile::EraseSection(const std::string& section) { doc_.removeSection(section); }

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident) { doc_.removeKey(section, ident); }

void TMemIniFile::Clear() { doc_.clear(); }

bool TMemIniFile::UpdateFile() { return doc_.save(sys::iniFilePath(fileName_)); }

void TMemIniFile::Rename(const std::string& fileName, bool reload) {
    fileName_ = fileName;
    if (reload) doc_.load(sys::iniFilePath(fileName_));
}
