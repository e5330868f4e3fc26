// Turns the text of the Public Suffix List, plus optional local changes,
// into the trie that PublicSuffixRules reads, and renders the rule sets
// back into the list's text form. A build-time tool: the program ships a
// prebuilt trie.
//
//   PublicSuffixBuilder builder;
//   builder.AddRules(list_text);
//   builder.ProcessChanges("+example.test\n");
//   absl::Status status = builder.WriteFile("public_suffix_rules.dat");
#ifndef WEBUTIL_URL_PUBLIC_SUFFIX_BUILDER_H_
#define WEBUTIL_URL_PUBLIC_SUFFIX_BUILDER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/darts.h"

struct FileToc;

namespace webutil_url {

class PublicSuffixBuilder {
 public:
  // The list section a rule belongs to.
  enum DomainType { kIcannDomain = 0, kPrivateDomain = 1 };
  // What a text holds: rules; "+rule"/"-rule" changes; or changes whose
  // removals are ignored.
  enum RuleType { kRuleList = 0, kChangeList = 1, kAppendOnlyChangeList = 2 };

  // Rules as normalised, markers "*." and "!" kept.
  using RuleSet = absl::flat_hash_set<std::string>;

  PublicSuffixBuilder() = default;
  PublicSuffixBuilder(const PublicSuffixBuilder&) = delete;
  PublicSuffixBuilder& operator=(const PublicSuffixBuilder&) = delete;

  // Walks an embedded table in its order: the entry named prefix +
  // `list_file` is read as rules, the one named prefix + `changes_file` as
  // changes; others are skipped.
  void ProcessFiles(const FileToc* toc, absl::string_view prefix,
                    absl::string_view list_file,
                    absl::string_view changes_file);

  void AddRules(absl::string_view text);
  void ProcessChanges(absl::string_view text);
  void ProcessChangesAppendOnly(absl::string_view text);
  // Line by line; a line's rule is its text up to the first blank, "/" or
  // control byte. The section starts as ICANN and follows the list's
  // "BEGIN/END PRIVATE DOMAINS" marker lines.
  void ProcessRulesOrChanges(absl::string_view text, RuleType type);

  // A rule is never in both sets: ICANN wins, whatever the order.
  void AddRule(absl::string_view rule, DomainType section);
  void RemoveRule(absl::string_view rule, DomainType section);

  // Adds the set's keys to the key map; INVALID_ARGUMENT when a key would
  // be both an exception and not, or both ICANN and PRIVATE.
  absl::Status ProcessRules(const RuleSet& rules, DomainType section);

  // Both sets into the key map (which keeps earlier keys), then the trie
  // from the whole map.
  absl::Status Build();
  // Build(), then the trie's units to `path`.
  absl::Status WriteFile(const std::string& path);

  // The built trie's units as bytes.
  absl::string_view trie_data() const;

  // The sets in the list's form: marker lines, each section sorted so
  // that a rule comes before its wildcard and its exceptions.
  std::string TextRules() const;

 private:
  RuleSet icann_rules_;
  RuleSet private_rules_;
  // Trie key -> PublicSuffixType bits, in byte order.
  std::map<std::string, uint32_t> keys_;
  std::vector<uint32_t> units_;
  Darts::DoubleArray trie_;
};

// The rule in the trie's form: lower case, punycode, one trailing dot
// dropped, a leading "!" kept; empty when the name does not convert.
std::string NormalizePublicSuffixRule(absl::string_view rule);

}  // namespace webutil_url

#endif  // WEBUTIL_URL_PUBLIC_SUFFIX_BUILDER_H_
