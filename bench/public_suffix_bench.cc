// Public-suffix look-ups: GetPublicSuffix and GetTopPrivateDomain over the
// embedded trie against the list's published algorithm over a hash set of
// the installed list's rules, on a few thousand host names made from the
// rules (known, wildcard, exception and unknown names).
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "benchmark/benchmark.h"
#include "file/util/filetoc.h"
#include "webutil/url/public_suffix.h"
#include "webutil/url/public_suffix_testing.h"

namespace {

absl::string_view ListText() {
  const FileToc* entry = webutil_url::public_suffix_data_create();
  while (entry->name != nullptr &&
         absl::string_view(entry->name) !=
             "third_party/psl/public_suffix_list.dat") {
    ++entry;
  }
  return absl::string_view(entry->data, entry->size);
}

const webutil_url::PublicSuffixReference& Reference() {
  static const auto* reference =
      new webutil_url::PublicSuffixReference(ListText(), true);
  return *reference;
}

const std::vector<std::string>& Hosts() {
  static const auto* hosts = [] {
    auto* made = new std::vector<std::string>;
    const std::vector<std::string>& rules = Reference().rules();
    for (size_t i = 0; i < rules.size() && made->size() < 4000; i += 3) {
      std::string name = rules[i][0] == '!' ? rules[i].substr(1) : rules[i];
      if (name.compare(0, 2, "*.") == 0) name = "zz" + name.substr(1);
      made->push_back(absl::StrCat("www.example.", name));
      if (i % 30 == 0) made->push_back(absl::StrCat("host.unknown", i));
    }
    return made;
  }();
  return *hosts;
}

void BM_GetPublicSuffix(benchmark::State& state) {
  const std::vector<std::string>& hosts = Hosts();
  for (auto _ : state) {
    for (const std::string& host : hosts) {
      benchmark::DoNotOptimize(webutil_url::GetPublicSuffix(host).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * hosts.size());
}
BENCHMARK(BM_GetPublicSuffix);

void BM_GetTopPrivateDomain(benchmark::State& state) {
  const std::vector<std::string>& hosts = Hosts();
  for (auto _ : state) {
    for (const std::string& host : hosts) {
      benchmark::DoNotOptimize(webutil_url::GetTopPrivateDomain(host).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * hosts.size());
}
BENCHMARK(BM_GetTopPrivateDomain);

// The reference: the published algorithm over a hash set of rules.
void BM_ReferencePublicSuffix(benchmark::State& state) {
  const webutil_url::PublicSuffixReference& reference = Reference();
  const std::vector<std::string>& hosts = Hosts();
  for (auto _ : state) {
    for (const std::string& host : hosts) {
      benchmark::DoNotOptimize(reference.PublicSuffix(host).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * hosts.size());
}
BENCHMARK(BM_ReferencePublicSuffix);

void BM_ReferenceTopPrivateDomain(benchmark::State& state) {
  const webutil_url::PublicSuffixReference& reference = Reference();
  const std::vector<std::string>& hosts = Hosts();
  for (auto _ : state) {
    for (const std::string& host : hosts) {
      benchmark::DoNotOptimize(reference.TopPrivateDomain(host).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * hosts.size());
}
BENCHMARK(BM_ReferenceTopPrivateDomain);

}  // namespace
