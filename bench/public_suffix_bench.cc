// Public-suffix look-ups: GetPublicSuffix and GetTopPrivateDomain over the
// embedded trie against libpsl (Debian's libpsl-dev), what a user would
// pick, loaded from the same list text; beside them the list's published
// algorithm over a hash set of the rules. On a few thousand host names
// made from the rules (known, wildcard, exception and unknown names).
#include <libpsl.h>

#include <cstdio>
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

// libpsl over the same list text as ours.
const psl_ctx_t* Libpsl() {
  static const psl_ctx_t* psl = [] {
    const absl::string_view text = ListText();
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    psl_ctx_t* loaded = file == nullptr ? nullptr : psl_load_fp(file);
    if (file != nullptr) fclose(file);
    return loaded;
  }();
  return psl;
}

// How many hosts libpsl answers otherwise than we do (a counter, so that
// a figure of libpsl's for different work shows).
int LibpslDisagreements() {
  int differing = 0;
  for (const std::string& host : Hosts()) {
    const char* suffix = psl_unregistrable_domain(Libpsl(), host.c_str());
    const char* domain = psl_registrable_domain(Libpsl(), host.c_str());
    if (suffix == nullptr ||
        absl::string_view(suffix) != webutil_url::GetPublicSuffix(host) ||
        absl::string_view(domain == nullptr ? "" : domain) !=
            webutil_url::GetTopPrivateDomain(host)) {
      ++differing;
    }
  }
  return differing;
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

// Every host through one of libpsl's look-ups.
template <typename Lookup>
void RunLibpsl(benchmark::State& state, Lookup lookup) {
  const psl_ctx_t* psl = Libpsl();
  if (psl == nullptr) {
    state.SkipWithError("libpsl refused the list");
    return;
  }
  const std::vector<std::string>& hosts = Hosts();
  for (auto _ : state) {
    for (const std::string& host : hosts) {
      benchmark::DoNotOptimize(lookup(psl, host.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * hosts.size());
}

void BM_LibpslPublicSuffix(benchmark::State& state) {
  RunLibpsl(state, psl_unregistrable_domain);
  state.counters["disagreements"] = LibpslDisagreements();
}
BENCHMARK(BM_LibpslPublicSuffix);

void BM_LibpslTopPrivateDomain(benchmark::State& state) {
  RunLibpsl(state, psl_registrable_domain);
}
BENCHMARK(BM_LibpslTopPrivateDomain);

// A second reference: the published algorithm over a hash set of rules.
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
