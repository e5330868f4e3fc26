// The word segmenter's quality on a text of one's own: segmenter_quality
// FILE reads UTF-8 lines, one sentence each, and segments every line with
// the built-in model, with ICU's word break iterator and with the rule
// model that the trained model replaced; Debian's reference segmenters
// (tools/segmenter_reference.py: python3-jieba for Han, MeCab with
// mecab-ipadic for kana-bearing Japanese, libthai for Thai, spaces for
// Hangul) give the words to match. A word counts when its span of
// characters matches a reference word's; white space is never part of a
// word.
//
// Prints per script found (han, japanese, thai, hangul) the word F-score of
// each segmenter; the last lines read
//   <script> ours <F> icu <F> rule <F> words <N>
// with N the number of reference words.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_split.h"
#include "bench/segmenter_rule_model.h"
#include "nlp/kelp/components/segmentation/mobile/binary_segmenter.h"
#include "nlp/kelp/components/segmentation/mobile/model_provider.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_for_translate.h"
#include "nlp/kelp/mobile/sentence.pb.h"
#include "unicode/brkiter.h"
#include "unicode/locid.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"

namespace {

using nlp_kelp::mobile::BinarySegmenter;
using nlp_kelp::mobile::SegmenterInterface;
using nlp_kelp::mobile::Token;

const char* const kScripts[] = {"han", "japanese", "thai", "hangul"};

// Every white-space character as one space, so that all segmenters see
// the same breaks.
std::string WithPlainSpaces(const std::string& line) {
  std::string out;
  const int32_t length = line.size();
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(line.data(), i, length, c);
    if (c >= 0 && (u_isUWhiteSpace(c) || u_charType(c) == U_SPACE_SEPARATOR)) {
      out += ' ';
    } else {
      out.append(line, start, i - start);
    }
  }
  return out;
}

// Word spans as byte ranges of the line without its spaces; words are
// the segmenter's pieces with spaces removed.
using Spans = std::set<std::pair<size_t, size_t>>;

Spans SpansOf(const std::vector<std::string>& words) {
  Spans spans;
  size_t at = 0;
  for (const std::string& word : words) {
    std::string compact;
    for (char c : word) {
      if (c != ' ') compact += c;
    }
    if (compact.empty()) continue;
    spans.emplace(at, at + compact.size());
    at += compact.size();
  }
  return spans;
}

std::vector<std::string> OurWords(const SegmenterInterface& segmenter,
                                  const std::string& line) {
  std::vector<Token*> tokens;
  segmenter.Tokenize(line, &tokens);
  std::vector<std::string> words;
  for (Token* token : tokens) {
    words.push_back(token->word());
    delete token;
  }
  return words;
}

std::vector<std::string> IcuWords(icu::BreakIterator& iterator,
                                  const std::string& line) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(line);
  iterator.setText(text);
  std::vector<std::string> words;
  int32_t start = iterator.first();
  for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE;
       start = end, end = iterator.next()) {
    words.emplace_back();
    text.tempSubStringBetween(start, end).toUTF8String(words.back());
  }
  return words;
}

struct Counts {
  long correct = 0;
  long found = 0;

  void Add(const Spans& reference, const Spans& predicted) {
    found += predicted.size();
    for (const auto& span : predicted) correct += reference.count(span);
  }
  double F(long expected) const {
    if (correct == 0) return 0;
    const double precision = static_cast<double>(correct) / found;
    const double recall = static_cast<double>(correct) / expected;
    return 2 * precision * recall / (precision + recall);
  }
};

struct ScriptCounts {
  long lines = 0;
  long expected = 0;
  Counts ours, icu, rule;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::ifstream input(argv[1]);
  if (!input) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(input, line);) {
    lines.push_back(WithPlainSpaces(line));
  }

  // The reference script reads the same lines from a file of its own.
  char path[] = "/tmp/segmenter_quality_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("mkstemp");
    return 1;
  }
  {
    std::ofstream copy(path);
    for (const std::string& line : lines) copy << line << '\n';
  }
  close(fd);
  const std::string command =
      std::string(LW_PYTHON3) +
      " " LW_SOURCE_DIR "/tools/segmenter_reference.py " + path;
  FILE* reference = popen(command.c_str(), "r");
  if (reference == nullptr) {
    std::perror("popen");
    unlink(path);
    return 1;
  }
  std::vector<std::string> reference_lines;
  std::string current;
  for (int c; (c = std::fgetc(reference)) != EOF;) {
    if (c == '\n') {
      reference_lines.push_back(std::move(current));
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  const int status = pclose(reference);
  unlink(path);
  if (status != 0 || reference_lines.size() != lines.size()) {
    std::fprintf(stderr, "the reference segmenter failed (%s)\n",
                 command.c_str());
    return 1;
  }

  const nlp_kelp::mobile::SegmenterForTranslate ours;
  const std::string rule_name = "segmenter-quality-rule-model";
  nlp_kelp::mobile::segmenter::RegisterModelProvider(
      rule_name, nlp_kelp::mobile::segmenter::NewModelProviderFromTables(
                     lingoweave_bench::RuleModelTables())
                     .release());
  const BinarySegmenter rule(rule_name);
  UErrorCode icu_status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> icu(
      icu::BreakIterator::createWordInstance(icu::Locale::getRoot(),
                                             icu_status));
  if (!ours.is_valid() || !rule.is_valid() || U_FAILURE(icu_status)) {
    std::fprintf(stderr, "a segmenter failed to load\n");
    return 1;
  }

  std::map<std::string, ScriptCounts> counts;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> fields =
        absl::StrSplit(reference_lines[i], absl::MaxSplits('\t', 1));
    if (fields.size() != 2 || fields[0] == "-") continue;
    ScriptCounts& script = counts[fields[0]];
    const Spans expected =
        SpansOf(absl::StrSplit(fields[1], ' ', absl::SkipEmpty()));
    ++script.lines;
    script.expected += expected.size();
    script.ours.Add(expected, SpansOf(OurWords(ours, lines[i])));
    script.icu.Add(expected, SpansOf(IcuWords(*icu, lines[i])));
    script.rule.Add(expected, SpansOf(OurWords(rule, lines[i])));
  }

  std::printf("%s: %zu lines\n", argv[1], lines.size());
  for (const char* name : kScripts) {
    auto it = counts.find(name);
    if (it == counts.end()) continue;
    std::printf("%s: %ld lines\n", name, it->second.lines);
  }
  for (const char* name : kScripts) {
    auto it = counts.find(name);
    if (it == counts.end()) continue;
    const ScriptCounts& c = it->second;
    std::printf("%s ours %.4f icu %.4f rule %.4f words %ld\n", name,
                c.ours.F(c.expected), c.icu.F(c.expected), c.rule.F(c.expected),
                c.expected);
  }
  return 0;
}
