// The built-in transliteration rule sets: compiled into the program as an
// embedded table, mounted under "/memfile" by the module initializer
// "icutranslitruleloader" (after "mem"), and registered with ICU's
// transliterator registry on demand, once per process each.
#ifndef I18N_TRANSLIT_ICU_TRANSLIT_RULE_LOADER_H_
#define I18N_TRANSLIT_ICU_TRANSLIT_RULE_LOADER_H_

#include <string>

#include "absl/flags/declare.h"
#include "i18n/translit/transliterator_spec.pb.h"

ABSL_DECLARE_FLAG(std::string, translit_rules_dir);

struct FileToc;

extern "C" const FileToc* embedded_transliteration_data_create();
extern "C" int embedded_transliteration_data_size();

namespace i18n_translit {

class ICUTranslitRuleLoader {
 public:
  // Registers the rule set `name` of the rule directory under `name`.
  static void load(const std::string& name);
  // Compiles the rule file at `path` in `direction` and registers it under
  // `id`; nothing happens when ICU already has the ID. A file that cannot be
  // read or compiled is fatal: the rule sets are part of the program.
  static void LoadRules(const std::string& id, const std::string& path,
                        TransDirection direction);
};

}  // namespace i18n_translit

#endif  // I18N_TRANSLIT_ICU_TRANSLIT_RULE_LOADER_H_
