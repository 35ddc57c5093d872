#pragma once
// The album picture item of the log and trip report. Whatever the picture's kind (a JPEG too),
// it is copied into a 24-bit bitmap and drawn stretched into the item's rectangle on the device.
// With Stretch off the copy is first cut to the rectangle's size in report units (its top-left
// part stays), so a picture larger than its album slot never spills out of it; with Stretch on
// the whole picture is scaled into the slot. Only psNormal prints; an empty item prints nothing.
#include "platform/report/LRImage.h"

class TLR24DIBImage : public report::TLRImage {
public:
    void Print(report::TLRCanvas& canvas, const report::TRect& rect, report::TPrintStatus status,
               double scale) override;
};
