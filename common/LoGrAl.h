#pragma once
// The page layouts of the HTML pages and the print dialog, one number each. A name lists the
// sections in page order: Lo the log (or trip) table, Gr the profile graph, Al the album. The
// 10x codes serve one record, the 20x codes several logs, each log getting its own block after
// a heading line (H); a name ending in "2" puts one combined graph of all logs at the end.
namespace LoGrAl {

enum Code : int {
    None = 0,      // nothing chosen: nothing is written or printed

    LoGrAl = 101,  // Lo, Gr, Al
    LoAlGr = 102,  // Lo, Al, Gr
    LoGr = 103,    // Lo, Gr
    LoAl = 104,    // Lo, Al
    GrAl = 105,    // Gr, Al
    AlGr = 106,    // Al, Gr
    Lo = 107,      // Lo
    Gr = 108,      // Gr
    Al = 109,      // Al

    MLoGrAl = 201,  // each log: H, Lo, Gr, Al
    MLoAlGr = 202,  // each log: H, Lo, Al, Gr
    MLoAlGr2 = 203, // each log: H, Lo, Al; then the combined graph
    MLoGr = 204,    // each log: H, Lo, Gr
    MLoGr2 = 205,   // each log: H, Lo; then the combined graph
    MLoAl = 206,    // each log: H, Lo, Al
    MLo = 207,      // each log: H, Lo
    MGrAl = 208,    // each log: H, Gr, Al
    MAlGr = 209,    // each log: H, Al, Gr
    MAlGr2 = 210,   // each log: H, Al; then the combined graph
    MGr = 211,      // each log: H, Gr
    MAl = 212,      // each log: H, Al
};

constexpr bool isSingle(int code) { return code >= LoGrAl && code <= Al; }
constexpr bool isMulti(int code) { return code >= MLoGrAl && code <= MAl; }
constexpr bool isValid(int code) { return isSingle(code) || isMulti(code); }

// The layout's name, which is also the name of its picture in the dialogs; "" for no layout.
constexpr const char* name(int code)
{
    switch (code) {
    case LoGrAl: return "LoGrAl";
    case LoAlGr: return "LoAlGr";
    case LoGr: return "LoGr";
    case LoAl: return "LoAl";
    case GrAl: return "GrAl";
    case AlGr: return "AlGr";
    case Lo: return "Lo";
    case Gr: return "Gr";
    case Al: return "Al";
    case MLoGrAl: return "MLoGrAl";
    case MLoAlGr: return "MLoAlGr";
    case MLoAlGr2: return "MLoAlGr2";
    case MLoGr: return "MLoGr";
    case MLoGr2: return "MLoGr2";
    case MLoAl: return "MLoAl";
    case MLo: return "MLo";
    case MGrAl: return "MGrAl";
    case MAlGr: return "MAlGr";
    case MAlGr2: return "MAlGr2";
    case MGr: return "MGr";
    case MAl: return "MAl";
    default: return "";
    }
}

// Every layout in table order, for walking them all.
inline constexpr int AllCodes[] = {LoGrAl, LoAlGr, LoGr, LoAl, GrAl, AlGr, Lo, Gr, Al,
                                   MLoGrAl, MLoAlGr, MLoAlGr2, MLoGr, MLoGr2, MLoAl, MLo,
                                   MGrAl, MAlGr, MAlGr2, MGr, MAl};

} // namespace LoGrAl
