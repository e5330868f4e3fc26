#include "nlp/preproc/upp2/universal_preproc_symbol_separator.h"

#include <algorithm>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/components/component_utilities.h"
#include "re2/re2.h"
#include "util/utf8/internal/rune.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// The UTF-8 characters of a compiled-in set.
std::vector<absl::string_view> Characters(absl::string_view text) {
  std::vector<absl::string_view> characters;
  while (!text.empty()) {
    Rune rune;
    const int length =
        std::max(1, charntorune(&rune, text.data(), text.size()));
    characters.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return characters;
}

}  // namespace

const char UniversalPreprocSymbolSeparator::kDoubleQuotes[] = "\"";
const char UniversalPreprocSymbolSeparator::kBrackets[] = "()[]<>{}";
const char UniversalPreprocSymbolSeparator::kSeparators[] = "!?:;|\\";
// U+266E stands twice, which only repeats an alternative of the pattern.
const char UniversalPreprocSymbolSeparator::kMiscSymbols[] =
    "/@&^~*+=%#$¢£¥©°±×÷†‡•"
    "‥…※₠₡₢₣₤₥₦₧₨₩₪₫€₭₮₯₰₱₲"
    "₳₴₵₶₷₸₹℃℉™←↑→↓∙≒≠≦≧⋮⋯■"
    "□▲△▶▷▼▽◀◁◆◇○◎●◯★☆♠♡♢♣♤"
    "♥♦♧♩♪♫♬♭♮♮・";
// The comma and the middle dot.
const char UniversalPreprocSymbolSeparator::kConstrained[] = ",\xC2\xB7";

SymbolRunSeparator::SymbolRunSeparator(absl::string_view characters) {
  for (const absl::string_view character : Characters(characters)) {
    std::vector<std::string>& same_lead =
        characters_by_lead_byte_[static_cast<unsigned char>(character[0])];
    if (std::find(same_lead.begin(), same_lead.end(), character) ==
        same_lead.end()) {
      same_lead.emplace_back(character);
    }
  }
}

bool SymbolRunSeparator::Separate(absl::string_view text,
                                  std::string* cut) const {
  cut->clear();
  bool matched = false;
  size_t i = 0;
  while (i < text.size()) {
    const absl::string_view rest = text.substr(i);
    // Distinct characters of a set are never prefixes of one another, so at
    // most one starts here: the pattern's alternatives never compete.
    const std::string* found = nullptr;
    for (const std::string& character :
         characters_by_lead_byte_[static_cast<unsigned char>(text[i])]) {
      if (absl::StartsWith(rest, character)) {
        found = &character;
        break;
      }
    }
    if (found == nullptr) {
      cut->push_back(text[i]);
      ++i;
      continue;
    }
    size_t end = i + found->size();
    while (absl::StartsWith(text.substr(end), *found)) end += found->size();
    cut->push_back(' ');
    cut->append(text.data() + i, end - i);
    cut->push_back(' ');
    i = end;
    matched = true;
  }
  return matched;
}

UniversalPreprocSymbolSeparator::UniversalPreprocSymbolSeparator() = default;
UniversalPreprocSymbolSeparator::~UniversalPreprocSymbolSeparator() = default;

std::string UniversalPreprocSymbolSeparator::GetStringOfFirstBytesOfUTF8(
    absl::string_view characters) {
  std::string first_bytes;
  for (const absl::string_view character : Characters(characters)) {
    if (first_bytes.find(character[0]) == std::string::npos) {
      first_bytes.push_back(character[0]);
    }
  }
  return first_bytes;
}

std::string UniversalPreprocSymbolSeparator::BuildRegexp(
    absl::string_view characters) {
  std::vector<std::string> alternatives;
  for (const absl::string_view character : Characters(characters)) {
    alternatives.push_back(
        absl::StrCat("(",
                     re2::RE2::QuoteMeta(
                         re2::StringPiece(character.data(), character.size())),
                     "+)"));
  }
  return absl::StrCat("(", absl::StrJoin(alternatives, "|"), ")");
}

void UniversalPreprocSymbolSeparator::Initialize(const std::string& options) {
  res_.clear();
  replacements_.clear();
  run_separator_.reset();
  ComponentUtilities::OptionList option_list;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &option_list);
  CHECK(parsed.ok()) << "Could not parse options '" << options
                     << "': " << parsed;
  std::string set;
  for (const auto& [key, value] : option_list) {
    if (key != "set") LOG(FATAL) << "unknown argument:" << key;
    set = value;
  }
  const auto add = [this](const std::string& pattern, const char* rewrite) {
    res_.push_back(std::make_unique<re2::RE2>(pattern));
    CHECK(res_.back()->ok()) << res_.back()->error();
    replacements_.push_back(rewrite);
  };
  const char* characters = nullptr;
  if (set == "doublequotes") {
    // Quotes written between Hebrew letters (abbreviations) stay.
    add("(^|[^\\p{Hebrew}])([\"]+)", "\\1 \\2 ");
    add("([\"]+)([^\\p{Hebrew}]|$)", " \\1 \\2");
    characters = kDoubleQuotes;
  } else if (set == "brackets") {
    run_separator_ = std::make_unique<SymbolRunSeparator>(kBrackets);
    characters = kBrackets;
  } else if (set == "separators") {
    run_separator_ = std::make_unique<SymbolRunSeparator>(kSeparators);
    characters = kSeparators;
  } else if (set == "misc") {
    run_separator_ = std::make_unique<SymbolRunSeparator>(kMiscSymbols);
    characters = kMiscSymbols;
  } else if (set == "constrained") {
    // A comma between digits (1,000) and a middle dot between two "l"
    // (Catalan l·l) stay.
    add("(^|[^\\d])([,]+)", "\\1 \\2 ");
    add("([,]+)([^\\d]|$)", " \\1 \\2");
    add("(^|[^lL])([\xC2\xB7]+)", "\\1 \\2 ");
    add("([\xC2\xB7]+)([^lL]|$)", " \\1 \\2");
    characters = kConstrained;
  } else {
    LOG(FATAL) << "unknown character set:" << set;
  }
  trigger_ = GetStringOfFirstBytesOfUTF8(characters);
  trigger_bytes_ = upp_internal::ByteSet(trigger_);
  SetNeededBytes(upp_internal::ByteMask(trigger_));
  CHECK(res_.size() == replacements_.size());
}

void UniversalPreprocSymbolSeparator::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (!trigger_bytes_.ContainsAnyOf(text)) return;
  if (run_separator_ != nullptr) {
    std::string cut;
    if (run_separator_->Separate(text, &cut)) {
      upp_internal::PiecesOrNothing(cut, new_tokens);
      return;
    }
  }
  for (size_t i = 0; i < res_.size(); ++i) {
    std::string cut(text);
    if (re2::RE2::GlobalReplace(&cut, *res_[i], replacements_[i]) > 0) {
      // A text that is one run comes back whole: nothing to cut.
      upp_internal::PiecesOrNothing(cut, new_tokens);
      return;
    }
  }
  LogNoMatch(text);
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent,
                       UniversalPreprocSymbolSeparator);

}  // namespace universal_preprocessor
}  // namespace nlp
