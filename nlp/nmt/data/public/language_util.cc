#include "nlp/nmt/data/public/language_util.h"

#include <algorithm>
#include <iterator>

#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/types/optional.h"
#include "absl/types/source_location.h"
#include "i18n/identifiers/canonicalregionconverter.h"
#include "i18n/identifiers/langenclanguagecodeconverter.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/languagecodes.h"
#include "i18n/identifiers/languageinfo.h"
#include "i18n/identifiers/scriptcodeconverter.h"
#include "util/task/status_builder.h"

namespace nlp {
namespace nmt {
namespace data {
namespace {

using i18n_identifiers::LanguageCode;
using i18n_identifiers::RegionCode;
using i18n_identifiers::ScriptCode;

const i18n_identifiers::LanguageCodeConverter& Converter() {
  return *i18n_identifiers::LanguageCodeConverter::GetSingleton();
}

const i18n_identifiers::LanguageInfo& Info() {
  return *i18n_identifiers::LanguageInfo::GetSingleton();
}

const std::string& ScriptText(ScriptCode script) {
  return i18n_identifiers::ScriptCodeConverter::GetSingleton()->ToOther(script);
}

const std::string& RegionText(RegionCode region) {
  return i18n_identifiers::CanonicalRegionConverter::GetSingleton()->ToOther(
      region);
}

// The script of a code, Zzzz when it has none.
ScriptCode ScriptOrZzzz(const LanguageCode& code) {
  return code.has_script() ? code.script() : i18n_identifiers::Zzzz;
}

bool HasKnownScript(const LanguageCode& code) {
  return ScriptOrZzzz(code) != i18n_identifiers::Zzzz;
}

// Scripts of languages that have no likely subtags, sorted by language.
struct DefaultScript {
  absl::string_view language;
  ScriptCode script;
};
constexpr DefaultScript kDefaultScripts[] = {
    {"ber", i18n_identifiers::Tfng}, {"bgp", i18n_identifiers::Latn},
    {"bgq", i18n_identifiers::Deva}, {"hlb", i18n_identifiers::Deva},
    {"kmz", i18n_identifiers::Arab}, {"oj", i18n_identifiers::Cans},
    {"stv", i18n_identifiers::Ethi}, {"trp", i18n_identifiers::Latn},
    {"vas", i18n_identifiers::Deva},
};

ScriptCode DefaultScriptFor(absl::string_view language) {
  const DefaultScript* end = std::end(kDefaultScripts);
  const DefaultScript* it = std::lower_bound(
      std::begin(kDefaultScripts), end, language,
      [](const DefaultScript& row, absl::string_view key) {
        return row.language < key;
      });
  return it != end && it->language == language ? it->script
                                               : i18n_identifiers::Zzzz;
}

// The code with its likely script and region filled in; the code's own
// script and region win. A language without likely subtags gets its default
// script (or Zzzz) and keeps its region (or "ZZ").
LanguageCode AddLikelySubtags(const LanguageCode& code) {
  const absl::optional<LanguageCode> likely = Info().AddLikelySubtags(code);
  if (likely.has_value()) {
    ScriptCode script = i18n_identifiers::Zzzz;
    bool has_script = false;
    if (code.has_script()) {
      script = code.script();
      has_script = true;
    } else if (likely->has_script()) {
      script = likely->script();
      has_script = true;
    }
    RegionCode region;
    bool has_region = false;
    if (code.has_region()) {
      region = code.region();
      has_region = true;
    } else if (likely->has_region()) {
      region = likely->region();
      has_region = true;
    }
    return Info().CreateLanguageCode(absl::nullopt,
                                     has_script ? &script : nullptr,
                                     has_region ? &region : nullptr, nullptr,
                                     *likely);
  }
  const LanguageCode language = code.language_subtag();
  const ScriptCode script = code.has_script()
                                ? code.script()
                                : DefaultScriptFor(language.ToString());
  return Converter().FromOther(absl::StrCat(language.ToString(), "-",
                                            ScriptText(script), "-",
                                            RegionText(code.region())));
}

// Private-use tags: a few dialects have codes of their own.
std::string NormalizePrivateUse(const LanguageCode& code,
                                const std::string& language) {
  static const LanguageCode* const kArGulf =
      new LanguageCode(Converter().FromOther("ar-x-gulf"));
  static const LanguageCode* const kArLevant =
      new LanguageCode(Converter().FromOther("ar-x-levant"));
  static const LanguageCode* const kCaValencia =
      new LanguageCode(Converter().FromOther("ca-x-valencia"));
  static const LanguageCode* const kSkrSindhi =
      new LanguageCode(Converter().FromOther("skr-x-sindhi"));
  static const LanguageCode* const kSkrUrdu =
      new LanguageCode(Converter().FromOther("skr-x-urdu"));
  static const LanguageCode* const kNrfGallo =
      new LanguageCode(Converter().FromOther("nrf-x-gallo"));
  const struct {
    const LanguageCode& tag;
    const char* normalized;
  } kDialects[] = {
      {*kArGulf, "afb"},  {*kArLevant, "apc"}, {*kCaValencia, "ca"},
      {*kSkrSindhi, "skr"}, {*kSkrUrdu, "skr"}, {*kNrfGallo, "und"},
  };

  const LanguageCode minimized = Info().MinimizeSubtags(code).value_or(code);
  for (const auto& dialect : kDialects) {
    if (minimized == dialect.tag) return dialect.normalized;
  }
  if (language == "zxx") return code.ToString();
  LOG_FIRST_N(ERROR, 10) << "Private tag not handled for: " << code;
  return "und";
}

absl::Status InvalidArgument(
    absl::string_view message,
    absl::SourceLocation location = absl::SourceLocation::current()) {
  return util::InvalidArgumentErrorBuilder(location) << message;
}

}  // namespace

std::string NormalizeLanguageCode(LanguageCode code) {
  const std::string& text = code.ToString();
  if (absl::StrContains(text, "-t-")) return "und";
  const LanguageCode language_code = code.language_subtag();
  const std::string& language = language_code.ToString();
  if (absl::StrContains(text, "-x-")) {
    return NormalizePrivateUse(code, language);
  }

  const LanguageCode full = AddLikelySubtags(code);
  const std::string& script = ScriptText(ScriptOrZzzz(full));
  const std::string& region = RegionText(full.region());

  // The bare language already expands to the same.
  LanguageCode base = AddLikelySubtags(language_code);
  if (base == full) return language;
  const bool script_matches =
      ScriptOrZzzz(base) == ScriptOrZzzz(full) ||
      (!HasKnownScript(base) && HasKnownScript(code));
  const bool region_matches =
      base.region() == full.region() ||
      (base.region() == RegionCode() && code.region() != RegionCode());
  if (script_matches && region_matches) return language;

  // Language and script.
  std::string candidate = absl::StrCat(language, "-", script);
  base = AddLikelySubtags(Converter().FromOther(candidate));
  if (base == full || base.region() == RegionCode()) return candidate;

  // Language and region.
  candidate = absl::StrCat(language, "-", region);
  base = AddLikelySubtags(Converter().FromOther(candidate));
  if (base == full || !HasKnownScript(base)) return candidate;

  return text;
}

std::string NormalizeLanguageCode(absl::string_view text) {
  return NormalizeLanguageCode(Converter().FromOther(text));
}

std::string NormalizeLanguageCode(i18n::languages::Language language) {
  // The enumeration's code for PORTUGUESE is European; translation takes
  // plain Portuguese as Brazilian.
  if (language == i18n::languages::PORTUGUESE) {
    return NormalizeLanguageCode(
        i18n_identifiers::language_code::PORTUGUESE());
  }
  return NormalizeLanguageCode(
      absl::string_view(i18n_identifiers::LanguageEnumLanguageCodeConverter::
                            GetSingleton()
                                ->FromOther(language)
                                .ToString()));
}

bool IsNormalized(const LanguageCode& code) {
  return NormalizeLanguageCode(code) == code.ToString();
}

bool IsNormalized(absl::string_view text) {
  return NormalizeLanguageCode(text) == text;
}

std::string LanguageCodeFromNameOrCode(absl::string_view text) {
  i18n::languages::Language language;
  if (!text.empty() && absl::ascii_isupper(text[0]) &&
      LanguageFromName(text, &language)) {
    return NormalizeLanguageCode(language);
  }
  return NormalizeLanguageCode(text);
}

std::string GetLegacyLanguageString(absl::string_view text) {
  return ::LanguageCode(i18n_identifiers::TavexEnumFromLanguageCode(
      Converter().FromOther(text).language_subtag()));
}

std::string GetBaseLanguage(absl::string_view text) {
  return Converter().FromOther(text).language_subtag().ToString();
}

absl::Status ValidateLanguage(absl::string_view text) {
  if (absl::AsciiStrToLower(text) == "und") return absl::OkStatus();
  if (NormalizeLanguageCode(text) == "und") {
    return InvalidArgument(absl::StrCat("Invalid language code [", text, "]"));
  }
  return absl::OkStatus();
}

absl::StatusOr<LanguageCode> ParseAndNormalizeLanguageCode(
    absl::string_view text, EmptyStringMode mode) {
  LanguageCode code = Converter().FromOther(text);
  const std::string normalized = NormalizeLanguageCode(code);
  if (absl::EqualsIgnoreCase(normalized, "und")) {
    if (code != LanguageCode::UNDEFINED()) {
      // Well-formed, but a transform extension or unknown private use.
      return InvalidArgument("Language code is not valid for use in Translate.");
    }
    switch (Converter().GetStatusFromOther(text)) {
      case i18n_identifiers::ILL_FORMED:
        return InvalidArgument(
            "Language code is ill-formed according to BCP-47.");
      case i18n_identifiers::UNKNOWN:
        return InvalidArgument(
            "Language code is invalid according to BCP-47.");
      default:
        return i18n_identifiers::language_code::UNDEFINED();
    }
  }
  if (mode == REJECT_EMPTY && text.empty()) {
    return InvalidArgument("Language code is the empty string.");
  }
  return Converter().FromOther(normalized);
}

bool LanguagePairLess::operator()(const LanguagePair& a,
                                  const LanguagePair& b) const {
  // std::string compares bytes as unsigned, like memcmp.
  const int first = a.source_language().compare(b.source_language());
  if (first != 0) return first < 0;
  return a.target_language() < b.target_language();
}

}  // namespace data
}  // namespace nmt
}  // namespace nlp
