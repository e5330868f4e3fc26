// Text transliteration through one ICU transliterator, in UTF-8.
#ifndef I18N_TRANSLIT_ICU_TRANSLITERATION_H_
#define I18N_TRANSLIT_ICU_TRANSLITERATION_H_

#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "unicode/uversion.h"

U_NAMESPACE_BEGIN
class Transliterator;
U_NAMESPACE_END

namespace i18n_translit {

class Transliteration {
 public:
  virtual ~Transliteration() = default;
  virtual std::string Transliterate(absl::string_view text) const = 0;
};

class ICUTransliteration : public Transliteration {
 public:
  // From an ICU transliterator ID, simple or compound ("A; B"). An ID ICU
  // does not know is fatal: IDs are part of the program.
  explicit ICUTransliteration(const char* id);
  // From transform rules. Rules that do not parse leave the object without
  // a transliterator and store "Error parsing rule at offset N" into
  // `*status` unless it already holds an error.
  ICUTransliteration(absl::string_view rules, absl::Status* status);
  ~ICUTransliteration() override;

  std::string Transliterate(absl::string_view text) const override;

  // Registers the built-in rule sets with ICU, once per process.
  static void Init();

 private:
  std::unique_ptr<icu::Transliterator> delegate_;
};

std::unique_ptr<ICUTransliteration> CreateICUInstance(const char* id);

// The rule sets the rule-based engine registers, in byte order.
extern const char* const kLoadedRuleSets[27];

}  // namespace i18n_translit

#endif  // I18N_TRANSLIT_ICU_TRANSLITERATION_H_
