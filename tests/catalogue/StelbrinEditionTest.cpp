/*
 * Runs in a binary built as Edition::Stelbrin. There, CLocaleString and the edition-less
 * catalogue::text give that edition's English tank label, while other texts match the main
 * edition.
 */
#include "common/Localestring.h"

#include <gtest/gtest.h>

TEST(StelbrinCatalogue, ThisCopyReadsItsOwnTankLabels) {
    EXPECT_EQ(catalogue::builtEdition(), catalogue::Edition::Stelbrin);
    CLocaleString english(1033);
    EXPECT_EQ(english.GetString(103), "Tank Material");
    EXPECT_EQ(catalogue::text(1033, 103), "Tank Material");
    // Everything else is the main program's text.
    EXPECT_EQ(english.GetString(645), "Maiking backup files ...");
    EXPECT_EQ(CLocaleString(1041).GetString(103), catalogue::text(catalogue::Edition::Main, 1041, 103));
}
