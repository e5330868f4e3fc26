#include "nlp/preproc/internal/preproc_text.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"

namespace {

// U+200B ZERO WIDTH SPACE.
constexpr char kZeroWidthSpace[] = "\xE2\x80\x8B";

bool IsBreakToken(const Token& token) {
  static constexpr absl::string_view kBreakTokens[] = {",", ".", "!", "?", "(",
                                                       ")", ";", ":", "\""};
  return std::find(std::begin(kBreakTokens), std::end(kBreakTokens),
                   token.text) != std::end(kBreakTokens);
}

}  // namespace

// ---- TextUnit ---------------------------------------------------------------

TextUnit::TextUnit()
    : tokens_(std::make_unique<std::vector<std::unique_ptr<Token>>>()) {}

TextUnit::~TextUnit() = default;

Token* TextUnit::GetToken(int index) {
  CHECK_LT(index, tokens_->size());
  return (*tokens_)[index].get();
}

const Token* TextUnit::GetConstToken(int index) const {
  CHECK_LT(index, tokens_->size());
  return (*tokens_)[index].get();
}

void TextUnit::GetTokenContext(int index, Token** previous, Token** current,
                               Token** next) {
  CHECK_LT(index, tokens_->size());
  *previous = index > 0 ? (*tokens_)[index - 1].get() : nullptr;
  *current = (*tokens_)[index].get();
  *next = index + 1 < NTokens() ? (*tokens_)[index + 1].get() : nullptr;
}

void TextUnit::AppendOwnedToken(std::unique_ptr<Token> token) {
  tokens_->push_back(std::move(token));
}

void TextUnit::AppendToken(const Token& token) {
  AppendOwnedToken(std::make_unique<Token>(token));
}

void TextUnit::AppendToken(const char* s) {
  AppendOwnedToken(std::make_unique<Token>(s));
}

void TextUnit::AppendToken(const char* text, const char* raw,
                           bool space_before) {
  AppendOwnedToken(std::make_unique<Token>(text, raw, space_before));
}

void TextUnit::AppendToken(const char* text, const char* raw, bool space_before,
                           bool attach_to_next_token) {
  AppendOwnedToken(
      std::make_unique<Token>(text, raw, space_before, attach_to_next_token));
}

void TextUnit::AppendToken(const char* text, const char* raw, bool space_before,
                           bool attach_to_next_token,
                           bool zero_width_space_before) {
  AppendOwnedToken(std::make_unique<Token>(
      text, raw, space_before, attach_to_next_token, zero_width_space_before));
}

void TextUnit::Clear() { tokens_->clear(); }

std::string TextUnit::GetString(const std::string& separator) const {
  std::string out;
  for (const auto& token : *tokens_) {
    if (token->text.empty()) continue;
    if (!out.empty()) out += separator;
    out += token->text;
  }
  return out;
}

std::string TextUnit::GetRawString(const std::string& separator) const {
  return GetRawString(separator, kZeroWidthSpace);
}

std::string TextUnit::GetRawString(const std::string& separator,
                                   const std::string& second_separator) const {
  std::string out;
  bool previous_attaches = false;
  for (const auto& token : *tokens_) {
    if (!token->raw.empty()) {
      if (!out.empty() && token->space_before && !previous_attaches) {
        out += separator;
      }
      if (!out.empty() && token->zero_width_space_before &&
          !previous_attaches) {
        out += second_separator;
      }
      out += token->raw;
    }
    previous_attaches = token->attach_to_next_token;
  }
  return out;
}

// ---- PreProcText ------------------------------------------------------------

PreProcText::PreProcText() = default;

PreProcText::PreProcText(const std::vector<std::string>* tokens) {
  TextUnit* unit = AppendNewUnit();
  for (const std::string& token : *tokens) unit->AppendToken(token.c_str());
}

PreProcText::PreProcText(const std::string& text) { Set(text); }

PreProcText::~PreProcText() = default;

void PreProcText::Set(const std::string& text) {
  Clear();
  for (absl::string_view line : absl::StrSplit(text, '\t')) {
    AppendNewUnit(std::string(line));
  }
}

void PreProcText::Set(const TextUnit& unit) {
  Clear();
  TextUnit* copy = AppendNewUnit();
  for (const auto& token : *unit.tokens_) copy->AppendToken(*token);
}

TextUnit* PreProcText::AppendNewUnit() {
  units_.push_back(std::make_unique<TextUnit>());
  return units_.back().get();
}

TextUnit* PreProcText::AppendNewUnit(const std::string& text) {
  TextUnit* unit = AppendNewUnit();
  for (absl::string_view word : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    unit->AppendToken(std::string(word).c_str());
  }
  return unit;
}

TextUnit* PreProcText::AppendNewUnit(std::vector<std::string>* tokens) {
  TextUnit* unit = AppendNewUnit();
  for (const std::string& token : *tokens) unit->AppendToken(token.c_str());
  return unit;
}

int PreProcText::NTokens() const {
  int count = 0;
  for (const auto& unit : units_) count += unit->NTokens();
  return count;
}

TextUnit* PreProcText::GetUnit(int index) const {
  if (index < 0 || index >= NUnits()) {
    LOG(FATAL) << "unit index " << index << " out of bounds (valid range: 0.."
               << NUnits() - 1 << ")";
  }
  return units_[index].get();
}

std::string PreProcText::GetString(const std::string& separator,
                                   const std::string& unit_separator) const {
  std::string out;
  for (size_t i = 0; i < units_.size(); ++i) {
    if (i > 0) out += unit_separator;
    out += units_[i]->GetString(separator);
  }
  return out;
}

std::string PreProcText::GetRawString(const std::string& separator,
                                      const std::string& unit_separator) const {
  std::string out;
  for (size_t i = 0; i < units_.size(); ++i) {
    if (i > 0) out += unit_separator;
    out += units_[i]->GetRawString(separator);
  }
  return out;
}

std::string PreProcText::GetString() const { return GetString(" ", "\n"); }

std::string PreProcText::GetRawString() const {
  return GetRawString(" ", "\n");
}

void PreProcText::Clear() { units_.clear(); }

bool PreProcText::BreakUnitsLongerThan(int max_tokens) {
  CHECK_GE(max_tokens, 1);
  bool broken = false;
  std::vector<std::unique_ptr<TextUnit>> units;
  for (std::unique_ptr<TextUnit>& unit : units_) {
    std::vector<std::unique_ptr<Token>>& tokens = *unit->tokens_;
    int remaining = static_cast<int>(tokens.size());
    if (remaining <= max_tokens) {
      units.push_back(std::move(unit));
      continue;
    }
    broken = true;
    // Cut pieces off the end: [begin, end) ranges, last piece first.
    std::vector<std::pair<int, int>> pieces;
    while (remaining > max_tokens) {
      const int window_begin = remaining - (max_tokens + 1);
      int last_kept = window_begin;  // no break token: cut off max_tokens
      for (int k = window_begin; k < remaining; ++k) {
        if (IsBreakToken(*tokens[k])) {
          // A break token that ends the remaining part would cut off
          // nothing; the last max_tokens tokens still end at a break then.
          if (k < remaining - 1) last_kept = k;
          break;
        }
      }
      pieces.emplace_back(last_kept + 1, remaining);
      remaining = last_kept + 1;
    }
    pieces.emplace_back(0, remaining);
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
      auto new_unit = std::make_unique<TextUnit>();
      for (int k = piece->first; k < piece->second; ++k) {
        new_unit->AppendOwnedToken(std::move(tokens[k]));
      }
      units.push_back(std::move(new_unit));
    }
  }
  units_ = std::move(units);
  return broken;
}
