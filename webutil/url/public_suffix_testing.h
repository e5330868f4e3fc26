// The Public Suffix List's published algorithm over a hash set of rules: a
// plain reference for tests and benchmarks of PublicSuffixRules.
#ifndef WEBUTIL_URL_PUBLIC_SUFFIX_TESTING_H_
#define WEBUTIL_URL_PUBLIC_SUFFIX_TESTING_H_

#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "webutil/url/public_suffix_builder.h"

namespace webutil_url {

class PublicSuffixReference {
 public:
  // Rules of the list text, normalised as the builder does; PRIVATE ones
  // only with `include_private`.
  PublicSuffixReference(absl::string_view list_text, bool include_private) {
    bool in_private = false;
    for (absl::string_view line :
         absl::StrSplit(list_text, absl::ByAnyChar("\r\n"), absl::SkipEmpty())) {
      if (line.find("BEGIN PRIVATE DOMAINS") != absl::string_view::npos) {
        in_private = true;
      } else if (line.find("END PRIVATE DOMAINS") != absl::string_view::npos) {
        in_private = false;
      }
      const size_t end = line.find_first_of(" /\t");
      const absl::string_view token = line.substr(0, end);
      if (token.empty() || (in_private && !include_private)) continue;
      std::string rule = NormalizePublicSuffixRule(token);
      if (!rule.empty()) {
        rules_.insert(rule);
        raw_rules_.push_back(std::move(rule));
      }
    }
  }

  // Longest matching rule, exceptions first, implicit "*"; a trailing dot
  // is ignored for matching and kept in the answer. Hosts with empty
  // labels are not handled.
  absl::string_view PublicSuffix(absl::string_view host) const {
    absl::string_view name = host;
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    // Starts of the labels, left to right.
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] == '.') starts.push_back(i + 1);
    }
    for (size_t k = 0; k < starts.size(); ++k) {
      const absl::string_view suffix = name.substr(starts[k]);
      if (rules_.contains(std::string("!") + std::string(suffix))) {
        return host.substr(starts[k + 1 < starts.size() ? k + 1 : k]);
      }
    }
    for (size_t k = 0; k < starts.size(); ++k) {
      const absl::string_view suffix = name.substr(starts[k]);
      if (rules_.contains(suffix)) return host.substr(starts[k]);
      if (k + 1 < starts.size() &&
          rules_.contains("*." + std::string(name.substr(starts[k + 1])))) {
        return host.substr(starts[k]);
      }
    }
    return host.substr(starts.back());
  }

  // The suffix and one label more, or empty at the end.
  absl::string_view TopPrivateDomain(absl::string_view host) const {
    const absl::string_view suffix = PublicSuffix(host);
    const size_t start = host.size() - suffix.size();
    if (start < 2) return host.substr(host.size());
    const size_t dot = host.rfind('.', start - 2);
    return host.substr(dot == absl::string_view::npos ? 0 : dot + 1);
  }

  // The normalised rules in list order.
  const std::vector<std::string>& rules() const { return raw_rules_; }

 private:
  absl::flat_hash_set<std::string> rules_;
  std::vector<std::string> raw_rules_;
};

}  // namespace webutil_url

#endif  // WEBUTIL_URL_PUBLIC_SUFFIX_TESTING_H_
