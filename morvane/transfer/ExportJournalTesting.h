#pragma once
// For benchmarks only: whether each note of the export's journal is synced to the disk before
// the file it names is made. Nothing of the program changes it; off, a crash may leave files
// the journal does not name.
namespace exchange::detail {

void SetJournalSync(bool on);

} // namespace exchange::detail
