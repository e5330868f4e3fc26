// Chinese script conversion through the compiled-in sorted-array tables
// against a hash map holding the same entries, and sentence splitting
// against ICU's sentence BreakIterator with the standard English
// suppressions (abbreviations such as "Mr.") and a plain scan for ". ",
// each over 1 MiB of text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "benchmark/benchmark.h"
#include "i18n/cjk/c2c/c2c_converter.h"
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_converter_021606.h"
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/c2c_dictionary.h"
#include "translating/util/sentence_splitter.h"
#include "unicode/brkiter.h"
#include "unicode/filteredbrk.h"
#include "unicode/utext.h"

namespace {

constexpr size_t kTextBytes = 1 << 20;

std::string Repeat(absl::string_view unit) {
  std::string text;
  while (text.size() + unit.size() <= kTextBytes) {
    text.append(unit.data(), unit.size());
  }
  return text;
}

const std::string& ChineseText() {
  static const std::string* text = new std::string(
      Repeat("东国说发一只丑的人们在这里学习中文和英语，我们觉得这个问题很难。"));
  return *text;
}

const std::string& EnglishText() {
  static const std::string* text = new std::string(Repeat(
      "Mr. Smith went home. He slept well, and the next day he went to "
      "work at 9 a.m. in the U.S. office! Was it fine? Yes. "));
  return *text;
}

// The entries of one embedded table, read back from its bucket index.
using Map = absl::flat_hash_map<std::string, std::string>;

uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

Map TableEntries(const char* name) {
  using c2c_021606_production::C2CDictionaryEntry;
  const C2CDictionaryEntry* e = c2c_021606_production::c2c_dictionary_create();
  while (std::strcmp(e->name, name) != 0) ++e;
  const auto* data = reinterpret_cast<const uint8_t*>(e->data);
  const uint32_t bits = Read32(data + 4), kb = Read32(data + 12) / 8,
                 v = Read32(data + 16) / 8, a_size = Read32(data + 20);
  auto index = [&](uint32_t i) {
    uint64_t bit = uint64_t{i} * bits, word = 0;
    for (int k = 0; k < 5 && bit / 8 + k < a_size; ++k) {
      word |= uint64_t{data[28 + bit / 8 + k]} << (8 * k);
    }
    return static_cast<uint32_t>((word >> (bit % 8)) & ((1u << bits) - 1));
  };
  const uint8_t* b = data + 28 + a_size;
  Map map;
  for (uint32_t prefix = 0; prefix < 256; ++prefix) {
    for (uint32_t r = index(prefix); r < index(prefix + 1); ++r) {
      const char* record = reinterpret_cast<const char*>(b + r * (kb + v));
      map.emplace(std::string(1, static_cast<char>(prefix)) +
                      std::string(record, kb),
                  std::string(record + kb, v));
    }
  }
  return map;
}

int CharLength(const char* p, int remaining) {
  int n = 1;
  while (n < remaining && (static_cast<uint8_t>(p[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// The engine's algorithm over hash maps. The timed bodies are functions of
// their own, so that callgrind can count the instructions of one pass.
ABSL_ATTRIBUTE_NOINLINE void ConvertWithMaps(const Map& unigram, const Map& bigram,
                     const std::string& in, std::string* out) {
  out->resize(in.size());
  const int len = in.size();
  int i = 0;
  while (i < len) {
    const int n = CharLength(in.data() + i, len - i);
    if (n == 3 && len - i >= 6 &&
        CharLength(in.data() + i + 3, len - i - 3) == 3) {
      auto it = bigram.find(absl::string_view(in.data() + i, 6));
      if (it != bigram.end()) {
        std::memcpy(&(*out)[i], it->second.data(), 6);
        i += 6;
        continue;
      }
    }
    if (n == 3) {
      auto it = unigram.find(absl::string_view(in.data() + i, 3));
      std::memcpy(&(*out)[i], it == unigram.end() ? in.data() + i
                                                   : it->second.data(), 3);
    } else {
      std::memcpy(&(*out)[i], in.data() + i, n);
    }
    i += n;
  }
}

void BM_C2CSortedArrayTables(benchmark::State& state) {
  const c2c_021606_production::C2CConverter021606 engine(nullptr);
  const std::string& text = ChineseText();
  std::string out(text.size(), '\0');
  for (auto _ : state) {
    int out_len = out.size();
    engine.Convert(text.data(), text.size(), out.data(), &out_len, SC2TC);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_C2CSortedArrayTables);

void BM_C2CFlatHashMap(benchmark::State& state) {
  const Map unigram = TableEntries("Q_C2C.dic.sc2tc_unigram");
  const Map bigram = TableEntries("Q_C2C.dic.sc2tc_bigram");
  const std::string& text = ChineseText();
  std::string out;
  // Both sides must give the same text.
  std::string expected(text.size(), '\0');
  int expected_len = expected.size();
  c2c_021606_production::C2CConverter021606(nullptr).Convert(
      text.data(), text.size(), expected.data(), &expected_len, SC2TC);
  ConvertWithMaps(unigram, bigram, text, &out);
  if (out != expected) state.SkipWithError("the hash maps convert otherwise");
  for (auto _ : state) {
    ConvertWithMaps(unigram, bigram, text, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_C2CFlatHashMap);

// Building the engine: its four tables and their hash indexes.
void BM_C2CEngineConstruction(benchmark::State& state) {
  for (auto _ : state) {
    const c2c_021606_production::C2CConverter021606 engine(nullptr);
    benchmark::DoNotOptimize(&engine);
  }
}
BENCHMARK(BM_C2CEngineConstruction)->Unit(benchmark::kMicrosecond);

// The whole front: UTF-8 repair, run splitting and the engine.
void BM_C2CConverterConvertString(benchmark::State& state) {
  const C2CConverter converter;
  const std::string& text = ChineseText();
  for (auto _ : state) {
    std::string copy = text;
    converter.ConvertString(&copy, SC2TC);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_C2CConverterConvertString);

void BM_SentenceSplitterEnglish(benchmark::State& state) {
  const std::string& text = EnglishText();
  std::vector<absl::string_view> sentences;
  for (auto _ : state) {
    SentenceSplitter::BreakTextWithStringPiece(
        text, i18n::languages::ENGLISH, &sentences);
    benchmark::DoNotOptimize(sentences.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["sentences"] = sentences.size();
}
BENCHMARK(BM_SentenceSplitterEnglish);

ABSL_ATTRIBUTE_NOINLINE void IcuSentences(
    absl::string_view text, UText* utext, icu::BreakIterator* iterator,
    std::vector<absl::string_view>* sentences) {
  sentences->clear();
  UErrorCode status = U_ZERO_ERROR;
  iterator->setText(utext, status);
  int32_t start = iterator->first();
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
       start = end, end = iterator->next()) {
    sentences->push_back(text.substr(start, end - start));
  }
}

// ICU over the same UTF-8 bytes (through a UText, so without a UTF-16
// copy), keeping each sentence as a view as the splitter does.
void BM_IcuSentenceIteratorWithSuppressions(benchmark::State& state) {
  const std::string& text = EnglishText();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::FilteredBreakIteratorBuilder> builder(
      icu::FilteredBreakIteratorBuilder::createInstance(icu::Locale::getEnglish(),
                                                        status));
  std::unique_ptr<icu::BreakIterator> iterator;
  if (U_SUCCESS(status)) {
    iterator.reset(builder->wrapIteratorWithFilter(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getEnglish(),
                                                   status),
        status));
  }
  UText* utext = utext_openUTF8(nullptr, text.data(), text.size(), &status);
  if (U_FAILURE(status) || iterator == nullptr) {
    utext_close(utext);
    state.SkipWithError("no ICU sentence iterator");
    return;
  }
  std::vector<absl::string_view> sentences;
  for (auto _ : state) {
    IcuSentences(text, utext, iterator.get(), &sentences);
    benchmark::DoNotOptimize(sentences.data());
  }
  utext_close(utext);
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["sentences"] = sentences.size();
}
BENCHMARK(BM_IcuSentenceIteratorWithSuppressions);

void BM_PlainScanForFullStopSpace(benchmark::State& state) {
  const absl::string_view text = EnglishText();
  std::vector<absl::string_view> sentences;
  for (auto _ : state) {
    sentences.clear();
    size_t start = 0;
    for (size_t pos = text.find(". "); pos != absl::string_view::npos;
         pos = text.find(". ", pos + 2)) {
      sentences.push_back(text.substr(start, pos + 1 - start));
      start = pos + 2;
    }
    if (start < text.size()) sentences.push_back(text.substr(start));
    benchmark::DoNotOptimize(sentences.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_PlainScanForFullStopSpace);

}  // namespace
