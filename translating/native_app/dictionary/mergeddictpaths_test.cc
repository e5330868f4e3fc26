// The single-term, transliteration and phrase-based paths over a small
// writer-made dictionary, with phrase decoders and transliteration models
// of the test's own.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "thread/threadpool.h"
#include "tools/bilingual_dictionary/dictionary_writer.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/dictionary/part_of_speech.pb.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"
#include "translating/offline/rapid_response/stt_rapid_response.pb.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using writer::NgramRecord;
using writer::PhraseOption;
using writer::PhraseRecord;
using writer::TargetReference;
namespace L = i18n::languages;

// German (side A) to English (side B): "guten morgen" has a whole-input
// answer through an n-gram node, "tag" one of its own, "hund" and "morgen"
// ordinary word translations; "bellt" is a known word without one.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const EncodingSegment latin = writer::LatinOneByteEncoding();
    dict_.Add(*writer::EncodingBody(latin));
    auto src = writer::WordBody(kSegSharedWordsLangA, 2, latin,
                                {"guten", "morgen", "hund", "tag", "bellt"});
    ASSERT_TRUE(src.ok());
    auto trg = writer::WordBody(kSegSharedWordsLangB, 2, latin,
                                {"good", "morning", "dog", "day", "don't"});
    ASSERT_TRUE(trg.ok());
    src_ = src->numbers;
    trg_ = trg->numbers;
    const uint32_t phrase = trg->nextnum;
    const float slopes[4] = {1, 1, 1, 1};
    const float bases[4] = {0, 0, 0, 0};
    auto phrases = writer::PhrasesBody(
        kSegPhrasesLangB, phrase,
        {{false, {{0, {Trg("good"), Trg("morning")}}}, 0}}, {},
        writer::FloatCostMap(slopes, bases));
    ASSERT_TRUE(phrases.ok());
    std::vector<uint32_t> node;
    auto ngrams = writer::NgramsBody(
        kSegNgramsLangB, phrase + 1,
        {{0, {{Src("morgen"), TargetReference(phrase, kNoCost)}}}}, 16, 23, 9,
        &node);
    ASSERT_TRUE(ngrams.ok());
    std::vector<uint32_t> refs(src->nextnum, 0);
    refs[Src("guten")] = node[0];
    refs[Src("morgen")] = TargetReference(Trg("morning"), 8);
    refs[Src("hund")] = TargetReference(Trg("dog"), 8);
    refs[Src("tag")] = TargetReference(Trg("day"), kNoCost);
    auto translates = writer::TranslatesBody(kSegTranslatesLangA, 0, refs, 23, 9);
    ASSERT_TRUE(translates.ok());
    // Transliterations: numbered first to fill the word-number table.
    const std::vector<std::string> texts = {"DOG-T", "DAY-T", "DONT-T"};
    auto numbered = writer::TranslitBody(kSegTransliterationLangB, 2, texts, {});
    ASSERT_TRUE(numbered.ok());
    std::vector<uint32_t> table(trg->nextnum, 0);
    table[Trg("dog")] = numbered->numbers.at("DOG-T");
    table[Trg("day")] = numbered->numbers.at("DAY-T");
    table[Trg("don't")] = numbered->numbers.at("DONT-T");
    auto translit =
        writer::TranslitBody(kSegTransliterationLangB, 2, texts, table);
    ASSERT_TRUE(translit.ok());
    dict_.Add(src->segment);
    dict_.Add(*translates);
    dict_.Add(trg->segment);
    dict_.Add(*phrases);
    dict_.Add(*ngrams);
    dict_.Add(translit->segment);
    dict_.Build(&state_);
    state_.src_lang = "de";
    state_.trg_lang = "en";
    state_.src_language = L::GERMAN;
    state_.trg_language = L::ENGLISH;
  }

  uint32_t Src(const std::string& word) { return src_.at(word); }
  uint32_t Trg(const std::string& word) { return trg_.at(word); }

  TestDictionary dict_;
  MergedDictState state_;
  std::map<std::string, uint32_t> src_, trg_;
};

// Single terms.

std::unique_ptr<offline::STTRapidResponse> Rules(
    const std::vector<std::pair<std::string, std::string>>& rules) {
  offline::STTRapidResponseRules message;
  for (const auto& [source, target] : rules) {
    auto* rule = message.add_rules();
    rule->set_source(source);
    rule->set_target(target);
  }
  auto created = offline::STTRapidResponse::Create(message.SerializeAsString());
  EXPECT_TRUE(created.ok());
  return *std::move(created);
}

struct Term {
  bool found;
  std::string before;
  std::string after;
};

Term TranslateTerm(const MergedDictState& state, const std::string& text) {
  Term term{false, "unchanged", "unchanged"};
  term.found = TranslateOneSentenceSTT(state, text, &term.before, &term.after);
  return term;
}

TEST_F(PathsTest, WholeInputEntriesOfTheMergedDictionary) {
  std::string out;
  EXPECT_TRUE(GetSTT(state_, "guten morgen", &out));
  EXPECT_EQ(out, "good morning");
  EXPECT_TRUE(GetSTT(state_, "guten\t morgen", &out));
  EXPECT_TRUE(GetSTT(state_, "tag", &out));
  EXPECT_EQ(out, "day");
  out = "kept";
  EXPECT_FALSE(GetSTT(state_, "guten morgen hund", &out));
  EXPECT_FALSE(GetSTT(state_, "hund guten morgen", &out));
  EXPECT_FALSE(GetSTT(state_, "hund", &out));  // an ordinary cost
  EXPECT_FALSE(GetSTT(state_, " \t  \t", &out));
  EXPECT_FALSE(GetSTT(state_, "", &out));
  EXPECT_EQ(out, "kept");

  const Term term = TranslateTerm(state_, "Guten Morgen");
  EXPECT_TRUE(term.found);
  EXPECT_EQ(term.before, "good morning");
  EXPECT_EQ(term.after, "Good morning");
  const Term miss = TranslateTerm(state_, "guten morgen hund");
  EXPECT_FALSE(miss.found);
  EXPECT_EQ(miss.before, "unchanged");
  EXPECT_EQ(miss.after, "unchanged");
  EXPECT_FALSE(TranslateTerm(state_, " \t ").found);
}

TEST_F(PathsTest, OverrideRulesComeFirst) {
  state_.stt_rapid_response = Rules({{"tag", "rule day"}});
  state_.dictionary =
      BilingualDictionary({{"tag", "dictionary day", nlp_lex::HUMAN_QUALITY}});
  const Term term = TranslateTerm(state_, "Tag");  // matched normalised
  EXPECT_TRUE(term.found);
  EXPECT_EQ(term.before, "rule day");
  EXPECT_EQ(term.after, "Rule day");
  // Without a matching rule the bilingual dictionary answers.
  EXPECT_EQ(TranslateTerm(state_, "tag ").found, false);
  state_.stt_rapid_response = Rules({{"hund", "hound"}});
  EXPECT_EQ(TranslateTerm(state_, "tag").before, "dictionary day");
}

TEST_F(PathsTest, ABilingualDictionaryReplacesTheMergedOne) {
  state_.dictionary = BilingualDictionary(
      {{"tag", "Tag", nlp_lex::NOUN}, {"hund", "hound", nlp_lex::HUMAN_QUALITY},
       {"hund", "dog", nlp_lex::HUMAN_QUALITY}});
  // The merged dictionary's whole-input entry for "tag" is not consulted.
  EXPECT_FALSE(TranslateTerm(state_, "tag").found);
  EXPECT_FALSE(TranslateTerm(state_, "guten morgen").found);
  const Term term = TranslateTerm(state_, "hund");
  EXPECT_TRUE(term.found);
  EXPECT_EQ(term.before, "hound");
}

TEST_F(PathsTest, UnknownLanguageIsNotPostprocessed) {
  state_.trg_language = L::UNKNOWN_LANGUAGE;
  const Term term = TranslateTerm(state_, "Tag");
  EXPECT_EQ(term.before, "day");
  EXPECT_EQ(term.after, "day");
}

TEST_F(PathsTest, MissingOutputsAreProgrammingErrors) {
  std::string out;
  EXPECT_DEATH(TranslateOneSentenceSTT(state_, "tag", &out, nullptr),
               "translation_after_postprocess");
  EXPECT_DEATH(TranslateOneSentenceSTT(state_, "tag", nullptr, &out),
               "translation_before_postprocess");
}

// Transliterations.

TEST_F(PathsTest, TransliterationsFromTheDictionary) {
  EXPECT_EQ(GetTransliteration(state_, "dog-day"), "DOG-T DAY-T");
  EXPECT_EQ(GetTransliteration(state_, "(Dog), day!"), "DOG-T DAY-T");
  EXPECT_EQ(GetTransliteration(state_, "don't"), "DONT-T");
  EXPECT_EQ(GetTransliteration(state_, "good morning"), "");
  EXPECT_EQ(GetTransliteration(state_, "good dog"), "DOG-T");
  EXPECT_EQ(GetTransliteration(state_, ""), "");
  state_.translit_segments.clear();
  EXPECT_EQ(GetTransliteration(state_, "dog"), "");
}

TEST_F(PathsTest, TransliterateWithPhrasesSeparatesTexts) {
  std::string out;
  TransliterateWithPhrases(state_, "en", {"good", "dog-day", "morning", "day"},
                           &out);
  // The first text adds nothing to an empty output, the third one a blank.
  EXPECT_EQ(out, "DOG-T DAY-T  DAY-T");
  state_.translit_segments.clear();
  out.clear();
  TransliterateWithPhrases(state_, "en", {"dog", "day"}, &out);
  EXPECT_EQ(out, "");
  // A language written without spaces always takes part, blanks only here.
  TransliterateWithPhrases(state_, "th", {"dog", "day", "x"}, &out);
  EXPECT_EQ(out, "");
  out = "a";
  TransliterateWithPhrases(state_, "ja-JP", {"dog", "day"}, &out);
  EXPECT_EQ(out, "a  ");
}

class MarkingModel : public translit::api::TranslitModel {
 public:
  std::string GetTransliteration(const std::string& text) override {
    return "<" + text + ">";
  }
};

TEST(TransliterateWithTranslitModelTest, JoinsTheModelsOutputs) {
  MarkingModel model;
  std::string out;
  TransliterateWithTranslitModel(&model, {"a", "b", "c"}, &out);
  EXPECT_EQ(out, "<a> <b> <c>");
  TransliterateWithTranslitModel(&model, {}, &out);
  EXPECT_EQ(out, "<a> <b> <c>");
  TransliterateWithTranslitModel(&model, {"d"}, &out);
  EXPECT_EQ(out, "<a> <b> <c> <d>");
}

// Phrase-based sentences.

struct DecodeCall {
  int decoder;
  std::string tokens;  // joined by blanks
  std::set<std::string> phrases;
};

class CallLog {
 public:
  void Add(DecodeCall call) {
    absl::MutexLock lock(&mutex_);
    calls_.push_back(std::move(call));
  }
  std::vector<DecodeCall> calls() const {
    absl::MutexLock lock(&mutex_);
    return calls_;
  }
  // Tokens of the calls, grouped by decoder id.
  std::map<int, std::vector<std::string>> ByDecoder() const {
    std::map<int, std::vector<std::string>> by_decoder;
    for (const DecodeCall& call : calls()) {
      by_decoder[call.decoder].push_back(call.tokens);
    }
    for (auto& [id, tokens] : by_decoder) std::sort(tokens.begin(), tokens.end());
    return by_decoder;
  }

 private:
  mutable absl::Mutex mutex_;
  std::vector<DecodeCall> calls_;
};

// Records its input; answers each token with "t(" token ")".
class ScriptedDecoder : public PagelightDecoder {
 public:
  ScriptedDecoder(int id, const DecoderOptions& options, CallLog* log)
      : id_(id), options_(options), log_(log) {
    mode_.preproc_todo = "upp";
  }

  std::vector<TranslationEntry> Decode2(
      const std::vector<std::pair<int, std::string>>& tokens,
      const PhraseTable& phrases, bool flag) override {
    DecodeCall call{id_, "", {}};
    std::vector<TranslationEntry> entries;
    for (const auto& [position, token] : tokens) {
      if (!call.tokens.empty()) call.tokens.push_back(' ');
      call.tokens += token;
      entries.push_back({static_cast<int16_t>(position),
                         static_cast<int16_t>(1), "t(" + token + ")"});
    }
    for (const auto& [source, targets] : phrases) call.phrases.insert(source);
    log_->Add(std::move(call));
    return entries;
  }
  const DecoderModeOptions& GetModeOptions() const override { return mode_; }
  const DecoderOptions& GetOptions() const override { return options_; }

 private:
  int id_;
  DecoderOptions options_;
  DecoderModeOptions mode_;
  CallLog* log_;
};

class PhrasePathTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    state_.decoder_options.source_language = L::GERMAN;
    state_.decoder_options.target_language = L::ENGLISH;
    state_.preprocessor = std::make_unique<nlp::ExtendedPreprocessor>(
        "PreprocUpp2/upp", "", "", "", false);
    for (int i = 0; i < 4; ++i) {
      state_.decoders[i] =
          std::make_unique<ScriptedDecoder>(i, state_.decoder_options, &log_);
    }
    RegisterPagelightDecoderFactory(
        [this](const DecoderOptions& options)
            -> absl::StatusOr<std::unique_ptr<PagelightDecoder>> {
          absl::MutexLock lock(&created_mutex_);
          return std::make_unique<ScriptedDecoder>(100 + created_++, options,
                                                   &log_);
        });
  }
  void TearDown() override {
    RegisterPagelightDecoderFactory(&PagelightDecoder::Create);
  }

  // Sentences "s0" to "s<n-1>", all selected; "S0" when capitalised, to
  // see the post-processing.
  void Translate(const DecoderWorkerOption& option, int n,
                 bool capitalised = false) {
    for (int i = 0; i < n; ++i) {
      texts_.push_back((capitalised ? "S" : "s") + std::to_string(i));
    }
    for (int i = 0; i < n; ++i) {
      sentences_.push_back(texts_[i]);
      indices_.push_back(i);
    }
    before_.assign(n, "");
    after_.assign(n, "");
    TranslateSentencesPB(state_, option, sentences_, indices_, &before_,
                         &after_);
  }

  // The state's decoders become real ones, with text options of their own.
  void UseRealDecoders() {
    DecoderModeOptions& text =
        state_.decoder_options.mode_options[pagelight::TEXT];
    text.pt_weight = -1;
    text.beamsize_cardinality = 100;
    text.beamsize_coverage = 100;
    text.preproc_todo = "upp";
    RegisterPagelightDecoderFactory(&PagelightDecoder::Create);
    for (auto& decoder : state_.decoders) {
      auto created = CreatePagelightDecoder(state_.decoder_options);
      ASSERT_TRUE(created.ok()) << created.status();
      decoder = std::move(created).value();
    }
  }

  CallLog log_;
  absl::Mutex created_mutex_;
  int created_ = 0;
  std::vector<std::string> texts_;
  std::vector<absl::string_view> sentences_;
  std::vector<int> indices_;
  std::vector<std::string> before_, after_;
};

TEST_F(PhrasePathTest, FourKeptDecodersTakeContiguousSlices) {
  ThreadPool pool(4);
  pool.StartWorkers();
  Translate(DecoderWorkerOption(&pool, false, 8), 10, /*capitalised=*/true);
  EXPECT_THAT(log_.ByDecoder(),
              ElementsAre(::testing::Pair(0, ElementsAre("S0", "S1", "S2")),
                          ::testing::Pair(1, ElementsAre("S3", "S4", "S5")),
                          ::testing::Pair(2, ElementsAre("S6", "S7")),
                          ::testing::Pair(3, ElementsAre("S8", "S9"))));
  EXPECT_EQ(created_, 0);
  EXPECT_EQ(before_[9], "t(S9)");
  EXPECT_EQ(after_[9], "T(S9)");
}

TEST_F(PhrasePathTest, FreshDecodersOnePerSentence) {
  ThreadPool pool(3);
  pool.StartWorkers();
  Translate(DecoderWorkerOption(&pool, true, 8), 5);
  EXPECT_EQ(created_, 5);
  const auto by_decoder = log_.ByDecoder();
  ASSERT_EQ(by_decoder.size(), 5u);
  for (const auto& [id, tokens] : by_decoder) {
    EXPECT_GE(id, 100);
    EXPECT_EQ(tokens.size(), 1u);
  }
  EXPECT_THAT(before_, ElementsAre("t(s0)", "t(s1)", "t(s2)", "t(s3)", "t(s4)"));
}

TEST_F(PhrasePathTest, WithoutAPoolOneDecoderTakesAll) {
  Translate(DecoderWorkerOption(nullptr, false, 8), 7);
  const auto by_decoder = log_.ByDecoder();
  ASSERT_EQ(by_decoder.size(), 1u);
  EXPECT_EQ(by_decoder.begin()->first, 0);
  EXPECT_EQ(by_decoder.begin()->second.size(), 7u);
}

TEST_F(PhrasePathTest, OneFreshDecoderWithoutAPool) {
  Translate(DecoderWorkerOption(nullptr, true, 3), 2, /*capitalised=*/true);
  EXPECT_EQ(created_, 1);
  EXPECT_THAT(after_, ElementsAre("T(S0)", "T(S1)"));
}

TEST_F(PhrasePathTest, NoDecoderLibraryLeavesTheSentencesUntranslated) {
  RegisterPagelightDecoderFactory(nullptr);
  Translate(DecoderWorkerOption(nullptr, true, 1), 2);
  EXPECT_THAT(log_.calls(), IsEmpty());
  EXPECT_THAT(before_, ElementsAre("", ""));
}

TEST_F(PhrasePathTest, OnlyTheIndexedSentences) {
  texts_ = {"hund", "skip", "guten morgen"};
  sentences_ = {texts_[0], texts_[1], texts_[2]};
  before_.assign(3, "x");
  after_.assign(3, "x");
  TranslateSentencesPB(state_, DecoderWorkerOption(nullptr, false, 1),
                       sentences_, {2, 0}, &before_, &after_);
  EXPECT_THAT(before_, ElementsAre("t(hund)", "x", "t(guten) t(morgen)"));
  const std::vector<DecodeCall> calls = log_.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].tokens, "guten morgen");
  EXPECT_THAT(calls[0].phrases, UnorderedElementsAre("guten morgen", "morgen"));
  EXPECT_THAT(calls[1].phrases, ElementsAre("hund"));
  TranslateSentencesPB(state_, DecoderWorkerOption(nullptr, false, 1),
                       sentences_, {}, &before_, &after_);
  EXPECT_EQ(log_.calls().size(), 2u);
}

TEST_F(PhrasePathTest, RealDecodersTranslateFromTheCandidates) {
  UseRealDecoders();
  // "guten morgen" is one phrase; "katze" is not in the dictionary and is
  // copied through.
  texts_ = {"guten morgen", "hund katze"};
  sentences_ = {texts_[0], texts_[1]};
  before_.assign(2, "");
  after_.assign(2, "");
  TranslateSentencesPB(state_, DecoderWorkerOption(nullptr, false, 1),
                       sentences_, {0, 1}, &before_, &after_);
  EXPECT_THAT(before_, ElementsAre("good morning", "dog katze"));
  const std::vector<TranslationEntry> entries =
      DoTranslateStringVecAndGetTranslationEntries(
          state_, state_.decoders[0].get(), {"hund", "katze"});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].src_start, 1);
  EXPECT_EQ(entries[1].src_length, 1);
  EXPECT_TRUE(log_.calls().empty());
}

// Nothing of the source is lost: a known word without a translation, an
// unknown word and a number come out as written, and the words among them
// are named as untranslated.
TEST_F(PhrasePathTest, CopiedTokensKeepTheirFormAndAreNamed) {
  UseRealDecoders();
  PagelightDecoder* decoder = state_.decoders[0].get();
  std::vector<std::string> untranslated;
  EXPECT_EQ(DoTranslateStringVec(state_, decoder,
                                 {"Hund", "Bellt", "42", "Katze", "!"},
                                 &untranslated),
            "dog Bellt 42 Katze !");
  EXPECT_THAT(untranslated, ElementsAre("Bellt", "Katze"));
  untranslated.clear();
  EXPECT_EQ(DoTranslateStringVec(state_, decoder, {"hund"},
                                 &untranslated),
            "dog");
  EXPECT_THAT(untranslated, IsEmpty());
}

// Decoders working side by side on a pool name each sentence's own copies.
TEST_F(PhrasePathTest, UntranslatedWordsPerSentenceFromSeveralDecoders) {
  UseRealDecoders();
  // Unknown words of letters alone: a word with digits is copied unreported.
  const auto unknown = [](int i) {
    return absl::StrCat("wort", std::string(1, static_cast<char>('a' + i)));
  };
  for (int i = 0; i < 10; ++i) {
    texts_.push_back(absl::StrCat("hund ", unknown(i), " ", i));
  }
  for (int i = 0; i < 10; ++i) {
    sentences_.push_back(texts_[i]);
    indices_.push_back(i);
  }
  before_.assign(10, "");
  after_.assign(10, "");
  UntranslatedWords untranslated(10);
  ThreadPool pool(4);
  pool.StartWorkers();
  TranslateSentencesPB(state_, DecoderWorkerOption(&pool, false, 4),
                       sentences_, indices_, &before_, &after_, &untranslated);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(before_[i], absl::StrCat("dog ", unknown(i), " ", i));
    EXPECT_THAT(untranslated[i], ElementsAre(unknown(i)));
  }
}

// Long stretches are decoded in bounded pieces, so the decoder's work per
// token does not grow with the sentence; a piece ends after a comma near its
// end where there is one.
TEST_F(PhrasePathTest, LongSentencesAreDecodedInBoundedPieces) {
  std::vector<std::string> tokens(1000, "hund");
  tokens[kMaxDecodedTokens - 3] = ",";
  const std::string joined = DoTranslateStringVec(
      state_, state_.decoders[0].get(), tokens);
  EXPECT_EQ(std::count(joined.begin(), joined.end(), ' '), 999);
  const std::vector<DecodeCall> calls = log_.calls();
  ASSERT_FALSE(calls.empty());
  size_t decoded = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const size_t count =
        std::count(calls[i].tokens.begin(), calls[i].tokens.end(), ' ') + 1;
    EXPECT_LE(count, kMaxDecodedTokens);
    if (i + 1 < calls.size()) EXPECT_GE(count, kMaxDecodedTokens / 2);
    decoded += count;
  }
  EXPECT_EQ(decoded, tokens.size());
  EXPECT_TRUE(absl::EndsWith(calls[0].tokens, " ,")) << calls[0].tokens;
}

TEST_F(PhrasePathTest, EmptyTokenListGivesAnEmptyText) {
  EXPECT_EQ(DoTranslateStringVec(state_, state_.decoders[0].get(), {}), "");
  std::string out = "x";
  TranslateOneSentencePB(state_, state_.decoders[0].get(), "", &out);
  EXPECT_EQ(out, "");
}

TEST_F(PhrasePathTest, UnspacedSourcesAreCutIntoCharacters) {
  const std::string lao = "\u0EAA\u0EB0\u0E9A\u0EB2\u0E8D";
  const std::string japanese = "\u65E5\u672C\u8A9E";
  const std::string khmer = "\u1781\u17D2\u1798\u17C2\u179A";
  auto decoded = [&](const std::string& code, uint16_t version,
                     const std::string& sentence) {
    state_.src_lang = code;
    state_.decoder_options_version = version;
    const size_t calls = log_.calls().size();
    std::string out;
    TranslateOneSentencePB(state_, state_.decoders[0].get(), sentence, &out);
    return log_.calls().at(calls).tokens;
  };
  const std::string lao_cut = MakePhraseCharPerWord(lao);
  const std::string japanese_cut = MakePhraseCharPerWord(japanese);
  ASSERT_NE(lao_cut, lao);
  ASSERT_NE(japanese_cut, japanese);
  // "en" is never cut: it shows what the decoder gets from a text as given.
  ASSERT_NE(decoded("en", 0x0100, lao_cut), decoded("en", 0x0100, lao));
  ASSERT_NE(decoded("en", 0x0100, japanese_cut),
            decoded("en", 0x0100, japanese));
  EXPECT_EQ(decoded("lo", 0x0101, lao), decoded("en", 0x0100, lao_cut));
  EXPECT_EQ(decoded("ja", 0x0101, japanese), decoded("en", 0x0100, japanese));
  EXPECT_EQ(decoded("ja", 0x0100, japanese),
            decoded("en", 0x0100, japanese_cut));
  EXPECT_EQ(decoded("ja", 0x0102, japanese),
            decoded("en", 0x0100, japanese_cut));
  EXPECT_EQ(decoded("km", 0x0101, khmer), decoded("en", 0x0100, khmer));
  EXPECT_EQ(decoded("km", 0x0100, khmer), decoded("en", 0x0100, khmer));
}

TEST(DecoderWorkerOptionTest, NumberOfDecoders) {
  ThreadPool pool(1);
  EXPECT_EQ(DecoderWorkerOption(nullptr, false, 8).GetNumPBMTDecoders(10), 1);
  EXPECT_EQ(DecoderWorkerOption(&pool, false, 8).GetNumPBMTDecoders(10), 4);
  EXPECT_EQ(DecoderWorkerOption(&pool, true, 8).GetNumPBMTDecoders(10), 8);
  EXPECT_EQ(DecoderWorkerOption(&pool, true, 8).GetNumPBMTDecoders(5), 5);
  EXPECT_EQ(DecoderWorkerOption(&pool, false, 2).GetNumPBMTDecoders(10), 2);
  EXPECT_DEATH(DecoderWorkerOption(nullptr, false, 0), "num_pbmt_decoders_ >= 1");
  EXPECT_DEATH(DecoderWorkerOption(&pool, false, 2).GetNumPBMTDecoders(0),
               "final_num_decoders >= 1");
}

TEST_F(PhrasePathTest, ProgrammingErrorsStop) {
  std::vector<std::string> out(1);
  EXPECT_DEATH(TranslateSentencesPB(state_, DecoderWorkerOption(nullptr, false, 1),
                                    sentences_, {0}, nullptr, &out),
               "translations_before_postprocess");
  EXPECT_DEATH(TranslateSentencesPB(state_, DecoderWorkerOption(nullptr, false, 1),
                                    sentences_, {0}, &out, nullptr),
               "translations_after_postprocess");
  EXPECT_DEATH(TranslateOneSentencePB(state_, state_.decoders[0].get(), "a",
                                      nullptr),
               "output");
  std::vector<TranslationEntry>* no_entries = nullptr;
  EXPECT_DEATH(DoTranslate(state_, state_.decoders[0].get(), {}, {}, no_entries,
                           false),
               "translation != nullptr");
  // An index past the outputs.
  texts_ = {"a", "b"};
  sentences_ = {texts_[0], texts_[1]};
  EXPECT_DEATH(TranslateSentencesPB(state_, DecoderWorkerOption(nullptr, false, 1),
                                    sentences_, {1}, &out, &out),
               "Check failed");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
