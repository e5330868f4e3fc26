#include "translating/offline/translator/base/translate_instance.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"

namespace translating {
namespace offline {
namespace translator {
namespace base {
namespace {

template <typename List>
void AppendLine(absl::string_view label, const List& items,
                std::string* out) {
  if (items.empty()) return;
  absl::StrAppend(out, label, absl::StrJoin(items, " "), "\n");
}

// A header of target tokens, then one row per source token.
void AppendAlignment(const std::vector<std::string>& source_tokens,
                     const std::vector<std::string>& target_tokens,
                     const std::vector<std::vector<float>>& alignment,
                     std::string* out) {
  absl::StrAppend(out, "\t", absl::StrJoin(target_tokens, "\t"), "\n");
  for (size_t i = 0; i < alignment.size(); ++i) {
    // Rows never outnumber the source tokens; a record that breaks this
    // still renders, with an empty label.
    const absl::string_view label =
        i < source_tokens.size() ? absl::string_view(source_tokens[i]) : "";
    absl::StrAppend(out, label, "\t", absl::StrJoin(alignment[i], "\t"), "\n");
  }
}

}  // namespace

std::string TranslateInstance::DebugString() const {
  std::string out = absl::StrCat("Query (raw): ", raw_query, "\n");
  AppendLine("Query (after preprocess): ", preprocessor_output_tokens, &out);
  AppendLine("Query (after tokenizer): ", tokenizer_output_tokens, &out);
  AppendLine("Query ids (after tokenizer): ", tokenizer_output_ids, &out);
  AppendLine("Translation ids: ", model_output_ids, &out);
  AppendLine("Translation (raw): ", model_output_tokens, &out);
  AppendLine("Translation (after detokenizer): ", detokenizer_output_tokens,
             &out);
  if (!detokenizer_output_alignment_prob.empty()) {
    out += "Alignment probability:\n";
    AppendAlignment(preprocessor_output_tokens, detokenizer_output_tokens,
                    detokenizer_output_alignment_prob, &out);
  }
  if (!rapid_response_output_tokens.empty()) {
    AppendLine("Translation (after rapid response): ",
               rapid_response_output_tokens, &out);
    out += "Alignment probability (after rapid response):\n";
    AppendAlignment(preprocessor_output_tokens, rapid_response_output_tokens,
                    rapid_response_output_alignment_prob, &out);
  }
  absl::StrAppend(&out, "Translation (before postprocess): ",
                  translation_before_postprocess);
  return out;
}

std::string TranslationResult::DebugString() const {
  std::string out = absl::StrCat("\nSource language: ", source_language,
                                 ", target language: ", target_language, "\n",
                                 "\nFull translation: ", full_translation,
                                 "\n");
  for (const TranslateInstance& instance : translate_instances) {
    absl::StrAppend(&out, "Translate Instance: \n", instance.DebugString());
  }
  return out;
}

}  // namespace base
}  // namespace translator
}  // namespace offline
}  // namespace translating
