#include "translating/native_app/dictionary/mergeddictnames.h"

#include <algorithm>
#include <string>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"

namespace translating::native_app::mergeddict {

bool IsListedName(absl::string_view language, NameKind kind,
                  absl::string_view word) {
  const absl::Span<const absl::string_view> names = ListedNames(language, kind);
  return std::binary_search(names.begin(), names.end(), word);
}

bool IsListedNameOfAnyLanguage(absl::string_view word) {
  for (absl::string_view language : ListedNameLanguages()) {
    if (IsListedName(language, NameKind::kGiven, word) ||
        IsListedName(language, NameKind::kSurname, word)) {
      return true;
    }
  }
  return false;
}

bool IsGermanTitleBeforeName(absl::string_view token) {
  return token == "Herr" || token == "Herrn" || token == "Frau" ||
         token == "Dr." || token == "Dr";
}

bool IsGermanDeterminer(absl::string_view token) {
  static const auto* const kDeterminers = [] {
    auto* words = new absl::flat_hash_set<std::string>{
        "der",   "die",   "das",    "den",   "dem",    "des",
        "alle",  "aller", "allen",  "alles", "etwas",  "nichts",
        "viel",  "viele", "vielen", "wenig", "wenige", "wenigen",
        "mehr",  "im",    "am",     "zum",   "zur",    "vom",
        "beim",  "ins",   "ans",    "aufs",  "euer",   "eure",
        "euren", "eurem", "eurer",  "eures"};
    // Stems that decline with the article endings.
    for (const char* stem : {"ein", "kein", "mein", "dein", "sein", "ihr",
                             "unser", "dies", "jen", "jed", "welch", "manch",
                             "solch"}) {
      for (const char* ending : {"", "e", "en", "em", "er", "es"}) {
        words->insert(std::string(stem) + ending);
      }
    }
    // "dies", "jen", "jed", ... are no words of their own.
    for (const char* stem : {"dies", "jen", "jed", "welch", "manch", "solch"}) {
      words->erase(stem);
    }
    return words;
  }();
  std::string lower(token);
  absl::AsciiStrToLower(&lower);
  return kDeterminers->contains(lower);
}

}  // namespace translating::native_app::mergeddict
