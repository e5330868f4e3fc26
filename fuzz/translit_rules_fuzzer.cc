// Override-rule bytes come from packages: handed as rules to a test engine
// and to a "ru" front, they either build an engine that answers every rule
// exactly, or are refused, without stopping the process.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/container/flat_hash_set.h"
#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"
#include "nlp/sweet/translit/api/transliterate_rapid_response.pb.h"

namespace {

using translit::api::TranslitModelConfig;
using translit::api::TranslitModelInterface;

// Echoes its pieces, which may hold tabs and line breaks.
class EchoEngine : public TranslitModelInterface {
 public:
  EchoEngine(absl::string_view language, const TranslitModelConfig& config,
             absl::string_view rules)
      : TranslitModelInterface(language, config, rules) {}
  std::string ApplyModel(const std::string& piece) const override {
    return piece;
  }
};

void CheckOutput(const std::string& output) {
  if (output.empty()) return;
  CHECK(!absl::ascii_isspace(static_cast<unsigned char>(output.front())));
  CHECK(!absl::ascii_isspace(static_cast<unsigned char>(output.back())));
}

template <typename Transliterate>
void CheckRules(const translit::api::TransliterateRapidResponseRules& rules,
                const std::string& text, Transliterate transliterate) {
  for (const auto& rule : rules.rules()) {
    if (rule.source().empty() ||
        rule.source().find(' ') != std::string::npos) {
      continue;
    }
    CHECK_EQ(transliterate(rule.source()),
             std::string(absl::StripAsciiWhitespace(rule.target())));
  }
  CheckOutput(transliterate(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  translit::api::TransliterateRapidResponseRules rules;
  bool expect_ok = rules.ParseFromString(bytes);
  absl::flat_hash_set<std::string> sources;
  for (const auto& rule : rules.rules()) {
    if (!sources.insert(rule.source()).second) expect_ok = false;
  }
  // Empty bytes are no rules at all.
  if (bytes.empty()) expect_ok = true;

  auto engine = translit::api::CreateTranslitEngine<EchoEngine>(
      "xx", TranslitModelConfig(), bytes);
  CHECK_EQ(engine.ok(), expect_ok);
  if (engine.ok()) {
    CheckRules(rules, bytes, [&](const std::string& text) {
      return (*engine)->GetTransliteration(text, /*post_process=*/false);
    });
  }

  std::unique_ptr<translit::api::TranslitModel> front =
      translit::api::TranslitModel::Create("ru", "", bytes);
  CHECK_EQ(front != nullptr, expect_ok);
  if (front != nullptr) {
    CheckRules(rules, bytes, [&](const std::string& text) {
      return front->GetTransliteration(text);
    });
  }
  return 0;
}
