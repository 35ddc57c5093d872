#pragma once
// The serial cable's capture as a profile text, and back: the header block and the sample
// stream of a capture written as "M|F,<16 values>", an empty line, the depth block and the
// temperature block (gaps of missing samples filled), and the reading of such a file into the
// ProfileInfo record the dive intake stores.
//
// The blocks come from the cable and the files from the Work folder: both are outside input.
// Every decoder here is bounded by the sizes it is given and never reads past them.
#include "ostrane/Ostrane.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class TMainServices;

namespace seriallog {

// Result codes of the capture and its writers.
inline constexpr int kOk = 1;
inline constexpr int kBadUnit = -3001;        // the header's unit byte is neither metric nor imperial
inline constexpr int kPortFailed = -3002;     // the port cannot be opened or set up
inline constexpr int kNoAnswer = -3003;       // the watch does not answer
inline constexpr int kCaptureBusy = -1032;    // a capture is already running
inline constexpr int kCannotCreate = -1002;   // the output file cannot be created
inline constexpr int kWriteFailed = -1005;    // a write to the output file failed

inline constexpr size_t kBlockSize = 32;
inline constexpr uint8_t kUnitMetric = 0xAD;
inline constexpr uint8_t kUnitImperial = 0xA6;
inline constexpr uint8_t kEndByte = 0xFF;       // ends a sample stream; the last block's byte 31
inline constexpr uint8_t kSeparatorByte = 0xEF; // between the depth and the temperature stream
inline constexpr int kMissingValue = 999;
// The header line's fields after the unit letter.
inline constexpr int kHeaderValues = 16;
// Longest first line the import reads.
inline constexpr size_t kMaxHeaderLine = 1023;

// Writes "\n" as CR LF, as the platform's text-mode files do; remembers a failed write.
class TextOut {
public:
    explicit TextOut(std::FILE* f) : f_(f) {}
    void Line(const std::string& text); // the text and one line end
    void Value(int v);                  // "%03d" and a line end
    bool Failed() const { return failed_; }

private:
    std::FILE* f_;
    bool failed_ = false;
};

// The header block's fields, decoded; binary-coded decimal nibbles above 9 count as their value.
struct SerialHeader {
    char Unit = 0; // 'M' or 'F'
    int Values[kHeaderValues] = {};
};
// False when the block is shorter than a block or its unit byte is unknown.
bool DecodeSerialHeader(std::span<const uint8_t> block, SerialHeader& out);

// WriteSerialHeader: the header line and the empty line after it. kOk, kBadUnit (nothing
// written), kWriteFailed.
int WriteSerialHeader(TextOut& out, std::span<const uint8_t> block);
// WriteSerialSamples: decodes the stream up to its first end byte (or its end) into depth and
// temperature lines, filling runs of missing values. kOk or kWriteFailed.
int WriteSerialSamples(TextOut& out, std::span<const uint8_t> stream);
// WriteGapRamp: n cells moving from a toward b, never beyond b, then b itself.
void WriteGapRamp(TextOut& out, int a, int b, long n);

// CountDiveTimeSamples: the dive time of a capture file from its depth lines (5 s each, those
// deeper than 9 metric / 3 imperial); 0 when the file cannot be opened.
TDateTime CountDiveTimeSamples(const std::string& path);

// The failure of a capture file's header line; the import ends with it.
class ESerialLogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SerialLogRead { Ok, Missing, BadHeader };
// Fills info from the capture file's header line and its depth lines: all fields the serial
// dive has, every other one 0. `error` tells a bad header's fault.
SerialLogRead ReadSerialLogInfo(const std::string& path, ProfileInfo& info, std::string* error = nullptr);

// TFormProfRecv::ImportSerialLogs: each capture file that exists becomes one dive through
// addReceivedDive (its result 1 counts it), with the progress bar of `services` following.
// A bad header line throws ESerialLogError: the dives stored before it remain. `pump` runs
// after every dive. Returns the number of dives stored.
using AddReceivedDiveFn = std::function<int(const ProfileInfo& info, const std::string& path)>;
int ImportSerialLogs(const std::vector<std::string>& files, TMainServices& services,
                     const AddReceivedDiveFn& addReceivedDive, const std::function<void()>& pump = {});

} // namespace seriallog
