// PreprocUniversalPreprocessing: the tokenize-pass component through which
// the translation paths tokenise segments with the universal preprocessor.
// Per segment it removes inline custom-translation tags
// ("<translation text='Haus'>house</translation>") and remembers them,
// tokenises the text, splits hyphenated words and words holding invisible
// separators, normalises each word, and writes the tokens into a fresh
// segment that records the user's text (USER_INPUT) and the custom
// translations (CUSTOM_TRANSLATION). Token offsets and custom-translation
// spans address the recorded user input, tags included.
//
//   PreprocUniversalPreprocessing/upp[:upp_todo=<sub-components>]
//       [:use_offline_settings=<b>][:skip_pre_normalization=<b>]
//       [:skip_post_normalization=<b>]
//
// Configuration errors (unknown key, non-boolean value, a todo item the
// universal preprocessor does not know) are recorded as the component's
// configuration status (PreprocComponent::GetConfigurationStatus).
#ifndef NLP_PREPROC_INTERNAL_PREPROC_UNIVERSAL_PREPROCESSING_H_
#define NLP_PREPROC_INTERNAL_PREPROC_UNIVERSAL_PREPROCESSING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/upp2/token.h"

namespace nlp {

class PreprocUniversalPreprocessing : public PreprocComponent {
 public:
  struct CustomizedTranslation {
    // The text inside the tag.
    std::string source;
    // The tag's text attribute.
    std::string translation;
    // Where the source starts in the text after all tags were removed.
    int32_t position = 0;
  };

  // Characters that end a web address only as the text around it.
  static const char kSymbolsTrailingURL[];
  // The todo of use_offline_settings.
  static const char kOfflineTodo[];

  PreprocUniversalPreprocessing() { SetMode(PREPROC_TOKENIZE); }

  void Initialize(const std::string& options) override;
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;

  const std::string& todo() const { return todo_; }

  // Replaces every tag by its source text; appends one entry per tag.
  void RemoveCustomTranslationTag2(
      std::string* text, std::vector<CustomizedTranslation>* customized) const;
  // Cuts tokens at hyphens (a lone "-" becomes "--"), except web and
  // e-mail addresses.
  void SplitHyphenatedWords(
      const ExtendedPreprocOptions& options,
      std::vector<universal_preprocessor::Token>* tokens) const;
  // Cuts tokens at white space and invisible separators; offsets stay
  // exact (a byte of ill-formed UTF-8 counts as one character).
  void SplitMultiWords(const ExtendedPreprocOptions& options,
                       std::vector<universal_preprocessor::Token>* tokens) const;
  // Normalises every token's text; tokens left empty are dropped.
  void NormalizeAfterUPP2(
      const ExtendedPreprocOptions& options,
      std::vector<universal_preprocessor::Token>* tokens) const;
  void NormalizeSingleWordAfterUPP2(const ExtendedPreprocOptions& options,
                                    std::string* word) const;
  void NormalizeMultigraphs(std::string* word) const;
  // Records `text` as the user input over all tokens of the view.
  void SetUserInputAnnotation(const std::string& text,
                              TokenizableSegment* segment) const;
  // One CUSTOM_TRANSLATION label with a span per custom translation:
  // [position, position + source length), data the translation.
  void SetCustomizedTranslationAnnotations(
      const std::vector<CustomizedTranslation>& customized,
      TokenizableSegment* segment) const;
  bool IsUrlOrEmail(const std::string& text) const;
  bool EndsWithTrailingSymbol(const std::string& text) const;

 private:
  std::string todo_;
  // Accepted and stored.
  bool skip_pre_normalization_ = false;
  // Skips the multi-word split and the word normalisation.
  bool skip_post_normalization_ = false;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_UNIVERSAL_PREPROCESSING_H_
