#include "nlp/pagelight/nmt_decoder/word_piece_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "absl/strings/string_view.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model.pb.h"
#include "re2/re2.h"
#include "util/utf8/internal/unicodetext.h"

namespace nlp {

std::string uplus(absl::string_view text) {
  UnicodeText unicode;
  unicode.PointToUTF8(text.data(), static_cast<int>(text.size()));
  const uint32_t code_point = unicode.begin() == unicode.end()
                                  ? 0
                                  : static_cast<uint32_t>(*unicode.begin());
  return absl::StrFormat("U+%04X", code_point);
}

WordPieceModel::WordPieceModel() = default;
WordPieceModel::~WordPieceModel() = default;

bool WordPieceModel::LoadFromPbStr(absl::string_view model_pb_str) {
  WordPieceModelPB pb;
  if (!pb.ParseFromArray(model_pb_str.data(),
                         static_cast<int>(model_pb_str.size()))) {
    return false;
  }
  return InitFromPb(pb);
}

bool WordPieceModel::InitFromPb(const WordPieceModelPB& pb) {
  spare_number_ = pb.spare_number();

  string2symbol_.clear();
  for (const auto& [text, id] : pb.string_symbol_map()) {
    string2symbol_.emplace(text, id);
  }
  symbolset_.clear();
  for (const auto& [id, symbol] : pb.symbol_set()) {
    symbolset_.emplace(id, std::make_pair(symbol.str(), symbol.i64()));
  }

  // Encoding relies on every id it can meet having a text, so a model that
  // breaks that is refused here rather than failing word by word.
  bool consistent = true;
  for (const auto& [text, id] : string2symbol_) {
    if (!symbolset_.contains(id)) {
      LOG(ERROR) << "symbol id " << id << " of basic string '" << text
                 << "' not in symbolset";
      consistent = false;
    }
  }

  symbolpairset_.clear();
  for (const auto& entry : pb.symbol_pair_set()) {
    const SymbolPair pair(entry.i32i32_pair().i32_1(),
                          entry.i32i32_pair().i32_2());
    if (!symbolset_.contains(entry.i32())) {
      LOG(ERROR) << "merged symbol id " << entry.i32() << " of pair ("
                 << pair.first << ", " << pair.second << ") not in symbolset";
      consistent = false;
    }
    if (!symbolpairset_.emplace(pair, entry.i32()).second) {
      LOG(ERROR) << "symbol pair (" << pair.first << ", " << pair.second
                 << ") repeated in the merge table";
      consistent = false;
    }
  }

  basic_delimiters_ = pb.basic_delimiters();

  exceptions_.clear();
  for (const std::string& word : pb.exceptions()) {
    if (!exceptions_.insert(word).second) {
      LOG(ERROR) << "exception word '" << word << "' repeated";
      consistent = false;
    }
  }

  SetRegexExceptions(std::vector<std::string>(pb.regex_exceptions().begin(),
                                              pb.regex_exceptions().end()));
  return consistent;
}

void WordPieceModel::SetRegexExceptions(
    const std::vector<std::string>& regex_exceptions) {
  regex_exceptions_ = regex_exceptions;
  regexes_.clear();
  regexes_.reserve(regex_exceptions_.size());
  for (const std::string& pattern : regex_exceptions_) {
    // A pattern RE2 cannot compile stays in the list and never matches.
    regexes_.push_back(std::make_unique<re2::RE2>(pattern));
  }
}

bool WordPieceModel::GetSymbolVec(
    std::vector<std::pair<std::string, int64_t>>* symbolvec) const {
  CHECK(symbolvec != nullptr);
  symbolvec->clear();
  symbolvec->reserve(symbolset_.size());
  for (const auto& [id, symbol] : symbolset_) symbolvec->push_back(symbol);
  return !symbolset_.empty();
}

bool WordPieceModel::GetSymbolVec(std::vector<std::string>* symbolvec) const {
  CHECK(symbolvec != nullptr);
  symbolvec->clear();
  symbolvec->reserve(symbolset_.size());
  for (const auto& [id, symbol] : symbolset_) symbolvec->push_back(symbol.first);
  return !symbolset_.empty();
}

bool WordPieceModel::IsMatchingAnyExceptions(absl::string_view word) const {
  if (exceptions_.find(std::string(word)) != exceptions_.end()) {
    VLOG(1) << "word '" << word << "' matching exceptions set";
    return true;
  }
  for (size_t i = 0; i < regexes_.size(); ++i) {
    if (re2::RE2::FullMatch(re2::StringPiece(word.data(), word.size()),
                            *regexes_[i])) {
      VLOG(1) << "word '" << word << "' matching exceptions regex " << i;
      return true;
    }
  }
  return false;
}

void WordPieceModel::GetBasicStrings(absl::string_view word,
                                     std::vector<std::string>* s) const {
  CHECK(s != nullptr);
  s->clear();
  if (basic_delimiters_.empty()) {
    UnicodeText text;
    text.PointToUTF8(word.data(), static_cast<int>(word.size()));
    for (auto it = text.begin(); it != text.end(); ++it) {
      s->push_back(it.get_utf8_string());
    }
    return;
  }
  size_t start = 0;
  for (size_t i = 0; i <= word.size(); ++i) {
    if (i == word.size() ||
        basic_delimiters_.find(word[i]) != std::string::npos) {
      if (i > start) s->emplace_back(word.substr(start, i - start));
      start = i + 1;
    }
  }
}

bool WordPieceModel::EncodeSingleBasic(absl::string_view word,
                                       std::vector<int32_t>* output) const {
  CHECK(output != nullptr);
  output->clear();
  if (IsMatchingAnyExceptions(word)) {
    output->push_back(-1);
    return true;
  }
  std::vector<std::string> units;
  GetBasicStrings(word, &units);
  for (const std::string& unit : units) {
    const auto it = string2symbol_.find(unit);
    if (it == string2symbol_.end()) {
      LOG(ERROR) << "letter (unit) '" << unit << "' " << uplus(unit)
                 << " from input '" << word << "' not in symbolset";
      return false;
    }
    output->push_back(it->second);
  }
  return true;
}

const std::string* WordPieceModel::SymbolText(int32_t id) const {
  const auto it = symbolset_.find(id);
  return it == symbolset_.end() ? nullptr : &it->second.first;
}

bool WordPieceModel::EncodeSingle(absl::string_view word,
                                  std::vector<int32_t>* output,
                                  int max_symbols) const {
  CHECK(output != nullptr);
  CHECK(max_symbols >= 0) << "max_symbols >= 0 necessary";
  output->clear();
  if (!EncodeSingleBasic(word, output)) {
    LOG(ERROR) << "cannot encode a basic input symbol from input '" << word
               << "', see previous errors";
    return false;
  }
  if (output->size() == 1 && (*output)[0] == -1) return true;

  while (output->size() >= 2) {
    const SymbolPair* min_pair = nullptr;
    int32_t min_merged = 0;
    SymbolPair candidate;
    for (size_t i = 0; i + 1 < output->size(); ++i) {
      candidate = SymbolPair((*output)[i], (*output)[i + 1]);
      const auto it = symbolpairset_.find(candidate);
      if (it == symbolpairset_.end()) continue;
      if (max_symbols != 0 && it->second >= max_symbols) continue;
      if (min_pair == nullptr || it->second < min_merged) {
        min_pair = &it->first;
        min_merged = it->second;
      }
    }
    if (min_pair == nullptr) break;
    if (VLOG_IS_ON(1)) {
      const std::string* left = SymbolText(min_pair->first);
      const std::string* right = SymbolText(min_pair->second);
      const std::string* merged = SymbolText(min_merged);
      if (left == nullptr || right == nullptr || merged == nullptr) {
        LOG(ERROR) << "symbol without text while merging input '" << word
                   << "'";
        return false;
      }
      VLOG(1) << "replacing pair ('" << *left << "', '" << *right
              << "') with '" << *merged << "'";
    }
    ReplaceSymbolPair(output, *min_pair);
  }
  return true;
}

bool WordPieceModel::EncodeSingle(absl::string_view word,
                                  std::vector<std::string>* output,
                                  int max_symbols) const {
  CHECK(output != nullptr);
  std::vector<int32_t> ids;
  if (!EncodeSingle(word, &ids, max_symbols)) return false;
  output->clear();
  if (ids.size() == 1 && ids[0] == -1) {
    output->emplace_back(word);
    return true;
  }
  output->reserve(ids.size());
  for (const int32_t id : ids) {
    const std::string* text = SymbolText(id);
    if (text == nullptr) {
      LOG(ERROR) << "symbol id " << id << " from input '" << word
                 << "' not in symbolset";
      output->clear();
      return false;
    }
    output->push_back(*text);
  }
  return true;
}

bool WordPieceModel::ReplaceSymbolPair(std::vector<int32_t>* output,
                                       const SymbolPair& pair) const {
  return ReplaceSymbolPairs(output, absl::flat_hash_set<SymbolPair>{pair});
}

bool WordPieceModel::ReplaceSymbolPairs(
    std::vector<int32_t>* output,
    const absl::flat_hash_set<SymbolPair>& pairs) const {
  CHECK(output != nullptr);
  if (output->size() < 2) return false;
  std::vector<int32_t>& symbols = *output;
  size_t w = 0;
  bool replaced = false;
  for (size_t r = 1; r < symbols.size(); ++r) {
    const SymbolPair pair(symbols[w], symbols[r]);
    const auto merged = pairs.contains(pair) ? symbolpairset_.find(pair)
                                             : symbolpairset_.end();
    if (merged != symbolpairset_.end()) {
      symbols[w] = merged->second;
      replaced = true;
    } else {
      ++w;
      symbols[w] = symbols[r];
    }
  }
  if (!replaced) return false;
  symbols.resize(w + 1);
  return true;
}

}  // namespace nlp
