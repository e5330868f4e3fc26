// The approximate tag stripper over 1 MB of markup against the plain way: a
// byte-by-byte loop that copies what lies outside "<...>". Both write into
// a preallocated buffer.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "webutil/html/htmlutils.h"

namespace {

std::string Markup() {
  std::mt19937 random(1);
  const char* const pieces[] = {
      "<p>",     "</p>",  "Some running text of a page, ",
      "<a href=\"http://www.example.com/path?q=1\">", "a link",
      "</a>",    " and ", "<b>bold</b>", "<br/>", "&amp; more words. ",
      "<div class=\"x\">", "</div>\n", "1 < 2 is true. "};
  std::string text;
  while (text.size() < (1 << 20)) {
    text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
  }
  return text;
}

// Copies the bytes outside "<...>"; a "<" without a later ">" and what
// follows it are kept, as the stripper keeps them.
size_t StripByteLoop(const std::string& text, char* out) {
  const size_t last_close = text.rfind('>');
  size_t written = 0;
  bool in_tag = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_tag) {
      if (c == '>') in_tag = false;
    } else if (c == '<' && last_close != std::string::npos &&
               i < last_close) {
      in_tag = true;
    } else {
      out[written++] = c;
    }
  }
  out[written] = '\0';
  return written;
}

void BM_ApproximateRemoveHtmlTags(benchmark::State& state) {
  const std::string text = Markup();
  std::vector<char> out(text.size() + 1);
  for (auto _ : state) {
    const int64_t written = HtmlUtils::ApproximateRemoveHtmlTags(
        text.data(), static_cast<int>(text.size()), out.data(),
        static_cast<int>(out.size()));
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ApproximateRemoveHtmlTags);

void BM_StripByteLoop(benchmark::State& state) {
  const std::string text = Markup();
  std::vector<char> out(text.size() + 1);
  for (auto _ : state) {
    const size_t written = StripByteLoop(text, out.data());
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_StripByteLoop);

// Both give the same text.
void BM_ResultsAgree(benchmark::State& state) {
  const std::string text = Markup();
  std::vector<char> ours(text.size() + 1);
  std::vector<char> plain(text.size() + 1);
  const int64_t n = HtmlUtils::ApproximateRemoveHtmlTags(
      text.data(), static_cast<int>(text.size()), ours.data(),
      static_cast<int>(ours.size()));
  const size_t m = StripByteLoop(text, plain.data());
  if (static_cast<size_t>(n) != m || std::memcmp(ours.data(), plain.data(), m) != 0) {
    state.SkipWithError("the stripper and the byte loop disagree");
  }
  for (auto _ : state) {
  }
}
BENCHMARK(BM_ResultsAgree)->Iterations(1);

}  // namespace
