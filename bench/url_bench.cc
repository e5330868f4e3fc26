// URL parsing and assembly over a few thousand varied URLs (hosts with
// ports and logins, IPv4 and IPv6 literals, escapes, params, queries,
// fragments, opaque and schemeless forms), beside uriparser (Debian's
// liburiparser-dev, an RFC 3986 parser a user would pick) over the same
// texts as the reference, and the project's own URI parser.
#include <uriparser/Uri.h>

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
  int accepted = 0;
  for (auto _ : state) {
    accepted = 0;
    for (const std::string& text : urls) {
      URL url(text);
      accepted += url.is_valid();
    }
  }
  state.SetItemsProcessed(state.iterations() * urls.size());
  state.counters["accepted"] = accepted;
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

// The reference: uriparser, parsing into its record and freeing it.
void BM_UriparserParse(benchmark::State& state) {
  const std::vector<std::string>& urls = Urls();
  int accepted = 0;
  for (auto _ : state) {
    accepted = 0;
    for (const std::string& text : urls) {
      UriUriA uri;
      const char* error = nullptr;
      accepted += uriParseSingleUriA(&uri, text.c_str(), &error) == URI_SUCCESS;
      uriFreeUriMembersA(&uri);
    }
  }
  state.SetItemsProcessed(state.iterations() * urls.size());
  state.counters["accepted"] = accepted;
}
BENCHMARK(BM_UriparserParse);

void BM_UriparserParseAndToString(benchmark::State& state) {
  const std::vector<std::string>& urls = Urls();
  std::string text_out;
  for (auto _ : state) {
    for (const std::string& text : urls) {
      UriUriA uri;
      const char* error = nullptr;
      if (uriParseSingleUriA(&uri, text.c_str(), &error) == URI_SUCCESS) {
        int length = 0;
        if (uriToStringCharsRequiredA(&uri, &length) == URI_SUCCESS) {
          text_out.resize(length + 1);
          uriToStringA(&text_out[0], &uri, length + 1, nullptr);
          benchmark::DoNotOptimize(text_out.data());
        }
      }
      uriFreeUriMembersA(&uri);
    }
  }
  state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_UriparserParseAndToString);

// A second reference: the URI parser of the search library.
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
