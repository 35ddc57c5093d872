// The program binds the library by name: every entry point is there, undecorated.
#include "ostrane/Ostrane.h"
#include "platform/sys/DelayLoad.h"

#include <gtest/gtest.h>

namespace {

TEST(OstraneExports, EveryEntryPointBindsByName) {
    sys::DelayLoad lib("libOstrane.so");
    // Resolving each name from the shared library catches an entry point that is missing or
    // exported under a decorated name.
    for (const char* name : {"LoadDevInfo", "FreeDeviceInfo", "LoadFilelist", "LoadProfile", "LoadProfileNx",
                             "LoadTimesync", "SetSystemCfgBoxHandler", "LoadSystemCfg", "SaveSystemCfg",
                             "LoadLineData", "SaveLineData"})
        EXPECT_NO_THROW(lib.resolve(name)) << name;
    // A name the library does not export throws BindError.
    EXPECT_THROW(lib.resolve("gbo_tsync"), sys::BindError);
    auto* load = lib.proc<LoadLineDataFn>("LoadLineData");
    std::vector<std::string> list{"x"};
    // Called through the bound pointer, a missing file returns 0 and leaves the list empty.
    EXPECT_EQ(load("/no/such/file", 10, &list), 0);
    EXPECT_TRUE(list.empty());
}

} // namespace
