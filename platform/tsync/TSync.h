#pragma once
// Stands in for the outside time-sync library "TSYNC.DLL". The system uses one entry point of
// it: gbo_tsync checks the watch's 93-byte time-synchronisation file and unpacks the watch's
// clock into a date block and a time block. It keeps no state and touches nothing else.
//
// The 93-byte file, as this layer reads it (little-endian):
//   0..3   "TSYN"
//   4..5   year, 1 to 9999          6  month, 1 to 12          7  day, 1 to 31
//   8      day of the week, 0 (Sunday) to 6
//   9      hour, 0 to 23            10 minute, 0 to 59         11 second, 0 to 59
//   12     the offset byte, passed on as it stands
//   13..91 not read
//   92     check byte: the low eight bits of the sum of bytes 0 to 91
//
// The blocks it fills:
//   date block, 8 bytes: 0..1 year (little-endian), 2 day, 3 month, 4 day of the week, 5..7 zero
//   time block, 4 bytes: 0 minute, 1 hour, 2 second, 3 the offset byte
#define TSYNC_FILE_SIZE 93
#define TSYNC_DATE_BLOCK_SIZE 8
#define TSYNC_TIME_BLOCK_SIZE 4

// -1 when the data is not a time-sync file of TSYNC_FILE_SIZE bytes (wrong size, mark or check
// byte, a field out of range) or a pointer is null; the blocks are then untouched. Else 0.
extern "C" int gbo_tsync(const unsigned char* data, int size, unsigned char* dateBlock, unsigned char* timeBlock);
