/*
 * Accepts the data only if its size, its mark, its check byte and then every clock field pass, and
 * only then copies the fields, reordered, into the caller's date and time blocks. Any failure
 * returns -1 before either block is written. The offset byte is never range-checked.
 */
#include "platform/tsync/TSync.h"

#include <cstring>

namespace {

constexpr unsigned char kMark[4] = {'T', 'S', 'Y', 'N'};
constexpr int kCheckAt = TSYNC_FILE_SIZE - 1;

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

} // namespace

extern "C" int gbo_tsync(const unsigned char* data, int size, unsigned char* dateBlock, unsigned char* timeBlock) {
    if (!data || !dateBlock || !timeBlock || size != TSYNC_FILE_SIZE) return -1;
    if (std::memcmp(data, kMark, sizeof kMark) != 0) return -1;
    unsigned sum = 0;
    for (int i = 0; i < kCheckAt; ++i) sum += data[i];
    if ((sum & 0xFF) != data[kCheckAt]) return -1;

    const int year = data[4] | data[5] << 8;
    if (!inRange(year, 1, 9999) || !inRange(data[6], 1, 12) || !inRange(data[7], 1, 31) ||
        !inRange(data[8], 0, 6) || !inRange(data[9], 0, 23) || !inRange(data[10], 0, 59) ||
        !inRange(data[11], 0, 59))
        return -1;

    // Day and month swap places here, as minute and hour do in the time block: the blocks hold
    // each pair in the reverse of the file's order.
    const unsigned char date[TSYNC_DATE_BLOCK_SIZE] = {data[4], data[5], data[7], data[6], data[8], 0, 0, 0};
    const unsigned char time[TSYNC_TIME_BLOCK_SIZE] = {data[10], data[9], data[11], data[12]};
    std::memcpy(dateBlock, date, sizeof date);
    std::memcpy(timeBlock, time, sizeof time);
    return 0;
}
