// Converts UTF-8 text between simplified and traditional Chinese
// characters. The engine is taken by name from the engine registry (the
// flag c2c_converter names the default); the front guards buffer sizes,
// repairs invalid UTF-8 (bad bytes become spaces) and hands only the runs of
// Chinese letters to the engine.
#ifndef I18N_CJK_C2C_C2C_CONVERTER_H_
#define I18N_CJK_C2C_C2C_CONVERTER_H_

#include <memory>
#include <string>

#include "absl/flags/declare.h"
#include "i18n/cjk/c2c/c2c_converter_interface.h"
#include "i18n/languages/internal/languages.h"

ABSL_DECLARE_FLAG(std::string, c2c_converter);

namespace i18n_identifiers {
class LanguageCode;
}  // namespace i18n_identifiers

class C2CConverter {
 public:
  // The engine the c2c_converter flag names.
  C2CConverter();
  // "name" or "name+argument"; six digits alone ask for
  // "C2CConverterBTWrapper". Fatal when the engine is not registered.
  explicit C2CConverter(const char* module_and_version);
  virtual ~C2CConverter();
  // Whether the engine that `module_and_version` asks for (as above) is
  // registered, so that callers can refuse a name the constructor would
  // stop on.
  static bool IsAvailable(const char* module_and_version);
  C2CConverter(const C2CConverter&) = delete;
  C2CConverter& operator=(const C2CConverter&) = delete;

  // On entry *output_len is the capacity of `output`, which must be at
  // least input_len; on success it is the number of bytes written. False
  // for an empty input, a too small capacity (logged) or an engine failure.
  virtual bool Convert(const char* input, int input_len, char* output,
                       int* output_len, C2CDirection direction) const;

  // Converts in place; on failure the text is unchanged.
  bool ConvertString(std::string* text, C2CDirection direction) const;
  // CHINESE_T text becomes simplified, CHINESE text traditional; any other
  // language leaves the text and answers true.
  bool ConvertString(std::string* utf8str,
                     i18n::languages::Language language) const;
  // By the script the code means: Hant becomes simplified, Hans
  // traditional; other codes leave the text and answer true.
  bool ConvertString(std::string* utf8str,
                     const i18n_identifiers::LanguageCode& code) const;

 private:
  void Initialize(const char* module_and_version);

  std::unique_ptr<C2CConverterInterface> impl_;
};

#endif  // I18N_CJK_C2C_C2C_CONVERTER_H_
