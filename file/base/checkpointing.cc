#include "file/base/checkpointing.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "absl/base/internal/cycleclock.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/callback.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filesystem.h"
#include "file/base/helpers.h"
#include "file/base/inputbuffer.h"
#include "file/base/operation.h"
#include "file/base/outputbuffer.h"
#include "file/base/subrangefile.h"
#include "file/path/path.h"
#include "re2/re2.h"
#include "strings/cord_reader.h"
#include "strings/numbers.h"
#include "util/hash/hash.h"
#include "util/task/status.h"

ABSL_FLAG(int64_t, checkpointing_hack_initial_suffix_bytes, 2048576,
          "How many bytes from the end of a checkpoint file the first search "
          "for its newest record covers; doubled while nothing is found.");
ABSL_RETIRED_FLAG(bool, keep_checksum_for_checkpoints, false,
                  "Retired; no effect.");
ABSL_RETIRED_FLAG(bool, sync_all_for_checkpoints, false, "Retired; no effect.");

// The fatal checks below name the parsers this way.
namespace VANTRx_absl = ::absl;
namespace strings {
namespace {
bool safe_strto32(absl::string_view text, int32_t* value) {
  return absl::SimpleAtoi(text, value);
}
bool safe_strto64(absl::string_view text, int64_t* value) {
  return absl::SimpleAtoi(text, value);
}
bool safe_strtou64(absl::string_view text, uint64_t* value) {
  return absl::SimpleAtoi(text, value);
}
bool safe_strtod(absl::string_view text, double* value) {
  return absl::SimpleAtod(text, value);
}
}  // namespace
}  // namespace strings

namespace {

constexpr char kBulkDataKey[] = "internal.bulk_data_file";
constexpr char kBulkDataSizeSuffix[] = ".size";
constexpr char kTimestampSecsKey[] = "internal.timestamp_secs";
constexpr char kDevNull[] = "/dev/null";
// Header lines are read in pieces of at most this many bytes minus one.
constexpr size_t kLineBufferSize = 500;

bool legal_key_char(char c) {
  if (absl::ascii_isalnum(static_cast<unsigned char>(c))) return true;
  return std::strchr("%+,-./:=[]_~", c) != nullptr && c != '\0';
}

// Printable and not white space in the "C" locale, whatever the locale.
bool legal_value_char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x21 && u <= 0x7e;
}

}  // namespace

void EnterScope(absl::string_view level, std::string* scope) {
  for (size_t i = 0; i < level.size(); ++i) {
    CHECK(legal_key_char(level[i])) << " Scope name contains invalid char"
                                    << level[i] << " in name " << level;
  }
  absl::StrAppend(scope, level, "-");
}

void ExitScope(absl::string_view name, std::string* scope) {
  const std::string id = absl::StrCat(name, "-");
  CHECK(id.size() <= scope->size());
  CHECK(scope->compare(scope->size() - id.size(), id.size(), id) == 0)
      << " Name: " << name << " Scope: " << *scope;
  scope->resize(scope->size() - id.size());
}

// ---------------------------------------------------------------------------
// CheckpointWriter

std::string CheckpointHostnameValue(absl::string_view hostname) {
  std::string value;
  for (const char c : hostname) {
    if (legal_value_char(c) && c != '%') {
      value.push_back(c);
    } else {
      absl::StrAppendFormat(&value, "%%%02X", static_cast<unsigned char>(c));
    }
  }
  return value;
}

CheckpointWriter::CheckpointWriter(absl::string_view filename)
    : filename_(filename) {
  char hostname[200];
  if (gethostname(hostname, sizeof(hostname)) != 0) hostname[0] = '\0';
  hostname[sizeof(hostname) - 1] = '\0';
  hostname_ = CheckpointHostnameValue(hostname);
  // Creates the file, so that a path that cannot be written is found now.
  OutputBufferOptions options;
  options.set_memory_budget(0x10000);
  std::unique_ptr<OutputBuffer> logfile(
      OutputBuffer::OpenWithOptions(filename_, "a", options));
  CHECK(logfile != nullptr);
  CHECK(logfile->CloseFile());
}

CheckpointWriter::~CheckpointWriter() {
  if (bulkdata_file_ != nullptr) CloseBulkDataFile();
}

void CheckpointWriter::StartRecord() {
  CHECK(record_ == nullptr) << " Did not end previous record";
  record_ = std::make_unique<Record>();
  keys_ = std::make_unique<absl::flat_hash_set<std::string>>();
  const absl::Time now = absl::Now();
  const absl::TimeZone zone = absl::LocalTimeZone();
  bulkdata_filename_ = absl::StrCat(
      filename_, "_bulk_", absl::FormatTime("%Y%m%d_%H%M%S_%s", now, zone), "_",
      absl::Hex(absl::base_internal::CycleClock::Now()));
  AddEntry("internal.hostname", hostname_);
  AddEntry("internal.timestamp",
           absl::FormatTime("%Y/%m/%d_%H:%M:%S%z", now, zone));
  AddInt("internal.timestamp_secs",
         static_cast<int32_t>(absl::ToUnixSeconds(now)));
}

void CheckpointWriter::AddEntry(absl::string_view key,
                                absl::string_view value) {
  AddEntry(key, absl::Cord(value));
}

void CheckpointWriter::AddEntry(absl::string_view key,
                                const absl::Cord& value) {
  CHECK(record_ != nullptr) << " Called AddEntry without calling StartRecord";
  for (size_t i = 0; i < key.size(); ++i) {
    CHECK(legal_key_char(key[i])) << " Key contains invalid char" << key[i]
                                  << " in key " << key << ",  value " << value;
  }
  for (absl::string_view piece : value.Chunks()) {
    for (size_t i = 0; i < piece.size(); ++i) {
      CHECK(legal_value_char(piece[i]))
          << " Value contains invalid char in key " << key << ", value "
          << value;
    }
  }
  std::string scoped_key = absl::StrCat(scope_prefix_, key);
  CHECK(keys_->insert(scoped_key).second)
      << ": Key " << scoped_key << " is duplicated";
  record_->emplace_back(std::move(scoped_key), value);
}

void CheckpointWriter::AddInt(absl::string_view key, int value) {
  AddEntry(key, absl::StrCat(value));
}

void CheckpointWriter::AddInt64(absl::string_view key, int64_t value) {
  AddEntry(key, absl::StrCat(value));
}

void CheckpointWriter::AddUint64(absl::string_view key, uint64_t value) {
  AddEntry(key, absl::StrCat(value));
}

void CheckpointWriter::AddDouble(absl::string_view key, double value) {
  AddEntry(key, VANTRx_strings::RoundTripDtoa(value));
}

void CheckpointWriter::AddFilepos(absl::string_view key, int64_t position) {
  if (key == kDevNull) return;
  AddInt64(key, position);
}

void CheckpointWriter::AddBinaryEntry(absl::string_view key,
                                      absl::string_view value) {
  AddEntry(key, absl::Base64Escape(value));
}

void CheckpointWriter::AddBinaryEntry(absl::string_view key,
                                      const absl::Cord& value) {
  // Pieces of a multiple of 3 bytes encode to texts that concatenate to
  // the encoding of the whole.
  constexpr size_t kPiece = 3072;
  char piece[kPiece];
  VANTRx_CordReader reader(value);
  absl::Cord encoded;
  while (reader.Available() > 0) {
    const size_t n = std::min(kPiece, reader.Available());
    reader.ReadN(n, piece);
    encoded.Append(absl::Base64Escape(absl::string_view(piece, n)));
  }
  AddEntry(key, encoded);
}

void CheckpointWriter::StartNestedBlock(absl::string_view name) {
  EnterScope(name, &scope_prefix_);
}

void CheckpointWriter::EndNestedBlock(absl::string_view name) {
  ExitScope(name, &scope_prefix_);
}

File* CheckpointWriter::StartAddingBulkDataEntry(absl::string_view key) {
  CHECK(bulkdata_key_.empty()) << " Is adding bulk data for key "
                               << bulkdata_key_ << "; New key: " << key;
  bulkdata_key_ = std::string(key);
  if (bulkdata_file_ == nullptr) {
    bulkdata_file_ = file::OpenOrDie(bulkdata_filename_, "a", file::Defaults());
  }
  int64_t position = 0;
  if (bulkdata_file_->Tell(&position, file::Defaults()).ok()) {
    bulkdata_start_ = position;
  }
  return bulkdata_file_;
}

bool CheckpointWriter::FinishAddingBulkDataEntry(absl::string_view key) {
  CHECK(bulkdata_key_ == key);
  bulkdata_key_.clear();
  int64_t position = 0;
  if (!bulkdata_file_->Tell(&position, file::Defaults()).ok()) return false;
  AddEntry(
      absl::StrCat(kBulkDataKey, key),
      absl::StrFormat("%d+%d", bulkdata_start_, position - bulkdata_start_));
  return true;
}

void CheckpointWriter::CloseBulkDataFile() {
  CHECK_OK(bulkdata_file_->Flush(::file::FromMachine()));
  CHECK_OK(bulkdata_file_->Close(file::Defaults()));
  bulkdata_file_ = nullptr;
}

bool CheckpointWriter::TryEndRecord() {
  CHECK(record_ != nullptr) << " Called EndRecord without calling StartRecord";
  CHECK(bulkdata_key_.empty())
      << " Need to call FinishAddingBulkDataEntry for " << bulkdata_key_;
  CHECK(scope_prefix_.empty())
      << " Need to call EndNestedBlock for " << scope_prefix_;
  if (bulkdata_file_ != nullptr) {
    CloseBulkDataFile();
    int64_t size = -1;
    if (!file::GetSize(bulkdata_filename_, &size, file::Defaults()).ok()) {
      size = -1;
      LOG(ERROR) << "No size found for bulk data file " << bulkdata_filename_;
    }
    AddEntry(absl::StrCat(kBulkDataKey, kBulkDataSizeSuffix),
             absl::StrCat(size));
    AddEntry(kBulkDataKey, bulkdata_filename_);
  }

  absl::Cord body;
  for (const auto& entry : *record_) {
    body.Append(entry.first);
    body.Append(" ");
    body.Append(entry.second);
    body.Append("\n");
  }
  const absl::string_view flat = body.Flatten();
  const std::string header = absl::StrFormat(
      "*** CHECKPOINT %zu %016llx ***\n", flat.size(),
      static_cast<unsigned long long>(
          FingerprintInterleavedImplementation(flat.data(), flat.size())));

  bool ok = true;
  File* file = nullptr;
  const absl::Status opened =
      file::Open(filename_, "a", &file, file::Defaults());
  if (!opened.ok()) {
    LOG(WARNING) << "could not Open() file " << filename_ << ": "
                 << util::StatusToString(opened);
    ok = false;
  } else {
    std::unique_ptr<OutputBuffer> out(
        OutputBuffer::OpenWithFile(file, OutputBufferOptions()));
    out->RelinquishFileOwnership();
    ok = out->Write(header.data(), header.size()) == header.size();
    for (absl::string_view chunk : body.Chunks()) {
      if (!ok) break;
      ok = out->Write(chunk.data(), chunk.size()) == chunk.size();
    }
    // Bytes the buffer still holds count only once they reached the file.
    ok = out->Flush() && ok;
    out.reset();
    if (!ok) {
      LOG(WARNING) << " Checkpoint couldn't be written to " << filename_;
    } else if (!file->Flush(file::FromMachine()).ok()) {
      LOG(WARNING) << " Checkpoint write couldn't be Sync()ed " << filename_;
      ok = false;
    }
    if (!file->Close(file::Defaults()).ok()) {
      LOG(WARNING) << " Checkpoint file couldn't be Close()ed " << filename_;
      ok = false;
    }
  }
  if (VLOG_IS_ON(1)) {
    VLOG(1) << header;
    for (const auto& entry : *record_) {
      VLOG(1) << entry.first << " " << entry.second;
    }
  }
  record_.reset();
  keys_.reset();
  return ok;
}

void CheckpointWriter::EndRecord() { CHECK(TryEndRecord()); }

// ---------------------------------------------------------------------------
// CheckpointRecord

CheckpointRecord::CheckpointRecord(const Entries& entries,
                                   absl::string_view bulkdata_filename)
    : length_(static_cast<int32_t>(entries.size())),
      list_(entries),
      bulkdata_filename_(bulkdata_filename) {
  index_.reserve(list_.size());
  for (int32_t i = 0; i < length_; ++i) {
    index_[list_[i].first] = i;
    VLOG(1) << "Checkpoint pair:" << list_[i].first << " " << list_[i].second;
  }
}

CheckpointRecord::~CheckpointRecord() {
  if (bulkdata_file_ != nullptr) {
    bulkdata_file_->Close(file::Defaults()).IgnoreError();
  }
}

bool CheckpointRecord::parse_record(Entries* entries, const char* data,
                                    int size) {
  Entries collected;
  int p = 0;
  while (p < size) {
    const int key_start = p;
    while (p < size && data[p] != ' ') {
      if (!legal_key_char(data[p])) return false;
      ++p;
    }
    const int key_end = p;
    int value_start = p;
    if (p < size) {
      value_start = ++p;  // past the blank
      while (p < size && data[p] != '\n') {
        if (!legal_value_char(data[p])) return false;
        ++p;
      }
    }
    const int value_end = p;
    if (p < size) ++p;  // past the line feed
    if (key_end == key_start) return false;
    collected.emplace_back(
        std::string(data + key_start, key_end - key_start),
        std::string(data + value_start, value_end - value_start));
  }
  *entries = std::move(collected);
  return true;
}

namespace {

// The side file a record names, checked against the size it recorded:
// false (the record is refused) unless it exists with exactly that size.
// `*path` becomes the path under which it was found.
bool CheckBulkDataFile(const CheckpointRecord::Entries& entries,
                       absl::string_view checkpoint_filename,
                       std::string* path) {
  const std::string size_key = absl::StrCat(kBulkDataKey, kBulkDataSizeSuffix);
  const std::string* recorded_path = nullptr;
  const std::string* size_text = nullptr;
  for (const auto& entry : entries) {
    if (entry.first == kBulkDataKey) recorded_path = &entry.second;
    if (entry.first == size_key) size_text = &entry.second;
  }
  path->clear();
  if (recorded_path == nullptr) return true;
  int64_t recorded_size = -1;
  if (size_text != nullptr &&
      !strings::safe_strto64(*size_text, &recorded_size)) {
    LOG(ERROR) << "Bulk data Size Value " << size_key << " is not an int64_t"
               << ": " << *size_text;
    return false;
  }
  if (recorded_size == -1) {
    LOG(ERROR) << "No size found for bulk data file " << *recorded_path;
    return false;
  }
  *path = *recorded_path;
  int64_t actual_size = -1;
  if (!file::GetSize(*path, &actual_size, file::Defaults()).ok() &&
      file::Dirname(*recorded_path) == ".") {
    // Recorded relative to a directory the reader may not be in: look
    // beside the checkpoint file.
    *path = file::JoinPath(file::Dirname(checkpoint_filename),
                           file::Basename(*recorded_path));
    if (!file::GetSize(*path, &actual_size, file::Defaults()).ok()) {
      actual_size = -1;
    }
  }
  if (actual_size == -1) {
    VLOG(2) << "Bulk data file " << *recorded_path << " was not found.";
    return false;
  }
  if (actual_size != recorded_size) {
    LOG(ERROR) << "Bulk data file has " << actual_size << " bytes. Expected "
               << recorded_size << " bytes.";
    return false;
  }
  return true;
}

}  // namespace

CheckpointRecord* CheckpointRecord::ReadNextN(
    InputBuffer* inbuf, int max_records, std::vector<CheckpointRecord*>* all,
    Filter* filter) {
  LOG(INFO) << "Trying to read checkpoint starting at position "
            << inbuf->Tell() << " in file of size " << inbuf->Size();
  static const RE2* const header_pattern =
      new RE2("^\\*\\*\\* CHECKPOINT (-?\\d+) ([0-9a-fA-F]+) \\*\\*\\*");
  CheckpointRecord* result = nullptr;
  int added = 0;
  char line[kLineBufferSize];
  std::string body;
  Entries entries;
  std::string bulkdata_filename;
  for (;;) {
    if (all != nullptr && added >= max_records) break;
    if (inbuf->ReadLine(line, sizeof(line)) == nullptr) break;
    char* const line_feed = std::strchr(line, '\n');
    if (line_feed != nullptr) *line_feed = '\0';
    VLOG(2) << "Header " << line;

    std::string size_text;
    std::string fingerprint_text;
    int32_t size = 0;
    uint64_t fingerprint = 0;
    if (!RE2::PartialMatch(line, *header_pattern, &size_text,
                           &fingerprint_text) ||
        !absl::SimpleAtoi(size_text, &size) || size <= 0 ||
        !absl::SimpleHexAtoi(fingerprint_text, &fingerprint)) {
      if (absl::StartsWith(line, "*** CHECKPOINT ")) {
        LOG(INFO) << "Malformed checkpoint header " << line;
      }
      continue;
    }
    // A size beyond the end of the file is never allocated: the body runs
    // to the end, and the record is cut.
    const int64_t file_size = inbuf->Size();
    if (file_size >= 0 && size > file_size - inbuf->Tell()) {
      LOG(INFO) << "Truncated checkpoint: " << line;
      inbuf->Seek(file_size);
      continue;
    }
    body.resize(size);
    if (inbuf->Read(&body[0], size) != size) {
      LOG(INFO) << "Truncated checkpoint: " << line;
      continue;
    }
    if (fingerprint != 0 && fingerprint != FingerprintInterleavedImplementation(
                                               body.data(), body.size())) {
      LOG(INFO) << "Checkpoint data corrupted: " << line;
      continue;
    }
    if (!parse_record(&entries, body.data(), size)) {
      LOG(INFO) << "Could not parse checkpoint data: " << line;
      continue;
    }
    if (!CheckBulkDataFile(entries, inbuf->filename(), &bulkdata_filename)) {
      continue;
    }
    VLOG(2) << "Valid checkpoint: " << line;
    auto record =
        std::make_unique<CheckpointRecord>(entries, bulkdata_filename);
    if (filter != nullptr && !filter->Run(*record)) {
      VLOG(2) << "Checkpoint skipped by filter";
      continue;
    }
    VLOG(2) << "Checkpoint passed filter";
    if (all != nullptr) {
      result = record.release();
      all->push_back(result);
      ++added;
    } else {
      delete result;
      result = record.release();
    }
  }
  return result;
}

CheckpointRecord* CheckpointRecord::Read(absl::string_view filename,
                                         int64_t start_pos,
                                         std::vector<CheckpointRecord*>* all,
                                         Filter* filter) {
  if (all != nullptr) all->clear();
  File* file = nullptr;
  if (!file::Open(filename, "r", &file, file::Defaults()).ok()) {
    LOG(INFO) << "Could not open checkpoint file [" << filename << "]";
    return nullptr;
  }
  InputBuffer inbuf(file);
  if (start_pos != 0) {
    if (!inbuf.Seek(start_pos)) {
      LOG(WARNING) << "Failed seek to " << start_pos << " in "
                   << inbuf.filename();
      return nullptr;  // the buffer closes the file
    }
    // The rest of the line the position falls into.
    char line[kLineBufferSize];
    inbuf.ReadLine(line, sizeof(line));
  }
  CheckpointRecord* result = ReadNextN(&inbuf, INT_MAX, all, filter);
  // What was read is whole: a failed close of a file only read loses nothing.
  const absl::Status closed = inbuf.CloseFileWithStatus();
  if (!closed.ok()) {
    LOG(WARNING) << "Checkpoint file couldn't be closed after reading "
                 << filename << ": " << closed;
  }
  return result;
}

CheckpointRecord* CheckpointRecord::ReadN(absl::string_view filename,
                                          std::vector<CheckpointRecord*>* all,
                                          size_t max_records, Filter* filter) {
  if (all != nullptr) {
    CHECK(max_records > 0);
    all->clear();
  }
  File* file = nullptr;
  if (!file::Open(filename, "r", &file, file::Defaults()).ok()) {
    LOG(INFO) << "Could not open checkpoint file " << filename;
    return nullptr;
  }
  const int64_t size = file->Size();
  file->Close(file::Defaults()).IgnoreError();

  int64_t suffix =
      VANTRx_absl::GetFlag(FLAGS_checkpointing_hack_initial_suffix_bytes);
  CHECK(VANTRx_absl::GetFlag(FLAGS_checkpointing_hack_initial_suffix_bytes) >
        0);
  CheckpointRecord* result = nullptr;
  for (;;) {
    if (all != nullptr) {
      for (CheckpointRecord* record : *all) delete record;
      all->clear();
    }
    const int64_t start = std::max<int64_t>(size - suffix, 0);
    result = Read(filename, start, all, filter);
    if (start == 0) break;
    if (all != nullptr ? all->size() >= max_records : result != nullptr) {
      break;
    }
    suffix = suffix > INT64_MAX / 2 ? INT64_MAX : suffix * 2;
  }
  if (all != nullptr && all->size() > max_records) {
    const size_t extra = all->size() - max_records;
    for (size_t i = 0; i < extra; ++i) delete (*all)[i];
    all->erase(all->begin(), all->begin() + extra);
  }
  return result;
}

CheckpointRecord* CheckpointRecord::Read(absl::string_view filename) {
  return ReadN(filename, nullptr, 1, nullptr);
}

CheckpointRecord* CheckpointRecord::ReadAll(
    absl::string_view filename, std::vector<CheckpointRecord*>* all) {
  return Read(filename, 0, all, nullptr);
}

CheckpointRecord* CheckpointRecord::Read(absl::string_view filename,
                                         std::vector<CheckpointRecord*>* all) {
  Read(filename, 0, all, nullptr);
  return all->empty() ? nullptr : all->back();
}

int CheckpointRecord::find_index(absl::string_view key) const {
  const std::string scoped_key = absl::StrCat(scope_prefix_, key);
  const auto it = index_.find(scoped_key);
  if (it == index_.end()) return -1;
  const int idx = it->second;
  CHECK(list_[idx].first == scoped_key);
  return idx;
}

const std::string& CheckpointRecord::FindOrDie(absl::string_view key) const {
  const int i = find_index(key);
  CHECK(i >= 0) << " Could not find key: " << scope_prefix_ << key;
  return list_[i].second;
}

bool CheckpointRecord::Contains(absl::string_view key) const {
  return find_index(key) >= 0;
}

void CheckpointRecord::GetEntry(absl::string_view key,
                                std::string* value) const {
  *value = FindOrDie(key);
}

int CheckpointRecord::GetEntry(absl::string_view key, char* buf, int n) const {
  const int i = find_index(key);
  CHECK(i >= 0) << " Could not find key: " << scope_prefix_ << key;
  CHECK(list_[i].second.size() < n)
      << " Value is too large.  size()=" << list_[i].second.size()
      << " n=" << n;
  std::memcpy(buf, list_[i].second.data(), list_[i].second.size());
  buf[list_[i].second.size()] = '\0';
  return static_cast<int>(list_[i].second.size());
}

int32_t CheckpointRecord::GetInt(absl::string_view key) const {
  const std::string& entry = FindOrDie(key);
  int32_t result;
  CHECK(strings::safe_strto32(entry, &result)) << " Value is not an int";
  return result;
}

int64_t CheckpointRecord::GetInt64(absl::string_view key) const {
  const std::string& entry = FindOrDie(key);
  int64_t result;
  CHECK(strings::safe_strto64(entry, &result)) << " Value is not an int64_t";
  return result;
}

uint64_t CheckpointRecord::GetUint64(absl::string_view key) const {
  const std::string& entry = FindOrDie(key);
  uint64_t result;
  CHECK(strings::safe_strtou64(entry, &result)) << " Value is not a uint64_t";
  return result;
}

double CheckpointRecord::GetDouble(absl::string_view key) const {
  const std::string& entry = FindOrDie(key);
  double result;
  CHECK(strings::safe_strtod(entry, &result)) << " Value is not a double";
  return result;
}

bool CheckpointRecord::GetInt64IfExists(absl::string_view key,
                                        int64_t* value) const {
  const int i = find_index(key);
  if (i < 0) {
    LOG(ERROR) << "Failed to find key " << key << ". no value assigned";
    return false;
  }
  // The value comes from the file: a bad one is not worth stopping for.
  int64_t parsed;
  if (!strings::safe_strto64(list_[i].second, &parsed)) {
    LOG(ERROR) << "Value of key " << key
               << " is not an int64_t: " << list_[i].second
               << ". no value assigned";
    return false;
  }
  *value = parsed;
  return true;
}

bool CheckpointRecord::GetBinaryEntry(absl::string_view key,
                                      std::string* value) const {
  return absl::Base64Unescape(FindOrDie(key), value);
}

int32_t CheckpointRecord::GetRecordTime() const {
  const int i = find_index(kTimestampSecsKey);
  int32_t seconds = 0;
  if (i < 0 || !strings::safe_strto32(list_[i].second, &seconds)) return 0;
  return seconds;
}

void CheckpointRecord::GetEntryPair(int idx, std::string* key,
                                    std::string* value) const {
  CHECK(idx >= 0);
  CHECK(idx < length_);
  *key = list_[idx].first;
  *value = list_[idx].second;
}

std::string CheckpointRecord::GetEntryValue(int idx) const {
  CHECK(idx >= 0);
  CHECK(idx < length_);
  return list_[idx].second;
}

void CheckpointRecord::EnterNestedBlock(absl::string_view name) {
  EnterScope(name, &scope_prefix_);
}

void CheckpointRecord::ExitNestedBlock(absl::string_view name) {
  ExitScope(name, &scope_prefix_);
}

void CheckpointRecord::GetBulkDataFileName(std::string* name) const {
  *name = bulkdata_filename_;
}

void CheckpointRecord::GetBulkDataFileName(char* buf, int n) const {
  CHECK(!bulkdata_filename_.empty()) << "No bulk data in record";
  CHECK(bulkdata_filename_.length() < n) << "Value is too large";
  std::memcpy(buf, bulkdata_filename_.data(), bulkdata_filename_.size());
  buf[bulkdata_filename_.size()] = '\0';
}

File* CheckpointRecord::GetBulkDataFile(absl::string_view key) {
  if (bulkdata_file_ == nullptr) {
    const absl::Status opened =
        file::Open(bulkdata_filename_, "r", &bulkdata_file_, file::Defaults());
    if (!opened.ok()) {
      LOG(ERROR) << "Could not open bulk data file " << bulkdata_filename_
                 << ": " << util::StatusToString(opened);
      bulkdata_file_ = nullptr;
      return nullptr;
    }
  }
  const std::string& meta = FindOrDie(absl::StrCat(kBulkDataKey, key));
  static const RE2* const pattern = new RE2("(-?\\d+)\\+(-?\\d+)");
  int64_t offset = 0;
  int64_t size = 0;
  if (!RE2::FullMatch(meta, *pattern, &offset, &size) || offset < 0 ||
      size < 0) {
    LOG(ERROR) << "Bad entry " << meta << " for key " << key;
    return nullptr;
  }
  return SubRangeFile(absl::StrCat("bulk_data_", key), bulkdata_file_, offset,
                      size, DO_NOT_TAKE_OWNERSHIP);
}

void CheckpointRecord::GetBulkDataEntry(absl::string_view key,
                                        std::string* value) {
  File* f = GetBulkDataFile(key);
  CHECK(f);
  CHECK_OK(file::ReadFileToString(f, value, file::Defaults()));
  CHECK_OK(f->Close(file::Defaults()));
}

File* CheckpointRecord::GetTruncatedFile(absl::string_view filename) {
  return GetTruncatedFile(filename, file::Defaults());
}

File* CheckpointRecord::GetTruncatedFile(absl::string_view filename,
                                         const file::Options& options) {
  File* file = nullptr;
  if (filename == kDevNull) {
    if (!file::Open(filename, "w", &file, options).ok()) {
      LOG(ERROR) << "Failed to open " << filename;
      return nullptr;
    }
    return file;
  }
  int64_t size = 0;
  if (!GetInt64IfExists(filename, &size)) return nullptr;
  int64_t current = -1;
  if (!file::GetSize(filename, &current, file::Defaults()).ok()) current = -1;
  if (current == -1 || current < size) {
    LOG(ERROR) << "Failed to truncate '" << filename << "' to " << size
               << " (based on checkpoint): file-size is only " << current;
    return nullptr;
  }
  LOG(INFO) << "Checkpoint recovery.  Truncating file " << filename << " from "
            << current << " to " << size;
  if (!file::Open(filename, "r+", &file, options).ok()) {
    LOG(ERROR) << "Failed to open " << filename;
    return nullptr;
  }
  const auto fail = [file](std::string message) -> File* {
    LOG(ERROR) << message;
    file->Close(file::Defaults()).IgnoreError();
    return nullptr;
  };
  const std::string seek_failed =
      absl::StrCat("Filename: ", filename, " failed Seek ", size);
  if (!file->Seek(size, options).ok()) return fail(seek_failed);
  if (size != current) {
    const absl::Status truncated = file->Truncate(size, options);
    if (!truncated.ok()) {
      return fail(absl::StrCat("Filename: ", filename, " failed Truncate ",
                               size, ": ", util::StatusToString(truncated)));
    }
    if (file->Size() != size) {
      return fail(absl::StrCat("Filename: ", filename, " failed Size ", size));
    }
    if (!file->Seek(size, options).ok()) return fail(seek_failed);
  }
  int64_t position = -1;
  if (!file->Tell(&position, options).ok() || position != size) {
    return fail(absl::StrCat("Filename: ", filename, " failed Tell ", size));
  }
  return file;
}
