#include "base/time/zone_info_source.h"

#include <algorithm>
#include <cstring>

#include "absl/base/internal/raw_logging.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"

namespace third_party_tz {

const ZoneInfoEntry* (*zoneinfo_embedded_create)() = nullptr;
size_t (*zoneinfo_embedded_size)() = nullptr;
const char* (*zoneinfo_embedded_version)() = nullptr;

}  // namespace third_party_tz

namespace base_time {
namespace {

using third_party_tz::ZoneInfoEntry;

// The entry named `key` in a table sorted by strcmp, or null.
const ZoneInfoEntry* FindZone(const ZoneInfoEntry* table, size_t size,
                              const std::string& key) {
  const ZoneInfoEntry* end = table + size;
  const ZoneInfoEntry* found = std::lower_bound(
      table, end, key, [](const ZoneInfoEntry& entry, const std::string& k) {
        return strcmp(entry.name, k.c_str()) < 0;
      });
  return found != end && key == found->name ? found : nullptr;
}

std::string WithoutPrefix(const std::string& name, absl::string_view prefix) {
  return absl::StartsWith(name, prefix) ? name.substr(prefix.size()) : name;
}

}  // namespace

size_t MemZoneInfoSource::Read(void* destination, size_t size) {
  const size_t count =
      std::min(size, static_cast<size_t>(end_ - position_));
  if (count > 0) memcpy(destination, position_, count);
  position_ += count;
  return count;
}

int MemZoneInfoSource::Skip(size_t offset) {
  position_ += std::min(offset, static_cast<size_t>(end_ - position_));
  return 0;
}

std::string MemZoneInfoSource::Version() const {
  if (third_party_tz::zoneinfo_embedded_version != nullptr) {
    if (const char* version = third_party_tz::zoneinfo_embedded_version()) {
      return version;
    }
  }
  return "";
}

std::unique_ptr<ZoneInfoSource> CustomFactory(
    const std::string& name, const DefaultFactory& default_factory) {
  if (name == "Etc/Unknown") return CustomFactory("Etc/GMT", default_factory);

  if (third_party_tz::zoneinfo_embedded_create != nullptr &&
      third_party_tz::zoneinfo_embedded_size != nullptr) {
    if (const ZoneInfoEntry* entry =
            FindZone(third_party_tz::zoneinfo_embedded_create(),
                     third_party_tz::zoneinfo_embedded_size(),
                     WithoutPrefix(name, "mem:"))) {
      return std::make_unique<MemZoneInfoSource>(
          reinterpret_cast<const char*>(entry->data), entry->size);
    }
  }

  if (auto source = default_factory(name)) return source;

  if (const ZoneInfoEntry* entry =
          FindZone(third_party_tz::zoneinfo_critical_create(),
                   third_party_tz::zoneinfo_critical_size(),
                   WithoutPrefix(name, "crit:"))) {
    ABSL_RAW_LOG(WARNING, "Falling back to critical %s zoneinfo data",
                 entry->name);
    return std::make_unique<CriticalZoneInfoSource>(
        reinterpret_cast<const char*>(entry->data), entry->size);
  }
  return nullptr;
}

}  // namespace base_time

namespace absl {
ABSL_NAMESPACE_BEGIN
namespace time_internal {
namespace cctz_extension {

// Replaces the weak default of Abseil's time-zone library.
ZoneInfoSourceFactory zone_info_source_factory = base_time::CustomFactory;

}  // namespace cctz_extension
}  // namespace time_internal
ABSL_NAMESPACE_END
}  // namespace absl
