/*
 * Reads profile text lines as the C runtime's text mode would and turns them into numbers with
 * strict checks. Reader keeps one open file and an end flag; ReadLine stops for good at end of
 * file or at a Ctrl-Z, and Open resets the flag. A number must fill the trimmed line, and at most
 * one leading '+' is removed before std::from_chars sees it.
 */
#include "morvane/core/ProfileText.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace profiletext {
namespace {

constexpr int kCtrlZ = 0x1A;

// The trimmed text without one leading '+', which the number parsers below do not take;
// empty when nothing or a second sign follows.
std::string_view withoutPlus(std::string_view line) {
    std::string_view s = Trim(line);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // "+5" gives "5"; "+-5" and "++5" give empty, which both parsers refuse.
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) return {};
    }
    return s;
}

} // namespace

bool Reader::Open(const std::string& path) {
    std::error_code ec;
    // A FIFO or a folder named like a profile would block or fail every read.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    file_.reset(std::fopen(path.c_str(), "rb"));
    ended_ = false;
    return file_ != nullptr;
}

bool Reader::ReadLine(std::string& line, size_t maxChars) {
    line.clear();
    if (!file_ || ended_) return false;
    std::FILE* f = file_.get();
    bool any = false;
    for (;;) {
        int c = std::getc(f);
        if (c == EOF || c == kCtrlZ) {
            ended_ = true;
            break;
        }
        any = true;
        if (c == '\n') break;
        // A lone CR is kept in the line and only CR LF ends it; a CR at the end of file stays too.
        if (c == '\r') {
            const int next = std::getc(f);
            if (next == '\n') break;
            if (next != EOF) std::ungetc(next, f);
        }
        // Characters past maxChars are dropped, but reading goes on to the line end.
        if (line.size() < maxChars) line.push_back(static_cast<char>(c));
    }
    // An empty line gives true with an empty text; only a read that met nothing before EOF or
    // Ctrl-Z gives false.
    return any;
}

std::string_view Trim(std::string_view line) {
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ') line.remove_prefix(1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
    return line;
}

bool ParseSample(std::string_view line, float& value) {
    const std::string_view s = withoutPlus(line);
    if (s.empty()) return false;
    float v = 0;
    // from_chars also takes "inf" and "nan", hence the finiteness check; "12.5x" fails the end
    // check.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) >= kMaxMagnitude)
        return false;
    value = v;
    return true;
}

bool ParseInteger(std::string_view line, int& value) {
    const std::string_view s = withoutPlus(line);
    if (s.empty()) return false;
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    value = v;
    return true;
}

} // namespace profiletext
