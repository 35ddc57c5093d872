// The graph look in "USER.CNF": [Graph], "Line0".."Line7" and the colour palette.
#include "pellivar/Folders.h"
#include "pellivar/Guard.h"
#include "pellivar/Pellivar.h"
#include "pellivar/Profile.h"
#include "pellivar/ProfileStore.h"
#include "pellivar/TextRules.h"

#include <cstring>

using namespace pellivar;

namespace {

// Replaces a Mode that reads as 0, so a stored Mode of 0 is never handed back as 0.
constexpr int DefaultGraphMode = 0x1A14221;
// The read limit for a colour value; the longest in-range text, "255,255,255", has 11 characters.
constexpr int ColorTextSize = 20;

struct PaletteEntry {
    int r, g, b;
};
// Eighteen entries, addressed by paletteColor with indices 1 to 17; entries 0 and 1 hold the same
// colour.
constexpr PaletteEntry Palette[] = {
    {0, 0, 0},     {0, 0, 0},       {0, 0, 128},   {0, 0, 255},     {0, 128, 0},     {0, 128, 128},
    {0, 255, 0},   {0, 255, 255},   {128, 0, 0},   {128, 0, 128},   {128, 128, 0},   {128, 128, 128},
    {192, 192, 192}, {255, 0, 0},   {255, 0, 255}, {255, 255, 0},   {255, 255, 255}, {0, 128, 255},
};
// Default colour (palette index) of each graph line.
constexpr int LinePalette[] = {13, 15, 9, 6, 14, 4, 8, 5};

// Any index outside 1..17, including 0 and negatives, gives entry 0, so index 99 yields the same
// colour as index 1.
ColorRGB paletteColor(int index) {
    PaletteEntry e = (index >= 1 && index <= 17) ? Palette[index] : Palette[0];
    return ColorRGB{e.r, e.g, e.b};
}

int linePaletteIndex(int line) { return (line >= 0 && line <= 7) ? LinePalette[line] : 1; }

// The number is not range-checked: n = 12 names section "Line12" and n = -1 names "Line-1".
std::string lineSection(int n) { return "Line" + std::to_string(n); }

// Decimal with no clamping, so {-1, 300, 0} is stored as "-1,300,0".
std::string colorText(const ColorRGB& c) {
    return std::to_string(c.Red) + "," + std::to_string(c.Green) + "," + std::to_string(c.Blue);
}

// A stored colour, or the palette entry when the key is missing or empty. Components that do
// not parse stay 0.
ColorRGB readColor(const std::string& file, const std::string& section, const char* key, int paletteIndex) {
    std::string text = readString(file, section, key, ColorTextSize);
    // Only a missing or empty text falls back to the palette; a text that parses to nothing gives
    // {0,0,0} instead.
    if (text.empty()) return paletteColor(paletteIndex);
    ColorRGB c{0, 0, 0};
    std::int32_t* parts[] = {&c.Red, &c.Green, &c.Blue};
    std::string_view rest(text);
    // Parsing stops at the first failure and keeps what was read: "10,20" gives {10,20,0}, and
    // "10;20,30" gives {10,0,0}. Text after the third number is ignored.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // The comma must follow the number directly; a space before it ends the parse.
            if (rest.empty() || rest[0] != ',') break;
            rest.remove_prefix(1);
        }
        size_t used = 0;
        // `used` reports how many characters the number took, and the view is advanced past
        // exactly those.
        if (!scanNumber(rest, 10, *parts[i], &used)) break;
        rest.remove_prefix(used);
    }
    return c;
}

// A path member without trailing separators and line end, both cut in the caller's record as
// a path write cuts them; false when it fills its array without a terminator or is longer than
// a path may be (its line end then stays).
bool pathMember(char* member, size_t size, std::string& path) {
    // Checked before any string function touches the member, since a member without a terminator
    // would be read past its array.
    if (::strnlen(member, size) == size) return false;
    // Trailing '/' characters are removed in the caller's record before the length test, so they
    // count against no limit.
    del_last_dirmark(member);
    // The length test comes before set_null, so a member refused here still ends with its line
    // end.
    if (pathTooLong(member)) return false;
    set_null(member);
    path = member;
    return true;
}

} // namespace

// A null `out` is ignored. The index goes through paletteColor, so an out-of-range index gives
// entry 0.
MORVANE_EXPORT void set_color_rgb(int index, ColorRGB* out) {
    if (out) *out = paletteColor(index);
}

MORVANE_EXPORT int get_graph_conf(GraphConf* out) {
    // The folder check comes before the null check: a null `out` returns 1 only when a top folder
    // is configured.
    return guarded(-2004, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        if (!out) return 1;
        // Zeroing first leaves the bytes that no field is read into at 0, including the tails of
        // both path arrays.
        std::memset(out, 0, sizeof(GraphConf));
        const std::string g = "Graph";
        // Mode is read in base 16 and Effect in base 10; a zero result in either is replaced
        // (Effect by 1).
        out->Mode = readInt(*file, g, "Mode", 16);
        if (out->Mode == 0) out->Mode = DefaultGraphMode;
        out->Effect = readInt(*file, g, "Effect", 10);
        if (out->Effect == 0) out->Effect = 1;
        out->Wall = readColor(*file, g, "Wall Color", 15);
        out->Floor = readColor(*file, g, "Floor Color", 16);
        // The path is read up to MaxPath and then cut to the 260-byte member by copyOut.
        copyOut(readPath(*file, g, "Back Image", MaxPath), out->BackImage, sizeof out->BackImage);
        out->Back = readColor(*file, g, "Back Color", 7);
        out->Panel = readColor(*file, g, "Panel Color", 7);
        out->Start = readColor(*file, g, "Start Color", 16);
        out->End = readColor(*file, g, "End Color", 17);
        out->Grid = readColor(*file, g, "Grid Color", 11);
        out->Exp = readColor(*file, g, "Exp Color", 12);
        out->Cur = readColor(*file, g, "Cur Color", 4);
        copyOut(readPath(*file, g, "Gradation Image", MaxPath), out->GradationImage, sizeof out->GradationImage);
        return 1;
    });
}

MORVANE_EXPORT int set_graph_conf(GraphConf* conf) {
    return guarded(-2005, [&] {
        auto file = uconfFile();
        // Also checked before the null record, so a null `conf` without a top folder gives -2004
        // rather than -2005.
        if (!file) return -2004;
        if (!conf) return -2005;
        std::string backImage, gradationImage;
        // Both members are cut in the caller's record even when the save later fails.
        bool backOk = pathMember(conf->BackImage, sizeof conf->BackImage, backImage);
        bool gradationOk = pathMember(conf->GradationImage, sizeof conf->GradationImage, gradationImage);
        // One save for all 13 keys; a key that cannot be stored does not keep the others back.
        bool ok = backOk && gradationOk;
        bool saved = modifyDocument(*file, [&](sys::IniDocument& doc) {
            const std::string g = "Graph";
            bool changed = putInt(doc, g, "Mode", 16, conf->Mode, ok);
            changed = putInt(doc, g, "Effect", 10, conf->Effect, ok) || changed;
            changed = putString(doc, g, "Wall Color", colorText(conf->Wall)) || changed;
            changed = putString(doc, g, "Floor Color", colorText(conf->Floor)) || changed;
            // An image path that was refused leaves the stored key unchanged, yet the result is
            // still -2005.
            if (backOk) changed = putString(doc, g, "Back Image", backImage) || changed;
            changed = putString(doc, g, "Back Color", colorText(conf->Back)) || changed;
            changed = putString(doc, g, "Panel Color", colorText(conf->Panel)) || changed;
            changed = putString(doc, g, "Start Color", colorText(conf->Start)) || changed;
            changed = putString(doc, g, "End Color", colorText(conf->End)) || changed;
            changed = putString(doc, g, "Grid Color", colorText(conf->Grid)) || changed;
            changed = putString(doc, g, "Exp Color", colorText(conf->Exp)) || changed;
            changed = putString(doc, g, "Cur Color", colorText(conf->Cur)) || changed;
            if (gradationOk) changed = putString(doc, g, "Gradation Image", gradationImage) || changed;
            return changed;
        });
        // The result is 1 only when the document was saved and `ok` stayed true through both path
        // checks and the putInt calls.
        return saved && ok ? 1 : -2005;
    });
}

MORVANE_EXPORT int get_graph_line(int n, LineConf* out) {
    return guarded(-2004, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        if (!out) return 1;
        std::memset(out, 0, sizeof(LineConf));
        std::string s = lineSection(n);
        out->Kind = readInt(*file, s, "Kind", 10);
        // Kind and Width that read as 0 become 1, so a stored 0 reads back as 1.
        if (out->Kind == 0) out->Kind = 1;
        out->Color = readColor(*file, s, "Color", linePaletteIndex(n));
        out->Width = readInt(*file, s, "Width", 10);
        if (out->Width == 0) out->Width = 1;
        return 1;
    });
}

MORVANE_EXPORT int set_graph_line(int n, const LineConf* line) {
    return guarded(-2005, [&] {
        auto file = uconfFile();
        if (!file) return -2004;
        if (!line) return -2005;
        std::string s = lineSection(n);
        // Unlike set_graph_conf, there is no path member here, so `ok` starts true and only the
        // putInt calls can affect it.
        bool ok = true;
        bool saved = modifyDocument(*file, [&](sys::IniDocument& doc) {
            bool changed = putInt(doc, s, "Kind", 10, line->Kind, ok);
            changed = putString(doc, s, "Color", colorText(line->Color)) || changed;
            changed = putInt(doc, s, "Width", 10, line->Width, ok) || changed;
            return changed;
        });
        return saved && ok ? 1 : -2005;
    });
}
