// Language-pair configurations: the label text that decoder settings are
// keyed by ("mttrain_srclang=ENGLISH,mttrain_trglang=GERMAN", optionally
// followed by "/" and variant pairs), its languages and its 16-bit id.
//
// Label grammar: a primary part, optionally "/" and a secondary part (split
// at the first "/"); each part holds ","-separated key=value pieces (empty
// pieces skipped, split at the first "=", a piece without "=" is a key with
// an empty value); keys are unique within a part; the primary part names
// the languages under "mttrain_srclang" and "mttrain_trglang", each as a
// code or a name. Nothing is trimmed.
//
// Labels written in code are trusted: the constructors stop the process on
// a bad one. Labels read from saved messages go through `Config::Parse`.
#ifndef NLP_CORVIN_NLP_CONFIG_H_
#define NLP_CORVIN_NLP_CONFIG_H_

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "absl/status/statusor.h"
#include "i18n/languages/languages.pb.h"

namespace corvin_nlp {

class Config {
 public:
  using Language = i18n::languages::Language;
  using Map = std::map<std::string, std::string>;

  // Stops the process on a label that `Parse` refuses.
  explicit Config(const std::string& label);
  // The label "mttrain_srclang=<name of src>,mttrain_trglang=<name of trg>".
  Config(Language src, Language trg);
  // The label is the primary pairs in key order, and "/" and the secondary
  // pairs when there are any. The maps are taken as they are: a key or
  // value holding "," "=" or "/" does not read back the same way.
  Config(const Map& primary, const Map& secondary);
  Config(const Config&) = default;
  Config& operator=(const Config&) = default;

  // INVALID_ARGUMENT for a repeated key, a missing language key or a
  // language that is neither a code nor a name.
  static absl::StatusOr<Config> Parse(const std::string& label);

  // Exactly the text the configuration was parsed from.
  const std::string& label() const { return label_; }
  Language src_lang() const { return src_lang_; }
  Language trg_lang() const { return trg_lang_; }
  // Of the primary pairs only: variants share the id of their pair.
  uint32_t config_id() const { return config_id_; }

  // The two language codes, then "_" and each secondary value in key order.
  std::string ShortName() const;

 private:
  Config(std::string label, Map primary, Map secondary, Language src,
         Language trg);

  std::string label_;
  Map primary_map_;
  Map secondary_map_;
  Language src_lang_ = i18n::languages::UNKNOWN_LANGUAGE;
  Language trg_lang_ = i18n::languages::UNKNOWN_LANGUAGE;
  uint32_t config_id_ = 0;
};

// By label, byte-wise.
bool operator<(const Config& a, const Config& b);
// Writes the label.
std::ostream& operator<<(std::ostream& os, const Config& config);

// The language named by the value of `key`; a missing key or an unknown
// language stops the process.
i18n::languages::Language Lang(const Config::Map& config_map,
                               const std::string& key);

// Below 65536: the low 16 bits of the sum of each value's hash seeded with
// its key's fingerprint. 0 for an empty map.
uint32_t ConfigId(const Config::Map& config_map);

}  // namespace corvin_nlp

namespace corvin_base {

// Reverses the n bytes at data; nothing for n < 2.
void SwapByteOrder(void* data, int n);

// x with its frexp mantissa raised by epsilon.
double IncreaseMantissaByEpsilon(double x, double epsilon);

// x cut to `digits` significant decimal digits, toward zero: x itself for
// negative digits, 0 for none.
double Quantize(double x, int digits);

}  // namespace corvin_base

#endif  // NLP_CORVIN_NLP_CONFIG_H_
