#pragma once
// The watch's sample stream: little-endian 16-bit words, each a kind (bits 12 to 15) and a
// value (bits 0 to 11), up to the end of the file or the word 0xFFFF. Depth comes every
// 5 seconds, temperature every 5 minutes; 9999 marks a missing sample in both lists.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace ostrane {

inline constexpr std::int32_t kMissingSample = 9999;
// A day of samples at either rate. A stream beyond it (a repeat word can stand for 4095
// samples) is a damaged or hostile file, not a dive.
inline constexpr size_t kMaxDepthSamples = 24 * 60 * 60 / 5;
inline constexpr size_t kMaxTempSamples = 24 * 60 / 5;

struct SampleLists {
    std::vector<std::int32_t> depth;
    std::vector<std::int32_t> temp;  // signed
};

// The one pair of lists of the process, and the lock a reader holds from the decode until
// its profile text is written.
SampleLists& sampleLists();
std::mutex& sampleListsLock();

// Empties the lists and decodes the stream into them, then fills the depth gaps.
// OSTRANE_OK, or OSTRANE_BAD_FILE for a read error, a stream that ends inside a word, or
// more than a day of samples (the lists then keep what was decoded, without the gap fill).
int DecodeProfileSamples(std::FILE* f, SampleLists& lists);

// Replaces runs of missing depth samples by steps from the sample before the run toward the
// one after it; a run at the end takes the last valid sample; no valid sample at all gives 1.
void FillDepthGaps(std::vector<std::int32_t>& depth);

} // namespace ostrane
