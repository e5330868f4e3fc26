// Building a translation state from writer-made packages, with doubles
// registered for the decoders, models and components that other libraries
// supply.
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/token_decoder_testing.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitting_testing.h"
#include "nlp/pagelight/decoder/decoder_options.pb.h"
#include "nlp/corvin/mt/ff_spec.pb.h"
#include "nlp/kelp/components/reordering/sort/mobile/reorder_model_testing.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/pagelight/nmt_decoder/recurrent_model_writer.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/writer/language_model_writer.h"
#include "nlp/pagelight/util/language_utils.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "service_messages/translate.pb.h"
#include "tools/bilingual_dictionary/dictionary_writer.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/dictionary/part_of_speech.pb.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"
#include "util/random/mt_random.h"
#include "util/task/status_matchers.h"

namespace translating::native_app::mergeddict {
namespace {

namespace engine_model = ::i18n_input::engine::hmm::engine_model_testing;
namespace hmm_testing = ::i18n_input::engine::hmm::decoder_testing;
using ::testing::Contains;
using ::testing::HasSubstr;
using writer::Segment;

// Options text: "<count>:<source>|<target>|<text-mode todo>".
absl::Status ParseTestOptions(absl::string_view data, DecoderOptions* out) {
  const size_t colon = data.find(':');
  size_t count = 0;
  if (colon == absl::string_view::npos ||
      !absl::SimpleAtoi(data.substr(0, colon), &count) ||
      data.size() - colon - 1 < count) {
    return absl::InvalidArgumentError("bad options");
  }
  std::vector<std::string> fields =
      absl::StrSplit(data.substr(colon + 1, count), '|');
  if (fields.size() != 3 || !LanguageFromCode(fields[0], &out->source_language) ||
      !LanguageFromCode(fields[1], &out->target_language)) {
    return absl::InvalidArgumentError("bad options");
  }
  DecoderModeOptions& text = out->mode_options[pagelight::TEXT];
  text.preproc_todo = fields[2];
  // What the real decoder needs to be built.
  text.pt_weight = -1;
  text.beamsize_cardinality = 100;
  text.beamsize_coverage = 100;
  return absl::OkStatus();
}

class FakeTranslit : public translit::api::TranslitModel {
 public:
  std::string GetTransliteration(const std::string& text) override {
    return text;
  }
};

void RegisterDoubles() {
  RegisterDecoderOptionsParser(ParseTestOptions);
}

// The front registered before any test stood a provider in; captured by the
// first SetUp.
const translit::api::TranslitModelProvider& RealTranslitProvider() {
  static const auto* const real = new translit::api::TranslitModelProvider(
      translit::api::GetTranslitModelProvider());
  return *real;
}

void ResetDoubles() {
  // The options parser is always linked: put the real one back.
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  // The decoder is always linked: put the real one back.
  RegisterPagelightDecoderFactory(&PagelightDecoder::Create);
  // The language model is always linked: put the real one back.
  RegisterOfflineLMApproxMapOpener(OpenApproxMapLanguageModel);
  // The recurrent decoder is always linked: put the real one back.
  corvin_nmt::RegisterOfflineBatchDecoderFactory(
      corvin_nmt::OfflineBatchDecoderEigen::Create);
  translit::api::RegisterTranslitModelProvider(RealTranslitProvider());
}

std::string OptionsText(absl::string_view source, absl::string_view target,
                        absl::string_view todo) {
  const std::string payload = absl::StrCat(source, "|", target, "|", todo);
  return payload;
}

// A serialised pagelight.DecoderOptions of the pair with one TEXT mode;
// `change` may spoil it.
std::string RealOptions(
    absl::string_view source, absl::string_view target, absl::string_view todo,
    const std::function<void(pagelight::DecoderModeOptions*)>& change = {}) {
  i18n::languages::Language source_language;
  i18n::languages::Language target_language;
  EXPECT_TRUE(LanguageFromCode(std::string(source), &source_language));
  EXPECT_TRUE(LanguageFromCode(std::string(target), &target_language));
  pagelight::DecoderOptions message;
  message.set_src_lang(source_language);
  message.set_trg_lang(target_language);
  pagelight::DecoderModeOptions* text = message.add_mode_options();
  text->set_mode(pagelight::TEXT);
  text->set_preproc_todo(std::string(todo));
  text->set_pt_weight(-1);
  text->set_beamsize_cardinality(100);
  text->set_beamsize_coverage(100);
  if (change) change(text);
  return message.SerializeAsString();
}

Segment Must(absl::StatusOr<Segment> segment) {
  EXPECT_TRUE(segment.ok()) << segment.status();
  return segment.ok() ? *segment : Segment();
}

// A Latin-1 package whose side A word i (UTF-8) translates into side B
// word i (ordinary cost, no cost map), led by `first` and followed by
// `last`.
std::vector<Segment> WordForWordPackage(const std::vector<std::string>& side_a,
                                        const std::vector<std::string>& side_b,
                                        const std::vector<Segment>& first,
                                        const std::vector<Segment>& last) {
  std::vector<Segment> segments = first;
  EXPECT_EQ(side_a.size(), side_b.size());
  if (side_a.size() != side_b.size()) return segments;
  const EncodingSegment latin = writer::LatinOneByteEncoding();
  std::vector<std::string> records_a, records_b;
  for (size_t i = 0; i < side_a.size(); ++i) {
    records_a.push_back(UTF8ToInternal(latin, side_a[i]));
    records_b.push_back(UTF8ToInternal(latin, side_b[i]));
  }
  auto a = writer::WordBody(kSegSharedWordsLangA, 2, latin, records_a);
  auto b = writer::WordBody(kSegSharedWordsLangB, 2, latin, records_b);
  EXPECT_TRUE(a.ok() && b.ok());
  if (!a.ok() || !b.ok()) return segments;
  std::vector<uint32_t> references(a->nextnum, 0);
  for (size_t i = 0; i < side_a.size(); ++i) {
    references[a->numbers.at(records_a[i])] =
        writer::TargetReference(b->numbers.at(records_b[i]), 8);
  }
  segments.push_back(Must(writer::EncodingBody(latin)));
  segments.push_back(a->segment);
  segments.push_back(Must(
      writer::TranslatesBody(kSegTranslatesLangA, 0, references, 23, 9)));
  segments.push_back(b->segment);
  segments.insert(segments.end(), last.begin(), last.end());
  return segments;
}

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RealTranslitProvider();
    RegisterDoubles();
    dir_ = ::testing::TempDir() + "build_XXXXXX";
    ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
  }
  void TearDown() override { ResetDoubles(); }

  // Sets the state up for the pair from the package directory and builds it
  // over one file of the basic segments followed by `extra` (or preceded,
  // for models that must start 8-aligned right after the header).
  bool Build(const std::vector<Segment>& extra, std::string src = "de",
             std::string trg = "en", bool extra_first = false) {
    std::vector<Segment> segments = BasicSegments();
    segments.insert(extra_first ? segments.begin() : segments.end(),
                    extra.begin(), extra.end());
    return BuildFile(segments, "de", "en", src, trg);
  }

  // Sets the state up for the pair and builds it over one file of exactly
  // `segments`, written for the sides `lang_a` and `lang_b`.
  bool BuildFile(const std::vector<Segment>& segments,
                 absl::string_view lang_a, absl::string_view lang_b,
                 const std::string& src, const std::string& trg) {
    files_.Add(DictionaryFile(lang_a, lang_b, segments));
    InitMergedDict(src, trg, stt_path_, "", stt_path_, "", "", dir_, &state_);
    state_.fallback_to_pb_path = "";
    state_.files = {files_.areas().back()};
    return InitAndCrosscheckLoadedDict(&state_);
  }

  struct Translated {
    absl::Status status;
    std::string translation;
    std::string target_transliteration;
    offline::service::ExecutionInfo info;
  };
  // The whole call of the state on `text`, with both transliterations.
  Translated Translate(const std::string& text, absl::string_view source,
                       absl::string_view target) {
    Translated out;
    std::string source_transliteration;
    Lexicon lexicon;
    out.status = DoTranslate(state_, false, source, target, text, true,
                             &source_transliteration, &out.translation,
                             &out.target_transliteration, &out.info, &lexicon);
    return out;
  }

  // The phrase path's translation of `text`, before post-processing.
  std::string TranslatedByPhrases(absl::string_view text) {
    const std::vector<absl::string_view> sentences = {text};
    std::vector<std::string> before(1), after(1);
    TranslateSentencesPB(state_, DecoderWorkerOption(nullptr, false, 1),
                         sentences, {0}, &before, &after);
    return before[0];
  }

  bool Logged(absl::string_view text) const {
    for (const std::string& message : log_.Messages()) {
      if (absl::StrContains(message, text)) return true;
    }
    return false;
  }

  absl::CaptureLogSink log_;
  std::string dir_;
  std::string stt_path_;
  writer::DictionaryFiles files_;
  MergedDictState state_;
};

TEST_F(BuildTest, BasicPackageBuildsWithoutOptionalParts) {
  ASSERT_TRUE(Build({}));
  EXPECT_EQ(state_.src_language, i18n::languages::GERMAN);
  EXPECT_EQ(state_.trg_language, i18n::languages::ENGLISH);
  EXPECT_NE(state_.preprocessor, nullptr);
  EXPECT_FALSE(state_.is_pbmt_supported);
  EXPECT_EQ(state_.decoders[0], nullptr);
  EXPECT_EQ(state_.offline_translator, nullptr);
  EXPECT_EQ(state_.nmt_decoder, nullptr);
  EXPECT_EQ(state_.src_word_segments.size(), 1u);
  EXPECT_EQ(state_.trg_segments.size(), 1u);
  EXPECT_FALSE(state_.c2c_converter.has_value());
  // A package without a neural model is complete: nothing says otherwise
  // at warning or error level.
  EXPECT_TRUE(Logged("stashbox file uri map is empty."));
  for (const absl::CaptureLogSink::Line& line : log_.Lines()) {
    EXPECT_LT(line.severity, absl::LogSeverity::kWarning) << line.message;
  }
}

TEST_F(BuildTest, SecondEncodingIsTheSourceOneInDirectionOne) {
  EncodingSegment first = writer::LatinOneByteEncoding();
  first.dictFlags = 1;
  EncodingSegment second = writer::LatinOneByteEncoding();
  second.dictFlags = 6;
  std::vector<Segment> extra = {Must(writer::EncodingBody(first)),
                                Must(writer::EncodingBody(second))};
  ASSERT_TRUE(Build(extra, "en", "de"));
  EXPECT_EQ(state_.direction, 1u);
  EXPECT_EQ(state_.dict_flags, 2u);
  EXPECT_NE(state_.src_encoding, state_.trg_encoding);
  EXPECT_EQ(state_.src_encoding->dictFlags, 6u);
}

TEST_F(BuildTest, UpdatePatchesTheTranslatesSegment) {
  auto old_trans = Must(writer::TranslatesBody(kSegTranslatesLangA, 1,
                                               {writer::TargetReference(1, 8)},
                                               23, 9));
  auto new_trans = Must(writer::TranslatesBody(
      kSegTranslatesLangA, 1, {writer::TargetReference(5, 16)}, 23, 9));
  auto update = Must(writer::UpdateBody(kSegUpdateLangA, old_trans, new_trans));
  ASSERT_TRUE(Build({old_trans, update}));
  ASSERT_NE(state_.patched_translates, nullptr);
  EXPECT_EQ(GetTransTarget(state_, 1), writer::TargetReference(5, 16));
}

TEST_F(BuildTest, UpdateIgnoredBesideTwoTranslatesOrWhenShorter) {
  auto trans = Must(writer::TranslatesBody(kSegTranslatesLangA, 1,
                                           {writer::TargetReference(1, 8)},
                                           23, 9));
  auto other = Must(writer::TranslatesBody(kSegTranslatesLangA, 1,
                                           {writer::TargetReference(5, 16)},
                                           23, 9));
  auto update = Must(writer::UpdateBody(kSegUpdateLangA, trans, other));
  ASSERT_TRUE(Build({trans, trans, update}));
  EXPECT_EQ(state_.patched_translates, nullptr);

  auto longer = Must(writer::TranslatesBody(
      kSegTranslatesLangA, 1,
      std::vector<uint32_t>(40, writer::TargetReference(1, 8)), 23, 9));
  MergedDictState state;
  files_.Add(DictionaryFile("de", "en", [&] {
    std::vector<Segment> s = BasicSegments();
    s.push_back(longer);
    s.push_back(update);  // shorter than `longer`
    return s;
  }()));
  InitMergedDict("de", "en", "", "", "", "", "", dir_, &state);
  state.files = {files_.areas().back()};
  ASSERT_TRUE(InitAndCrosscheckLoadedDict(&state));
  EXPECT_EQ(state.patched_translates, nullptr);
  EXPECT_EQ(GetTransTarget(state, 1), writer::TargetReference(1, 8));

  // Data that would run past the update's own end.
  Segment past = update;
  const uint32_t length = past.length();
  std::memcpy(&(*past.mutable_bytes())[36], &length, 4);
  past.Reseal();
  MergedDictState third;
  files_.Add(DictionaryFile("de", "en", [&] {
    std::vector<Segment> s = BasicSegments();
    s.push_back(trans);
    s.push_back(past);
    return s;
  }()));
  InitMergedDict("de", "en", "", "", "", "", "", dir_, &third);
  third.files = {files_.areas().back()};
  ASSERT_TRUE(InitAndCrosscheckLoadedDict(&third));
  EXPECT_EQ(third.patched_translates, nullptr);
}

// The haus/tür compound model as a segment can carry it: led by an unknown
// field, which keeps the segment's number range (bytes 24 to 31) ascending
// and which the parser skips.
std::string SegmentableCompoundModel(const nlp::CompoundVocabularies& model) {
  return std::string("\x7a\x14") + std::string(20, '\x7f') +
         model.SerializePartialAsString();
}

std::string SegmentableHausTuerModel() {
  return SegmentableCompoundModel(HausTuerModel());
}

TEST_F(BuildTest, CompoundSplitterModelGoesIntoTheSpecification) {
  absl::SetVLogLevel("mergeddictstate", 1);
  const std::string model = SegmentableHausTuerModel();
  ASSERT_TRUE(Build({Must(writer::CompoundSplitterBody(
      kSegCompoundSplitterModelA, writer::CompoundSplitterText(model)))}));
  absl::SetVLogLevel("mergeddictstate", 0);
  EXPECT_EQ(state_.compound_splitter_size, model.size());
  EXPECT_TRUE(Logged(absl::StrCat(
      "PreprocDecompounder/decomp_src:model_spec=#BINDATA#", model.size(),
      ":", model, ",")));
  ASSERT_NE(state_.preprocessor, nullptr);
  // The real component splits with it.
  nlp::ExtendedPreprocOptions options(i18n::languages::GERMAN);
  std::vector<nlp::Segment> segments;
  ASSERT_OK(state_.preprocessor->PreprocessUsingText(
      options, "decomp_src", "Haust\u00fcr", &segments));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(nlp::PreprocUtilities::GetSurfaceText(segments), "Haus T\u00fcr");
}

TEST_F(BuildTest, CompoundSplitterModelThatDoesNotParseFailsTheBuild) {
  // A vocabulary without its word lengths, which the splitter needs.
  nlp::CompoundVocabularies incomplete = HausTuerModel();
  incomplete.mutable_vocabulary(0)->clear_maximal_word_length();
  const std::string models[] = {std::string(24, '\x7f'),
                                SegmentableCompoundModel(incomplete)};
  for (const std::string& model : models) {
    log_.Clear();
    EXPECT_FALSE(Build({Must(writer::CompoundSplitterBody(
        kSegCompoundSplitterModelA, writer::CompoundSplitterText(model)))}));
    EXPECT_TRUE(Logged("Failed to parse compound vocabularies protocol buffer"));
    EXPECT_TRUE(Logged("FAIL compound splitter model check not OK."));
  }
}

TEST_F(BuildTest, CompoundsTranslatePartByPartThroughThePhrasePath) {
  const std::string model = SegmentableHausTuerModel();
  const auto package = [&](absl::string_view todo) {
    // German nouns are keyed as German writes them: a capitalised word
    // with entries only in lower case reads as a name.
    return WordForWordPackage(
        {"Haus", "T\u00fcr"}, {"house", "door"}, {},
        {Must(writer::CompoundSplitterBody(kSegCompoundSplitterModelA,
                                           writer::CompoundSplitterText(model))),
         Must(writer::DecoderOptionsBody(kSegDecoderOptionsLangA,
                                         RealOptions("de", "en", todo), 1, 1))});
  };
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  ASSERT_TRUE(BuildFile(package("upp:decomp_src"), "de", "en", "de", "en"));
  EXPECT_EQ(TranslatedByPhrases("Haust\u00fcr"), "house door");
  // Without the decompounder in the to-do list the compound is unknown.
  ASSERT_TRUE(BuildFile(package("upp"), "de", "en", "de", "en"));
  EXPECT_EQ(TranslatedByPhrases("Haust\u00fcr"), "Haust\u00fcr");
}

TEST_F(BuildTest, BadCompoundSplitterSizesGiveNoDecompounder) {
  struct Case {
    std::string body;
    std::string log;
  };
  const Case cases[] = {
      {"length=zz:0123456789ab", "Failed to parse compound splitter model size"},
      {"size=12:0123456789ab", "Failed to load compound splitter model"},
      {"length=99:0123456789ab", "exceeds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    log_.Clear();
    absl::SetVLogLevel("mergeddictstate", 1);
    MergedDictState state;
    files_.Add(DictionaryFile("de", "en", [&] {
      std::vector<Segment> s = BasicSegments();
      s.push_back(Must(writer::CompoundSplitterBody(kSegCompoundSplitterModelA,
                                                    c.body)));
      return s;
    }()));
    InitMergedDict("de", "en", "", "", "", "", "", dir_, &state);
    state.files = {files_.areas().back()};
    EXPECT_TRUE(InitAndCrosscheckLoadedDict(&state));
    EXPECT_EQ(state.compound_splitter_size, 0u);
    absl::SetVLogLevel("mergeddictstate", 0);
    EXPECT_FALSE(Logged("PreprocDecompounder/"));
    EXPECT_TRUE(Logged(c.log));
  }
}

// The options path runs through the real parser over real segments.
TEST_F(BuildTest, DecoderOptionsVersionOneZeroRenamesUpp) {
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  const std::string options = RealOptions("de", "en", "upp:lc:upp:uppx");
  ASSERT_TRUE(Build({Must(writer::DecoderOptionsBody(kSegDecoderOptionsLangA,
                                                     options, 1, 0))}));
  EXPECT_TRUE(state_.is_pbmt_supported);
  EXPECT_EQ(state_.decoder_options.mode_options[pagelight::TEXT].preproc_todo,
            "upp_noseg:lc:upp_noseg:uppx");
  for (const auto& decoder : state_.decoders) EXPECT_NE(decoder, nullptr);
}

TEST_F(BuildTest, DecoderOptionsOfAnUnknownVersionAreKept) {
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  const std::string options = RealOptions("de", "en", "upp");
  ASSERT_TRUE(Build({Must(writer::DecoderOptionsBody(kSegDecoderOptionsLangA,
                                                     options, 1, 2))}));
  EXPECT_TRUE(Logged("Invalid decoder options version."));
  EXPECT_EQ(state_.decoder_options.mode_options[pagelight::TEXT].preproc_todo,
            "upp");
}

TEST_F(BuildTest, DecoderOptionsReachTheParserWithinTheirCount) {
  // Records what it was given.
  std::vector<std::string> seen;
  RegisterDecoderOptionsParser([&seen](absl::string_view data,
                                       DecoderOptions* out) {
    seen.emplace_back(data);
    return ParseTestOptions(data, out);
  });
  // The writer pads "9:de|en|upp" with a zero byte to a multiple of 4.
  ASSERT_TRUE(Build({Must(writer::DecoderOptionsBody(
      kSegDecoderOptionsLangA, OptionsText("de", "en", "upp"), 1, 1))}));
  EXPECT_THAT(seen, ::testing::ElementsAre("9:de|en|upp"));

  for (const std::string body :
       {"99:de|en|upp", ":de|en|upp", "x9:de|en|upp", "-9:de|en|upp",
        "de|en|upp", "99999999999999999999:de|en|upp"}) {
    SCOPED_TRACE(body);
    seen.clear();
    log_.Clear();
    auto options = writer::SegmentWriter::Long(
        {kSegDecoderOptionsLangA, 1, 1, 0, 0});
    options.Append(body);
    MergedDictState state;
    files_.Add(DictionaryFile("de", "en", [&] {
      std::vector<Segment> s = BasicSegments();
      s.push_back(Must(options.Finish()));
      return s;
    }()));
    InitMergedDict("de", "en", "", "", "", "", "", dir_, &state);
    state.files = {files_.areas().back()};
    EXPECT_FALSE(InitAndCrosscheckLoadedDict(&state));
    EXPECT_TRUE(Logged("FAIL decoder options data not OK."));
    EXPECT_TRUE(seen.empty());
  }
}

TEST_F(BuildTest, DecoderOptionsForAnotherPairFail) {
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  const std::string options = RealOptions("fr", "en", "upp");
  EXPECT_FALSE(Build({Must(writer::DecoderOptionsBody(kSegDecoderOptionsLangA,
                                                      options, 1, 1))}));
  EXPECT_TRUE(Logged("FAIL decoder options src lang not OK."));
  EXPECT_TRUE(Logged("Decoder options check failed."));
}

// A small writer-made language model written with the padding factor of
// its segment version (1 for 1.0, 8 for 1.1).
std::string WrittenLanguageModel(int padding_factor,
                                 const std::string& fingerprinting_function =
                                     "Thumbprint") {
  nlp::LanguageModelOptions options;
  options.padding_factor = padding_factor;
  options.fingerprinting_function = fingerprinting_function;
  MTRandom rnd(1);
  absl::StatusOr<std::string> model = nlp::WriteLanguageModel(
      {{{5}, 1.0f}, {{6}, 2.0f}, {{5, 6}, 3.0f}}, options, &rnd);
  EXPECT_TRUE(model.ok()) << model.status();
  return model.ok() ? *model : "";
}

TEST_F(BuildTest, LanguageModelChecks) {
  struct Case {
    const char* name;
    uint8_t minor;
    std::string model;
    uint32_t padding;
    bool built;
    std::string log;
  };
  // The segment holds the model and `padding` unread bytes after it.
  const Case cases[] = {
      {"unknown version", 2, WrittenLanguageModel(8), 0, false,
       "Invalid trg lm version number."},
      {"16 bytes left", 1, WrittenLanguageModel(8), 16, false,
       "FAIL lm size not OK."},
      {"8 bytes left", 1, WrittenLanguageModel(8), 8, true, ""},
      {"version 1.1", 1, WrittenLanguageModel(8), 0, true, ""},
      {"version 1.0", 0, WrittenLanguageModel(1), 0, true, ""},
      {"another fingerprint", 1, WrittenLanguageModel(8, "Fingerprint2011"),
       0, false, "FAIL lm fingerprinting function not OK."},
      {"broken", 0, "broken", 2, false, "FAIL lm data not OK."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    MergedDictState state;
    std::vector<Segment> s = {Must(writer::LanguageModelBody(
        kSegTargetLangModelLangB, c.model, 1, c.minor, c.padding))};
    const std::vector<Segment> basic = BasicSegments();
    s.insert(s.end(), basic.begin(), basic.end());
    files_.Add(DictionaryFile("de", "en", s));
    InitMergedDict("de", "en", "", "", "", "", "", dir_, &state);
    state.files = {files_.areas().back()};
    EXPECT_EQ(InitAndCrosscheckLoadedDict(&state), c.built);
    if (!c.built) {
      EXPECT_TRUE(Logged(c.log));
      EXPECT_TRUE(Logged("LM check failed."));
    } else {
      ASSERT_NE(state.lm, nullptr);
      EXPECT_EQ(state.lm->GetVocabFingerprintingName(), "Thumbprint");
      const uint32_t ids[] = {5, 6};
      int nfound = 0;
      float score = 0;
      EXPECT_TRUE(state.lm->LookupWithBackoff(ids, 2, &nfound, &score));
      EXPECT_EQ(nfound, 2);
      EXPECT_NEAR(score, 3.0f, 0.05f);
    }
  }
}

TEST_F(BuildTest, MissingLibrariesFailTheBuildNamingThem) {
  ResetDoubles();
  RegisterDecoderOptionsParser(nullptr);  // TearDown puts the real one back
  EXPECT_FALSE(Build({Must(writer::DecoderOptionsBody(
      kSegDecoderOptionsLangA, OptionsText("de", "en", "upp"), 1, 1))}));
  EXPECT_TRUE(Logged("no phrase-based decoder options parser is registered"));

  RegisterDecoderOptionsParser(ParseTestOptions);
  MergedDictState state;
  files_.Add(DictionaryFile("de", "en", [&] {
    std::vector<Segment> s = BasicSegments();
    s.push_back(Must(writer::DecoderOptionsBody(
        kSegDecoderOptionsLangA, OptionsText("de", "en", "upp"), 1, 1)));
    return s;
  }()));
  InitMergedDict("de", "en", "", "", "", "", "", dir_, &state);
  state.files = {files_.areas().back()};
  RegisterPagelightDecoderFactory(nullptr);  // TearDown puts the real one back
  EXPECT_FALSE(InitAndCrosscheckLoadedDict(&state));
  EXPECT_TRUE(Logged("no phrase-based decoder is registered"));
}

TEST_F(BuildTest, RealDecodersOverOptionsAndModel) {
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  const std::string options =
      RealOptions("de", "en", "upp", [](pagelight::DecoderModeOptions* text) {
        for (float weight : {-1.0f, -0.4f, -5.0f}) text->add_lm_weight(weight);
        text->set_ngram_order(3);
      });
  ASSERT_TRUE(Build({Must(writer::LanguageModelBody(kSegTargetLangModelLangB,
                                                    WrittenLanguageModel(8),
                                                    1, 1, 0)),
                     Must(writer::DecoderOptionsBody(kSegDecoderOptionsLangA,
                                                     options, 1, 1))},
                    "de", "en", /*extra_first=*/true));
  ASSERT_NE(state_.decoder_options.lm, nullptr);
  for (const auto& decoder : state_.decoders) {
    ASSERT_NE(decoder, nullptr);
    ASSERT_EQ(decoder->feature_messages().size(), 3u);
    EXPECT_EQ(decoder->feature_messages()[2].name(), "OFFLINE_LM");
  }
}

TEST_F(BuildTest, BadDecoderDataFailsTheBuild) {
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  struct Case {
    const char* name;
    std::function<void(pagelight::DecoderModeOptions*)> change;
    const char* log;
  };
  const Case cases[] = {
      {"beam size 0",
       [](pagelight::DecoderModeOptions* text) {
         text->set_beamsize_cardinality(0);
       },
       "0 < config.beamsize_cardinality()"},
      {"two lm weights",
       [](pagelight::DecoderModeOptions* text) {
         text->add_lm_weight(-1);
         text->add_lm_weight(-1);
         text->set_ngram_order(3);
       },
       "ff_pb.weights_size() == ff.value_size"},
      {"ngram order 0",
       [](pagelight::DecoderModeOptions* text) {
         for (float weight : {-1.0f, -0.4f, -5.0f}) text->add_lm_weight(weight);
         text->set_ngram_order(0);
       },
       "ngram_order 0 is outside 1 to the model's maxorder 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    EXPECT_FALSE(Build(
        {Must(writer::LanguageModelBody(kSegTargetLangModelLangB,
                                        WrittenLanguageModel(8), 1, 1, 0)),
         Must(writer::DecoderOptionsBody(
             kSegDecoderOptionsLangA, RealOptions("de", "en", "upp", c.change),
             1, 1))},
        "de", "en", /*extra_first=*/true));
    EXPECT_TRUE(Logged("FAIL to create a phrase-based decoder"));
    EXPECT_TRUE(Logged(c.log));
  }
}

TEST_F(BuildTest, LanguageModelWithoutItsLibraryFails) {
  RegisterOfflineLMApproxMapOpener(nullptr);  // TearDown puts it back
  EXPECT_FALSE(Build({Must(writer::LanguageModelBody(
                         kSegTargetLangModelLangB, WrittenLanguageModel(1), 1,
                         0, 0))},
                     "de", "en", /*extra_first=*/true));
  EXPECT_TRUE(Logged("no language model is registered"));
  EXPECT_TRUE(Logged("LM check failed."));
}

// A reorder model must start 8-aligned: its segment comes first.
std::vector<Segment> ReorderPackage(absl::string_view model,
                                    absl::string_view todo) {
  return WordForWordPackage(
      {"a", "b", "c"}, {"x", "y", "z"},
      {Must(writer::ModelBlobBody(kSegReorderModelLangA, model))},
      {Must(writer::DecoderOptionsBody(kSegDecoderOptionsLangA,
                                       RealOptions("en", "fr", todo), 1, 1))});
}

TEST_F(BuildTest, ReorderedSourceTranslatesThroughThePhrasePath) {
  namespace reorder = nlp_kelp::mobile::reorder_model_testing;
  const std::string model =
      reorder::WriteBiasOnlyReorderModel(reorder::SwapPreferringBias());
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  ASSERT_TRUE(BuildFile(ReorderPackage(model, "upp:reorder_mobile_sort_enfr"),
                        "en", "fr", "en", "fr"));
  EXPECT_EQ(TranslatedByPhrases("a b c"), "z y x");
  // The reorderer runs only when the to-do list names it.
  ASSERT_TRUE(
      BuildFile(ReorderPackage(model, "upp"), "en", "fr", "en", "fr"));
  EXPECT_EQ(TranslatedByPhrases("a b c"), "x y z");
}

TEST_F(BuildTest, ReorderModelThatDoesNotLoadKeepsTheSourceOrder) {
  // A model-content error: the package loads, the reorderer is invalid
  // (one error line) and gives the source order.
  RegisterDecoderOptionsParser(ParseDecoderOptionsSegment);
  ASSERT_TRUE(BuildFile(ReorderPackage(std::string(16, 'r'),
                                       "upp:reorder_mobile_sort_enfr"),
                        "en", "fr", "en", "fr"));
  EXPECT_TRUE(
      Logged("invalid SortReordering object: maybe corrupted model bytes"));
  EXPECT_EQ(TranslatedByPhrases("a b c"), "x y z");
}

TEST_F(BuildTest, NeuralGraphNeedsItsCompanions) {
  EXPECT_FALSE(Build({Must(writer::ModelBlobBody(kSegNMTGraphLangA, "graph"))}));
  EXPECT_TRUE(Logged("mergeddictstate->src_wpm_model_data"));

  log_.Clear();
  MergedDictState state;
  files_.Add(DictionaryFile("de", "en", [&] {
    std::vector<Segment> s = BasicSegments();
    s.push_back(Must(writer::ModelBlobBody(kSegNMTGraphLangA, "graph")));
    s.push_back(Must(writer::ModelBlobBody(kSegSrcWPMModelLangA, "\xFF\xFF")));
    return s;
  }()));
  InitMergedDict("de", "en", "", "", "", "", "", dir_, &state);
  state.files = {files_.areas().back()};
  EXPECT_FALSE(InitAndCrosscheckLoadedDict(&state));
  EXPECT_TRUE(Logged("Failed to create the preprocessor"));
}

// A graph for the real recurrent decoder that copies the sentence's last
// word.
std::string CopyLastWordGraph() {
  return corvin_nmt::RecurrentModelWriter::CopyLastWord(4, 2, 1).Serialize();
}

// The segments of a built-in neural model over `graph`.
std::vector<Segment> NeuralModelSegments(const std::string& graph) {
  const std::string vocab = corvin_nmt::RecurrentModelWriter::VocabText(
      {"<s>", "</s>", "<unk>", "hund"});
  nlp::NMTDecoderOptions options =
      corvin_nmt::RecurrentModelWriter::CopyLastWord(4, 2, 1).Options();
  options.set_source_language(i18n::languages::GERMAN);
  options.set_preproc_todo("upp");
  // The word-piece model must be there; the to-do list leaves it unused.
  nlp::WordPieceModelBuilder pieces;
  pieces.Basics({"\xE2\x96\x81", "\xE2\x96\x85", "h", "a", "u", "s"});
  return {
      Must(writer::ModelBlobBody(kSegSrcWPMModelLangA, pieces.Serialized())),
      Must(writer::ModelBlobBody(kSegSrcWPMVocabLangA, vocab)),
      Must(writer::ModelBlobBody(kSegTrgWPMVocabLangA, vocab)),
      Must(writer::ModelBlobBody(kSegNMTDecOptionsLangA,
                                 options.SerializeAsString())),
      Must(writer::ModelBlobBody(kSegNMTGraphLangA, graph))};
}

TEST_F(BuildTest, BuiltInNeuralDecoderOverSegmentViews) {
  const std::string graph = CopyLastWordGraph();
  ASSERT_TRUE(Build(NeuralModelSegments(graph)));
  ASSERT_NE(state_.nmt_decoder, nullptr);
  EXPECT_EQ(state_.offline_translator, nullptr);
  const Translated out = Translate("katze", "de", "en");
  EXPECT_TRUE(out.status.ok()) << out.status;
  EXPECT_EQ(out.translation, "katze");
  EXPECT_EQ(out.info.source(), offline::service::SOURCE_OSSEL);

  // A truncated model fails the build with the decoder's reason.
  log_.Clear();
  EXPECT_FALSE(
      Build(NeuralModelSegments(graph.substr(0, graph.size() - 16))));
  EXPECT_TRUE(Logged("FAIL to create the NMT decoder: INVALID_ARGUMENT: "
                     "ReadGraphDataBlock(current_address, remain_size, "
                     "&softmax_b_min"));
}

// A failed rebuild must not leave the state reading the previous package,
// whose bytes its owner may already have dropped.
TEST_F(BuildTest, AFailedRebuildKeepsNothingOfTheOldPackage) {
  const std::string graph = CopyLastWordGraph();
  const std::string broken = DictionaryFile("de", "en", BasicSegments());
  struct Case {
    const char* what;
    std::function<bool()> rebuild;
  };
  const Case cases[] = {
      {"truncated neural model",
       [&] {
         return Build(NeuralModelSegments(graph.substr(0, graph.size() - 16)));
       }},
      {"file failing its checks",
       [&] {
         files_.Add(broken.substr(0, broken.size() - 8));
         InitMergedDict("de", "en", "", "", "", "", "", dir_, &state_);
         state_.files = {files_.areas().back()};
         return InitAndCrosscheckLoadedDict(&state_);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Build(NeuralModelSegments(graph)));
    ASSERT_NE(state_.nmt_decoder, nullptr);
    const MemoryArea old = files_.areas().back();
    const auto reads_old = [&](const void* view) {
      const auto* byte = static_cast<const uint8_t*>(view);
      return byte >= old.data && byte < old.data + old.length;
    };
    ASSERT_FALSE(c.rebuild());
    EXPECT_EQ(state_.nmt_decoder, nullptr);
    std::vector<const void*> views = {
        state_.src_encoding,      state_.trg_encoding,
        state_.cost_map,          state_.lm_data,
        state_.src_wpm_model_data, state_.src_wpm_vocab_data,
        state_.trg_wpm_vocab_data, state_.nmt_decoder_options_data,
        state_.nmt_graph_data,    state_.reorder_model_data,
        state_.compound_splitter_data, state_.decoder_options_data};
    for (const auto* list :
         {&state_.src_word_segments, &state_.trg_segments,
          &state_.translates_segments}) {
      views.insert(views.end(), list->begin(), list->end());
    }
    for (const SegmentArea& area : state_.segments) views.push_back(area.data);
    for (const MemoryArea& file : state_.files) views.push_back(file.data);
    for (const void* view : views) EXPECT_FALSE(reads_old(view));
  }
}

TEST_F(BuildTest, ChineseCreatesTheConverter) {
  const std::string chinese = pagelight::GetDLCNameForPageLightLang("zh-Hant");
  files_.Add(DictionaryFile("en", "zh", BasicSegments()));
  for (const auto& [src, trg] : {std::pair<std::string, std::string>{chinese, "en"},
                                 {"en", chinese}}) {
    MergedDictState state;
    PackageFileInfo none;
    InitMergedDict(src, trg, PackageFileInfo{dir_, {}}, none, none, none, none,
                   "", "", "", "", &state);
    state.files = {files_.areas().back()};
    ASSERT_TRUE(InitAndCrosscheckLoadedDict(&state));
    EXPECT_TRUE(state.c2c_converter.has_value());
  }
}

TEST_F(BuildTest, BrokenFilesFailTheFileCheck) {
  const std::string file = DictionaryFile("de", "en", BasicSegments());
  writer::DictionaryFiles files;
  files.Add(file.substr(0, 20));
  files.Add(file);
  for (std::vector<MemoryArea> list :
       {std::vector<MemoryArea>{MemoryArea{nullptr, 0}}, files.areas()}) {
    MergedDictState state;
    InitMergedDict("de", "en", "", "", "", "", "", dir_, &state);
    state.files = list;
    EXPECT_FALSE(InitAndCrosscheckLoadedDict(&state));
    EXPECT_TRUE(Logged("File check failed."));
  }
}

TEST_F(BuildTest, UnsafeOrUnknownCodesFail) {
  EXPECT_FALSE(Build({}, "../x", "en"));
  EXPECT_TRUE(Logged("FAIL LoadedDict wrong srccode."));
  log_.Clear();
  EXPECT_FALSE(Build({}, "de", "a/b"));
  EXPECT_TRUE(Logged("FAIL LoadedDict wrong targcode."));
}

TEST_F(BuildTest, FilesOfAnotherPairFail) {
  // German-English files set up as English-French, and as German-French.
  EXPECT_FALSE(Build({}, "en", "fr"));
  EXPECT_TRUE(Logged("FAIL LoadedDict files hold de_en, not en_fr."));
  EXPECT_FALSE(Build({}, "fr", "de"));
  EXPECT_TRUE(Logged("FAIL LoadedDict files hold de_en, not de_fr."));
}

TEST_F(BuildTest, TransliterationModelsFromTheProvider) {
  translit::api::TranslitModelProvider provider;
  provider.is_language_supported = [](const std::string& language) {
    return language == "de";
  };
  provider.is_model_files_needed = [](const std::string&) { return false; };
  provider.create_from_directory =
      [](const std::string&, const std::string&, const std::string&)
      -> absl::StatusOr<std::unique_ptr<translit::api::TranslitModel>> {
    return std::make_unique<FakeTranslit>();
  };
  translit::api::RegisterTranslitModelProvider(provider);
  ASSERT_TRUE(Build({}));
  EXPECT_NE(state_.src_translit_model, nullptr);
  EXPECT_EQ(state_.trg_translit_model, nullptr);
}

// A Korean package's romanisation of its translations: its input-engine
// model answers when the engine can decode (a token decoder is registered
// under the name the model's setting gives, here the test's own), and
// otherwise the package's own romanisation of the target words does.
TEST_F(BuildTest, KoreanRomanisationFromTheEngineOnlyWhenItCanDecode) {
  const EncodingSegment latin = writer::LatinOneByteEncoding();
  auto a = writer::WordBody(kSegSharedWordsLangA, 2, latin, {"tag"});
  auto b = writer::WordBody(kSegSharedWordsLangB, 2, latin, {"ab"});
  ASSERT_TRUE(a.ok() && b.ok());
  std::vector<uint32_t> references(a->nextnum, 0);
  references[a->numbers.at("tag")] =
      writer::TargetReference(b->numbers.at("ab"), kNoCost);
  const std::vector<std::string> romanised = {"ROM"};
  auto numbered =
      writer::TranslitBody(kSegTransliterationLangB, 2, romanised, {});
  ASSERT_TRUE(numbered.ok());
  std::vector<uint32_t> table(b->nextnum, 0);
  table[b->numbers.at("ab")] = numbered->numbers.at("ROM");
  auto translit =
      writer::TranslitBody(kSegTransliterationLangB, 2, romanised, table);
  ASSERT_TRUE(translit.ok());
  const std::vector<Segment> segments = {
      Must(writer::EncodingBody(latin)), a->segment,
      Must(writer::TranslatesBody(kSegTranslatesLangA, 0, references, 23, 9)),
      b->segment, translit->segment};

  const std::string model_directory = dir_ + "/translit_ko";
  ASSERT_EQ(mkdir(model_directory.c_str(), 0755), 0);
  const struct {
    const char* token_decoder;  // "": the product's, which is not registered
    bool engine;
    const char* target_transliteration;
  } cases[] = {
      {hmm_testing::kTestTokenDecoderName, true, "AB"},
      {"", false, "ROM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target_transliteration);
    engine_model::EngineModelOptions options;
    options.token_decoder_name = c.token_decoder;
    ASSERT_TRUE(engine_model::WriteEngineModel(model_directory, options));
    ASSERT_TRUE(BuildFile(segments, "de", "ko", "de", "ko"));
    EXPECT_EQ(state_.trg_translit_model != nullptr, c.engine);
    const Translated out = Translate("tag", "de", "ko");
    EXPECT_TRUE(out.status.ok()) << out.status;
    EXPECT_EQ(out.translation, "ab");
    EXPECT_EQ(out.target_transliteration, c.target_transliteration);
  }
  std::filesystem::remove_all(model_directory);
}

class CompanionTest : public BuildTest {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(writer::WriteFileBytes(dir_ + "/" + name, bytes).ok());
  }
};

TEST_F(CompanionTest, UnparsableModelSpecFails) {
  const std::string nmt = dir_ + "/translate_deen";
  ASSERT_EQ(mkdir(nmt.c_str(), 0755), 0);
  WriteFile("translate_deen/translation_model.pb", "\xFF\xFF\xFF");
  WriteFile("translate_deen/processor_spec.pb", "");
  EXPECT_FALSE(Build({}));
  EXPECT_TRUE(Logged("Failed to initialize V2 translator: "));
  EXPECT_TRUE(Logged("Failed to parse pb: " + nmt + "/translation_model.pb"));
}

TEST_F(CompanionTest, RuleFiles) {
  WriteFile("stt_rapid_response_de_en.pb.bin", "");
  ASSERT_TRUE(Build({}));
  EXPECT_EQ(state_.stt_rapid_response, nullptr);

  WriteFile("stt_rapid_response_de_en.pb.bin", "\xFF\xFF\xFF garbage");
  EXPECT_FALSE(Build({}));
  EXPECT_TRUE(Logged("stt_rapid_response_de_en.pb.bin"));

  log_.Clear();
  stt_path_ = dir_;  // a directory cannot be read as a rule file
  EXPECT_FALSE(Build({}));
}

TEST_F(CompanionTest, BilingualDictionaryPackage) {
  PackageFileInfo none;
  PackageFileInfo dictionary{dir_, {}};
  files_.Add(DictionaryFile("de", "en", BasicSegments()));
  InitMergedDict("de", "en", PackageFileInfo{dir_, {}}, none, none, none,
                 dictionary, "", "", "", "", &state_);
  state_.files = {files_.areas().back()};
  EXPECT_FALSE(InitAndCrosscheckLoadedDict(&state_));

  auto contents = translating::offline::dictionary::BuildDictionaryContents(
      "de", "en", "2023-05-17", {{"haus", "house", nlp_lex::NOUN}});
  ASSERT_TRUE(contents.ok()) << contents.status();
  WriteFile("dictionary.bin",
            translating::offline::dictionary::SerializeDictionary(*contents));
  MergedDictState state;
  InitMergedDict("de", "en", PackageFileInfo{dir_, {}}, none, none, none,
                 dictionary, "", "", "", "", &state);
  ASSERT_TRUE(InitAndCrosscheckLoadedDict(&state));
  EXPECT_NE(state.dictionary, nullptr);
  EXPECT_TRUE(IsValidDictionary(state));
  EXPECT_EQ(GetBuildDate(state), 20230517u);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
