#include "webutil/html/entity_mapper.h"

#include <algorithm>
#include <iterator>

#include "absl/strings/string_view.h"

namespace {

// Sorted by the bytes of the names.
constexpr HtmlEntity kEntities[] = {
#include "util/utf8/internal/webutil_html_entities.inc"
};
static_assert(std::size(kEntities) == 347, "the older entity table");

}  // namespace

const HtmlEntity* EntityMapper::Lookup(const char* name, unsigned len) {
  if (len < 2 || len > 8) return nullptr;
  const absl::string_view key(name, len);
  const HtmlEntity* found = std::lower_bound(
      std::begin(kEntities), std::end(kEntities), key,
      [](const HtmlEntity& e, absl::string_view k) { return e.name < k; });
  if (found == std::end(kEntities) || found->name != key) return nullptr;
  return found;
}

int LookupEntity(const char* name, int len) {
  if (len < 0) return -1;
  const HtmlEntity* entity =
      EntityMapper::Lookup(name, static_cast<unsigned>(len));
  return entity == nullptr ? -1 : entity->code_point;
}
