#include "nlp/preproc/upp2/universal_preproc_contractions.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "nlp/components/component_utilities.h"
#include "nlp/corvin/nlp/languages.h"
#include "re2/re2.h"
#include "strings/case.h"

namespace nlp {
namespace universal_preprocessor {

const char UniversalPreprocContractions::kContractionList[] =
    "# English contractions that the tokeniser cuts into two tokens.\n"
    "# Format: one entry per line, three fields separated by a tab:\n"
    "#   language name, original token, separated form.\n"
    "# The separated form must equal the original token except for one\n"
    "# inserted space, so that a token splits into exactly two tokens and\n"
    "# never into three or more.\n"
    "# Lookups ignore the case of ASCII letters; a cut token keeps its case.\n"
    "ENGLISH\ti'm\ti 'm\n"
    "ENGLISH\tyou're\tyou 're\n"
    "ENGLISH\twe're\twe 're\n"
    "ENGLISH\ti'd\ti 'd\n"
    "ENGLISH\the'd\the 'd\n"
    "ENGLISH\tshe'd\tshe 'd\n"
    "ENGLISH\tthey'd\tthey 'd\n"
    "ENGLISH\twe'd\twe 'd\n"
    "ENGLISH\tyou'd\tyou 'd\n"
    "ENGLISH\ti've\ti 've\n"
    "ENGLISH\tyou've\tyou 've\n"
    "ENGLISH\tcould've\tcould 've\n"
    "ENGLISH\tmight've\tmight 've\n"
    "ENGLISH\tmightn't\tmight n't\n"
    "ENGLISH\tshould've\tshould 've\n"
    "ENGLISH\tthey're\tthey 're\n"
    "ENGLISH\twe've\twe 've\n"
    "ENGLISH\tthey've\tthey 've\n"
    "ENGLISH\twho've\twho 've\n"
    "ENGLISH\ti'll\ti 'll\n"
    "ENGLISH\tyou'll\tyou 'll\n"
    "ENGLISH\the'll\the 'll\n"
    "ENGLISH\tshe'll\tshe 'll\n"
    "ENGLISH\tit'll\tit 'll\n"
    "ENGLISH\twe'll\twe 'll\n"
    "ENGLISH\tthey'll\tthey 'll\n"
    "ENGLISH\twhat'll\twhat 'll\n"
    "ENGLISH\tthat'll\tthat 'll\n"
    "ENGLISH\tthis'll\tthis 'll\n"
    "ENGLISH\twho'll\twho 'll\n"
    "ENGLISH\taren't\tare n't\n"
    "ENGLISH\tarent\tare nt\n"
    "ENGLISH\tcan't\tca n't\n"
    "ENGLISH\tcannot\tcan not\n"
    "ENGLISH\tcouldn't\tcould n't\n"
    "ENGLISH\tdidn't\tdid n't\n"
    "ENGLISH\tdidnt\tdid nt\n"
    "ENGLISH\tdon't\tdo n't\n"
    "ENGLISH\tdont\tdo nt\n"
    "ENGLISH\tdoesn't\tdoes n't\n"
    "ENGLISH\tdoesnt\tdoes nt\n"
    "ENGLISH\thadn't\thad n't\n"
    "ENGLISH\thadnt\thad nt\n"
    "ENGLISH\thasn't\thas n't\n"
    "ENGLISH\thasnt\thas nt\n"
    "ENGLISH\thaven't\thave n't\n"
    "ENGLISH\thavent\thave nt\n"
    "ENGLISH\tisn't\tis n't\n"
    "ENGLISH\tisnt\tis nt\n"
    "ENGLISH\tneedn't\tneed n't\n"
    "ENGLISH\tneednt\tneed nt\n"
    "ENGLISH\tain't\tai n't\n"
    "ENGLISH\taint\tai nt\n"
    "ENGLISH\tshouldn't\tshould n't\n"
    "ENGLISH\tshouldnt\tshould nt\n"
    "ENGLISH\twasn't\twas n't\n"
    "ENGLISH\twasnt\twas nt\n"
    "ENGLISH\tweren't\twere n't\n"
    "ENGLISH\twerent\twere nt\n"
    "ENGLISH\twouldn't\twould n't\n"
    "ENGLISH\twouldnt\twould nt\n"
    "ENGLISH\tmustn't\tmust n't\n"
    "ENGLISH\tmustnt\tmust nt\n"
    "ENGLISH\twould've\twould 've\n"
    "ENGLISH\twon't\two n't\n"
    "ENGLISH\tshan't\tsha n't\n"
    "ENGLISH\tthere'll\tthere 'll\n"
    "ENGLISH\tthere're\tthere 're\n"
    "ENGLISH\twho'd\twho 'd\n"
    "ENGLISH\twho're\twho 're\n"
    "ENGLISH\tit'd\tit 'd\n"
    "ENGLISH\tthere'd\tthere 'd\n"
    "ENGLISH\tthere've\tthere 've\n"
    "ENGLISH\tthat'd\tthat 'd\n";

bool UniversalPreprocContractions::ContractionComparator::operator()(
    absl::string_view a, absl::string_view b) const {
  return VANTRx_strings::AsciiCaseInsensitiveCompare(a, b) < 0;
}

UniversalPreprocContractions::UniversalPreprocContractions() = default;
UniversalPreprocContractions::~UniversalPreprocContractions() = default;

void UniversalPreprocContractions::Initialize(const std::string& options) {
  ComponentUtilities::OptionList option_list;
  const absl::Status parsed =
      ComponentUtilities::ParseOptionsString(options, &option_list);
  CHECK(parsed.ok()) << "Could not parse options '" << options
                     << "': " << parsed;
  bool skip_contraction_list = false;
  for (const auto& [key, value] : option_list) {
    if (key != "skip_contraction_list") {
      LOG(FATAL) << "unknown argument: '" << key << "'";
    }
    if (!absl::SimpleAtob(value, &skip_contraction_list)) {
      LOG(FATAL) << "Could not parse bool '" << value << "'";
    }
  }
  article_pattern_ = std::make_unique<re2::RE2>("\\s([dDlL]')([^- ]+)");
  possessive_pattern_ = std::make_unique<re2::RE2>("([^- ]+)('[sS]\\s)");
  contraction_map_.clear();
  if (!skip_contraction_list) LoadContractionList(kContractionList);
  SetNeededContractionBytes();
}

void UniversalPreprocContractions::SetNeededContractionBytes() {
  // A listed form ends with one of the keys' last bytes; the patterns need
  // an apostrophe.
  SetNeededBytes(upp_internal::ByteMask::Where(
      [this](char c) { return c == '\'' || key_last_bytes_.Contains(c); }));
}

void UniversalPreprocContractions::LoadContractionList(absl::string_view list) {
  contraction_map_.clear();
  shortest_key_ = 0;
  longest_key_ = 0;
  std::string last_bytes;
  for (const absl::string_view line : absl::StrSplit(list, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = absl::StrSplit(line, '\t');
    CHECK_EQ(fields.size(), 3) << "Bad contraction line: '" << line << "'";
    i18n::languages::Language language;
    CHECK(corvin_nlp::Languages::LanguageFromCodeOrName(fields[0], &language))
        << "Unknown language in contraction line: '" << line << "'";
    CHECK_EQ(absl::StrReplaceAll(fields[2], {{" ", ""}}), fields[1])
        << "Bad separated form in contraction line: '" << line << "'";
    const std::vector<absl::string_view> pieces =
        absl::StrSplit(fields[2], ' ');
    CHECK_EQ(pieces.size(), 2)
        << "The separated form must hold one space: '" << line << "'";
    CHECK(contraction_map_
              .emplace(fields[1], ContractionEntry{language, fields[2]})
              .second)
        << "Duplicate contraction: '" << fields[1] << "'";
    const std::string& key = fields[1];
    if (contraction_map_.size() == 1 || key.size() < shortest_key_) {
      shortest_key_ = key.size();
    }
    longest_key_ = std::max(longest_key_, key.size());
    if (!key.empty()) {
      last_bytes.push_back(absl::ascii_tolower(key.back()));
      last_bytes.push_back(absl::ascii_toupper(key.back()));
    }
  }
  key_last_bytes_ = upp_internal::ByteSet(last_bytes);
  SetNeededContractionBytes();
}

void UniversalPreprocContractions::TokenizeText(
    i18n::languages::Language language, absl::string_view text,
    std::vector<Token>* new_tokens) const {
  if (const auto it =
          text.size() >= shortest_key_ && text.size() <= longest_key_ &&
                  (text.empty() || key_last_bytes_.Contains(text.back()))
              ? contraction_map_.find(text)
              : contraction_map_.end();
      it != contraction_map_.end()) {
    // The token's own letters, cut where the list's form has its space.
    const size_t split = it->second.separated.find(' ');
    upp_internal::PiecesOfBothSides(text, split, new_tokens);
    for (Token& token : *new_tokens) token.is_fixed = true;
    return;
  }
  if (text.find('\'') == std::string::npos) return;

  std::string with_article = absl::StrCat(" ", text);
  if (re2::RE2::Replace(&with_article, *article_pattern_, "\\1 \\2")) {
    TextToTokens(with_article, new_tokens);
    CHECK_EQ(new_tokens->size(), 2);
    new_tokens->front().is_fixed = true;
  }
  std::string with_possessive =
      absl::StrCat(new_tokens->empty() ? text : new_tokens->back().text, " ");
  if (re2::RE2::Replace(&with_possessive, *possessive_pattern_, "\\1 \\2")) {
    if (!new_tokens->empty()) new_tokens->pop_back();
    TextToTokens(with_possessive, new_tokens);
    CHECK_GE(new_tokens->size(), 2);
    new_tokens->back().is_fixed = true;
  }
}

REGISTER_NLP_COMPONENT(UniversalPreprocComponent, UniversalPreprocContractions);

}  // namespace universal_preprocessor
}  // namespace nlp
