#include "base/profiledata.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "absl/base/internal/low_level_alloc.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/log/log.h"
#include "absl/time/clock.h"
#include "base/sysinfo.h"
#include "base/walltime.h"

namespace base {
namespace {

using absl::base_internal::LowLevelAlloc;

LowLevelAlloc::Arena* AsArena(void* arena) {
  return static_cast<LowLevelAlloc::Arena*>(arena);
}

// The whole array or nothing.
bool WriteWords(FILE* file, const intptr_t* words, size_t count) {
  return fwrite(words, sizeof(intptr_t), count, file) == count;
}

}  // namespace

// CpuProfile

ProfileData::CpuProfile::CpuProfile(int32_t period)
    : period_(period),
      arena_(LowLevelAlloc::NewArena(LowLevelAlloc::kAsyncSignalSafe)) {}

ProfileData::CpuProfile::~CpuProfile() {
  while (chunks_ != nullptr) {
    Chunk* next = chunks_->next;
    LowLevelAlloc::Free(chunks_);
    chunks_ = next;
  }
  LowLevelAlloc::DeleteArena(AsArena(arena_));
}

int64_t ProfileData::CpuProfile::Add(intptr_t count, int depth,
                                     const void* const* stack) {
  if (chunks_ == nullptr || kChunkWords - chunks_->used < depth + 2) {
    static_assert(sizeof(Chunk) == 1048592, "chunk layout");
    void* memory = LowLevelAlloc::AllocWithArena(sizeof(Chunk), AsArena(arena_));
    Chunk* chunk = static_cast<Chunk*>(memory);
    chunk->next = chunks_;
    chunk->used = 0;
    chunks_ = chunk;
  }
  intptr_t* out = chunks_->words + chunks_->used;
  out[0] = count;
  out[1] = depth;
  for (int i = 0; i < depth; ++i) {
    out[2 + i] = reinterpret_cast<intptr_t>(stack[i]);
  }
  chunks_->used += depth + 2;
  return static_cast<int64_t>(depth + 2) * 8;
}

void ProfileData::CpuProfile::Iterate(void* arg,
                                      void (*fn)(void*, const Entry&)) const {
  for (const Chunk* chunk = chunks_; chunk != nullptr; chunk = chunk->next) {
    for (int32_t at = 0; at < chunk->used;) {
      const intptr_t* record = chunk->words + at;
      Entry entry;
      entry.count = record[0];
      entry.value = record[0] * period_;
      entry.depth = static_cast<int32_t>(record[1]);
      entry.stack = reinterpret_cast<void* const*>(record + 2);
      fn(arg, entry);
      at += 2 + entry.depth;
    }
  }
}

// ProfileData

ProfileData::ProfileData() = default;

ProfileData::~ProfileData() { Stop(); }

bool ProfileData::StartCollecting(const Options& options) {
  if (enabled()) return false;
  start_time_ = ToWallTime(absl::Now());
  num_samples_ = 0;
  evictions_ = 0;
  total_bytes_ = 0;
  hash_ = new Bucket[kBuckets];
  memset(static_cast<void*>(hash_), 0, sizeof(Bucket) * kBuckets);
  ABSL_RAW_CHECK(0 != options.frequency(), "Frequency cannot be zero.");
  period_ = 1000000 / options.frequency();
  profile_ = new CpuProfile(period_);
  return true;
}

bool ProfileData::Start(const char* file_name, const Options& options) {
  if (!StartCollecting(options)) return false;
  if (file_name != nullptr) {
    const size_t length = strlen(file_name);
    file_name_ = new char[length + 1];
    memcpy(file_name_, file_name, length + 1);
    unlink(file_name);
  }
  return true;
}

ProfileData::CpuProfile* ProfileData::StopCollecting() {
  if (!enabled()) return nullptr;
  FlushTable();
  delete[] hash_;
  hash_ = nullptr;
  delete[] file_name_;
  file_name_ = nullptr;
  period_ = 0;
  start_time_ = 0;
  CpuProfile* profile = profile_;
  profile_ = nullptr;
  return profile;
}

void ProfileData::Stop() {
  if (!enabled()) return;
  char* file_name = file_name_;
  file_name_ = nullptr;  // kept from StopCollecting
  const intptr_t period = period_;
  CpuProfile* profile = StopCollecting();
  if (profile == nullptr || file_name == nullptr) {
    delete profile;
    delete[] file_name;
    return;
  }
  FILE* file = fopen(file_name, "w");
  if (file == nullptr) {
    delete profile;
    delete[] file_name;
    return;
  }
  const intptr_t header[5] = {0, 3, 0, period, 0};
  FileWriteState state{file, WriteWords(file, header, 5)};
  if (state.success) {
    profile->Iterate(&state, FWriteEntry);
    if (state.success) {
      static constexpr intptr_t kTrailer[3] = {0, 1, 0};
      state.success = WriteWords(file, kTrailer, 3);
    }
    if (state.success) {
      ProcMapsIterator::Buffer buffer;
      ProcMapsIterator it(0, &buffer);
      uint64_t start, end, offset, dev;
      int64_t inode;
      char *flags, *name;
      char line[2048];
      while (it.NextExt(&start, &end, &flags, &offset, &inode, &name, &dev)) {
        const int length = ProcMapsIterator::FormatLine(
            line, sizeof(line), start, end, flags, offset, inode, name, dev);
        if (fwrite(line, 1, length, file) != static_cast<size_t>(length)) {
          state.success = false;
          break;
        }
      }
    }
  }
  const bool closed = fclose(file) == 0;
  if (!closed || !state.success) unlink(file_name);
  delete profile;
  delete[] file_name;
}

void ProfileData::Reset() { delete StopCollecting(); }

void ProfileData::GetCurrentState(State* state) const {
  if (enabled()) {
    state->enabled = true;
    state->start_time = start_time_;
    state->samples_gathered = num_samples_;
    if (file_name_ != nullptr) {
      strncpy(state->profile_name, file_name_, sizeof(state->profile_name));
      state->profile_name[sizeof(state->profile_name) - 1] = '\0';
    } else {
      state->profile_name[0] = '\0';
    }
  } else {
    state->enabled = false;
    state->start_time = 0;
    state->profile_name[0] = '\0';
    state->samples_gathered = 0;
  }
}

void ProfileData::Evict(const Entry& entry) {
  total_bytes_ += profile_->Add(entry.count, static_cast<int>(entry.depth),
                                entry.stack);
}

void ProfileData::FlushTable() {
  if (!enabled()) return;
  for (int b = 0; b < kBuckets; ++b) {
    for (Entry& entry : hash_[b].entry) {
      if (entry.count != 0) {
        Evict(entry);
        entry.count = 0;
      }
    }
  }
}

void ProfileData::Add(int depth, const void* const* stack) {
  if (!enabled()) return;
  ABSL_RAW_CHECK(depth > 0, "ProfileData::Add depth <= 0");
  if (depth > kMaxStackDepth) depth = kMaxStackDepth;
  uint64_t h = 0;
  for (int i = 0; i < depth; ++i) {
    const uint64_t frame = reinterpret_cast<uintptr_t>(stack[i]);
    h = ((h << 8) | (h >> 56)) + frame * 41;
  }
  Bucket& bucket = hash_[h % kBuckets];
  ++num_samples_;
  for (Entry& entry : bucket.entry) {
    if (entry.depth == depth &&
        memcmp(entry.stack, stack, depth * sizeof(void*)) == 0) {
      if (entry.count != 0) {
        ++entry.count;
        return;
      }
    }
  }
  Entry* victim = &bucket.entry[0];
  for (Entry& entry : bucket.entry) {
    if (entry.count < victim->count) victim = &entry;
  }
  if (victim->count != 0) {
    ++evictions_;
    Evict(*victim);
  }
  victim->count = 1;
  victim->depth = depth;
  for (int i = 0; i < depth; ++i) victim->stack[i] = stack[i];
}

int ProfileData::CompactStackTrace(void** stack, int depth) {
  if (depth <= kMaxStackDepth) return depth;
  constexpr int kKeptOuter = 31;
  stack[32] = RemovedMarker();
  for (int i = 0; i < kKeptOuter; ++i) {
    stack[33 + i] = stack[depth - kKeptOuter + i];
  }
  return kMaxStackDepth;
}

void* ProfileData::RemovedMarker() {
  return reinterpret_cast<char*>(&ProfileData::Removed) + 1;
}

void ProfileData::Removed() {
  LOG(ERROR) << "ProfileData::Removed should not be called";
}

void FWriteEntry(void* arg, const Profile::Entry& entry) {
  auto* state = static_cast<FileWriteState*>(arg);
  if (!state->success) return;
  FILE* file = static_cast<FILE*>(state->file);
  const intptr_t words[2] = {static_cast<intptr_t>(entry.count), entry.depth};
  state->success =
      WriteWords(file, words, 2) &&
      WriteWords(file, reinterpret_cast<const intptr_t*>(entry.stack),
                 entry.depth);
}

}  // namespace base
