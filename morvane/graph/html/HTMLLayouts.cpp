/*
 * Maps the three content ticks and the single or multiple log case to the offered layout codes.
 * HasAlternatives picks out exactly the codes that share a tick combination with others.
 */
#include "morvane/graph/html/HTMLLayouts.h"

#include "common/LoGrAl.h"

namespace html {

LayoutOffer OfferedLayouts(bool severalLogs, bool log, bool graph, bool album) {
    using namespace LoGrAl;
    // Log is worth 4, graph 2 and album 1. For example, log and album ticked gives 5, which offers
    // LoAl alone, or MLoAl for several logs.
    const int key = (log ? 4 : 0) | (graph ? 2 : 0) | (album ? 1 : 0);
    LayoutOffer offer;
    if (!severalLogs) {
        switch (key) {
        case 7: offer.Shown = {LoGrAl::LoGrAl, LoAlGr}; break;
        case 6: offer.Shown = {LoGr}; break;
        case 5: offer.Shown = {LoAl}; break;
        case 4: offer.Shown = {Lo}; break;
        case 3: offer.Shown = {GrAl, AlGr}; break;
        case 2: offer.Shown = {Gr}; break;
        case 1: offer.Shown = {Al}; break;
        default: break;
        }
    } else {
        switch (key) {
        case 7: offer.Shown = {MLoGrAl, MLoAlGr, MLoAlGr2}; break;
        case 6: offer.Shown = {MLoGr, MLoGr2}; break;
        case 5: offer.Shown = {MLoAl}; break;
        case 4: offer.Shown = {MLo}; break;
        case 3: offer.Shown = {MGrAl, MAlGr, MAlGr2}; break;
        case 2: offer.Shown = {MGr}; break;
        case 1: offer.Shown = {MAl}; break;
        default: break;
        }
    }
    // Nothing ticked gives key 0, no layouts and a default of 0.
    offer.Default = offer.Shown.empty() ? 0 : offer.Shown.front();
    return offer;
}

bool HasAlternatives(int code) {
    using namespace LoGrAl;
    switch (code) {
    // The namespace's own name would hide the enumerator LoGrAl, so it is qualified.
    case LoGrAl::LoGrAl: case LoAlGr: case GrAl: case AlGr:
    case MLoGrAl: case MLoAlGr: case MLoAlGr2: case MLoGr: case MLoGr2:
    case MGrAl: case MAlGr: case MAlGr2:
        // These twelve codes are exactly those offered in groups of two or three by
        // OfferedLayouts.
        return true;
    default:
        return false;
    }
}

} // namespace html
