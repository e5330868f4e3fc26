// A fixed-size ring of timestamped events for post-mortem debugging.
// Formatted events keep their format pointer and four arguments and are
// expanded only when dumped, so the format must stay valid; preformatted
// events are copied.
//
//   EventBuffer::Event("lookup %ld took %ld us", id, micros, 0, 0);
//
// The process-wide buffer is created at start-up when --event_buffer_size
// is 1 or more, and is dumped into the log when the process fails.
#ifndef BASE_EVENTBUF_H_
#define BASE_EVENTBUF_H_

#include <cstdint>
#include <ostream>
#include <string>

#include "absl/base/config.h"
#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(int32_t, event_buffer_size);

namespace absl {
ABSL_NAMESPACE_BEGIN
class Mutex;
ABSL_NAMESPACE_END
}  // namespace absl

struct FailureContext;

class EventBuffer {
 public:
  // `n` entries; fatal when below 1.
  explicit EventBuffer(int n);
  EventBuffer(const EventBuffer&) = delete;
  EventBuffer& operator=(const EventBuffer&) = delete;
  ~EventBuffer();

  // Forgets every event and restarts the cycle count at now.
  void Clear();

  void Add(const char* format, long a0, long a1, long a2, long a3);
  void Add(const char* format, const void* p, long a1, long a2, long a3);
  void AddPreformatted(const char* text);

  // "Cycles/Sec: <n>\n", then "E <cycles since Clear> <text>\n" per event,
  // oldest first or (reverse) newest first.
  void Dump(std::string* out, bool reverse) const;
  void DumpLastN(std::string* out, int count, bool reverse) const;
  // "MM/DD hh:mm:ss.mmm <text>\n" per event, in local time.
  void PrettyPrint(std::string* out, int count, bool reverse) const;

  // Add on the global buffer, when there is one.
  static void Event(const char* format, long a0, long a1, long a2, long a3);
  static void Event(const char* format, const void* p, long a1, long a2,
                    long a3);

 private:
  struct Entry {
    int64_t cycles;
    const char* text;
    bool owned;
    int64_t args[4];
  };

  void Record(const char* text, bool owned, long a0, long a1, long a2,
              long a3);
  // The slot of the i-th of k selected events.
  int SlotOf(int i, int k, bool reverse) const;
  void AppendText(const Entry& entry, std::string* out) const;

  Entry* const entries_;
  const int n_;
  int next_;
  absl::Mutex* const mutex_;
  int64_t base_cycles_;
};

// Dump(oldest first) followed by one NUL character.
std::ostream& operator<<(std::ostream& os, const EventBuffer& buffer);

// The global buffer's whole dump, oldest or newest first;
// "(no event buffer)" when there is none.
std::string ShowGlobalEventbuffer();
std::string ShowGlobalEventbufferReverse();

// Replaces the global buffer with one of `n` entries.
void InitEventBuffer(int n);

// Logs the global buffer newest first, unless --suppress_failure_output.
void FailureHandlerDumpGlobalEventbuf(FailureContext context);

#endif  // BASE_EVENTBUF_H_
