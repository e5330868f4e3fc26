// Public suffixes and top private domains of host names, answered from a
// double-array trie of the Public Suffix List's rules (built by
// PublicSuffixBuilder, embedded at build time).
//
//   GetPublicSuffix("www.example.co.uk")      -> "co.uk"
//   GetTopPrivateDomain("www.example.co.uk")  -> "example.co.uk"
//
// Answers are views into the host, ending at its end (a trailing dot
// included). Hosts are matched byte for byte in the rules' form: lower
// case ASCII, international labels in punycode; anything else simply fails
// to match.
#ifndef WEBUTIL_URL_PUBLIC_SUFFIX_H_
#define WEBUTIL_URL_PUBLIC_SUFFIX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/darts.h"

struct FileToc;

namespace webutil_url {

// The value bits of a trie key (the rule's labels reversed, joined by ".").
enum PublicSuffixType : uint32_t {
  kNormal = 1,     // the key's labels form a public suffix
  kWildcard = 2,   // "*." + the labels: any one label left of them too
  kException = 4,  // "!" + the labels: not a public suffix after all
  kPrivate = 8,    // from the list's PRIVATE section, else ICANN
};

struct PublicSuffixOptions {
  // Rules from the PRIVATE section take part.
  bool include_private_domains = true;
  // A rightmost label the trie does not know is a public suffix (the
  // list's implicit rule "*").
  bool unknown_tld_is_public_suffix = true;
};

class PublicSuffixRules {
 public:
  // Reads the trie units in `trie` in place when they are 4-byte aligned
  // (they must then outlive this object), else from a copy.
  explicit PublicSuffixRules(absl::string_view trie);
  PublicSuffixRules(const PublicSuffixRules&) = delete;
  PublicSuffixRules& operator=(const PublicSuffixRules&) = delete;

  // The process-wide instance over the embedded "public_suffix_rules.dat".
  static const PublicSuffixRules& GetLatest();

  // An empty host gives a view without data; no match an empty view at the
  // host's end.
  absl::string_view GetPublicSuffix(absl::string_view host,
                                    PublicSuffixOptions options) const;
  // The public suffix and the one label left of it; empty (at the host's
  // end) when the suffix is empty or no non-empty label precedes it.
  absl::string_view GetTopPrivateDomain(absl::string_view host,
                                        PublicSuffixOptions options) const;

  size_t size_in_bytes() const { return size_in_bytes_; }

 private:
  // Where the public suffix of `host` starts (host.size() when empty).
  size_t PublicSuffixStart(absl::string_view host,
                           PublicSuffixOptions options) const;

  // The units when the given bytes are not aligned for reading in place.
  std::vector<uint32_t> unit_copy_;
  Darts::DoubleArray trie_;
  size_t size_in_bytes_;
};

// Over GetLatest(); the one-argument forms with both switches on.
absl::string_view GetPublicSuffix(absl::string_view host);
absl::string_view GetPublicSuffix(absl::string_view host,
                                  PublicSuffixOptions options);
absl::string_view GetTopPrivateDomain(absl::string_view host);
absl::string_view GetTopPrivateDomain(absl::string_view host,
                                      PublicSuffixOptions options);

// The embedded tables, generated at build time. Each answers its first
// entry and its entry count (a null-named entry ends each table).
// "public_suffix_rules.dat": the current trie.
const FileToc* public_suffix_rules_create();
int public_suffix_rules_size();
// "hostname_data/hostname_v6.dat" to "..._v21.dat": versioned tries, in
// byte order of their names.
const FileToc* hostname_versions_create();
int hostname_versions_size();
// The builder's inputs: "third_party/psl/public_suffix_list.dat" and
// "third_party/psl/public_suffix_changes.dat".
const FileToc* public_suffix_data_create();
int public_suffix_data_size();

}  // namespace webutil_url

#endif  // WEBUTIL_URL_PUBLIC_SUFFIX_H_
