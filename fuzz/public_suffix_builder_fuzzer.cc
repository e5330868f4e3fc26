// Rule text from untrusted bytes through the public-suffix builder's line
// parser, as rules, changes and append-only changes: warnings, never a
// crash. A build either refuses or gives a trie whose look-ups answer
// views into the host; the text form parses back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "webutil/url/public_suffix.h"
#include "webutil/url/public_suffix_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  webutil_url::PublicSuffixBuilder builder;
  builder.AddRules(text);
  builder.ProcessChanges(text);
  builder.ProcessChangesAppendOnly(text);
  const std::string rules = builder.TextRules();

  webutil_url::PublicSuffixBuilder reparsed;
  reparsed.AddRules(rules);
  CHECK_EQ(reparsed.TextRules(), rules);

  if (builder.Build().ok()) {
    const webutil_url::PublicSuffixRules trie(builder.trie_data());
    const absl::string_view suffix = trie.GetPublicSuffix(text, {});
    const absl::string_view top = trie.GetTopPrivateDomain(text, {});
    if (!text.empty()) {
      CHECK(suffix.data() + suffix.size() == text.data() + text.size());
      CHECK(top.data() + top.size() == text.data() + text.size());
    }
  }
  return 0;
}
