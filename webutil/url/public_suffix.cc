#include "webutil/url/public_suffix.h"

#include <cstdint>
#include <cstring>

#include "file/util/filetoc.h"

namespace webutil_url {

PublicSuffixRules::PublicSuffixRules(absl::string_view trie)
    : size_in_bytes_(trie.size()) {
  const size_t units = trie.size() / Darts::DoubleArray::unit_size();
  const void* data = trie.data();
  // The units are read in place only where they are aligned for it.
  if (reinterpret_cast<uintptr_t>(data) % alignof(uint32_t) != 0) {
    unit_copy_.resize(units);
    if (units > 0) {
      std::memcpy(unit_copy_.data(), data, units * sizeof(uint32_t));
    }
    data = unit_copy_.data();
  }
  trie_.set_array(data, units);
}

const PublicSuffixRules& PublicSuffixRules::GetLatest() {
  static const PublicSuffixRules* const latest = [] {
    const FileToc* entry = public_suffix_rules_create();
    return new PublicSuffixRules(absl::string_view(entry->data, entry->size));
  }();
  return *latest;
}

// One pass over the labels, right to left, following the trie key by key.
size_t PublicSuffixRules::PublicSuffixStart(absl::string_view host,
                                            PublicSuffixOptions options) const {
  constexpr size_t kUnset = static_cast<size_t>(-1);
  const size_t trie_size = trie_.size();
  const size_t host_end = host.size();
  size_t pos = host_end;
  if (pos > 0 && host[pos - 1] == '.') --pos;

  size_t result = host_end;
  // The root acts as a wildcard: a known top-level label is a suffix.
  uint32_t prev = kNormal | kWildcard;
  size_t before = kUnset;   // result before its latest extension
  size_t pending = kUnset;  // latest label that did not extend the result
  size_t node = 0;
  bool dot_followed = trie_size > 0;
  bool first_label = true;

  while (true) {
    size_t start = pos;
    while (start > 0 && host[start - 1] != '.') --start;
    if (start == pos) return result;  // an empty label ends the walk

    bool matched = dot_followed;
    size_t at = node;
    for (size_t i = start; matched && i < pos; ++i) {
      at = trie_.Child(at, host[i]);
      matched = at < trie_size;
    }
    int value = -1;
    size_t dot = trie_size;
    if (matched) {
      value = trie_.Value(at);
      dot = trie_.Child(at, '.');
      matched = value >= 0 || dot < trie_size;
    }
    if (!matched) {
      if ((prev & kWildcard) == 0) return result;
      if (first_label && !options.unknown_tld_is_public_suffix) return result;
      return start;  // covered by the wildcard above it
    }

    const uint32_t flags = value < 0 ? 0 : static_cast<uint32_t>(value);
    if ((flags & kPrivate) && !options.include_private_domains) return result;
    if (flags & kException) {
      if (prev & kWildcard) return pending != kUnset ? pending : result;
      if (pending != kUnset || before == kUnset) return result;
      return before;
    }
    if ((prev & kWildcard) || (flags & kNormal)) {
      before = result;
      result = start;
      pending = kUnset;
    } else {
      pending = start;
    }
    prev = flags;
    dot_followed = dot < trie_size;
    if (dot_followed) node = dot;
    if (start == 0) return result;
    pos = start - 1;
    first_label = false;
  }
}

absl::string_view PublicSuffixRules::GetPublicSuffix(
    absl::string_view host, PublicSuffixOptions options) const {
  if (host.empty()) return absl::string_view();
  return host.substr(PublicSuffixStart(host, options));
}

absl::string_view PublicSuffixRules::GetTopPrivateDomain(
    absl::string_view host, PublicSuffixOptions options) const {
  if (host.empty()) return absl::string_view();
  const absl::string_view none = host.substr(host.size());
  const size_t suffix = PublicSuffixStart(host, options);
  // The suffix must be non-empty with a non-empty label before its dot.
  if (suffix == host.size() || suffix < 2) return none;
  size_t start = suffix - 1;
  while (start > 0 && host[start - 1] != '.') --start;
  if (start == suffix - 1) return none;
  return host.substr(start);
}

absl::string_view GetPublicSuffix(absl::string_view host) {
  return PublicSuffixRules::GetLatest().GetPublicSuffix(host, {});
}

absl::string_view GetPublicSuffix(absl::string_view host,
                                  PublicSuffixOptions options) {
  return PublicSuffixRules::GetLatest().GetPublicSuffix(host, options);
}

absl::string_view GetTopPrivateDomain(absl::string_view host) {
  return PublicSuffixRules::GetLatest().GetTopPrivateDomain(host, {});
}

absl::string_view GetTopPrivateDomain(absl::string_view host,
                                      PublicSuffixOptions options) {
  return PublicSuffixRules::GetLatest().GetTopPrivateDomain(host, options);
}

}  // namespace webutil_url
