// HTML escaping and HTML5 reference decoding against the plain ways:
// a loop appending each character's replacement to a std::string, and a
// decoder that looks each name up in a std::unordered_map.
#include <random>
#include <string>
#include <unordered_map>

#include "absl/strings/string_view.h"
#include "benchmark/benchmark.h"
#include "webutil/html/escape.h"

namespace {

std::string MixedText() {
  std::mt19937 random(1);
  const char pieces[][8] = {"word", " ", "<b>", "&", "\"q\"", "it's",
                            "\xc3\xa9t\xc3\xa9", "\t", "1 > 0"};
  std::string text;
  while (text.size() < (1 << 20)) {
    text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
  }
  return text;
}

const char* const kNames[] = {"amp",    "lt",    "gt",     "quot",
                              "eacute", "hellip", "mdash", "nbsp",
                              "NotEqualTilde", "rarr"};

std::string ReferenceText() {
  std::mt19937 random(2);
  std::string text;
  while (text.size() < (1 << 18)) {
    text += "x&";
    text += kNames[random() % (sizeof(kNames) / sizeof(kNames[0]))];
    text += ';';
  }
  return text;
}

void BM_EscapeString(benchmark::State& state) {
  const std::string text = MixedText();
  for (auto _ : state) {
    std::string out = webutil::html::EscapeString(text);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_EscapeString);

void BM_EscapePlainLoop(benchmark::State& state) {
  const std::string text = MixedText();
  for (auto _ : state) {
    std::string out;
    for (char c : text) {
      switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&#39;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
          out += ' ';
          break;
        default: out += c;
      }
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_EscapePlainLoop);

void BM_UnescapeData(benchmark::State& state) {
  const std::string text = ReferenceText();
  for (auto _ : state) {
    std::string out = webutil::html::UnescapeData(text);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_UnescapeData);

void BM_UnescapeUnorderedMap(benchmark::State& state) {
  std::unordered_map<std::string, std::string> names;
  for (const char* name : kNames) {
    absl::string_view replacement;
    webutil::html::LookupCharName(name, &replacement);
    names.emplace(name, std::string(replacement));
  }
  const std::string text = ReferenceText();
  for (auto _ : state) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      if (text[i] != '&') {
        out += text[i++];
        continue;
      }
      const size_t semicolon = text.find(';', i);
      const auto found =
          semicolon == std::string::npos || semicolon - i > 33
              ? names.end()
              : names.find(text.substr(i + 1, semicolon - i - 1));
      if (found == names.end()) {
        out += text[i++];
      } else {
        out += found->second;
        i = semicolon + 1;
      }
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_UnescapeUnorderedMap);

}  // namespace
