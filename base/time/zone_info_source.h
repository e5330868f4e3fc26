// Where Abseil's time library finds a zone's rules. This library defines
// Abseil's zone_info_source_factory hook (so it is always linked): the zone
// "Etc/Unknown" is served as "Etc/GMT", an optional table of zones compiled
// into the program is asked before the zone files, and when the files have
// no "America/Los_Angeles" a copy compiled in at build time stands in.
#ifndef BASE_TIME_ZONE_INFO_SOURCE_H_
#define BASE_TIME_ZONE_INFO_SOURCE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "absl/time/internal/cctz/include/cctz/zone_info_source.h"
#include "file/util/filetoc.h"

namespace third_party_tz {

// One zone (TZif bytes) of a table sorted by name in strcmp order; the
// digest is carried, not verified.
using ZoneInfoEntry = FileToc;

// The embedded table: unset unless another component sets all three.
extern const ZoneInfoEntry* (*zoneinfo_embedded_create)();
extern size_t (*zoneinfo_embedded_size)();
extern const char* (*zoneinfo_embedded_version)();

// The critical table: one zone, "America/Los_Angeles", compiled in at build
// time.
const ZoneInfoEntry* zoneinfo_critical_create();
size_t zoneinfo_critical_size();

}  // namespace third_party_tz

namespace base_time {

using ZoneInfoSource = absl::time_internal::cctz::ZoneInfoSource;
using DefaultFactory =
    std::function<std::unique_ptr<ZoneInfoSource>(const std::string&)>;

// A source over bytes it does not own.
class MemZoneInfoSource : public ZoneInfoSource {
 public:
  MemZoneInfoSource(const char* data, size_t size)
      : position_(data), end_(data + size) {}

  // Copies up to `size` bytes and advances; the count copied.
  size_t Read(void* destination, size_t size) override;
  // Advances by up to `offset` bytes, stopping at the end; always 0.
  int Skip(size_t offset) override;
  // The embedded table's version, or "".
  std::string Version() const override;

 private:
  const char* position_;
  const char* end_;
};

// A source over the critical table, told apart by its type.
class CriticalZoneInfoSource : public MemZoneInfoSource {
 public:
  using MemZoneInfoSource::MemZoneInfoSource;
};

// The hook: "Etc/Unknown" as "Etc/GMT"; the embedded table (name without
// "mem:"); the default factory with the full name; the critical table (name
// without "crit:", with the warning "Falling back to critical %s zoneinfo
// data"); else null.
std::unique_ptr<ZoneInfoSource> CustomFactory(
    const std::string& name, const DefaultFactory& default_factory);

}  // namespace base_time

#endif  // BASE_TIME_ZONE_INFO_SOURCE_H_
