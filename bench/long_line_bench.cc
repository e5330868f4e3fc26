// One line of N words without sentence punctuation through the package
// engine's text translation on the demo package (English to German): the
// time per word stays flat as N grows, and "max_rss_mb" reports the
// process's peak memory so far (run one size per process, with
// --benchmark_filter=BM_LongLine/40000, to read it per size). The
// reference is what a caller would do without the engine's own cutting:
// the same line cut into pieces of 200 words, each translated alone and
// the translations joined.
#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "benchmark/benchmark.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

const md::MergedDictState& EnglishGerman() {
  static md::MergedDictState* const state = [] {
    auto* loaded = new md::MergedDictState;
    CHECK(md::LoadDictionary(std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict",
                             "en", "de", "25", loaded));
    return loaded;
  }();
  return *state;
}

// Known words with numbers and an unknown word among them, drawn with a
// fixed seed.
std::string LongLine(int words) {
  static const char* const kWords[] = {
      "the", "dog", "and", "cat", "house", "is", "big", "small", "a", "my",
      "book", "water", "tree", "good", "xyzzy", "42", "Maria", "today"};
  std::mt19937 random(20260101);
  std::string line;
  for (int i = 0; i < words; ++i) {
    if (i > 0) line.push_back(' ');
    line += kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  return line;
}

void BM_LongLine(benchmark::State& state) {
  const md::MergedDictState& dictionary = EnglishGerman();
  const int words = static_cast<int>(state.range(0));
  const std::string line = LongLine(words);
  std::string translation;
  for (auto _ : state) {
    translating::offline::service::ExecutionInfo info;
    const absl::Status status =
        md::DoTranslate(dictionary, false, "en", "de", line, true, nullptr,
                        &translation, nullptr, &info, nullptr);
    CHECK(status.ok()) << status;
    benchmark::DoNotOptimize(translation);
  }
  state.SetItemsProcessed(state.iterations() * words);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_LongLine)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The line's words in pieces of 200, as a caller would cut it.
std::vector<std::string> CallerPieces(const std::string& line) {
  constexpr int kPieceWords = 200;
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = start;
    for (int words = 0; words < kPieceWords && end != std::string::npos;
         ++words) {
      end = line.find(' ', end + (words > 0 ? 1 : 0));
    }
    if (end == std::string::npos) end = line.size();
    pieces.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

void BM_LongLineInCallerPieces(benchmark::State& state) {
  const md::MergedDictState& dictionary = EnglishGerman();
  const int words = static_cast<int>(state.range(0));
  const std::vector<std::string> pieces = CallerPieces(LongLine(words));
  std::string translation, piece_translation;
  for (auto _ : state) {
    translation.clear();
    for (const std::string& piece : pieces) {
      translating::offline::service::ExecutionInfo info;
      const absl::Status status = md::DoTranslate(
          dictionary, false, "en", "de", piece, true, nullptr,
          &piece_translation, nullptr, &info, nullptr);
      CHECK(status.ok()) << status;
      if (!translation.empty()) translation.push_back(' ');
      translation += piece_translation;
    }
    benchmark::DoNotOptimize(translation);
  }
  state.SetItemsProcessed(state.iterations() * words);
}
BENCHMARK(BM_LongLineInCallerPieces)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
