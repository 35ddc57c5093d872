// The watch's time-sync file, decoded by the time-sync library into the watch's clock and
// its offset.
#include "ostrane/FileIo.h"
#include "ostrane/Ostrane.h"

#include "platform/tsync/TSync.h"

namespace {

constexpr int kTimeSyncSize = TSYNC_FILE_SIZE;

} // namespace

MORVANE_EXPORT int LoadTimesync(const char* path, SYSTEMTIME* time, int* offset) {
    if (!path || !time || !offset) return OSTRANE_CANNOT_OPEN;
    unsigned char data[kTimeSyncSize] = {};
    ostrane::File f = ostrane::openForRead(path);
    if (!f) return OSTRANE_CANNOT_OPEN;
    long n = ostrane::readUpTo(f.get(), data, sizeof data);
    f.reset();
    if (n != kTimeSyncSize) return OSTRANE_BAD_FILE;

    unsigned char date[TSYNC_DATE_BLOCK_SIZE] = {};
    unsigned char clock[TSYNC_TIME_BLOCK_SIZE] = {};
    if (gbo_tsync(data, kTimeSyncSize, date, clock) == -1) return OSTRANE_TSYNC_FAILED;

    // The clock bytes are signed 8-bit values, widened as they stand.
    auto widened = [](unsigned char b) { return static_cast<std::uint16_t>(static_cast<signed char>(b)); };
    time->wYear = static_cast<std::uint16_t>(date[0] | date[1] << 8);
    time->wMonth = date[3];
    time->wDayOfWeek = date[4];
    time->wDay = date[2];
    time->wHour = widened(clock[1]);
    time->wMinute = widened(clock[0]);
    time->wSecond = widened(clock[2]);
    time->wMilliseconds = 0;
    // Low seven bits: a signed offset; the top bit adds one.
    const int low = clock[3] & 0x7F;
    *offset = (low >= 0x40 ? low - 0x80 : low) + ((clock[3] & 0x80) ? 1 : 0);
    return OSTRANE_OK;
}
