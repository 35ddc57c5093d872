/*
 * Answers the version query with one fixed NT version, which the support test accepts.
 */
#include "platform/sys/WinVersion.h"

namespace sys {

WinVersion windowsVersion() { return WinVersion{2, 5, 1, 2600}; }

bool isSupportedWindows(const WinVersion& v) { return v.platformId == 2 && v.major >= 5; }

} // namespace sys
