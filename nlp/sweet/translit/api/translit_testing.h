// Helpers shared by the transliteration tests.
#ifndef NLP_SWEET_TRANSLIT_API_TRANSLIT_TESTING_H_
#define NLP_SWEET_TRANSLIT_API_TRANSLIT_TESTING_H_

#include <string>
#include <utility>
#include <vector>

#include "nlp/sweet/translit/api/transliterate_rapid_response.pb.h"

namespace translit {
namespace api {

// Serialised override rules from (source, target) pairs.
inline std::string SerializedTranslitRules(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  TransliterateRapidResponseRules rules;
  for (const auto& [source, target] : pairs) {
    TransliterateRapidResponseRule* rule = rules.add_rules();
    rule->set_source(source);
    rule->set_target(target);
  }
  return rules.SerializeAsString();
}

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_TRANSLIT_TESTING_H_
