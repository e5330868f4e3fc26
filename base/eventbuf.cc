#include "base/eventbuf.h"

#include <time.h>

#include <cstdlib>
#include <cstring>

#include "absl/base/internal/cycleclock.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "base/process_state.h"
#include "base/quillon_initializer.h"
#include "base/stringprintf.h"
#include "base/timer.h"
#include "base/walltime.h"

ABSL_FLAG(int32_t, event_buffer_size, 0, "");

namespace {

// Set at start-up, read without a lock.
EventBuffer* eventbuf = nullptr;

int64_t CyclesNow() { return absl::base_internal::CycleClock::Now(); }

}  // namespace

EventBuffer::EventBuffer(int n)
    : entries_(new Entry[n > 0 ? n : 1]),
      n_(n),
      next_(0),
      mutex_(new absl::Mutex),
      base_cycles_(0) {
  CHECK_GE(n, 1) << "an event buffer needs at least one entry";
  for (int i = 0; i < n_; ++i) entries_[i].owned = false;
  Clear();
}

EventBuffer::~EventBuffer() {
  for (int i = 0; i < n_; ++i) {
    if (entries_[i].owned) free(const_cast<char*>(entries_[i].text));
  }
  delete[] entries_;
  delete mutex_;
}

void EventBuffer::Clear() {
  absl::MutexLock lock(mutex_);
  for (int i = 0; i < n_; ++i) {
    Entry& entry = entries_[i];
    if (entry.owned) free(const_cast<char*>(entry.text));
    entry.owned = false;
    entry.cycles = 0;
    entry.text = nullptr;
  }
  next_ = 0;
  base_cycles_ = CyclesNow();
}

void EventBuffer::Record(const char* text, bool owned, long a0, long a1,
                         long a2, long a3) {
  absl::MutexLock lock(mutex_);
  Entry& entry = entries_[next_];
  if (entry.owned) free(const_cast<char*>(entry.text));
  entry.text = nullptr;
  next_ = next_ + 1 == n_ ? 0 : next_ + 1;
  entry.cycles = CyclesNow();
  entry.text = text;
  entry.owned = owned;
  entry.args[0] = a0;
  entry.args[1] = a1;
  entry.args[2] = a2;
  entry.args[3] = a3;
}

void EventBuffer::Add(const char* format, long a0, long a1, long a2, long a3) {
  Record(format, false, a0, a1, a2, a3);
}

void EventBuffer::Add(const char* format, const void* p, long a1, long a2,
                      long a3) {
  Record(format, false, reinterpret_cast<long>(p), a1, a2, a3);
}

void EventBuffer::AddPreformatted(const char* text) {
  char* copy = strdup(text);
  absl::MutexLock lock(mutex_);
  Entry& entry = entries_[next_];
  if (entry.owned) free(const_cast<char*>(entry.text));
  entry.text = nullptr;
  next_ = next_ + 1 == n_ ? 0 : next_ + 1;
  entry.cycles = CyclesNow();
  entry.text = copy;
  entry.owned = true;
  for (int64_t& arg : entry.args) arg = 0;
}

int EventBuffer::SlotOf(int i, int k, bool reverse) const {
  const int j = reverse ? -1 - i : i - k;
  return (n_ + j + next_) % n_;
}

void EventBuffer::AppendText(const Entry& entry, std::string* out) const {
  if (entry.text == nullptr) return;
  if (entry.owned) {
    out->append(entry.text);
    return;
  }
  // The recorded format is the caller's; its arguments were stored as words.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  StringAppendF(out, entry.text, entry.args[0], entry.args[1], entry.args[2],
                entry.args[3]);
#pragma GCC diagnostic pop
}

void EventBuffer::Dump(std::string* out, bool reverse) const {
  DumpLastN(out, n_, reverse);
}

void EventBuffer::DumpLastN(std::string* out, int count, bool reverse) const {
  CycleTimerRoot::Init();
  absl::MutexLock lock(mutex_);
  // 64-bit: cycles per second and cycle distances pass 2^31 within a second.
  StringAppendF(out, "Cycles/Sec: %lld\n",
                static_cast<long long>(CycleTimerRoot::cycles_per_usec_) *
                    1000000);
  const int k = count < n_ ? count : n_;
  for (int i = 0; i < k; ++i) {
    const Entry& entry = entries_[SlotOf(i, k, reverse)];
    if (entry.cycles == 0 && entry.text == nullptr) continue;
    StringAppendF(out, "E %lld ",
                  static_cast<long long>(entry.cycles - base_cycles_));
    AppendText(entry, out);
    out->push_back('\n');
  }
}

void EventBuffer::PrettyPrint(std::string* out, int count, bool reverse) const {
  CycleTimerRoot::Init();
  const absl::Time now = absl::Now();
  const int64_t now_cycles = CyclesNow();
  absl::MutexLock lock(mutex_);
  const int k = count < n_ ? count : n_;
  for (int i = 0; i < k; ++i) {
    const Entry& entry = entries_[SlotOf(i, k, reverse)];
    if (entry.cycles == 0 && entry.text == nullptr) continue;
    const int64_t elapsed_usec = static_cast<int64_t>(
        (now_cycles - entry.cycles) * CycleTimerRoot::usec_per_cycle_);
    const double seconds =
        base::ToWallTime(now) - (elapsed_usec / 1000000.0 + 0.5);
    const time_t whole = static_cast<uint32_t>(seconds);
    struct tm local;
    localtime_r(&whole, &local);
    StringAppendF(out, "%02d/%02d %02d:%02d:%02d.%03d ", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>((seconds - static_cast<double>(whole)) *
                                   1000));
    AppendText(entry, out);
    out->push_back('\n');
  }
}

void EventBuffer::Event(const char* format, long a0, long a1, long a2,
                        long a3) {
  if (eventbuf != nullptr) eventbuf->Add(format, a0, a1, a2, a3);
}

void EventBuffer::Event(const char* format, const void* p, long a1, long a2,
                        long a3) {
  if (eventbuf != nullptr) eventbuf->Add(format, p, a1, a2, a3);
}

std::ostream& operator<<(std::ostream& os, const EventBuffer& buffer) {
  std::string text;
  buffer.Dump(&text, /*reverse=*/false);
  return os << text << '\0';
}

namespace {
std::string ShowGlobal(bool reverse) {
  if (eventbuf == nullptr) return "(no event buffer)";
  std::string text;
  eventbuf->Dump(&text, reverse);
  return text;
}
}  // namespace

std::string ShowGlobalEventbuffer() { return ShowGlobal(false); }

std::string ShowGlobalEventbufferReverse() { return ShowGlobal(true); }

void InitEventBuffer(int n) {
  delete eventbuf;
  eventbuf = nullptr;
  LOG(INFO).AtLocation("base/eventbuf", __LINE__)
      << "New global event buffer: " << n << " entries";
  eventbuf = new EventBuffer(n);
}

void FailureHandlerDumpGlobalEventbuf(FailureContext) {
  if (absl::GetFlag(FLAGS_suppress_failure_output) || eventbuf == nullptr) {
    return;
  }
  LOG(INFO).AtLocation("base/eventbuf", __LINE__)
      << "Global EventBuffer:\n"
      << ShowGlobalEventbufferReverse() << "\nDone";
}

REGISTER_MODULE_INITIALIZER(global_eventbuf_initialized, {
  const int size = absl::GetFlag(FLAGS_event_buffer_size);
  if (size >= 1) InitEventBuffer(size);
  RunOnFailure(&FailureHandlerDumpGlobalEventbuf, nullptr);
});
