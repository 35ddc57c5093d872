#pragma once
// A sample log page on the report layer: a title, a framed grid of text cells, a picture with
// its caption and a wrapped memo in its box. Used to check the PDF and the preview by eye.
#include "platform/report/LightRep.h"

#include <memory>

namespace testsupport {

struct SamplePage;
// Builds the page into the report; the returned object holds the grid's cell template.
std::unique_ptr<SamplePage> buildSamplePage(report::TLightRep& rep);

struct SamplePage {
    ~SamplePage();
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace testsupport
