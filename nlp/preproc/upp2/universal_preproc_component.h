// The sub-components of the universal preprocessor: small splitters that the
// tokeniser runs, in the order of a todo text of short names, over every
// token that is not yet fixed. Each looks at one token and either leaves it
// alone (no new tokens) or replaces it by the pieces of its text, marking
// the pieces that no later sub-component may split.
//
// Sub-components are created by type name through the component registrar
// and cached by specification in a UniversalPreprocComponentFactory:
//
//   UniversalPreprocComponentFactory factory;
//   UniversalPreprocComponent* dates =
//       factory.CreateComponent("UniversalPreprocDates/dates");
//   std::vector<Token> pieces;
//   dates->Tokenize(language, tokens, position, &pieces);
//
// After Initialize a sub-component is read-only and serves any number of
// threads at once.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_COMPONENT_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_COMPONENT_H_

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/components/component_factory.h"
#include "nlp/components/component_spec.h"
#include "nlp/preproc/upp2/token.h"

namespace re2 {
class RE2;
}  // namespace re2

// The default todo of the universal preprocessor.
ABSL_DECLARE_FLAG(std::string, universal_preproc_todo);

namespace nlp {
namespace universal_preprocessor {
namespace upp_internal {

// A set of bytes, for the test whether a token holds any of the bytes that
// a sub-component acts on: one table look-up per byte of the token.
class ByteSet {
 public:
  ByteSet() = default;
  explicit ByteSet(absl::string_view bytes) {
    for (const char c : bytes) members_[static_cast<unsigned char>(c)] = true;
  }
  bool Contains(char c) const {
    return members_[static_cast<unsigned char>(c)];
  }
  bool ContainsAnyOf(absl::string_view text) const {
    for (const char c : text) {
      if (members_[static_cast<unsigned char>(c)]) return true;
    }
    return false;
  }

 private:
  bool members_[256] = {};
};

// A set of bytes as 256 bits: the bytes a token holds, gathered once, meet
// the bytes each sub-component needs in a few word operations.
class ByteMask {
 public:
  ByteMask() = default;
  explicit ByteMask(absl::string_view bytes) { AddAll(bytes); }
  // The bytes for which `predicate(char)` holds.
  template <typename Predicate>
  static ByteMask Where(Predicate predicate) {
    ByteMask mask;
    for (int c = 0; c < 256; ++c) {
      if (predicate(static_cast<char>(c))) mask.Add(static_cast<char>(c));
    }
    return mask;
  }
  void Add(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    bits_[byte >> 6] |= uint64_t{1} << (byte & 63);
  }
  void AddAll(absl::string_view bytes) {
    // In registers: one update of memory per byte would wait on the last.
    uint64_t bits[4] = {bits_[0], bits_[1], bits_[2], bits_[3]};
    for (const char c : bytes) {
      const unsigned char byte = static_cast<unsigned char>(c);
      const uint64_t bit = uint64_t{1} << (byte & 63);
      const int word = byte >> 6;
      bits[0] |= word == 0 ? bit : 0;
      bits[1] |= word == 1 ? bit : 0;
      bits[2] |= word == 2 ? bit : 0;
      bits[3] |= word == 3 ? bit : 0;
    }
    for (int i = 0; i < 4; ++i) bits_[i] = bits[i];
  }
  bool Intersects(const ByteMask& other) const {
    return ((bits_[0] & other.bits_[0]) | (bits_[1] & other.bits_[1]) |
            (bits_[2] & other.bits_[2]) | (bits_[3] & other.bits_[3])) != 0;
  }

 private:
  uint64_t bits_[4] = {};
};

}  // namespace upp_internal

class UniversalPreprocComponent : public RegistrableNLPComponent {
 public:
  UniversalPreprocComponent();
  ~UniversalPreprocComponent() override;
  UniversalPreprocComponent(const UniversalPreprocComponent&) = delete;
  UniversalPreprocComponent& operator=(const UniversalPreprocComponent&) =
      delete;

  // The options are the text after the first ':' of the specification.
  virtual void Initialize(const std::string& options);

  // Looks at the token at `position` and, to split it, fills the empty
  // `new_tokens` with pieces whose texts concatenate to the token's text.
  // A single piece must be fixed. Sub-components see only the token itself:
  // this is TokenizeText of its text.
  void Tokenize(i18n::languages::Language language,
                const std::list<Token>& tokens,
                const std::list<Token>::const_iterator& position,
                std::vector<Token>* new_tokens) const {
    TokenizeText(language, position->text, new_tokens);
  }
  // The same for a token's text alone, which is what the tokeniser calls:
  // its tokens are views of its working copy. The base version stops the
  // process.
  virtual void TokenizeText(i18n::languages::Language language,
                            absl::string_view text,
                            std::vector<Token>* new_tokens) const;

  // False when TokenizeText surely leaves alone a text made of the bytes of
  // `present`: the sub-component needs one of its needed bytes.
  bool MayCut(const upp_internal::ByteMask& present) const {
    return !has_needed_bytes_ || needed_bytes_.Intersects(present);
  }

  // The type name and the short name of the specification; only components
  // made by CreateComponent have one, for others these stop the process.
  std::string GetName() const;
  std::string GetShortName() const;

 protected:
  // The short name, or "" without specification: log lines never stop.
  std::string ShortNameForLog() const;
  // The verbose line of a sub-component whose cheap test passed but whose
  // patterns found nothing.
  void LogNoMatch(absl::string_view text) const;

  // Declares that TokenizeText leaves alone every text that holds none of
  // `bytes`, so that the tokeniser need not offer it such texts.
  void SetNeededBytes(const upp_internal::ByteMask& bytes) {
    needed_bytes_ = bytes;
    has_needed_bytes_ = true;
  }

  // Attached by the caching factory before Initialize.
  std::unique_ptr<ComponentWorkerSpec> spec_;

 private:
  template <typename>
  friend class nlp::ComponentFactory;

  upp_internal::ByteMask needed_bytes_;
  bool has_needed_bytes_ = false;
};

class UniversalPreprocComponentFactory;

}  // namespace universal_preprocessor

template <>
struct ComponentFactoryClass<
    universal_preprocessor::UniversalPreprocComponent> {
  using type = universal_preprocessor::UniversalPreprocComponentFactory;
};

namespace universal_preprocessor {

// The caching factory of the sub-components. Its GetSingletonFactory and
// GetSharedFactory, inherited, hand out process-wide factories of this
// class typed as the base.
class UniversalPreprocComponentFactory
    : public ComponentFactory<UniversalPreprocComponent> {
 public:
  ~UniversalPreprocComponentFactory() override;
};

// Shared by the sub-components.
namespace upp_internal {

// Whether `text` holds an ASCII digit.
bool HasAsciiDigit(absl::string_view text);

// Appends the pieces of `text` cut at spaces to `new_tokens`, then empties
// it again when that gave one unfixed token: a sub-component never returns
// a single piece that is not fixed.
void PiecesOrNothing(absl::string_view text, std::vector<Token>* new_tokens);

// Appends the pieces of `text` cut in two at `split`: those of its two
// sides, as of the sides joined by a space.
void PiecesOfBothSides(absl::string_view text, size_t split,
                       std::vector<Token>* new_tokens);

// Placeholders and tags: when `text` holds `open` and, after it, `close`,
// the first match of `split` (three groups: before, unit, after) is cut out
// and every piece that fully matches `whole` is fixed.
void CutOutDelimited(absl::string_view text, char open, char close,
                     const re2::RE2& split, const re2::RE2& whole,
                     std::vector<Token>* new_tokens);

}  // namespace upp_internal
}  // namespace universal_preprocessor
}  // namespace nlp

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(
    nlp::universal_preprocessor::UniversalPreprocComponent,
    "nlp::universal_preprocessor::UniversalPreprocComponent");

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_COMPONENT_H_
