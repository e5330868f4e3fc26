// The container in which text travels through postprocessing and sentence
// breaking: a PreProcText holds units (sentences or lines), a TextUnit holds
// tokens, and a Token holds the text the postprocessors work on, the raw
// text finally written out, and the spacing flags that decide how tokens are
// joined.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_TEXT_H_
#define NLP_PREPROC_INTERNAL_PREPROC_TEXT_H_

#include <memory>
#include <string>
#include <vector>

class Token {
 public:
  Token() = default;
  explicit Token(const char* s) : text(s), raw(s) {}
  Token(const char* text, const char* raw, bool space_before)
      : text(text), raw(raw), space_before(space_before) {}
  Token(const char* text, const char* raw, bool space_before,
        bool attach_to_next_token)
      : text(text),
        raw(raw),
        space_before(space_before),
        attach_to_next_token(attach_to_next_token) {}
  Token(const char* text, const char* raw, bool space_before,
        bool attach_to_next_token, bool zero_width_space_before)
      : text(text),
        raw(raw),
        space_before(space_before),
        attach_to_next_token(attach_to_next_token),
        zero_width_space_before(zero_width_space_before) {}

  bool AttachToNextToken() const { return attach_to_next_token; }

  // What the postprocessors see; joined by GetString.
  std::string text;
  // What is written out; joined by GetRawString.
  std::string raw;
  // A separator goes before this token.
  bool space_before = true;
  // No separator goes before the next token.
  bool attach_to_next_token = false;
  // The second separator (a zero-width space by default) goes before this
  // token.
  bool zero_width_space_before = false;
};

class TextUnit {
 public:
  TextUnit();
  ~TextUnit();
  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;

  int NTokens() const { return static_cast<int>(tokens_->size()); }
  // The index must lie in [0, NTokens()).
  Token* GetToken(int index);
  const Token* GetConstToken(int index) const;
  // The token at `index` and its neighbours; null where there is none.
  void GetTokenContext(int index, Token** previous, Token** current,
                       Token** next);

  void AppendToken(const Token& token);
  void AppendToken(const char* s);
  void AppendToken(const char* text, const char* raw, bool space_before);
  void AppendToken(const char* text, const char* raw, bool space_before,
                   bool attach_to_next_token);
  void AppendToken(const char* text, const char* raw, bool space_before,
                   bool attach_to_next_token, bool zero_width_space_before);

  void Clear();

  // The non-empty texts joined by `separator`.
  std::string GetString(const std::string& separator) const;
  // The non-empty raw texts joined as the spacing flags say; the second
  // separator is U+200B in the one-argument form.
  std::string GetRawString(const std::string& separator) const;
  std::string GetRawString(const std::string& separator,
                           const std::string& second_separator) const;

 private:
  friend class PreProcText;

  void AppendOwnedToken(std::unique_ptr<Token> token);

  const std::unique_ptr<std::vector<std::unique_ptr<Token>>> tokens_;
};

class PreProcText {
 public:
  PreProcText();
  // One unit with one token per string.
  explicit PreProcText(const std::vector<std::string>* tokens);
  // As Set(text).
  explicit PreProcText(const std::string& text);
  ~PreProcText();
  PreProcText(const PreProcText&) = delete;
  PreProcText& operator=(const PreProcText&) = delete;

  // Clears, then makes one unit per tab-separated piece (empty pieces kept)
  // with one token per space-separated word (empty words dropped).
  void Set(const std::string& text);
  // Clears, then appends one unit with copies of the unit's tokens.
  void Set(const TextUnit& unit);

  TextUnit* AppendNewUnit();
  // A unit of the space-separated words of `text`.
  TextUnit* AppendNewUnit(const std::string& text);
  TextUnit* AppendNewUnit(std::vector<std::string>* tokens);

  int NUnits() const { return static_cast<int>(units_.size()); }
  int NTokens() const;
  // The index must lie in [0, NUnits()).
  TextUnit* GetUnit(int index) const;

  // Units joined by `unit_separator`, tokens by `separator`.
  std::string GetString(const std::string& separator,
                        const std::string& unit_separator) const;
  std::string GetRawString(const std::string& separator,
                           const std::string& unit_separator) const;
  // Separator " ", unit separator "\n".
  std::string GetString() const;
  std::string GetRawString() const;

  void Clear();

  // Replaces every unit of more than `max_tokens` tokens (at least 1) by
  // consecutive units of at most `max_tokens` tokens, cut just after a break
  // token ("," "." "!" "?" "(" ")" ";" ":" or a double quote) where one is
  // near. True when a unit was broken.
  bool BreakUnitsLongerThan(int max_tokens);

 private:
  std::vector<std::unique_ptr<TextUnit>> units_;
};

#endif  // NLP_PREPROC_INTERNAL_PREPROC_TEXT_H_
