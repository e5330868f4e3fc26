// The neural paths, the sentence dispatch and the text entry over a small
// writer-made dictionary, with a scripted translator, recurrent decoder and
// phrase decoders of the test's own.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/synchronization/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/pagelight/nmt_decoder/recurrent_model_writer.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "platform/tflite/writer/copy_networks.h"
#include "service_messages/translate.pb.h"
#include "tools/bilingual_dictionary/dictionary_writer.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/dictionary/part_of_speech.pb.h"
#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/fallback_to_pb.pb.h"
#include "translating/offline/translator/api/translator.h"
#include "translating/offline/translator/api/translator_testing.h"
#include "translating/offline/translator/base/translate_instance.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace translating::native_app::mergeddict {
namespace {

using offline::service::ExecutionInfo;
using offline::translator::base::TranslateInstance;
using offline::translator::base::TranslationResult;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::util::testing::StatusIs;
using writer::NgramRecord;
using writer::PhraseOption;
using writer::PhraseRecord;
using writer::TargetReference;
namespace L = i18n::languages;

constexpr char kBow[] = "\xE2\x96\x81";  // ▁

// Records its calls; answers each text with one instance "nmt(text)" and
// the full translation "NMT(text)" unless a result or failure is scripted.
class ScriptedTranslator : public OfflineTranslator {
 public:
  struct Call {
    std::string source;
    std::string target;
    std::vector<std::string> texts;
  };

  absl::StatusOr<std::vector<TranslationResult>> Translate(
      absl::string_view source_language, absl::string_view target_language,
      absl::Span<const absl::string_view> texts) override {
    calls.push_back({std::string(source_language),
                     std::string(target_language),
                     {texts.begin(), texts.end()}});
    if (!failure.ok()) return failure;
    if (scripted.has_value()) return *scripted;
    std::vector<TranslationResult> results;
    for (absl::string_view text : texts) {
      TranslationResult& result = results.emplace_back();
      result.translate_instances.emplace_back().translation_before_postprocess =
          absl::StrCat("nmt(", text, ")");
      result.full_translation = absl::StrCat("NMT(", text, ")");
    }
    return results;
  }

  std::vector<Call> calls;
  absl::Status failure;
  std::optional<std::vector<TranslationResult>> scripted;
};

// Answers every input with the scripted output (or "▁out" attending to
// each source piece): for outputs the real decoder does not give.
class ScriptedRecurrentDecoder : public corvin_nmt::OfflineBatchDecoderEigen {
 public:
  void Decode(const std::vector<std::string>& sources, ThreadPool* pool,
              std::vector<std::unique_ptr<offline::DecodeOut>>* out) override {
    inputs.push_back(sources);
    for (size_t k = 0; k < sources.size() + extra_outputs; ++k) {
      auto decoded = std::make_unique<offline::DecodeOut>();
      if (scripted.has_value()) {
        *decoded = *scripted;
      } else {
        decoded->tokens = {absl::StrCat(kBow, "out")};
        decoded->align_prob.assign(8, std::vector<float>(1, 1.0f));
      }
      out->push_back(std::move(decoded));
    }
  }

  std::vector<std::vector<std::string>> inputs;
  std::optional<offline::DecodeOut> scripted;
  size_t extra_outputs = 0;
};

// Answers each token with "pb(token)".
class TokenDecoder : public PagelightDecoder {
 public:
  explicit TokenDecoder(const DecoderOptions& options) : options_(options) {
    mode_.preproc_todo = "upp";
  }
  std::vector<TranslationEntry> Decode2(
      const std::vector<std::pair<int, std::string>>& tokens,
      const PhraseTable& phrases, bool flag) override {
    std::vector<TranslationEntry> entries;
    for (const auto& [position, token] : tokens) {
      entries.push_back({static_cast<int16_t>(position),
                         static_cast<int16_t>(1), "pb(" + token + ")"});
    }
    return entries;
  }
  const DecoderModeOptions& GetModeOptions() const override { return mode_; }
  const DecoderOptions& GetOptions() const override { return options_; }

 private:
  DecoderOptions options_;
  DecoderModeOptions mode_;
};

// Records the words it is given.
class RecordingTranslitModel : public translit::api::TranslitModel {
 public:
  std::string GetTransliteration(const std::string& text) override {
    words.push_back(text);
    return "tr(" + text + ")";
  }
  std::vector<std::string> words;
};

std::unique_ptr<offline::FallbackToPB> FallbackFor(const std::string& pattern) {
  offline::FallbackToPBRules rules;
  auto* rule = rules.add_rules()->mutable_sub_str_match();
  rule->set_source_pattern(pattern);
  rule->set_exact_match(true);
  auto created = offline::FallbackToPB::Create(rules.SerializeAsString());
  EXPECT_TRUE(created.ok());
  return *std::move(created);
}

std::vector<int> Sources(const std::vector<ExecutionInfo>& infos) {
  std::vector<int> sources;
  for (const ExecutionInfo& info : infos) {
    sources.push_back(info.has_source() ? info.source() : -1);
  }
  return sources;
}

// German (side A) to English (side B). "tag" has a whole-input answer;
// "haus" reaches, through an n-gram node, a phrase record whose options
// carry part-of-speech tags; "pferd" a compact record announcing five
// options; the other words ordinary translations.
class SentencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const EncodingSegment latin = writer::LatinOneByteEncoding();
    dict_.Add(*writer::EncodingBody(latin));
    auto src = writer::WordBody(kSegSharedWordsLangA, 2, latin,
                                {"hund", "tag", "haus", "pferd"});
    ASSERT_TRUE(src.ok());
    auto trg = writer::WordBody(
        kSegSharedWordsLangB, 2, latin,
        {"dog", "day", "house", "home", "horse", "_pos_noun_", "_pos_verb__"});
    ASSERT_TRUE(trg.ok());
    src_ = src->numbers;
    trg_ = trg->numbers;
    const uint32_t phrase = trg->nextnum;
    const float slopes[4] = {1, 1, 1, 1};
    const float bases[4] = {0, 0, 0, 0};
    // house [noun]; home [noun, verb]; a tag-less "dog" adds nothing.
    PhraseRecord tagged{
        false,
        {{0, {Trg("house"), 0, Trg("_pos_noun_")}},
         {0, {Trg("home"), 0, Trg("_pos_noun_"), Trg("_pos_verb__")}},
         {0, {Trg("dog")}}},
        0};
    PhraseRecord five{true, {{0, {Trg("horse")}}}, (5u << 8) | 1};
    auto phrases = writer::PhrasesBody(kSegPhrasesLangB, phrase, {tagged, five},
                                       {}, writer::FloatCostMap(slopes, bases));
    ASSERT_TRUE(phrases.ok()) << phrases.status();
    std::vector<uint32_t> node;
    auto ngrams = writer::NgramsBody(kSegNgramsLangB, phrase + 2,
                                     {{TargetReference(phrase, 8), {}}}, 16, 23,
                                     9, &node);
    ASSERT_TRUE(ngrams.ok());
    std::vector<uint32_t> refs(src->nextnum, 0);
    refs[Src("hund")] = TargetReference(Trg("dog"), 8);
    refs[Src("tag")] = TargetReference(Trg("day"), kNoCost);
    refs[Src("haus")] = TargetReference(node[0], 8);
    refs[Src("pferd")] = TargetReference(phrase + 1, 8);
    auto translates =
        writer::TranslatesBody(kSegTranslatesLangA, 0, refs, 23, 9);
    ASSERT_TRUE(translates.ok());
    dict_.Add(src->segment);
    dict_.Add(*translates);
    dict_.Add(trg->segment);
    dict_.Add(*phrases);
    dict_.Add(*ngrams);
    dict_.Build(&state_);
    state_.src_lang = "de";
    state_.trg_lang = "en";
    state_.src_language = L::GERMAN;
    state_.trg_language = L::ENGLISH;
    state_.preprocessor = std::make_unique<nlp::ExtendedPreprocessor>(
        "PreprocUpp2/upp", "", "", "", false);
  }

  uint32_t Src(const std::string& word) { return src_.at(word); }
  uint32_t Trg(const std::string& word) { return trg_.at(word); }

  ScriptedTranslator* AddTranslator() {
    auto translator = std::make_unique<ScriptedTranslator>();
    ScriptedTranslator* raw = translator.get();
    state_.offline_translator = std::move(translator);
    return raw;
  }
  ScriptedRecurrentDecoder* AddRecurrentDecoder() {
    auto decoder = std::make_unique<ScriptedRecurrentDecoder>();
    ScriptedRecurrentDecoder* raw = decoder.get();
    state_.nmt_decoder = std::move(decoder);
    state_.nmt_decoder_options.set_source_language(L::GERMAN);
    state_.nmt_decoder_options.set_preproc_todo("upp");
    return raw;
  }
  void AddPhraseDecoders() {
    state_.is_pbmt_supported = true;
    state_.decoder_options.source_language = L::GERMAN;
    state_.decoder_options.target_language = L::ENGLISH;
    for (auto& decoder : state_.decoders) {
      decoder = std::make_unique<TokenDecoder>(state_.decoder_options);
    }
  }

  struct Dispatched {
    absl::Status status;
    std::vector<std::string> before, after;
    std::vector<ExecutionInfo> infos;
  };
  Dispatched Dispatch(const std::vector<absl::string_view>& sentences) {
    Dispatched out;
    out.status =
        TranslateSentences(state_, DecoderWorkerOption(nullptr, false, 1),
                           sentences, &out.before, &out.after, &out.infos);
    return out;
  }

  struct Translated {
    absl::Status status;
    std::string translation;
    std::string source_translit;
    std::string target_translit;
    ExecutionInfo info;
    Lexicon lexicon;
  };
  Translated Translate(const std::string& text, bool split = true,
                       absl::string_view source = "de",
                       absl::string_view target = "en") {
    Translated out;
    out.status = DoTranslate(state_, false, source, target, text, split,
                             &out.source_translit, &out.translation,
                             &out.target_translit, &out.info, &out.lexicon);
    return out;
  }

  TestDictionary dict_;
  MergedDictState state_;
  std::map<std::string, uint32_t> src_, trg_;
};

// Dispatch.

TEST_F(SentencesTest, SingleTermsBetweenNeuralSentencesInOneCall) {
  ScriptedTranslator* translator = AddTranslator();
  const Dispatched out = Dispatch({"hund", "tag", "pferd"});
  EXPECT_TRUE(out.status.ok()) << out.status;
  EXPECT_THAT(Sources(out.infos), ElementsAre(6, 1, 6));
  ASSERT_EQ(translator->calls.size(), 1u);
  EXPECT_EQ(translator->calls[0].source, "de");
  EXPECT_EQ(translator->calls[0].target, "en");
  EXPECT_THAT(translator->calls[0].texts, ElementsAre("hund", "pferd"));
  EXPECT_THAT(out.before, ElementsAre("nmt(hund)", "day", "nmt(pferd)"));
  EXPECT_THAT(out.after, ElementsAre("NMT(hund)", "day", "NMT(pferd)"));
}

TEST_F(SentencesTest, FallbackRulesSendToThePhrasePath) {
  AddPhraseDecoders();
  state_.fallback_to_pb = FallbackFor("hund");
  AddTranslator();
  Dispatched out = Dispatch({"hund", "pferd"});
  EXPECT_THAT(Sources(out.infos), ElementsAre(3, 6));
  EXPECT_EQ(out.before[0], "pb(hund)");

  state_.offline_translator.reset();
  out = Dispatch({"hund", "pferd"});
  EXPECT_TRUE(out.status.ok()) << out.status;
  EXPECT_THAT(Sources(out.infos), ElementsAre(2, 2));
  EXPECT_THAT(out.before, ElementsAre("pb(hund)", "pb(pferd)"));
}

TEST_F(SentencesTest, TimestampQuery) {
  AddRecurrentDecoder();
  Dispatched out = Dispatch({kTimestampQuery});
  EXPECT_THAT(out.before, ElementsAre("20171219-0730_N"));
  EXPECT_THAT(out.after, ElementsAre("20171219-0730_N"));
  EXPECT_THAT(Sources(out.infos), ElementsAre(-1));

  // With a bilingual dictionary and no recurrent decoder, its build date.
  state_.nmt_decoder.reset();
  AddTranslator();
  state_.dictionary = BilingualDictionary({{"hund", "dog", nlp_lex::NOUN}});
  out = Dispatch({kTimestampQuery});
  EXPECT_THAT(Sources(out.infos), ElementsAre(-1));
  EXPECT_FALSE(out.before[0].empty());
  EXPECT_EQ(out.before, out.after);

  // Neither: an ordinary sentence for the translator.
  state_.dictionary.reset();
  out = Dispatch({kTimestampQuery});
  EXPECT_THAT(Sources(out.infos), ElementsAre(6));
  EXPECT_THAT(out.before, ElementsAre("nmt(wvkelonafujhic)"));

  // With phrase-based support it goes to the phrase path.
  AddPhraseDecoders();
  out = Dispatch({kTimestampQuery, "Wvkelonafujhic"});
  EXPECT_THAT(Sources(out.infos), ElementsAre(3, 6));
}

TEST_F(SentencesTest, EmptySentenceListLeavesEverythingEmpty) {
  AddTranslator();
  Dispatched out;
  out.before = {"x"};
  out.after = {"y"};
  out.infos.resize(2);
  EXPECT_TRUE(TranslateSentences(state_, DecoderWorkerOption(nullptr, false, 1),
                                 {}, &out.before, &out.after, &out.infos)
                  .ok());
  EXPECT_THAT(out.before, IsEmpty());
  EXPECT_THAT(out.after, IsEmpty());
  EXPECT_THAT(out.infos, IsEmpty());
}

TEST_F(SentencesTest, SentencesWithoutAPathStayEmpty) {
  // Neither a neural model nor phrase-based decoders.
  const Dispatched out = Dispatch({"tag", "hund", "pferd"});
  EXPECT_THAT(out.status, StatusIs(absl::StatusCode::kFailedPrecondition,
                                   HasSubstr("No translation path for 2")));
  EXPECT_THAT(Sources(out.infos), ElementsAre(1, -1, -1));
  EXPECT_THAT(out.after, ElementsAre("day", "", ""));
}

TEST_F(SentencesTest, DispatchOutputsAreRequired) {
  std::vector<std::string> strings;
  std::vector<ExecutionInfo> infos;
  const DecoderWorkerOption option(nullptr, false, 1);
  EXPECT_DEATH(
      (void)TranslateSentences(state_, option, {}, nullptr, &strings, &infos),
      "translations_before_postprocess");
  EXPECT_DEATH(
      (void)TranslateSentences(state_, option, {}, &strings, nullptr, &infos),
      "translations_after_postprocess");
  EXPECT_DEATH(
      (void)TranslateSentences(state_, option, {}, &strings, &strings, nullptr),
      "execution_infos");
}

// The translator's path.

TEST_F(SentencesTest, InstancesJoinBeforePostprocessing) {
  ScriptedTranslator* translator = AddTranslator();
  TranslationResult result;
  result.translate_instances.resize(2);
  result.translate_instances[0].translation_before_postprocess = "A";
  result.translate_instances[1].translation_before_postprocess = "B";
  result.full_translation = "A, B!";
  translator->scripted = std::vector<TranslationResult>{result};
  std::vector<std::string> before(3, ""), after(3, "");
  EXPECT_TRUE(
      TranslateSentencesWNMTV2(state_, {"x", "y", "z"}, {1}, &before, &after)
          .ok());
  EXPECT_THAT(before, ElementsAre("", "A B", ""));
  EXPECT_THAT(after, ElementsAre("", "A, B!", ""));

  EXPECT_TRUE(
      TranslateSentencesWNMTV2(state_, {"x"}, {}, &before, &after).ok());
  EXPECT_EQ(translator->calls.size(), 1u);
}

TEST_F(SentencesTest, TranslatorFailuresLeaveTheSentencesEmpty) {
  ScriptedTranslator* translator = AddTranslator();
  translator->failure = absl::DataLossError("model broke");
  Dispatched out = Dispatch({"hund", "tag", "pferd"});
  EXPECT_THAT(out.status, StatusIs(absl::StatusCode::kDataLoss, "model broke"));
  EXPECT_THAT(out.after, ElementsAre("", "day", ""));
  EXPECT_THAT(Sources(out.infos), ElementsAre(6, 1, 6));

  translator->failure = absl::OkStatus();
  TranslationResult one;
  one.full_translation = "only";
  translator->scripted = std::vector<TranslationResult>{one};
  std::vector<std::string> before = {"old", "old"}, after = {"old", "old"};
  EXPECT_THAT(
      TranslateSentencesWNMTV2(state_, {"a", "b"}, {0, 1}, &before, &after),
      StatusIs(absl::StatusCode::kInternal, HasSubstr("1 results for 2")));
  EXPECT_THAT(before, ElementsAre("", ""));
  EXPECT_THAT(after, ElementsAre("", ""));
}

// A sentence the translator failed on is copied into the text and listed,
// in the single text's translation and in each text of a batch.
TEST_F(SentencesTest, FailedSentencesAreCopiedThroughNotDropped) {
  ScriptedTranslator* translator = AddTranslator();
  translator->failure = absl::DataLossError("model broke");
  std::string translation;
  ExecutionInfo info;
  EXPECT_THAT(DoTranslate(state_, false, "de", "en", "Hund bellt. Pferd. Tag",
                          true, nullptr, &translation, nullptr, &info, nullptr),
              StatusIs(absl::StatusCode::kDataLoss));
  EXPECT_EQ(translation, "Hund bellt. Pferd. Day");
  EXPECT_THAT(info.untranslated(), ElementsAre("Hund bellt.", "Pferd."));

  std::vector<std::string> outputs;
  EXPECT_THAT(DoTranslate(state_, DecoderWorkerOption(nullptr, false, 1), "de",
                          "en", true, {"Pferd.", "Tag"}, &outputs),
              StatusIs(absl::StatusCode::kDataLoss));
  EXPECT_THAT(outputs, ElementsAre("Pferd.", "Day"));
}

TEST_F(SentencesTest, TranslatorGetsNormalisedLanguageCodes) {
  ScriptedTranslator* translator = AddTranslator();
  state_.src_lang = "he";
  state_.trg_lang = "zh-TW";
  std::vector<std::string> before(1), after(1);
  ASSERT_TRUE(
      TranslateSentencesWNMTV2(state_, {"x"}, {0}, &before, &after).ok());
  EXPECT_EQ(translator->calls[0].source, "iw");
  EXPECT_EQ(translator->calls[0].target, "zh-Hant");
}

// A real translator over the hybrid copy model ("a" -> "b", "b" -> "c",
// "c" -> "x"), reached through the state's forwarding wrapper.
std::unique_ptr<offline::translator::Translator> CopyTranslator() {
  using offline::translator::Translator;
  using wordferry::device::mt::embedded::StringFileHandle;
  nlp::WordPieceModelBuilder wpm;
  wpm.Basics({kBow, "\xE2\x96\x85", "a", "b", "c"});
  for (const char* letter : {"a", "b", "c"}) wpm.Merge(kBow, letter);
  const std::string vocab = absl::StrCat("<s>\n<unk>\n</s>\n", kBow, "a\n",
                                         kBow, "b\n", kBow, "c\nx\ny\n");
  namespace cn = ::tflite::copy_networks;
  Translator::FileMap files = {
      {"enc.tflite", StringFileHandle::Create(cn::EncoderModel())},
      {"init.tflite", StringFileHandle::Create(cn::DecoderInitModel())},
      {"step.tflite", StringFileHandle::Create(cn::DecoderStepModel())},
      {"wpm.pb", StringFileHandle::Create(wpm.Serialized())},
      {"vocab.txt", StringFileHandle::Create(vocab)}};
  Translator::TranslationModelSpec spec =
      ::translating::offline::translator::testing::HybridCopyModelSpec();
  Translator::PrePostProcessorSpec ppp;
  ppp.add_source_languages("en");
  ppp.add_target_languages("de");
  auto translator =
      Translator::Create(std::move(spec), std::move(ppp), files, "", 1);
  EXPECT_TRUE(translator.ok()) << translator.status();
  return translator.ok() ? *std::move(translator) : nullptr;
}

TEST_F(SentencesTest, ThroughARealTranslator) {
  auto translator = CopyTranslator();
  ASSERT_NE(translator, nullptr);
  state_.offline_translator = ForwardToTranslator(std::move(translator));
  state_.src_lang = "en";
  state_.trg_lang = "de";
  Dispatched out = Dispatch({"a b", "tag", "c"});
  EXPECT_TRUE(out.status.ok()) << out.status;
  EXPECT_THAT(Sources(out.infos), ElementsAre(6, 1, 6));
  EXPECT_THAT(out.before, ElementsAre("b c", "day", "x"));
  EXPECT_FALSE(out.after[0].empty());

  // The translator's own refusal reaches the caller.
  state_.trg_lang = "fr";
  out = Dispatch({"a b", "c"});
  EXPECT_THAT(out.status, StatusIs(absl::StatusCode::kInvalidArgument,
                                   "Unsupported target language: fr"));
  EXPECT_THAT(out.before, ElementsAre("", ""));
  EXPECT_THAT(out.after, ElementsAre("", ""));
}

// The recurrent decoder's path.

TEST_F(SentencesTest, RecurrentDecoderWords) {
  // The real decoder over a model that copies each sentence's last word.
  const std::string vocab = corvin_nmt::RecurrentModelWriter::VocabText(
      {"<s>", "</s>", "<unk>", "hund"});
  const corvin_nmt::RecurrentModelWriter model =
      corvin_nmt::RecurrentModelWriter::CopyLastWord(4, 2, 1);
  const std::string graph = model.Serialize();
  corvin_nmt::OfflineBatchDecoderSpec spec(model.Options());
  spec.graph_data = graph.data();
  spec.graph_size = graph.size();
  spec.src_vocab_data = vocab.data();
  spec.src_vocab_size = vocab.size();
  auto decoder = corvin_nmt::OfflineBatchDecoderEigen::Create(spec);
  ASSERT_TRUE(decoder.ok()) << decoder.status();
  AddRecurrentDecoder();
  state_.nmt_decoder = *std::move(decoder);

  Dispatched out = Dispatch({"hund", "tag", "ein kater"});
  EXPECT_THAT(Sources(out.infos), ElementsAre(4, 1, 4));
  EXPECT_THAT(out.before, ElementsAre("hund", "day", "kater"));
  EXPECT_THAT(out.after, ElementsAre("hund", "day", "kater"));
}

TEST_F(SentencesTest, RecurrentDecoderFallsBackToTheSource) {
  ScriptedRecurrentDecoder* decoder = AddRecurrentDecoder();
  // An empty output falls back to the source with its pieces joined.
  decoder->scripted = offline::DecodeOut();
  decoder->scripted->align_prob.assign(4, {});
  const std::string pieces = absl::StrCat(kBow, "hal lo ", kBow, "welt");
  Dispatched out = Dispatch({pieces});
  ASSERT_EQ(decoder->inputs.size(), 1u);
  EXPECT_THAT(out.before, ElementsAre("hallo welt"));
  EXPECT_THAT(Sources(out.infos), ElementsAre(4));

  // So does an output whose alignment does not cover the source.
  decoder->scripted->tokens = {absl::StrCat(kBow, "x")};
  decoder->scripted->align_prob = {{1.0f}};
  out = Dispatch({pieces});
  EXPECT_THAT(out.before, ElementsAre("hallo welt"));
}

TEST_F(SentencesTest, RecurrentDecoderOutputCountIsChecked) {
  ScriptedRecurrentDecoder* decoder = AddRecurrentDecoder();
  decoder->extra_outputs = 1;
  std::vector<std::string> before(1), after(1);
  EXPECT_DEATH(
      TranslateSentencesWNMTV1(state_, nullptr, {"hund"}, {0}, &before, &after),
      "decode_outs.size\\(\\) == processed_inputs.size\\(\\)");
  EXPECT_DEATH(
      TranslateSentencesWNMTV1(state_, nullptr, {"hund"}, {1}, &before, &after),
      "sentence index 1");
}

// The text entry.

TEST_F(SentencesTest, SplitTextJoinsItsSentences) {
  ScriptedTranslator* translator = AddTranslator();
  Translated out = Translate("Der Hund schläft. Wo ist er?");
  EXPECT_TRUE(out.status.ok()) << out.status;
  EXPECT_EQ(out.translation, "NMT(Der Hund schläft.) NMT(Wo ist er?)");
  EXPECT_EQ(out.info.source(), offline::service::SOURCE_MULTIPLE_SENTENCES);

  out = Translate("Der Hund schläft. Wo ist er?", /*split=*/false);
  EXPECT_EQ(out.translation, "NMT(Der Hund schläft. Wo ist er?)");
  EXPECT_EQ(out.info.source(), offline::service::SOURCE_BRINDOW);
  EXPECT_EQ(translator->calls.size(), 2u);

  out = Translate("tag");
  EXPECT_EQ(out.translation, "day");
  EXPECT_EQ(out.info.source(), offline::service::SOURCE_STT);

  // What stands between the sentences is the text's own.
  out = Translate("Der Hund schläft.\nWo ist er?  Hier.\tJa.");
  EXPECT_EQ(out.translation,
            "NMT(Der Hund schläft.)\nNMT(Wo ist er?)  NMT(Hier.)\tNMT(Ja.)");
}

TEST_F(SentencesTest, ChineseScripts) {
  ScriptedTranslator* translator = AddTranslator();
  state_.c2c_converter.emplace();
  Translated out = Translate("東國", true, "zh-Hant", "en");
  ASSERT_EQ(translator->calls.size(), 1u);
  EXPECT_THAT(translator->calls[0].texts, ElementsAre("东国"));

  // Into traditional script: the transliteration sees simplified text.
  auto model = std::make_unique<RecordingTranslitModel>();
  RecordingTranslitModel* translit = model.get();
  state_.trg_translit_model = std::move(model);
  translator->scripted = std::vector<TranslationResult>(1);
  (*translator->scripted)[0].full_translation = "中国";
  out = Translate("hund", true, "de", "zh-Hant");
  EXPECT_EQ(out.translation, "中國");
  EXPECT_THAT(translit->words, ElementsAre("中国"));
  EXPECT_EQ(out.target_translit, "tr(中国)");
}

TEST_F(SentencesTest, SourceTransliterationFromTheModel) {
  AddTranslator();
  state_.src_translit_model = std::make_unique<RecordingTranslitModel>();
  const Translated out = Translate("Hund, Tag");
  EXPECT_EQ(out.source_translit, "tr(Hund) tr(,) tr(Tag)");
}

TEST_F(SentencesTest, TextEntryStatuses) {
  AddTranslator();
  Translated out = Translate("");
  EXPECT_TRUE(out.status.ok());
  EXPECT_EQ(out.translation, "");

  out = Translate("Hund \xC3(");
  EXPECT_THAT(out.status, StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_EQ(out.translation, "");

  // Nothing happens without a translation.
  EXPECT_TRUE(DoTranslate(state_, false, "de", "en", "hund", true, nullptr,
                          nullptr, nullptr, nullptr, nullptr)
                  .ok());

  MergedDictState empty;
  Translated echoed;
  echoed.status =
      DoTranslate(empty, false, "de", "en", "Hund", true, nullptr,
                  &echoed.translation, nullptr, &echoed.info, nullptr);
  EXPECT_THAT(echoed.status, StatusIs(absl::StatusCode::kInternal));
  EXPECT_EQ(echoed.translation, "Hund");
}

TEST_F(SentencesTest, DictionaryOnlyStateReportsUntranslatedSentences) {
  MergedDictState state;
  state.src_lang = "de";
  state.trg_lang = "en";
  state.src_language = L::GERMAN;
  state.trg_language = L::ENGLISH;
  state.dictionary =
      BilingualDictionary({{"hund", "dog", nlp_lex::HUMAN_QUALITY},
                           {"hund", "hound", nlp_lex::NOUN}});
  std::string translation;
  ExecutionInfo info;
  EXPECT_THAT(DoTranslate(state, false, "de", "en", "katze", true, nullptr,
                          &translation, nullptr, &info, nullptr),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  // Copied through and named, never dropped.
  EXPECT_EQ(translation, "katze");
  EXPECT_THAT(info.untranslated(), ElementsAre("katze"));
  EXPECT_EQ(info.source(), offline::service::SOURCE_DEFAULT);
  EXPECT_TRUE(info.has_source());

  Lexicon lexicon;
  EXPECT_TRUE(DoTranslate(state, false, "de", "en", "hund", true, nullptr,
                          &translation, nullptr, &info, &lexicon)
                  .ok());
  EXPECT_EQ(translation, "dog");
  EXPECT_EQ(info.source(), offline::service::SOURCE_STT);
  // The single-term answer is no sense of the lexicon.
  EXPECT_THAT(lexicon, ElementsAre(Pair("noun", "hound")));
}

TEST_F(SentencesTest, BatchSkipsMalformedTexts) {
  ScriptedTranslator* translator = AddTranslator();
  std::vector<std::string> outputs;
  EXPECT_THAT(
      DoTranslate(state_, DecoderWorkerOption(nullptr, false, 1), "de", "en",
                  true, {"Hund. Wo?", "\xFF", "tag", ""}, &outputs),
      StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr("Text 1")));
  EXPECT_THAT(outputs, ElementsAre("NMT(Hund.) NMT(Wo?)", "", "day", ""));
  ASSERT_EQ(translator->calls.size(), 1u);
  EXPECT_THAT(translator->calls[0].texts, ElementsAre("Hund.", "Wo?"));

  EXPECT_TRUE(DoTranslate(state_, DecoderWorkerOption(nullptr, false, 1), "de",
                          "en", false, {"Hund. Wo?", "tag"}, &outputs)
                  .ok());
  EXPECT_THAT(outputs, ElementsAre("NMT(Hund. Wo?)", "day"));
}

// Lexicon.

TEST_F(SentencesTest, LexiconFromTheMergedDictionary) {
  AddTranslator();
  Translated out = Translate("haus");
  EXPECT_THAT(out.lexicon,
              ElementsAre(Pair("noun", "house"), Pair("noun", "home"),
                          Pair("verb", "home")));
  // Two words list nothing; a record announcing five options adds nothing.
  EXPECT_THAT(Translate("haus haus").lexicon, IsEmpty());
  EXPECT_THAT(Translate("pferd").lexicon, IsEmpty());
  EXPECT_THAT(Translate("katze").lexicon, IsEmpty());
}

TEST_F(SentencesTest, LexiconFromTheBilingualDictionary) {
  AddTranslator();
  state_.dictionary =
      BilingualDictionary({{"hund", "dog", nlp_lex::HUMAN_QUALITY},
                           {"hund", "hound", nlp_lex::NOUN},
                           {"hund", "cur", nlp_lex::NOUN},
                           {"hund", "hunt", nlp_lex::VERB}});
  const Translated out = Translate("hund");
  EXPECT_THAT(out.lexicon,
              ElementsAre(Pair("noun", "hound"), Pair("noun", "cur"),
                          Pair("verb", "hunt")));
}

TEST(StripPosTest, Names) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"_pos_unknown_pos_", ""}, {"_pos_verb__", "verb"},
      {"_pos_noun_", "noun"},    {"abc", "abc"},
      {"abc__", "abc"},          {"_pos_", "_pos"},
      {"_pos", "_pos"}};
  for (const auto& [word, name] : cases)
    EXPECT_EQ(StripPos(word), name) << word;
}

TEST(NumericTransTest, Printing) {
  NumericTrans trans;
  trans.src_lang = "de";
  trans.trg_lang = "en";
  trans.raw_src = {3, 4};
  trans.candidates = {{{7}, 1.5f}, {{8, 9}, 0.25f}};
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  DumpNumericTransVec(file, "label", {trans});
  trans.PrintNumericOneLine(file);
  std::fclose(file);
  const std::string text(buffer, size);
  free(buffer);
  EXPECT_EQ(
      text,
      "DumpNumericTransVec\n"
      "SRCLANG { de } TRGLANG { en } RAWSRC { 3 4  } RAWTRG { 7  } "
      "COSTS { OFFLINE 1.500 }\n"
      "                      RAWTRG { 8 9  } COSTS { OFFLINE 0.250 }\n"
      "SRCLANG { de } TRGLANG { en } RAWSRC { 3 4  } RAWTRG { 7  } "
      "COSTS { OFFLINE 1.500 } || RAWTRG { 8 9  } COSTS { OFFLINE 0.250 }\n");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
