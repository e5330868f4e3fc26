// Checkpoint files from outside: the input is written as a checkpoint file
// and a side file on the writable test file system and read back with
// Read, ReadAll and ReadN. Reading never stops the process, never
// allocates a body larger than the file, and returns only records that a
// header of the file announces with a body of the right fingerprint, and
// whose side file has the recorded size.
//
// Input: a byte choosing the first search window and the number of records
// ReadN keeps, a byte giving the side file's length, the side file, then
// the checkpoint file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/config.h"
#include "absl/flags/declare.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "file/base/checkpointing.h"
#include "file/base/filefactory.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"
#include "file/base/test_file_systems.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/init_quillon_once.h"
#include "util/hash/hash.h"

ABSL_DECLARE_FLAG(int64_t, checkpointing_hack_initial_suffix_bytes);

// While positive, the largest allocation allowed: a body is never allocated
// beyond the bytes the file holds.
static size_t allocation_cap = 0;

// Sanitizer builds keep their own allocator. Abseil's macros see both GCC's
// and Clang's ways of saying that a sanitizer is on.
#if !defined(ABSL_HAVE_ADDRESS_SANITIZER) && \
    !defined(ABSL_HAVE_THREAD_SANITIZER) && \
    !defined(ABSL_HAVE_MEMORY_SANITIZER)
// Out of line, so that the compiler does not pair calls across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
__attribute__((noinline)) void* operator new(size_t size) {
  CHECK(allocation_cap == 0 || size <= allocation_cap)
      << "allocation of " << size << " bytes";
  void* p = std::malloc(size > 0 ? size : 1);
  CHECK(p != nullptr) << "out of memory";
  return p;
}
__attribute__((noinline)) void* operator new[](size_t size) {
  return operator new(size);
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
#endif

namespace {

constexpr char kDir[] = "/mmemfile/fuzz";
constexpr char kCheckpoint[] = "/mmemfile/fuzz/ckpt";
constexpr char kSide[] = "/mmemfile/fuzz/side";
constexpr size_t kLinePiece = 499;
constexpr absl::string_view kHeaderStart = "*** CHECKPOINT ";

using Entries = std::map<std::string, std::string>;  // the last value wins

// Every body some header of the file announces with a matching (or zero)
// fingerprint and that parses: a reader's header line starts at such an
// occurrence and runs to its line feed or 499 bytes, the body follows.
std::vector<Entries> Candidates(absl::string_view file) {
  std::vector<Entries> candidates;
  for (size_t h = file.find(kHeaderStart); h != absl::string_view::npos;
       h = file.find(kHeaderStart, h + 1)) {
    const size_t feed = file.substr(h, kLinePiece).find('\n');
    const size_t body_start =
        std::min(file.size(), feed == absl::string_view::npos ? h + kLinePiece
                                                              : h + feed + 1);
    absl::string_view rest = file.substr(h + kHeaderStart.size());
    const size_t blank = rest.find(' ');
    if (blank == absl::string_view::npos) continue;
    int32_t size = 0;
    if (!absl::SimpleAtoi(rest.substr(0, blank), &size) || size <= 0) continue;
    rest.remove_prefix(blank + 1);
    size_t hex = 0;
    while (hex < rest.size() && absl::ascii_isxdigit(rest[hex])) ++hex;
    uint64_t fingerprint = 0;
    if (!absl::SimpleHexAtoi(rest.substr(0, hex), &fingerprint)) continue;
    if (file.size() - body_start < static_cast<size_t>(size)) continue;
    const absl::string_view body = file.substr(body_start, size);
    if (fingerprint != 0 && fingerprint != FingerprintInterleavedImplementation(
                                               body.data(), body.size())) {
      continue;
    }
    CheckpointRecord::Entries entries;
    if (!CheckpointRecord::parse_record(&entries, body.data(), size)) continue;
    candidates.emplace_back(entries.begin(), entries.end());
    for (const auto& entry : entries)
      candidates.back()[entry.first] = entry.second;
  }
  return candidates;
}

bool Matches(const CheckpointRecord& record, const Entries& entries) {
  for (const auto& entry : entries) {
    if (!record.Contains(entry.first)) return false;
    std::string value;
    record.GetEntry(entry.first, &value);
    if (value != entry.second) return false;
  }
  return true;
}

void CheckRecord(const CheckpointRecord& record,
                 const std::vector<Entries>& candidates) {
  CHECK(std::any_of(
      candidates.begin(), candidates.end(),
      [&](const Entries& entries) { return Matches(record, entries); }));
  std::string side;
  record.GetBulkDataFileName(&side);
  if (side.empty()) return;
  std::string size_text;
  record.GetEntry("internal.bulk_data_file.size", &size_text);
  int64_t recorded = -1;
  CHECK(absl::SimpleAtoi(size_text, &recorded));
  int64_t actual = -1;
  CHECK(file::GetSize(side, &actual, file::Defaults()).ok());
  CHECK_EQ(actual, recorded);
}

void DeleteAll(std::vector<CheckpointRecord*>* records) {
  for (CheckpointRecord* record : *records) delete record;
  records->clear();
}

// Keeps every other candidate.
bool EveryOther(int* turn, const CheckpointRecord&) { return ++*turn % 2; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static file_testing::MutableMemFileSystem* const file_system = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    lw_fuzz::InitQuillonOnce("checkpoint_fuzzer");
    auto* fs = new file_testing::MutableMemFileSystem;
    FileFactory::RegisterFactory(fs, FileFactory::mutable_mem_file);
    return fs;
  }();
  lw_fuzz::FuzzInput input(data, size);
  const uint8_t choice = input.Byte();
  const uint8_t side_length = input.Byte();
  std::string side;
  for (int i = 0; i < side_length && !input.empty(); ++i) {
    side += static_cast<char>(input.Byte());
  }
  const absl::string_view checkpoint = input.TakeRest();
  file_system->Reset();
  file_system->AddDirectory(kDir);
  file_system->AddFile(kSide, side);
  file_system->AddFile(kCheckpoint, checkpoint);
  const std::vector<Entries> candidates = Candidates(checkpoint);

  // The reader's own buffer, then the bytes of the file at most.
  allocation_cap = (1 << 20) + checkpoint.size();
  std::vector<CheckpointRecord*> all;
  all.reserve(candidates.size() + 1);
  CheckpointRecord* last = CheckpointRecord::ReadAll(kCheckpoint, &all);
  CHECK_LE(all.size(), candidates.size());
  CHECK(last == (all.empty() ? nullptr : all.back()));
  for (const CheckpointRecord* record : all) CheckRecord(*record, candidates);
  std::unique_ptr<CheckpointRecord> newest(CheckpointRecord::Read(kCheckpoint));
  CHECK_EQ(newest == nullptr, all.empty());
  if (newest != nullptr) CheckRecord(*newest, candidates);
  DeleteAll(&all);

  absl::SetFlag(&FLAGS_checkpointing_hack_initial_suffix_bytes,
                1 + (choice >> 2) * 9);
  const size_t max_records = 1 + choice % 4;
  int turn = 0;
  std::unique_ptr<CheckpointRecord::Filter> filter(
      NewPermanentCallback(&EveryOther, &turn));
  last = CheckpointRecord::ReadN(kCheckpoint, &all, max_records,
                                 choice & 2 ? filter.get() : nullptr);
  CHECK_LE(all.size(), max_records);
  CHECK(last == (all.empty() ? nullptr : all.back()));
  for (const CheckpointRecord* record : all) CheckRecord(*record, candidates);
  DeleteAll(&all);
  newest.reset(CheckpointRecord::ReadN(kCheckpoint, nullptr, 1, nullptr));
  if (newest != nullptr) CheckRecord(*newest, candidates);
  newest.reset();
  absl::SetFlag(&FLAGS_checkpointing_hack_initial_suffix_bytes, 2048576);
  allocation_cap = 0;
  return 0;
}
