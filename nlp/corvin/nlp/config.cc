#include "nlp/corvin/nlp/config.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "i18n/languages/internal/languages.h"
#include "util/hash/hash.h"

namespace corvin_nlp {
namespace {

using i18n::languages::Language;

constexpr char kSourceKey[] = "mttrain_srclang";
constexpr char kTargetKey[] = "mttrain_trglang";

// Why a label was refused: the condition that failed, as the fatal check
// names it, and what it found (empty when the condition says it all).
struct Refusal {
  absl::string_view condition;
  std::string found;
};

absl::Status ToStatus(const Refusal& refusal) {
  return absl::InvalidArgumentError(
      refusal.found.empty() ? std::string(refusal.condition) : refusal.found);
}

[[noreturn]] void Die(const Refusal& refusal) {
  absl::log_internal::LogMessageFatal(__FILE__, __LINE__, refusal.condition)
      << refusal.found;
}

absl::optional<Refusal> ParsePart(absl::string_view text, Config::Map* map) {
  for (absl::string_view piece : absl::StrSplit(text, ',', absl::SkipEmpty())) {
    std::pair<std::string, std::string> entry =
        absl::StrSplit(piece, absl::MaxSplits('=', 1));
    if (!map->insert(entry).second) {
      return Refusal{"InsertIfNotPresent(m, value)",
                     absl::StrCat("duplicate value: (", entry.first, ", ",
                                  entry.second, ")")};
    }
  }
  return absl::nullopt;
}

absl::optional<Refusal> FindLanguage(const Config::Map& config_map,
                                     const std::string& key, Language* lang) {
  const auto it = config_map.find(key);
  if (it == config_map.end()) {
    return Refusal{"it != m.end()", absl::StrCat("Map key not found: ", key)};
  }
  if (!LanguageFromCodeOrName(it->second, lang)) {
    return Refusal{
        "LanguageFromCodeOrName(ztl::FindOrDie(config_map, key), &lang)", ""};
  }
  return absl::nullopt;
}

absl::optional<Refusal> FindLanguages(const Config::Map& primary, Language* src,
                                      Language* trg) {
  if (auto refusal = FindLanguage(primary, kSourceKey, src)) return refusal;
  return FindLanguage(primary, kTargetKey, trg);
}

struct LabelParts {
  Config::Map primary;
  Config::Map secondary;
  Language src = i18n::languages::UNKNOWN_LANGUAGE;
  Language trg = i18n::languages::UNKNOWN_LANGUAGE;
};

absl::optional<Refusal> ReadLabel(absl::string_view label, LabelParts* parts) {
  const std::pair<absl::string_view, absl::string_view> halves =
      absl::StrSplit(label, absl::MaxSplits('/', 1));
  if (auto refusal = ParsePart(halves.first, &parts->primary)) return refusal;
  if (auto refusal = ParsePart(halves.second, &parts->secondary)) {
    return refusal;
  }
  return FindLanguages(parts->primary, &parts->src, &parts->trg);
}

LabelParts ReadLabelOrDie(absl::string_view label) {
  LabelParts parts;
  if (auto refusal = ReadLabel(label, &parts)) Die(*refusal);
  return parts;
}

std::string JoinPairs(const Config::Map& map) {
  return absl::StrJoin(map, ",", absl::PairFormatter("="));
}

}  // namespace

Config::Config(std::string label, Map primary, Map secondary, Language src,
               Language trg)
    : label_(std::move(label)),
      primary_map_(std::move(primary)),
      secondary_map_(std::move(secondary)),
      src_lang_(src),
      trg_lang_(trg),
      config_id_(ConfigId(primary_map_)) {}

Config::Config(const std::string& label) {
  LabelParts parts = ReadLabelOrDie(label);
  *this = Config(label, std::move(parts.primary), std::move(parts.secondary),
                 parts.src, parts.trg);
}

Config::Config(Language src, Language trg)
    : Config(absl::StrCat(kSourceKey, "=", LanguageName(src), ",", kTargetKey,
                          "=", LanguageName(trg))) {}

Config::Config(const Map& primary, const Map& secondary) {
  Language src;
  Language trg;
  if (auto refusal = FindLanguages(primary, &src, &trg)) Die(*refusal);
  std::string label = JoinPairs(primary);
  if (!secondary.empty()) absl::StrAppend(&label, "/", JoinPairs(secondary));
  *this = Config(std::move(label), primary, secondary, src, trg);
}

absl::StatusOr<Config> Config::Parse(const std::string& label) {
  LabelParts parts;
  if (auto refusal = ReadLabel(label, &parts)) return ToStatus(*refusal);
  return Config(label, std::move(parts.primary), std::move(parts.secondary),
                parts.src, parts.trg);
}

std::string Config::ShortName() const {
  std::string name =
      absl::StrCat(LanguageCode(src_lang_), LanguageCode(trg_lang_));
  for (const auto& entry : secondary_map_)
    absl::StrAppend(&name, "_", entry.second);
  return name;
}

bool operator<(const Config& a, const Config& b) {
  return a.label() < b.label();
}

std::ostream& operator<<(std::ostream& os, const Config& config) {
  return os << config.label();
}

Language Lang(const Config::Map& config_map, const std::string& key) {
  Language lang;
  if (auto refusal = FindLanguage(config_map, key, &lang)) Die(*refusal);
  return lang;
}

uint32_t ConfigId(const Config::Map& config_map) {
  uint64_t sum = 0;
  for (const auto& [key, value] : config_map) {
    const uint64_t seed =
        FingerprintInterleavedImplementation(key.data(), key.size());
    sum += VANTRx_Hash64StringWithSeed(value.data(), value.size(), seed);
  }
  return static_cast<uint32_t>(sum & 0xffff);
}

}  // namespace corvin_nlp

namespace corvin_base {

void SwapByteOrder(void* data, int n) {
  unsigned char* bytes = static_cast<unsigned char*>(data);
  for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(bytes[i], bytes[j]);
}

double IncreaseMantissaByEpsilon(double x, double epsilon) {
  int exponent;
  const double mantissa = std::frexp(x, &exponent);
  return std::ldexp(mantissa + epsilon, exponent);
}

double Quantize(double x, int digits) {
  if (digits < 0) return x;
  int binary_exponent;
  const double mantissa = std::frexp(x, &binary_exponent);
  // The decimal exponent of 2^binary_exponent.
  const double decimal_exponent =
      binary_exponent * 0.6931471805599453 / 2.302585092994046;
  const double whole = std::trunc(decimal_exponent);
  const double scaled = mantissa * exp10(decimal_exponent - whole);
  const int kept = std::fabs(scaled) < 1 ? digits : std::max(digits, 1) - 1;
  if (digits == 0) return 0.0;
  return std::trunc(scaled * exp10(kept)) * exp10(whole - kept);
}

}  // namespace corvin_base
