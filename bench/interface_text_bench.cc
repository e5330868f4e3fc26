// The interface pass over 1 MB lines that once took quadratic time, beside
// an ordinary 1 MB line of words as the reference: a word of "a_", a run of
// "&a", of "%", of "<a ", of "{" and of ": ". For a translator's line and
// for an interface string, each runs the whole as the localiser meets a
// text (BM_InterfacePass) and its parts: recognition (NeedsInterfacePass
// and FindProtectedSpans), the pass (TranslateInterfaceText over an engine
// that changes every letter of each run) and the check
// (FormatPlaceholderMismatch against that translation, and against one
// with a placeholder more). Every pattern should take no longer than the
// ordinary line.
#include <random>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "benchmark/benchmark.h"
#include "translating/native_app/dictionary/interfacetext.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

constexpr size_t kLineBytes = 1 << 20;

// Turns every ASCII letter into "w" or "W" (no printf conversion): the
// pass's own work alone, with every run changed.
class LetterEngine : public md::RunTranslator {
 public:
  bool TranslateRun(absl::string_view run, std::string* translation,
                    std::vector<std::string>*) override {
    translation->assign(run.data(), run.size());
    for (char& c : *translation) {
      if (c >= 'a' && c <= 'z') c = 'w';
      if (c >= 'A' && c <= 'Z') c = 'W';
    }
    return true;
  }
  bool IsSourceWord(absl::string_view) override { return true; }
  bool IsListedName(absl::string_view) override { return false; }
};

std::string Repeated(absl::string_view unit) {
  std::string line;
  line.reserve(kLineBytes + unit.size());
  while (line.size() < kLineBytes) line.append(unit.data(), unit.size());
  return line;
}

// Words of a sentence with a capital and punctuation now and then, drawn
// with a fixed seed.
std::string OrdinaryLine() {
  static const char* const kWords[] = {"the",  "dog",   "and",   "cat",  "house", "is",
                                       "big",  "small", "a",     "my",   "book",  "water",
                                       "tree", "good",  "today", "Maria", "opens", "file"};
  std::mt19937 random(20260101);
  std::string line;
  while (line.size() < kLineBytes) {
    if (!line.empty()) line += random() % 12 == 0 ? ", " : " ";
    line += kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  return line;
}

const std::string& Line(int pattern) {
  static const std::vector<std::string>* const lines = new std::vector<std::string>{
      OrdinaryLine(), Repeated("a_"), Repeated("&a"), Repeated("%"),
      Repeated("<a "), Repeated("{"), Repeated(": ")};
  return (*lines)[pattern];
}

void Label(benchmark::State& state) {
  static const char* const kNames[] = {"words (reference)", "a_", "&a", "%", "<a ", "{", ": "};
  state.SetLabel(absl::StrCat(kNames[state.range(0)],
                              state.range(1) != 0 ? ", interface string" : ", translator line"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Line(state.range(0)).size()));
}

md::InterfaceTextOptions Options(const benchmark::State& state) {
  md::InterfaceTextOptions options;
  options.interface_string = state.range(1) != 0;
  return options;
}

void BM_Recognise(benchmark::State& state) {
  const std::string& line = Line(state.range(0));
  const md::InterfaceTextOptions options = Options(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(md::NeedsInterfacePass(line, "en", options));
    benchmark::DoNotOptimize(md::FindProtectedSpans(line, options));
  }
  Label(state);
}

void BM_TranslateInterfaceText(benchmark::State& state) {
  const std::string& line = Line(state.range(0));
  const md::InterfaceTextOptions options = Options(state);
  LetterEngine engine;
  md::InterfaceTextTranslation out;
  for (auto _ : state) {
    CHECK(md::TranslateInterfaceText(line, "en", "de", engine, &out, options));
    benchmark::DoNotOptimize(out.text);
  }
  Label(state);
}

// The pass's output for a line, once.
std::string Translated(const std::string& line, const md::InterfaceTextOptions& options) {
  LetterEngine engine;
  md::InterfaceTextTranslation out;
  CHECK(md::TranslateInterfaceText(line, "en", "de", engine, &out, options));
  return out.text;
}

void BM_PlaceholderMismatch(benchmark::State& state) {
  const std::string& line = Line(state.range(0));
  const md::InterfaceTextOptions options = Options(state);
  const std::string translation = Translated(line, options);
  for (auto _ : state) {
    benchmark::DoNotOptimize(md::FormatPlaceholderMismatch(line, translation, options));
  }
  Label(state);
}

// A translation that adds a placeholder: every placeholder of the line is
// compared.
void BM_PlaceholderMismatchAdded(benchmark::State& state) {
  const std::string& line = Line(state.range(0));
  const md::InterfaceTextOptions options = Options(state);
  const std::string translation = absl::StrCat(Translated(line, options), " %d");
  for (auto _ : state) {
    CHECK(md::FormatPlaceholderMismatch(line, translation, options).has_value());
  }
  Label(state);
}

// The whole of it, as the localiser meets a text: whether the pass acts on
// it, the pass, and the check of its translation.
void BM_InterfacePass(benchmark::State& state) {
  const std::string& line = Line(state.range(0));
  const md::InterfaceTextOptions options = Options(state);
  LetterEngine engine;
  md::InterfaceTextTranslation out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(md::NeedsInterfacePass(line, "en", options));
    CHECK(md::TranslateInterfaceText(line, "en", "de", engine, &out, options));
    benchmark::DoNotOptimize(md::FormatPlaceholderMismatch(line, out.text, options));
  }
  Label(state);
}

void Patterns(benchmark::internal::Benchmark* benchmark) {
  for (int mode = 0; mode < 2; ++mode) {
    for (int pattern = 0; pattern < 7; ++pattern) benchmark->Args({pattern, mode});
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_InterfacePass)->Apply(Patterns);
BENCHMARK(BM_Recognise)->Apply(Patterns);
BENCHMARK(BM_TranslateInterfaceText)->Apply(Patterns);
BENCHMARK(BM_PlaceholderMismatch)->Apply(Patterns);
BENCHMARK(BM_PlaceholderMismatchAdded)->Apply(Patterns);

}  // namespace
