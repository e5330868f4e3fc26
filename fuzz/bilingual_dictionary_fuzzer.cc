// Bilingual dictionary files ("BD00") opened from bytes: every file either
// fails to open with a status or opens for its own direction and its
// reverse (and no other pair); lookups either fail with a status or give
// non-empty lower-case part-of-speech names, each with at least one phrase.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "translating/offline/dictionary/dictionary.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace {

using ::translating::offline::dictionary::Dictionary;
using ::wordferry::device::mt::embedded::StringFileHandle;

void Lookups(const Dictionary& dictionary) {
  for (const char* text : {"house", "big house", "Haus", "grosses Haus",
                           "run", "laufen", "", "a"}) {
    auto found = dictionary.Lookup(text);
    if (!found.ok()) continue;
    for (const auto& [name, phrases] : *found) {
      CHECK(!name.empty());
      CHECK_EQ(name, absl::AsciiStrToLower(name));
      CHECK(!phrases.empty()) << name;
    }
  }
  CHECK(dictionary.GetBuildDate().ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = StringFileHandle::Create(
      std::string(reinterpret_cast<const char*>(data), size));
  auto forward = Dictionary::Create("en", "de", file);
  if (forward.ok()) Lookups(**forward);
  auto backward = Dictionary::Create("de", "en", file);
  if (backward.ok()) Lookups(**backward);
  if (forward.ok() || backward.ok()) {
    CHECK(!Dictionary::Create("en", "fr", file).ok());
  }
  return 0;
}
