#pragma once
// For tests and benchmarks of the table layer only: the settings of its reading, what it
// counts, and a seam between the ranges of a load. Outside them only the loader reads the
// settings; nothing of the program changes them or looks at the rest.
#include "platform/db/RowLoader.h"

#include <functional>
#include <string>

namespace db::detail {

// The reading settings in use, for a stretch of a test or a benchmark to change.
TPartReading& PartReading();
// Loads read in parts, checks that ran beside the rows, and reads ahead an open took, since the
// program started: tests tell by them which way a table was read.
int PartReadCount();
int CheckApartCount();
int ReadAheadTakenCount();
// Called on the holding connection's thread once a load in parts has split the rowids and
// before its readers start, and each time that connection has read one range; an empty
// function for none. With none set, a load looks at one flag per range and nothing more.
void SetBetweenRanges(std::function<void()> hook);
// Called on the thread of a check beside the rows just before the check's first step; an empty
// function for none.
void SetBeforeCheck(std::function<void()> hook);
// Whether a read ahead of `path` is kept or running, and waiting for its end while keeping it.
bool ReadAheadPending(const std::string& path);
void AwaitReadAhead(const std::string& path);

} // namespace db::detail
