// The tokeniser's and the character normalisers' outputs over the
// benchmark texts and the fuzz corpora of the text targets, compared byte
// for byte with outputs recorded in testdata/upp2_recorded_outputs.txt.
//
// To record again (only when an output change is intended), run the test
// binary nlp_preproc_upp2_recorded_outputs_test from the source root with
// LW_RECORD_UPP2_OUTPUTS=1; it reads the corpora under fuzz/corpus.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/unicode_normalizer.h"
#include "nlp/preproc/upp2/token.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "nlp/preproc/upp2/upp2_sample_texts_testing.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using ::i18n::languages::Language;

constexpr char kRecordedOutputsPath[] =
    "nlp/preproc/upp2/testdata/upp2_recorded_outputs.txt";

// The corpora of the fuzz targets that feed text to the tokeniser and the
// normalisers.
constexpr const char* kTextCorpora[] = {
    "upp_components_fuzzer", "normalize_fuzzer", "word_segmenter_fuzzer",
    "utf8_validity_fuzzer", "unicodetext_fuzzer"};

// The default todo, the fuzz target's todo, and the sub-components neither
// of them names.
constexpr const char* kRecordedTodos[] = {
    "", "left:right:num",
    ("tags:ampersand:placeholder:upp1_hyphen_splitter:contractions_light:"
     "kelp_segment:char_segment")};

std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("LW_SOURCE_DIR");
  return root == nullptr ? relative : absl::StrCat(root, "/", relative);
}

struct RecordedInput {
  std::string name;
  Language language;
  std::string text;
};

// Every output of one input, one line each; texts C-escaped.
std::string DescribeOutputs(const RecordedInput& input) {
  const UniversalPreprocessor2& upp = *UniversalPreprocessor2::GetSingleton();
  std::string out = absl::StrCat("== ", input.name, "\nlanguage ",
                                 static_cast<int>(input.language), "\ninput ",
                                 absl::CEscape(input.text), "\n");
  std::vector<Token> tokens;
  for (const char* todo : kRecordedTodos) {
    if (*todo == '\0') {
      upp.Tokenize(input.language, input.text, &tokens);
    } else {
      upp.Tokenize(input.language, todo, input.text, &tokens);
    }
    absl::StrAppend(&out, "todo '", todo, "'\n");
    for (const Token& token : tokens) {
      absl::StrAppend(&out, "  ", token.begin, " ", token.end, " ",
                      token.is_fixed ? "fixed " : "free ",
                      absl::CEscape(token.text), "\n");
    }
  }
  std::string normalized;
  std::vector<int> map;
  upp.NormalizeCharacters(input.language, input.text, &normalized, &map);
  absl::StrAppend(&out, "characters ", absl::CEscape(normalized), "\nmap");
  // The entries up to the end of the working copy; the rest must be -1.
  for (size_t i = 0; i <= normalized.size(); ++i) {
    absl::StrAppend(&out, " ", map[i]);
  }
  size_t unused = map.size() - normalized.size() - 1;
  for (size_t i = normalized.size() + 1; i < map.size(); ++i) {
    if (map[i] == -1) --unused;
  }
  absl::StrAppend(&out, "\nmap size ", map.size(), ", ", unused,
                  " set past the end\n");
  absl::StrAppend(&out, "unicode_normalizer ",
                  absl::CEscape(UnicodeNormalizer::NormalizeString(input.text)),
                  "\n");
  return out;
}

std::vector<RecordedInput> CurrentInputs() {
  std::vector<RecordedInput> inputs;
  inputs.push_back({"mixed unit", i18n::languages::UNKNOWN_LANGUAGE,
                    MixedTextUnit()});
  inputs.push_back({"mixed unit x3", i18n::languages::UNKNOWN_LANGUAGE,
                    MixedTextUnit() + MixedTextUnit() + MixedTextUnit()});
  // The character normaliser's benchmark text and the characters the
  // working copy treats with their neighbours.
  for (const char* text : {
           "ｶﾞｷﾞ かﾞぱ テレビ を 見る。 مَرْحَبًا بِكُمْ ١٢٣ ＡＢＣ　ｆｕｌｌ－ｗｉｄｔｈ！ "
           "plain ASCII text, with “quotes” — and ﬁ ligatures. ",
           "ﾊﾟﾝ ｳﾞｧ ｶﾞ ﾞｶ ｶﾟ ｱﾞ ﾟﾟ ﾊ\xEF\xBE ｶﾞ\xEF",
           "Բարեւ` ձեզ `բ` a` ``Հ`` ",
           "፡፡ ፡ ፡፡፡ ሰላም፡፡ዓለም፡",
           "\xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xEF\xBF\xBD\xE2\x82 "
           "\t\r\n\x0B\x0C\x1C\x85 \xC2\xA0\xE2\x80\x8B\xE3\x80\x80\xEF\xBB\xBF x",
           "<a href=\"x\">link</a> <BR/> <b>bold</b> 1. 2020年5月 ๑๒๓. ไทย. 々あ",
       }) {
    inputs.push_back({absl::StrCat("edge ", inputs.size()),
                      i18n::languages::UNKNOWN_LANGUAGE, text});
  }
  // Random strings over the characters the rules treat specially, with
  // ill-formed bytes; a fixed generator, so the same strings every run.
  const std::vector<std::string> pieces = {
      "a", "Z", "7", " ", ".", ",", "-", "'", "`", "\"", "(", ")", "<", ">",
      "/", ":", "@", "#", "$", "%", "!", "?", "&", "+", "_", "\t", "\n",
      "\x80", "\xC3", "\xE3\x81", "\xED\xA0\x80", "\xEF\xBF\xBD",
      "\xEF\xBF\xBE", "か", "カ", "ｶ", "ﾊ", "ﾞ", "ﾟ", "\xE3\x82\x99",
      "\xE3\x82\x9A", "゛", "゜", "፡", "Ա", "ա", "世", "年", "ก", "ไ", "๑",
      "\xE0\xB8\xB1", "٣", "Ａ", "１", "！", "　", "\xC2\xA0",
      "\xE2\x80\x8B", "“", "”", "«", "…", "€", "ﬁ", "é", "e\xCC\x81",
      "ß", "Д", "α", "&amp;", "<a>", "</a>", "<br/>", "http://", "www.",
      ".com", "n't", "'s", ":-)", "...", "--", "1.5", "12:30", "3/4"};
  uint32_t state = 149;
  for (int k = 0; k < 40; ++k) {
    std::string text;
    for (int n = 0; n < 60; ++n) {
      state = state * 1103515245u + 12345u;
      text += pieces[(state >> 16) % pieces.size()];
    }
    inputs.push_back({absl::StrCat("random ", k),
                      i18n::languages::UNKNOWN_LANGUAGE, text});
  }
  for (const SampleSentences& group : ShortSentences()) {
    for (size_t i = 0; i < group.sentences.size(); ++i) {
      const std::string name = absl::StrCat(group.name, " ", i);
      inputs.push_back({name, group.language, group.sentences[i]});
      inputs.push_back({name + " unknown language",
                        i18n::languages::UNKNOWN_LANGUAGE, group.sentences[i]});
    }
  }
  for (const char* corpus : kTextCorpora) {
    const std::filesystem::path dir =
        SourcePath(absl::StrCat("fuzz/corpus/", corpus));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      inputs.push_back({absl::StrCat(corpus, "/", file.filename().string()),
                        i18n::languages::UNKNOWN_LANGUAGE, bytes.str()});
    }
  }
  return inputs;
}

// The recorded blocks: each starts with "== name", then "language N" and
// "input <escaped>".
std::vector<std::pair<RecordedInput, std::string>> ReadRecorded(
    const std::string& contents) {
  std::vector<std::pair<RecordedInput, std::string>> blocks;
  for (absl::string_view block :
       absl::StrSplit(contents, absl::ByString("\n== "), absl::SkipEmpty())) {
    std::string text = absl::StrCat(absl::StartsWith(block, "== ") ? "" : "== ",
                                    block);
    if (text.back() != '\n') text += '\n';
    const std::vector<absl::string_view> lines =
        absl::StrSplit(text, absl::MaxSplits('\n', 3));
    RecordedInput input;
    int language = 0;
    if (lines.size() < 4 || !absl::StartsWith(lines[1], "language ") ||
        !absl::SimpleAtoi(lines[1].substr(9), &language) ||
        !absl::StartsWith(lines[2], "input ") ||
        !absl::CUnescape(lines[2].substr(6), &input.text)) {
      ADD_FAILURE() << "bad recorded block: " << block.substr(0, 200);
      continue;
    }
    input.name = std::string(lines[0].substr(3));
    input.language = static_cast<Language>(language);
    blocks.emplace_back(std::move(input), std::move(text));
  }
  return blocks;
}

TEST(Upp2RecordedOutputsTest, OutputsEqualTheRecordedOnes) {
  if (std::getenv("LW_RECORD_UPP2_OUTPUTS") != nullptr) {
    std::ofstream out(SourcePath(kRecordedOutputsPath), std::ios::binary);
    for (const RecordedInput& input : CurrentInputs()) {
      out << DescribeOutputs(input);
    }
    ASSERT_TRUE(out.good());
    GTEST_SKIP() << "recorded " << kRecordedOutputsPath;
  }
  std::ifstream in(SourcePath(kRecordedOutputsPath), std::ios::binary);
  ASSERT_TRUE(in.good()) << kRecordedOutputsPath;
  std::stringstream contents;
  contents << in.rdbuf();
  const auto blocks = ReadRecorded(contents.str());
  EXPECT_GT(blocks.size(), 50u);
  for (const auto& [input, recorded] : blocks) {
    EXPECT_EQ(DescribeOutputs(input), recorded) << input.name;
  }
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
