#include "nlp/pagelight/nmt_decoder/word_piece_preprocessor.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "util/utf8/internal/unicodetext.h"

namespace nlp {

std::string UnicodeCharToUTF8(int32_t code_point) {
  UnicodeText text;
  text.push_back(static_cast<char32_t>(code_point));
  return std::string(text.utf8_data(), text.utf8_length());
}

namespace {

UnicodeText PointTo(absl::string_view text) {
  UnicodeText unicode;
  unicode.PointToUTF8(text.data(), static_cast<int>(text.size()));
  return unicode;
}

}  // namespace

bool WordPiecePreprocessor::LoadFromPbStr(absl::string_view model_pb_str) {
  if (!model_.LoadFromPbStr(model_pb_str)) {
    LOG(ERROR) << "Failed loading from pb str.";
    return false;
  }
  LOG(INFO) << "Model loaded from pb string. Verifying symbols.";
  return VerifySymbols();
}

bool WordPiecePreprocessor::VerifySymbols() {
  std::vector<std::string> symbols;
  if (!model_.GetSymbolVec(&symbols)) {
    LOG(ERROR) << "Empty model.";
    return false;
  }
  chars_.clear();
  int unk_symbols = 0;
  int bow_symbols = 0;
  for (const std::string& symbol : symbols) {
    const UnicodeText text = PointTo(symbol);
    const bool single = text.size() == 1;
    for (const char32_t c : text) {
      if (static_cast<int32_t>(c) == kUNKCHAR) {
        if (!single) {
          LOG(ERROR) << "Symbols may not contain UNKCHAR: w=" << symbol;
          return false;
        }
        ++unk_symbols;
        continue;
      }
      if (static_cast<int32_t>(c) == kBOWCHAR && single) ++bow_symbols;
      chars_.insert(static_cast<int32_t>(c));
    }
  }
  if (unk_symbols != 1) {
    LOG(ERROR) << "Model contains " << unk_symbols << " UNKCHAR, expected 1.";
    return false;
  }
  if (bow_symbols != 1) {
    LOG(ERROR) << "Model contains " << bow_symbols << " BOWCHAR; expected 1.";
    return false;
  }
  LOG(INFO) << "Symbols=" << symbols.size() << " chars=" << chars_.size();
  return true;
}

bool WordPiecePreprocessor::Encode(absl::string_view word,
                                   std::vector<std::string>* pieces) const {
  CHECK(pieces != nullptr);
  if (model_.IsMatchingAnyExceptions(word)) {
    pieces->emplace_back(word);
    return true;
  }
  UnicodeText marked;
  marked.push_back(kBOWCHAR);
  std::vector<int32_t> replaced;
  for (const char32_t c : PointTo(word)) {
    if (chars_.contains(static_cast<int32_t>(c))) {
      marked.push_back(c);
    } else {
      marked.push_back(kUNKCHAR);
      replaced.push_back(static_cast<int32_t>(c));
    }
  }
  const std::string w1(marked.utf8_data(), marked.utf8_length());

  std::vector<std::string> parts;
  if (!model_.EncodeSingle(w1, &parts, /*max_symbols=*/0)) {
    LOG(ERROR) << "EncodeSingle failed w=" << word << " w1=" << w1;
    return false;
  }
  size_t next_replaced = 0;
  for (const std::string& part : parts) {
    if (part != kUNKSTR) {
      pieces->push_back(part);
      continue;
    }
    if (next_replaced == replaced.size()) {
      LOG(ERROR) << "UNKCHAR substitution failed w=" << word << " w1=" << w1
                 << " parts=" << absl::StrJoin(parts, " ");
      return false;
    }
    pieces->push_back(UnicodeCharToUTF8(replaced[next_replaced++]));
  }
  return true;
}

bool WordPiecePreprocessor::Encode(const std::vector<std::string>& words,
                                   std::vector<std::string>* pieces) const {
  for (const std::string& word : words) {
    if (!Encode(word, pieces)) return false;
  }
  return true;
}

bool WordPiecePreprocessor::ContainsUnkChar(absl::string_view piece) const {
  for (const char32_t c : PointTo(piece)) {
    if (static_cast<int32_t>(c) == kUNKCHAR ||
        !chars_.contains(static_cast<int32_t>(c))) {
      return true;
    }
  }
  return false;
}

bool WordPiecePreprocessor::JoinUnkChars(
    std::vector<std::string>* pieces) const {
  CHECK(pieces != nullptr);
  std::vector<std::string>& in = *pieces;
  std::vector<std::string> out;
  out.reserve(in.size());
  bool joined = false;
  size_t i = 0;
  while (i < in.size()) {
    if (!ContainsUnkChar(in[i])) {
      out.push_back(std::move(in[i++]));
      continue;
    }
    // The run reaches its last unknown-holding piece; lone marks inside it
    // neither extend nor end it.
    size_t last = i;
    for (size_t j = i + 1; j < in.size(); ++j) {
      if (in[j] == kBOWSTR) continue;
      if (!ContainsUnkChar(in[j])) break;
      last = j;
    }
    std::string piece = std::move(in[i]);
    for (size_t k = i + 1; k <= last; ++k) {
      if (in[k] != kBOWSTR) piece += in[k];
    }
    joined |= last > i;
    out.push_back(std::move(piece));
    i = last + 1;
  }
  in = std::move(out);
  return joined;
}

void WordPiecePreprocessor::UndoSegmentation(
    const std::vector<std::string>& pieces,
    std::vector<std::string>* tokens_after,
    std::vector<int32_t>* first_pieces) {
  CHECK(tokens_after != nullptr) << "tokens_after";
  tokens_after->clear();
  if (first_pieces != nullptr) first_pieces->clear();
  const absl::string_view bow(kBOWSTR);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const absl::string_view piece = pieces[i];
    const bool starts_word = absl::StartsWith(piece, bow);
    if (starts_word || i == 0) {
      tokens_after->emplace_back(starts_word ? piece.substr(bow.size())
                                             : piece);
      if (first_pieces != nullptr) {
        first_pieces->push_back(static_cast<int32_t>(i));
      }
    } else {
      tokens_after->back().append(piece.data(), piece.size());
    }
  }
}

std::string WordPiecePreprocessor::UndoSegmentation(
    const std::vector<std::string>& pieces) {
  std::vector<std::string> words;
  UndoSegmentation(pieces, &words);
  return absl::StrJoin(words, " ");
}

std::string WordPiecePreprocessor::UndoSegmentation(
    absl::string_view pieces_text) {
  return UndoSegmentation(
      static_cast<std::vector<std::string>>(absl::StrSplit(pieces_text, ' ')));
}

}  // namespace nlp
