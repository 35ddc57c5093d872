#include "ostrane/SampleDecoder.h"

#include "ostrane/FileIo.h"
#include "ostrane/Ostrane.h"

#include <algorithm>
#include <cstdlib>

namespace ostrane {
namespace {

// Room for three hours at each rate, so a normal dive decodes without reallocating.
constexpr size_t kReserveDepth = 2160;
constexpr size_t kReserveTemp = 36;

enum Kind : unsigned {
    kDepth = 0,
    kRepeat = 1,
    kTemp = 2,
    kMissingDepth = 8,
    kMissingTemp = 10,
};
constexpr unsigned kEndWord = 0xFFFF;

// The value the repeat word copies: the last valid depth; when there is none the first cell
// becomes 1 and stands for it.
std::int32_t repeatedDepth(std::vector<std::int32_t>& depth) {
    size_t i = depth.size() - 1;
    while (i > 0 && depth[i] == kMissingSample) --i;
    if (depth[i] == kMissingSample) depth[i] = 1;
    return depth[i];
}

// false when the word would take the lists past a day.
bool decodeWord(unsigned word, SampleLists& lists) {
    const unsigned kind = word >> 12;
    const unsigned value = word & 0x0FFF;
    std::vector<std::int32_t>& depth = lists.depth;
    switch (kind) {
    case kDepth:
    case kMissingDepth:
        if (depth.size() >= kMaxDepthSamples) return false;
        depth.push_back(kind == kDepth ? static_cast<std::int32_t>(value) : kMissingSample);
        return true;
    case kTemp:
    case kMissingTemp:
        if (lists.temp.size() >= kMaxTempSamples) return false;
        // 12-bit two's complement.
        lists.temp.push_back(kind == kMissingTemp ? kMissingSample
                                                  : static_cast<std::int32_t>(value) - (value & 0x800 ? 4096 : 0));
        return true;
    case kRepeat: {
        size_t count = value;
        if (depth.empty()) {
            // A repeat before any depth stands for a first depth of 1 and counts it.
            depth.push_back(1);
            if (count < 2) return true;
            --count;
        }
        if (count > kMaxDepthSamples - depth.size()) return false;
        const std::int32_t v = repeatedDepth(depth);
        depth.insert(depth.end(), count, v);
        return true;
    }
    default:
        return true;
    }
}

} // namespace

SampleLists& sampleLists() {
    static SampleLists lists;
    return lists;
}

std::mutex& sampleListsLock() {
    static std::mutex lock;
    return lock;
}

int DecodeProfileSamples(std::FILE* f, SampleLists& lists) {
    lists.depth.clear();
    lists.temp.clear();
    lists.depth.reserve(kReserveDepth);
    lists.temp.reserve(kReserveTemp);
    unsigned char block[8192];
    for (;;) {
        long n = readUpTo(f, block, sizeof block);
        if (n < 0) return OSTRANE_BAD_FILE;
        const long words = n / 2;
        for (long i = 0; i < words; ++i) {
            const unsigned word = block[2 * i] | static_cast<unsigned>(block[2 * i + 1]) << 8;
            if (word == kEndWord) {
                FillDepthGaps(lists.depth);
                return OSTRANE_OK;
            }
            if (!decodeWord(word, lists)) return OSTRANE_BAD_FILE;
        }
        // A short block is the end of the file; a byte left over is half a word.
        if (n % 2 != 0) return OSTRANE_BAD_FILE;
        if (n < static_cast<long>(sizeof block)) break;
    }
    FillDepthGaps(lists.depth);
    return OSTRANE_OK;
}

void FillDepthGaps(std::vector<std::int32_t>& depth) {
    if (depth.empty()) return;
    size_t anchor = 0;
    std::int32_t missing = 0;
    for (size_t i = 0; i < depth.size(); ++i) {
        const std::int32_t p = depth[i];
        if (p == kMissingSample) {
            ++missing;
            continue;
        }
        if (missing > 0) {
            if (depth[anchor] == kMissingSample) depth[anchor] = 1;
            const std::int32_t diff = depth[anchor] - p;
            // Truncated division: the remainder has the sign of diff, so only a falling
            // profile rounds its step up.
            const std::int32_t step = std::abs(diff / (missing + 1)) + (diff % (missing + 1) > 4 ? 1 : 0);
            for (size_t j = anchor + 1; j < i; ++j) {
                const std::int32_t prev = depth[j - 1];
                depth[j] = prev < p ? std::min(prev + step, p) : std::max(prev - step, p);
            }
            missing = 0;
        }
        anchor = i;
    }
    if (missing > 0) {
        if (depth[anchor] == kMissingSample) depth[anchor] = 1;
        for (size_t j = anchor + 1; j < depth.size(); ++j) depth[j] = depth[anchor];
    }
}

} // namespace ostrane
