#include "nlp/preproc/internal/malayalam_normalization.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace {

// Consonant, virama U+0D4D, zero-width joiner U+200D; the atomic chillu.
constexpr struct {
  const char* from;
  const char* to;
} kChilluPairs[] = {
    {"\xE0\xB4\xA3\xE0\xB5\x8D\xE2\x80\x8D", "\xE0\xB5\xBA"},  // NNA
    {"\xE0\xB4\xA8\xE0\xB5\x8D\xE2\x80\x8D", "\xE0\xB5\xBB"},  // NA
    {"\xE0\xB4\xB0\xE0\xB5\x8D\xE2\x80\x8D", "\xE0\xB5\xBC"},  // RA
    {"\xE0\xB4\xB2\xE0\xB5\x8D\xE2\x80\x8D", "\xE0\xB5\xBD"},  // LA
    {"\xE0\xB4\xB3\xE0\xB5\x8D\xE2\x80\x8D", "\xE0\xB5\xBE"},  // LLA
};

}  // namespace

void NormalizeMalayalamChilluEncoding(std::string* s, OffsetMap* offset_map) {
  CHECK(s != nullptr);
  CHECK(UniLib::IsStructurallyValid(*s)) << "Invalid UTF-8";
  for (const auto& pair : kChilluPairs) {
    GlobalReplaceWithOffsetMap(pair.from, pair.to, s, offset_map);
  }
}

void GlobalReplaceWithOffsetMap(absl::string_view from, absl::string_view to,
                                std::string* s, OffsetMap* offset_map) {
  CHECK(s != nullptr);
  CHECK(!from.empty());
  size_t found = s->find(from.data(), 0, from.size());
  if (found == std::string::npos) return;
  OffsetMap diff_offsetmap;
  std::string result;
  size_t done = 0;
  while (found != std::string::npos) {
    diff_offsetmap.Copy(static_cast<int>(found - done));
    diff_offsetmap.Insert(static_cast<int>(to.size()));
    diff_offsetmap.Delete(static_cast<int>(from.size()));
    result.append(*s, done, found - done);
    result.append(to.data(), to.size());
    done = found + from.size();
    found = s->find(from.data(), done, from.size());
  }
  diff_offsetmap.Copy(static_cast<int>(s->size() - done));
  result.append(*s, done, std::string::npos);
  if (offset_map != nullptr) {
    OffsetMap base_offsetmap = *offset_map;
    // A map without edits has recorded nothing yet: the text is unchanged.
    if (base_offsetmap.Serialize() == OffsetMap().Serialize()) {
      base_offsetmap.Copy(static_cast<int>(s->size()));
    }
    CHECK(OffsetMap::ComposeOffsetMap(diff_offsetmap, base_offsetmap,
                                      offset_map))
        << "OffsetMap::ComposeOffsetMap(&diff_offsetmap, &base_offsetmap, "
           "offsetmap)";
  }
  s->swap(result);
}

}  // namespace nlp
