// Samples of the sampling CPU profiler: call stacks taken in a signal
// handler, aggregated in a fixed-size associative table and moved into an
// append-only profile, which is handed to the caller or written as the
// profile file (header words, one record per stack, trailer, memory map).
#ifndef BASE_PROFILEDATA_H_
#define BASE_PROFILEDATA_H_

#include <cstdint>

#include "base/profile.h"

namespace base {

class ProfileData {
 public:
  static constexpr int kBuckets = 1024;
  static constexpr int kAssociativity = 4;
  static constexpr int kMaxStackDepth = 64;
  static constexpr int kChunkWords = 131072;

  class Options {
   public:
    int frequency() const { return frequency_; }
    void set_frequency(int frequency) { frequency_ = frequency; }

   private:
    int32_t frequency_ = 1;  // samples per second
  };

  struct State {
    bool enabled;
    double start_time;  // seconds since the epoch
    char profile_name[1024];
    int32_t samples_gathered;
  };

  // The profile built while collecting: records of (count, depth, frames)
  // in chunks from an async-signal-safe arena, so that evictions can append
  // from the signal handler.
  class CpuProfile : public Profile {
   public:
    explicit CpuProfile(int32_t period);
    ~CpuProfile() override;
    CpuProfile(const CpuProfile&) = delete;
    CpuProfile& operator=(const CpuProfile&) = delete;

    const char* old_format_title() const override { return "cpu"; }
    // Chunks newest first, records in the order they were appended.
    void Iterate(void* arg,
                 void (*fn)(void*, const Entry&)) const override;
    int64_t period() const override { return period_; }

    // Appends one record; returns the bytes appended.
    int64_t Add(intptr_t count, int depth, const void* const* stack);

   private:
    struct Chunk {
      Chunk* next;
      int32_t used;  // words
      intptr_t words[kChunkWords];
    };

    void UnusedKeyMethod() override {}

    int32_t period_;
    void* arena_;  // LowLevelAlloc::Arena
    Chunk* chunks_ = nullptr;
  };

  ProfileData();
  ~ProfileData();  // Stop()
  ProfileData(const ProfileData&) = delete;
  ProfileData& operator=(const ProfileData&) = delete;

  static int GetMaxStoredStackDepth() { return kMaxStackDepth; }

  // False when already collecting. A frequency of 0 is fatal.
  bool StartCollecting(const Options& options);
  // As StartCollecting, and the file `file_name` (removed at once when it
  // exists) is written by Stop().
  bool Start(const char* file_name, const Options& options);

  // One sample; runs in the signal handler. A depth below 1 is fatal.
  void Add(int depth, const void* const* stack);

  // The profile collected so far; null when not collecting.
  CpuProfile* StopCollecting();
  // Stops and writes the file; a failed write leaves no file.
  void Stop();
  // Stops and discards the profile.
  void Reset();

  bool enabled() const { return profile_ != nullptr; }
  void GetCurrentState(State* state) const;
  // Moves every used table entry into the profile, still collecting.
  void FlushTable();

  // Keeps the innermost 32 and outermost 31 frames of a deeper stack, with
  // the marker frame between them; returns the new depth.
  static int CompactStackTrace(void** stack, int depth);
  static void* RemovedMarker();
  // Named by the marker frame; never called.
  static void Removed();

  int32_t period() const { return period_; }
  int32_t evictions() const { return evictions_; }

 private:
  struct Entry {
    intptr_t count;
    intptr_t depth;
    const void* stack[kMaxStackDepth];
  };
  struct Bucket {
    Entry entry[kAssociativity];
  };

  void Evict(const Entry& entry);

  Bucket* hash_ = nullptr;
  int32_t num_samples_ = 0;
  int32_t evictions_ = 0;
  int64_t total_bytes_ = 0;
  char* file_name_ = nullptr;
  double start_time_ = 0;
  CpuProfile* profile_ = nullptr;
  int32_t period_ = 0;
};

// Writes one profile record to a profile file; `arg` is a
// FileWriteState.
struct FileWriteState {
  void* file;  // FILE*
  bool success;
};
void FWriteEntry(void* arg, const Profile::Entry& entry);

}  // namespace base

#endif  // BASE_PROFILEDATA_H_
