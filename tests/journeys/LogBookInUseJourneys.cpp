// A start on a log book that another running program holds: the start-up ends in the error box,
// which tells the user in their language that the log folder is in use, its sentences ending in
// one full stop each.
#include "journeys/Journey.h"

#include "common/Localestring.h"
#include "morvane/core/LogBook.h"
#include "platform/sys/InstanceLock.h"

#include <gtest/gtest.h>

namespace journeys {
namespace {

class LogBookInUseJourneys : public Program, public ::testing::WithParamInterface<Desktop> {};

TEST_P(LogBookInUseJourneys, TheStartIsRefusedWithTheFolderInUseText) {
    OnDesktop(GetParam());
    testsupport::MakeLogBook(logDir(), book::Dives());
    // The other program holds the log book as long as it runs.
    sys::InstanceLock other;
    ASSERT_EQ(other.take(logbook::kLogFolderLockName, logDir()), sys::InstanceLock::Result::Acquired);

    QString inUse = LocaleText(catalogue::Added::LogBookInUse);
    inUse.replace(u("%s"), QString::fromStdString(logDir()));
    boxes.expect(inUse);
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.shown().size(), 1u);
    constexpr int kMsgLogFolderFailed = 532;
    EXPECT_EQ(boxes.shown()[0].text, LocaleText(kMsgLogFolderFailed) + u("\n") + inUse);
}

INSTANTIATE_TEST_SUITE_P(Desktops, LogBookInUseJourneys, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace journeys
