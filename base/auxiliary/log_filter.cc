#include "base/auxiliary/log_filter.h"

#include <atomic>
#include <unordered_map>

#include "absl/base/call_once.h"
#include "absl/base/config.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/debugging/leak_check.h"

#ifdef ABSL_HAVE_LEAK_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace rpc {
namespace {

using FilterMap =
    std::unordered_map<std::type_index, FilterCallbackCallerInternal*>;

// Replaced whole on every change. Readers may still hold a replaced map, so
// replaced maps are never freed.
std::atomic<const FilterMap*> filter_map{nullptr};

const FilterMap* CurrentMap() {
  static absl::once_flag once;
  absl::call_once(once, [] {
    filter_map.store(new FilterMap, std::memory_order_release);
  });
  return filter_map.load(std::memory_order_acquire);
}

void IgnoreReplacedMap(const FilterMap* map) {
  absl::IgnoreLeak(map);
#ifdef ABSL_HAVE_LEAK_SANITIZER
  // This Abseil was built without the leak checker, so tell it directly.
  __lsan_ignore_object(map);
#endif
}

// Copies the current map, applies `change` to the copy and publishes it,
// again from the newer map when another change won the race.
template <typename Change>
void ModifyFilterMap(Change change) {
  const FilterMap* current = CurrentMap();
  FilterMap* updated = new FilterMap;
  for (;;) {
    *updated = *current;
    change(updated);
    if (filter_map.compare_exchange_strong(current, updated,
                                           std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
      IgnoreReplacedMap(current);
      return;
    }
  }
}

}  // namespace

void SetLogFilterInternal(std::type_index type,
                          FilterCallbackCallerInternal* filter) {
  ModifyFilterMap([type, filter](FilterMap* map) {
    if (!map->emplace(type, filter).second) {
      ABSL_RAW_LOG(FATAL, "Filter for %s is already registered.", type.name());
    }
  });
}

void EraseFilterOrDieInternal(std::type_index type) {
  ModifyFilterMap([type](FilterMap* map) {
    if (map->erase(type) == 0) {
      ABSL_RAW_LOG(FATAL, "Filter for %s is not currently registered.",
                   type.name());
    }
  });
}

void ApplyLogFilterInternal(std::type_index type,
                            const google::protobuf::MessageLite* message) {
  const FilterMap* map = CurrentMap();
  const auto it = map->find(type);
  if (it != map->end()) it->second->function(it->second->arg, message);
}

bool HasLogFilterInternal(std::type_index type) {
  const FilterMap* map = CurrentMap();
  return map->find(type) != map->end();
}

}  // namespace rpc
