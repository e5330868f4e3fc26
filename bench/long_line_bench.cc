// One line of N words without sentence punctuation through the package
// engine's text translation on the demo package (English to German): the
// time per word stays flat as N grows, and "max_rss_mb" reports the
// process's peak memory so far (run one size per process, with
// --benchmark_filter=BM_LongLine/40000, to read it per size). The
// reference is what a caller would do without the engine's own cutting:
// the same line cut into pieces of 200 words, each translated alone and
// the translations joined.
//
// BM_LongWord: 1 MB lines that read as labels or as one word, each way,
// through the label path (German compounds are cut into parts, English
// words looked up), beside an ordinary 1 MB line of words of the same
// language as the reference: each should take no longer than it.
#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "benchmark/benchmark.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

const md::MergedDictState& Loaded(const char* from, const char* to) {
  auto* loaded = new md::MergedDictState;
  CHECK(md::LoadDictionary(std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict",
                           from, to, "25", loaded));
  return *loaded;
}

const md::MergedDictState& EnglishGerman() {
  static const md::MergedDictState& state = Loaded("en", "de");
  return state;
}

const md::MergedDictState& GermanEnglish() {
  static const md::MergedDictState& state = Loaded("de", "en");
  return state;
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

constexpr size_t kLineBytes = 1 << 20;

std::string Repeated(absl::string_view unit, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text.append(unit.data(), unit.size());
  return text;
}

// Words of the language with a capital now and then, no punctuation.
std::string OrdinaryLine(bool german) {
  static const char* const kEnglish[] = {
      "the", "dog", "and", "cat", "house", "is", "big", "small", "a", "my",
      "book", "water", "tree", "good", "today", "Maria", "opens", "file"};
  static const char* const kGerman[] = {
      "der", "Hund", "und", "die", "Katze", "ist", "groß", "klein", "ein",
      "mein", "Buch", "Wasser", "Baum", "gut", "heute", "Maria", "öffnet",
      "Datei"};
  std::mt19937 random(20260101);
  std::string line;
  while (line.size() < kLineBytes) {
    if (!line.empty()) line.push_back(' ');
    line += german ? kGerman[random() % 18] : kEnglish[random() % 18];
  }
  return line;
}

struct LongText {
  const char* name;
  bool german;
  std::string text;
};

const std::vector<LongText>& LongTexts() {
  static const std::vector<LongText>* const texts = new std::vector<LongText>{
      {"English words (reference)", false, OrdinaryLine(false)},
      {"English word", false, Repeated("folder", kLineBytes)},
      {"English label", false,
       "Open " + Repeated("Folder", kLineBytes - 12) + " Now"},
      {"German words (reference)", true, OrdinaryLine(true)},
      {"German word", true, Repeated("Stimmrolle", kLineBytes)},
      {"German label", true,
       "Neue " + Repeated("Ordnerliste", kLineBytes - 14) + " öffnen"},
      {"German label of long words", true,
       absl::StrCat(Repeated("Scheunenliste", kLineBytes / 3), " ",
                    Repeated("Gartentor", kLineBytes / 3), " ",
                    Repeated("sortieren", kLineBytes / 3))},
  };
  return *texts;
}

void BM_LongWord(benchmark::State& state) {
  const LongText& long_text = LongTexts()[state.range(0)];
  const md::MergedDictState& dictionary =
      long_text.german ? GermanEnglish() : EnglishGerman();
  const char* from = long_text.german ? "de" : "en";
  const char* to = long_text.german ? "en" : "de";
  std::string translation;
  for (auto _ : state) {
    translating::offline::service::ExecutionInfo info;
    const absl::Status status =
        md::DoTranslate(dictionary, false, from, to, long_text.text, true,
                        nullptr, &translation, nullptr, &info, nullptr);
    CHECK(status.ok()) << status;
    benchmark::DoNotOptimize(translation);
  }
  state.SetLabel(long_text.name);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(long_text.text.size()));
}
BENCHMARK(BM_LongWord)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace
