#include "nlp/corvin/nlp/languages.h"

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "i18n/languages/internal/languages.h"

namespace corvin_nlp {
namespace {

static_assert(Languages::kNumEntries == i18n::languages::NUM_LANGUAGES,
              "one entry per language");

std::string TextOrEmpty(const char* text) {
  return text != nullptr ? text : std::string();
}

// Stops the process on a duplicate key: the tables must never shadow a row.
void InsertOrDie(std::map<std::string, Languages::Language>* map,
                 std::string key, Languages::Language value) {
  auto result = map->emplace(key, value);
  CHECK(result.second) << "duplicate key: " << key;
}

bool Find(const std::map<std::string, Languages::Language>& map,
          absl::string_view text, Languages::Language* l) {
  auto it = map.find(absl::AsciiStrToLower(text));
  if (it == map.end()) {
    *l = i18n::languages::UNKNOWN_LANGUAGE;
    return false;
  }
  *l = it->second;
  return true;
}

}  // namespace

// The global table is constant-initialised, so it is complete before these
// dynamic initialisers run. They run in this order: table, codes, names.
const std::array<Languages::Entry, Languages::kNumEntries>
    Languages::kLanguageTable = [] {
  std::array<Entry, kNumEntries> table;
  for (int i = 0; i < kNumEntries; ++i) {
    const auto& row = i18n::languages::internal::kLanguageInfoTable[i];
    table[i] = Entry{static_cast<Language>(i), row.name,
                     TextOrEmpty(row.code_639_1), TextOrEmpty(row.code_639_2),
                     TextOrEmpty(row.code_other)};
  }
  return table;
}();

const std::map<std::string, Languages::Language> Languages::kCodeToLang =
    Languages::GetCodeToLang();
const std::map<std::string, Languages::Language> Languages::kNameToLang =
    Languages::GetNameToLang();

std::map<std::string, Languages::Language> Languages::GetNameToLang() {
  std::map<std::string, Language> map;
  for (const Entry& entry : kLanguageTable) {
    InsertOrDie(&map, absl::AsciiStrToLower(entry.name), entry.value);
  }
  InsertOrDie(&map, "chinese_t", i18n::languages::CHINESE_T);
  return map;
}

std::map<std::string, Languages::Language> Languages::GetCodeToLang() {
  std::map<std::string, Language> map;
  for (const Entry& entry : kLanguageTable) {
    if (!entry.two_letter.empty()) {
      InsertOrDie(&map, absl::AsciiStrToLower(entry.two_letter), entry.value);
    }
    if (!entry.three_letter.empty()) {
      InsertOrDie(&map, absl::AsciiStrToLower(entry.three_letter), entry.value);
    }
    if (entry.two_letter.empty() && entry.three_letter.empty()) {
      CHECK(!entry.other.empty());
      InsertOrDie(&map, absl::AsciiStrToLower(entry.other), entry.value);
    }
  }
  return map;
}

bool Languages::LanguageFromName(absl::string_view name, Language* l) {
  return Find(kNameToLang, name, l);
}

bool Languages::LanguageFromCode(absl::string_view code, Language* l) {
  return Find(kCodeToLang, code, l);
}

bool Languages::LanguageFromCodeOrName(absl::string_view text, Language* l) {
  return LanguageFromCode(text, l) || LanguageFromName(text, l);
}

const std::string& Languages::LanguageName(const Language& l) {
  CHECK(l >= 0);
  CHECK(l < kNumEntries);
  return kLanguageTable[l].name;
}

const std::string& Languages::LanguageCode(const Language& l) {
  CHECK(l >= 0);
  CHECK(l < kNumEntries);
  const Entry& entry = kLanguageTable[l];
  if (!entry.two_letter.empty()) return entry.two_letter;
  if (!entry.three_letter.empty()) return entry.three_letter;
  return entry.other;
}

}  // namespace corvin_nlp
