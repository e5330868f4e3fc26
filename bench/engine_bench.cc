// The whole engine from a line of text to its output, as lingoweave-translate
// answers a line (sentence splitting, the package engine, what is copied
// through), on the demo package in both directions:
//   - words: dictionary words and phrases of the package's own word list,
//     one per line;
//   - sentences: the package's test sentences, one per line;
//   - time to first answer: loading the package and answering one word, as
//     the program does after it has started (the dynamic loader and the
//     program's own start are not included: bench/translate_startup.py
//     measures the whole process).
// Items are lines; "words" counts the words of the input per second.
//
// Reference: what a user without the engine would do, a hash map from each
// dictionary entry to its first translation, looked up whole for a line of
// words and word by word for a sentence. It knows no grammar, no phrases
// and no sentence path, so it is a floor, not a rival.
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "benchmark/benchmark.h"
#include "service_messages/dict_spec.pb.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/native_app/dictionary/linetranslator.h"

namespace {

using ::translating::native_app::mergeddict::LineTranslator;
using ::translating::native_app::mergeddict::DictionaryManager;

struct Direction {
  const char* from;
  const char* to;
};
// Argument 0 is English to German, 1 German to English.
constexpr Direction kDirections[] = {{"en", "de"}, {"de", "en"}};

constexpr size_t kWordLines = 2000;

// The engine logs each load; the program silences it, and so does this.
void Quiet() {
  absl::SetStderrThreshold(absl::LogSeverityAtLeast::kInfinity);
}

translating::offline::service::DictSpec SpecFor(const Direction& direction) {
  translating::offline::service::DictSpec spec;
  spec.set_source_language(direction.from);
  spec.set_target_language(direction.to);
  spec.set_variant("25");
  spec.set_dictionary_path(LW_DEMO_PACKAGE_DIR);
  return spec;
}

// The word list's preferred entries ("=") of one language: source and
// translation.
struct WordList {
  std::vector<std::string> sources;
  absl::flat_hash_map<std::string, std::string> first_translation;
};

const WordList& Words(const std::string& language) {
  static auto* const lists = new absl::flat_hash_map<std::string, WordList>;
  auto [it, inserted] = lists->try_emplace(language);
  if (inserted) {
    std::ifstream in(LW_DEMO_WORD_LIST);
    CHECK(in) << LW_DEMO_WORD_LIST;
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> fields = absl::StrSplit(line, '\t');
      if (fields.size() != 5 || fields[0] != language || fields[1] != "=") {
        continue;
      }
      it->second.sources.push_back(fields[2]);
      it->second.first_translation.try_emplace(absl::AsciiStrToLower(fields[2]),
                                               fields[4]);
    }
    CHECK(!it->second.sources.empty()) << language;
  }
  return it->second;
}

// Every n-th entry, about kWordLines of them.
std::vector<std::string> WordLines(const std::string& language) {
  const std::vector<std::string>& sources = Words(language).sources;
  const size_t step = std::max<size_t>(1, sources.size() / kWordLines);
  std::vector<std::string> lines;
  for (size_t i = 0; i < sources.size() && lines.size() < kWordLines;
       i += step) {
    lines.push_back(sources[i]);
  }
  return lines;
}

std::vector<std::string> SentenceLines(const std::string& language) {
  std::ifstream in(LW_DEMO_SENTENCES);
  CHECK(in) << LW_DEMO_SENTENCES;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> fields = absl::StrSplit(line, '\t');
    if (fields.size() == 2 && fields[0] == language) lines.push_back(fields[1]);
  }
  CHECK(!lines.empty()) << language;
  return lines;
}

size_t CountWords(const std::vector<std::string>& lines) {
  size_t words = 0;
  for (const std::string& line : lines) {
    words += static_cast<std::vector<absl::string_view>>(
                 absl::StrSplit(line, ' ', absl::SkipEmpty()))
                 .size();
  }
  return words;
}

// A loaded engine per direction, kept for the process.
LineTranslator& Translator(int direction) {
  static std::unique_ptr<DictionaryManager> managers[2];
  static std::unique_ptr<LineTranslator> translators[2];
  if (translators[direction] == nullptr) {
    Quiet();
    managers[direction] = std::make_unique<DictionaryManager>();
    CHECK_EQ(managers[direction]->LoadDictionary(
                 SpecFor(kDirections[direction])),
             0);
    translators[direction] = std::make_unique<LineTranslator>(
        managers[direction].get(), kDirections[direction].from, false);
  }
  return *translators[direction];
}

void SetCounters(benchmark::State& state,
                 const std::vector<std::string>& lines) {
  state.SetLabel(std::string(kDirections[state.range(0)].from) + "->" +
                 kDirections[state.range(0)].to);
  state.SetItemsProcessed(state.iterations() * lines.size());
  state.counters["words"] = benchmark::Counter(
      CountWords(lines), benchmark::Counter::kIsIterationInvariantRate);
}

void TranslateLines(benchmark::State& state,
                    const std::vector<std::string>& lines) {
  LineTranslator& translator = Translator(state.range(0));
  for (auto _ : state) {
    for (const std::string& line : lines) {
      LineTranslator::Result result = translator.Translate(line);
      benchmark::DoNotOptimize(result.text.data());
    }
  }
  SetCounters(state, lines);
}

void BM_EngineWords(benchmark::State& state) {
  TranslateLines(state, WordLines(kDirections[state.range(0)].from));
}
BENCHMARK(BM_EngineWords)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_EngineSentences(benchmark::State& state) {
  TranslateLines(state, SentenceLines(kDirections[state.range(0)].from));
}
BENCHMARK(BM_EngineSentences)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_TimeToFirstAnswer(benchmark::State& state) {
  const Direction& direction = kDirections[state.range(0)];
  const std::string word = WordLines(direction.from)[0];
  Quiet();
  for (auto _ : state) {
    DictionaryManager manager;
    CHECK_EQ(manager.LoadDictionary(SpecFor(direction)), 0);
    LineTranslator translator(&manager, direction.from, false);
    LineTranslator::Result result = translator.Translate(word);
    benchmark::DoNotOptimize(result.text.data());
  }
  state.SetLabel(std::string(direction.from) + "->" + direction.to);
}
BENCHMARK(BM_TimeToFirstAnswer)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond);

// Reference: the line looked up whole.
void BM_HashMapWords(benchmark::State& state) {
  const std::string from = kDirections[state.range(0)].from;
  const auto& map = Words(from).first_translation;
  const std::vector<std::string> lines = WordLines(from);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      auto it = map.find(absl::AsciiStrToLower(line));
      std::string out = it == map.end() ? line : it->second;
      benchmark::DoNotOptimize(out.data());
    }
  }
  SetCounters(state, lines);
}
BENCHMARK(BM_HashMapWords)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Reference: the sentence glossed word by word.
void BM_HashMapWordByWord(benchmark::State& state) {
  const std::string from = kDirections[state.range(0)].from;
  const auto& map = Words(from).first_translation;
  const std::vector<std::string> lines = SentenceLines(from);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      std::string out;
      for (absl::string_view word :
           absl::StrSplit(line, ' ', absl::SkipEmpty())) {
        auto it = map.find(absl::AsciiStrToLower(word));
        if (!out.empty()) out += ' ';
        out += it == map.end() ? std::string(word) : it->second;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  SetCounters(state, lines);
}
BENCHMARK(BM_HashMapWordByWord)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
