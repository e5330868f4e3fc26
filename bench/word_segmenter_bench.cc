// The word segmenter for translation over a long mixed Chinese and Thai
// text, beside ICU's dictionary-based word break iterator on the same text:
// four sentences repeated, and sentences of words drawn from Debian's word
// lists (python3-jieba's dictionary, libthai-data's listed with
// libdatrie1-bin's trietool), in which few character windows recur.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_for_translate.h"
#include "nlp/kelp/mobile/sentence.pb.h"
#include "unicode/brkiter.h"
#include "unicode/locid.h"
#include "unicode/unistr.h"

namespace {

const std::string& Text() {
  static const std::string* const text = [] {
    const std::string unit =
        "我们今天在北京学习中文，明天去上海参观博物馆。"
        "ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรคระหว่างคำ "
        "这个问题非常重要，我们需要认真讨论。"
        "ประเทศไทยมีอาหารอร่อยหลายอย่าง ";
    auto* text = new std::string;
    while (text->size() < 16 * 1024) *text += unit;
    return text;
  }();
  return *text;
}

// Chinese from jieba's dictionary and Thai from libthai's, 16 KB of
// sentences of 4 to 12 words in turn, drawn with a fixed seed; empty when
// a list is missing.
const std::string& WordListText() {
  static const std::string* const text = [] {
    std::vector<std::string> chinese, thai;
    std::ifstream jieba("/usr/lib/python3/dist-packages/jieba/dict.txt");
    for (std::string line; std::getline(jieba, line);) {
      const std::string word = line.substr(0, line.find(' '));
      // Han words only: the list also holds Latin letters and digits.
      if (!word.empty() && static_cast<unsigned char>(word[0]) >= 0xE4) {
        chinese.push_back(word);
      }
    }
    if (FILE* list = popen("trietool -p /usr/share/libthai thbrk list "
                           "2>/dev/null", "r")) {
      char line[512];
      while (fgets(line, sizeof(line), list) != nullptr) {
        const std::string entry = line;
        thai.push_back(entry.substr(0, entry.find('\t')));
      }
      pclose(list);
    }
    auto* text = new std::string;
    if (chinese.empty() || thai.empty()) return text;
    std::mt19937 random(20240607);
    for (int sentence = 0; text->size() < 16 * 1024; ++sentence) {
      const std::vector<std::string>& words = sentence % 2 ? thai : chinese;
      const int length = 4 + random() % 9;
      for (int i = 0; i < length; ++i) *text += words[random() % words.size()];
      *text += sentence % 2 ? " " : "。";
    }
    return text;
  }();
  return *text;
}

void Segment(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no word lists (python3-jieba, libthai-data, "
                        "libdatrie1-bin)");
    return;
  }
  const nlp_kelp::mobile::SegmenterForTranslate segmenter;
  std::vector<nlp_kelp::mobile::Token*> tokens;
  size_t words = 0;
  for (auto _ : state) {
    segmenter.Tokenize(text, &tokens);
    words = tokens.size();
    benchmark::DoNotOptimize(tokens.data());
  }
  // The words' checksum, to compare the segmentation of two builds.
  uint32_t checksum = 2166136261u;
  for (auto* token : tokens) {
    for (const char c : token->word() + "|") {
      checksum = (checksum ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    delete token;
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["words"] = words;
  state.counters["checksum"] = checksum;
}

// Reference: ICU's word boundaries (dictionaries for Chinese and Thai),
// including the conversion to and from UTF-16.
void IcuWords(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("no word lists (python3-jieba, libthai-data, "
                        "libdatrie1-bin)");
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createWordInstance(icu::Locale("zh"), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no ICU word break iterator");
    return;
  }
  size_t words = 0;
  std::vector<std::string> pieces;
  for (auto _ : state) {
    const icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(text);
    iterator->setText(utf16);
    pieces.clear();
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
      if (iterator->getRuleStatus() == UBRK_WORD_NONE) continue;
      pieces.emplace_back();
      utf16.tempSubStringBetween(start, end).toUTF8String(pieces.back());
    }
    words = pieces.size();
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["words"] = words;
}

void BM_SegmenterForTranslate(benchmark::State& state) {
  Segment(state, Text());
}
BENCHMARK(BM_SegmenterForTranslate)->Unit(benchmark::kMillisecond);

void BM_IcuWordBreakIterator(benchmark::State& state) {
  IcuWords(state, Text());
}
BENCHMARK(BM_IcuWordBreakIterator)->Unit(benchmark::kMillisecond);

void BM_SegmenterForTranslateWordListText(benchmark::State& state) {
  Segment(state, WordListText());
}
BENCHMARK(BM_SegmenterForTranslateWordListText)->Unit(benchmark::kMillisecond);

void BM_IcuWordBreakIteratorWordListText(benchmark::State& state) {
  IcuWords(state, WordListText());
}
BENCHMARK(BM_IcuWordBreakIteratorWordListText)->Unit(benchmark::kMillisecond);

}  // namespace
