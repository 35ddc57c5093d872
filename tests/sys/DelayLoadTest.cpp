/*
 * Checks that DelayLoad opens its library only when a name is resolved, so a missing library
 * throws no error at construction. Both a missing library and a missing entry point raise
 * BindError, and the message names what was missing. Names are looked up only among the library's
 * own symbols.
 */
#include "platform/sys/DelayLoad.h"

#include <gtest/gtest.h>

using sys::BindError;
using sys::DelayLoad;

TEST(DelayLoad, MissingLibraryRaisesBindErrorNamingIt) {
    DelayLoad lib("libNoSuchLibrary.so");
    try {
        lib.resolve("anything");
        FAIL() << "no error";
    } catch (const BindError& e) {
        EXPECT_NE(std::string(e.what()).find("libNoSuchLibrary.so"), std::string::npos);
    }
}

TEST(DelayLoad, MissingEntryPointRaisesBindErrorNamingIt) {
    DelayLoad lib("libm.so.6");
    using CosFn = double(double);
    // The working cos call shows that the library did bind, so the error that follows comes from
    // the entry point alone.
    EXPECT_DOUBLE_EQ(lib.proc<CosFn>("cos")(0.0), 1.0);
    try {
        lib.resolve("no_such_entry_point");
        FAIL() << "no error";
    } catch (const BindError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_entry_point"), std::string::npos);
    }
}

TEST(DelayLoad, BindsOnlyTheLibrarysOwnNamesNotThoseOfTheLibrariesItLinks) {
    DelayLoad lib("libm.so.6");
    EXPECT_NE(lib.resolve("cos"), nullptr);
    // A lookup that followed libm's dependencies would find malloc, so this throw shows the search
    // stops at libm.
    EXPECT_THROW(lib.resolve("malloc"), BindError); // the C library's, which libm links
}
