// Checkpoint files: an append-only text file of records from which a
// long-running job recovers its progress after a crash.
//
// Each record is a header line "*** CHECKPOINT <body bytes> <fingerprint>
// ***" followed by a body of "key value\n" entries. Keys are letters,
// digits and "%+,-./:=[]_~"; values are bytes 0x21 to 0x7E (binary data
// goes through Base64 entries, or through bulk data kept in a side file per
// record). Every record starts with the writer's host name and the time.
//
//   CheckpointWriter writer(path);
//   writer.StartRecord();
//   writer.AddFilepos(output_path, output_length);
//   writer.AddInt64("records", n);
//   writer.EndRecord();
//
//   std::unique_ptr<CheckpointRecord> last(CheckpointRecord::Read(path));
//   if (last != nullptr) {
//     File* output = last->GetTruncatedFile(output_path);  // cut back
//     ...
//   }
//
// The reader skips whatever a crash or a disk error can leave in the file
// (half-written, corrupted or unparsable records, side files of the wrong
// size) and returns the newest record that passed every check. Writers and
// records are used by one thread at a time.
#ifndef FILE_BASE_CHECKPOINTING_H_
#define FILE_BASE_CHECKPOINTING_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"

class File;
class InputBuffer;
template <typename R, typename A1>
class ResultCallback1;

namespace file {
class Options;
}  // namespace file

// The block prefix: EnterScope appends name + "-" (fatal for a name with
// characters outside keys); ExitScope removes it again and is fatal unless
// the scope ends with it.
void EnterScope(absl::string_view level, std::string* scope);
void ExitScope(absl::string_view name, std::string* scope);

// A host name as the value the writer records for it: every byte outside
// 0x21 to 0x7E, and '%', is written "%XX" (upper-case hex), since a host
// name may hold bytes a value cannot.
std::string CheckpointHostnameValue(absl::string_view hostname);

class CheckpointWriter {
 public:
  // Creates the file if needed (fatal when it cannot be opened for
  // appending); nothing is written until a record ends.
  explicit CheckpointWriter(absl::string_view filename);
  CheckpointWriter(const CheckpointWriter&) = delete;
  CheckpointWriter& operator=(const CheckpointWriter&) = delete;
  // Drops an unfinished record; flushes and closes an open side file.
  ~CheckpointWriter();

  // Misuse (an entry outside a record, a second StartRecord, an illegal
  // key, value or block name, a duplicate key, unbalanced blocks or bulk
  // items) is fatal.
  void StartRecord();
  void AddEntry(absl::string_view key, absl::string_view value);
  void AddEntry(absl::string_view key, const absl::Cord& value);
  void AddInt(absl::string_view key, int value);
  void AddInt64(absl::string_view key, int64_t value);
  void AddUint64(absl::string_view key, uint64_t value);
  // Text that reads back as the same double.
  void AddDouble(absl::string_view key, double value);
  // The length of an output file, under its path; "/dev/null" adds nothing.
  void AddFilepos(absl::string_view key, int64_t position);
  // Base64.
  void AddBinaryEntry(absl::string_view key, absl::string_view value);
  void AddBinaryEntry(absl::string_view key, const absl::Cord& value);
  void StartNestedBlock(absl::string_view name);
  void EndNestedBlock(absl::string_view name);

  // The record's side file, positioned at its end: the caller writes the
  // item into it (and neither closes nor deletes it), then calls
  // FinishAddingBulkDataEntry with the same key, which records the item's
  // place (false, and no entry, when the position cannot be read).
  File* StartAddingBulkDataEntry(absl::string_view key);
  bool FinishAddingBulkDataEntry(absl::string_view key);

  // Appends the record to the file and makes it durable; false (after a
  // warning) when a file-system operation failed. The writer is ready for
  // the next record either way.
  bool TryEndRecord();
  // TryEndRecord, fatal on failure.
  void EndRecord();

 private:
  using Record = std::deque<std::pair<std::string, absl::Cord>>;

  // Flushes to the device and closes the side file; fatal on failure.
  void CloseBulkDataFile();

  const std::string filename_;
  std::string hostname_;
  std::unique_ptr<Record> record_;
  std::unique_ptr<absl::flat_hash_set<std::string>> keys_;
  std::string scope_prefix_;
  std::string bulkdata_key_;
  std::string bulkdata_filename_;
  File* bulkdata_file_ = nullptr;
  int64_t bulkdata_start_ = 0;
};

class CheckpointRecord {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // Asked once per candidate record whether it is acceptable; repeatable,
  // never deleted by the reader.
  using Filter = ResultCallback1<bool, const CheckpointRecord&>;

  CheckpointRecord(const Entries& entries, absl::string_view bulkdata_filename);
  CheckpointRecord(const CheckpointRecord&) = delete;
  CheckpointRecord& operator=(const CheckpointRecord&) = delete;
  // Closes the side file if it was opened.
  ~CheckpointRecord();

  // Reading. Returned records are the caller's (through `all` when given);
  // null when no record qualifies or the file cannot be opened.
  //
  // The newest valid record.
  static CheckpointRecord* Read(absl::string_view filename);
  // The newest valid record passing the filter, searching back from the end
  // of the file in doubling windows (--checkpointing_hack_initial_suffix_
  // bytes first); with `all`, the newest `max_records` of them, oldest
  // first, and the newest is returned.
  static CheckpointRecord* ReadN(absl::string_view filename,
                                 std::vector<CheckpointRecord*>* all,
                                 size_t max_records, Filter* filter);
  // Every valid record after the line holding `start_pos` (from the start
  // for 0). `all` is emptied first without deleting what it held.
  static CheckpointRecord* Read(absl::string_view filename, int64_t start_pos,
                                std::vector<CheckpointRecord*>* all,
                                Filter* filter);
  // Every valid record of the file into `all`; the last one.
  static CheckpointRecord* ReadAll(absl::string_view filename,
                                   std::vector<CheckpointRecord*>* all);
  static CheckpointRecord* Read(absl::string_view filename,
                                std::vector<CheckpointRecord*>* all);
  // Scans from the buffer's position: with `all`, appends up to
  // `max_records` records; returns the last record accepted.
  static CheckpointRecord* ReadNextN(InputBuffer* inbuf, int max_records,
                                     std::vector<CheckpointRecord*>* all,
                                     Filter* filter);
  // Splits a body into its entries; false for an illegal key or value.
  static bool parse_record(Entries* entries, const char* data, int size);

  // Access by key, inside the current block. A missing key or a value of
  // the wrong type is fatal, except through Contains, GetInt64IfExists,
  // GetRecordTime and GetBinaryEntry.
  bool Contains(absl::string_view key) const;
  void GetEntry(absl::string_view key, std::string* value) const;
  // Copies the value and a NUL into buf (fatal unless shorter than n);
  // returns its length.
  int GetEntry(absl::string_view key, char* buf, int n) const;
  int32_t GetInt(absl::string_view key) const;
  int64_t GetInt64(absl::string_view key) const;
  uint64_t GetUint64(absl::string_view key) const;
  double GetDouble(absl::string_view key) const;
  // False (after an error line) when the key is missing or its value is not
  // an integer; *value is then untouched.
  bool GetInt64IfExists(absl::string_view key, int64_t* value) const;
  // False when the value is not Base64.
  bool GetBinaryEntry(absl::string_view key, std::string* value) const;
  // "internal.timestamp_secs"; 0 when missing or not a number.
  int32_t GetRecordTime() const;
  // The idx-th entry as stored (keys with their block prefixes).
  void GetEntryPair(int idx, std::string* key, std::string* value) const;
  std::string GetEntryValue(int idx) const;

  void EnterNestedBlock(absl::string_view name);
  void ExitNestedBlock(absl::string_view name);

  // Empty when the record has no side file.
  void GetBulkDataFileName(std::string* name) const;
  void GetBulkDataFileName(char* buf, int n) const;
  // A read-only view of the bulk item stored under key, closed by the
  // caller; null after an error line when the side file cannot be opened
  // or the item's entry is malformed.
  File* GetBulkDataFile(absl::string_view key);
  // The item's bytes; fatal when they cannot be read.
  void GetBulkDataEntry(absl::string_view key, std::string* value);

  // Recovery: opens `filename` for reading and writing, cut back to the
  // length this record holds for it (AddFilepos) and positioned there.
  // Null after an error line when the record has no length for it, the
  // file is shorter than that (files are never extended) or an operation
  // fails. "/dev/null" is opened for writing as it is.
  File* GetTruncatedFile(absl::string_view filename);
  File* GetTruncatedFile(absl::string_view filename,
                         const file::Options& options);

 private:
  // Position of scope_prefix_ + key, or -1.
  int find_index(absl::string_view key) const;
  // The value under key; fatal when missing.
  const std::string& FindOrDie(absl::string_view key) const;

  int32_t length_;
  Entries list_;
  absl::flat_hash_map<std::string, int32_t> index_;
  std::string scope_prefix_;
  std::string bulkdata_filename_;
  File* bulkdata_file_ = nullptr;
};

#endif  // FILE_BASE_CHECKPOINTING_H_
