// URL parsing and assembly over a few thousand varied URLs (hosts with
// ports and logins, IPv4 and IPv6 literals, escapes, params, queries,
// fragments, opaque and schemeless forms), beside the project's URI parser
// over the same texts as the reference.
#include <cstdio>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "search/common/quillon_uri/uri.h"
#include "webutil/url/url.h"

namespace {

const std::vector<std::string>& Urls() {
  static const auto* urls = [] {
    auto* made = new std::vector<std::string>;
    const char* const kShapes[] = {
        "http://www.example%d.com/path/to/page%d.html",
        "https://user:secret@Host%d.Example.ORG:8443/a/b;v=%d?q=1&r=two#top",
        "http://192.168.%d.%d/index.html?x=%%41%%2f",
        "http://[2001:db8::%d]:%d/v6/path",
        "ftp://files%d.example.net/pub/%d/file.tar.gz;type=i",
        "mailto:someone%d@example.com?subject=%d",
        "//cdn%d.example.com/static/%d/app.js",
        "https://example.com/search?q=a+b+c%d&page=%d#results",
        "http://example.com/a/./b/../c%d/%d//d",
        "https://example.com/%%E4%%BD%%A0%%E5%%A5%%BD/%d/%d",
    };
    for (int i = 0; made->size() < 4000; ++i) {
      for (const char* shape : kShapes) {
        char text[256];
        snprintf(text, sizeof(text), shape, i % 250, i);
        made->push_back(text);
      }
    }
    return made;
  }();
  return *urls;
}

void BM_UrlParse(benchmark::State& state) {
  const std::vector<std::string>& urls = Urls();
  for (auto _ : state) {
    for (const std::string& text : urls) {
      URL url(text);
      benchmark::DoNotOptimize(url.is_valid());
    }
  }
  state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_UrlParse);

void BM_UrlParseAndAssemble(benchmark::State& state) {
  const std::vector<std::string>& urls = Urls();
  for (auto _ : state) {
    for (const std::string& text : urls) {
      URL url(text);
      benchmark::DoNotOptimize(url.AssembleStringPiece().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_UrlParseAndAssemble);

// Reference: the URI parser of the search library.
void BM_UriParse(benchmark::State& state) {
  const std::vector<std::string>& urls = Urls();
  for (auto _ : state) {
    for (const std::string& text : urls) {
      auto uri = search_common::quillon_uri::Uri::Parse(text);
      benchmark::DoNotOptimize(uri.ok());
    }
  }
  state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_UriParse);

void BM_UriParseAndToString(benchmark::State& state) {
  const std::vector<std::string>& urls = Urls();
  for (auto _ : state) {
    for (const std::string& text : urls) {
      auto uri = search_common::quillon_uri::Uri::Parse(text);
      if (uri.ok()) benchmark::DoNotOptimize(uri->ToString().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_UriParseAndToString);

}  // namespace
