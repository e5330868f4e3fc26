// Writes the committed seed inputs of the fuzz targets whose inputs are
// binary files, with the project's own writers:
//   fuzz_seeds DIR   (DIR is fuzz/corpus; each target's directory exists)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "absl/status/statusor.h"
#include "absl/strings/cord.h"
#include "absl/strings/str_format.h"
#include "file/base/checkpointing.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/operation.h"
#include "file/base/test_file_systems.h"
#include "fuzz/init_quillon_once.h"
#include "fuzz/input_engine_operations.h"
#include "util/hash/fingerprint2011.h"
#include "util/hash/hash.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"
#include "i18n/cjk/ja/i18n_yomira/writer/connection_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/louds_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/reverse_dictionary_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/tokenizer_model_writer.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/base_polyphone_word_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/forward_token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/louds_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/polyphone_word_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/korean_sm_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_testing.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "i18n/input/engine/hmm/proto/language_model_params.pb.h"
#include "i18n/input/engine/hmm/proto/mutable_dictionary_accessor_setting.pb.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/existence_filter.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/string_utils.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/public/sparse_vector.h"
#include "i18n/languages/languages.pb.h"
#include "inputmethod/keyboard/lm/translit/openfst.h"
#include "inputmethod/keyboard/lm/translit/translit_util.h"
#include "louds_trie/keyset.h"
#include "louds_trie/trie.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/value_table.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "nlp/corvin/base/graph.pb.h"
#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/mt/chart.pb.h"
#include "nlp/corvin/mt/mt_graph.h"
#include "nlp/corvin/mt/phrase_tablet.h"
#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/common/mobile/writer/memory_image_writer.h"
#include "nlp/kelp/components/postags/mobile/pos_tagger_testing.h"
#include "nlp/kelp/components/reordering/sort/mobile/reorder_model_testing.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitting_testing.h"
#include "nlp/pagelight/decoder/decoder_options.pb.h"
#include "nlp/prodlm/writer/language_model_writer.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/pagelight/nmt_decoder/recurrent_model_writer.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "platform/tflite/writer/copy_networks.h"
#include "service_messages/dict_spec.pb.h"
#include "translating/offline/rapid_response/fallback_to_pb.pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.pb.h"
#include "translating/offline/rapid_response/stt_rapid_response.pb.h"
#include "tools/bilingual_dictionary/dictionary_writer.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"
#include "platform/tflite/writer/model_writer.h"
#include "util/compression/brioko/internal/brioko.h"
#include "util/random/mt_random.h"
#include "wordferry/device/inference/pipeline_writer.h"

#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"

namespace {

namespace md = ::translating::native_app::mergeddict;
namespace mdw = ::translating::native_app::mergeddict::writer;

std::string dir;

void Write(const std::string& target, const std::string& name,
           const std::string& bytes) {
  const std::string path = dir + "/" + target + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) !=
                          bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

template <typename T>
T Get(absl::StatusOr<T> value) {
  if (!value.ok()) {
    std::fprintf(stderr, "%s\n", value.status().ToString().c_str());
    std::exit(1);
  }
  return *std::move(value);
}

mdw::Segment Encoding(uint32_t tag) {
  mdw::SegmentWriter writer = mdw::SegmentWriter::Short(md::kSegEncoding);
  writer.AppendU32(1);  // charactersize
  writer.AppendU32(0);  // fromunicount
  writer.AppendU32(0);  // dictFlags
  writer.AppendU32(20261212 + tag);
  writer.Append(std::string(md::kEncodingSegmentSize - 32, '\0'));
  return Get(writer.Finish());
}

mdw::Segment Words(uint16_t kind, uint32_t first, uint32_t next) {
  const uint32_t width = 3;
  mdw::SegmentWriter writer =
      mdw::SegmentWriter::WithRecords({kind, 1, 0, first, next});
  std::vector<md::SideTableEntry> runs;
  for (uint32_t k = 0; k + 1 < width; ++k) runs.push_back({first, 0, 8 * (k + 1), 0});
  runs.push_back({first, 0, 8 * width, 0});
  const uint32_t bytes = (next - first) * width;
  writer.AppendWordSideTable(runs, {next, 8 * bytes, 0, 0});
  std::string words;
  for (uint32_t i = 0; i < bytes; ++i) words.push_back(static_cast<char>('a' + i % 26));
  writer.AppendRecordBytes(words);
  return Get(writer.Finish());
}

mdw::Segment Phrases(uint16_t kind, uint32_t first, uint32_t next) {
  mdw::SegmentWriter writer = mdw::SegmentWriter::WithRecords(
      {kind, 1, 0, first, next}, md::PackBitWidths(0, 12, 0, 8, 4, 0));
  const float map[8] = {1, 2, 4, 0, 0, 100, 1000, 0};
  writer.Append(std::string(reinterpret_cast<const char*>(map), 32));
  const md::SideTableEntry run = {first, 0, 12, 1 << 8};
  writer.AppendSideTable({&run, 1});
  ::BitString bits;
  for (uint32_t n = first; n < next; ++n) bits.append(n, 12);
  writer.AppendDataBlock(bits);
  return Get(writer.Finish());
}

void MergedDictionary() {
  const mdw::Segment shared_a = Words(md::kSegSharedWordsLangA, 2, 10);
  mdw::SegmentWriter source_only = mdw::SegmentWriter::WithRecords(
      {md::kSegSourceOnlyWordsLangA, 1, 0, 10, 15});
  source_only.DependOnSource(shared_a);
  source_only.AppendWordSideTable({}, {15, 0, 0, 0});
  const mdw::Segment source_only_a = Get(source_only.Finish());
  const mdw::Segment shared_b = Words(md::kSegSharedWordsLangB, 2, 8);
  const mdw::Segment phrases_b = Phrases(md::kSegPhrasesLangB, 8, 12);
  mdw::SegmentWriter translates = mdw::SegmentWriter::WithRecords(
      {md::kSegTranslatesLangA, 1, 0, 2, 15},
      md::PackBitWidths(0, 16, 16, 0, 0, 0));
  translates.DependOnSource(shared_a);
  translates.DependOnTarget(shared_b);
  ::BitString refs;
  for (int n = 2; n < 15; ++n) refs.append(0x40000000u | n, 32);
  translates.AppendDataBlock(refs);
  const mdw::Segment translates_a = Get(translates.Finish());
  mdw::SegmentWriter model = mdw::SegmentWriter::Long({md::kSegReorderModelLangA});
  model.AppendU64(7);
  model.Append("reorder");
  const mdw::Segment model_a = Get(model.Finish(8));

  mdw::FileWriter small("de", "en");
  for (const mdw::Segment* s : {&shared_a, &source_only_a, &shared_b,
                                &phrases_b, &translates_a}) {
    if (!small.Add(*s).ok()) std::exit(1);
  }
  Write("merged_dict_fuzzer", "words-phrases-translates", Get(small.Finish()));

  mdw::FileWriter full("de", "en");
  const mdw::Segment encoding = Encoding(1);
  for (const mdw::Segment* s : {&encoding, &shared_a, &source_only_a,
                                &shared_b, &phrases_b, &translates_a}) {
    if (!full.Add(*s).ok()) std::exit(1);
  }
  if (!full.Add(model_a).ok()) std::exit(1);
  Write("merged_dict_fuzzer", "encoding-words-model", Get(full.Finish()));

  // The Translates data block 3 bytes past a word boundary: the checks
  // passed it and every lookup read misaligned words.
  mdw::SegmentWriter misaligned = mdw::SegmentWriter::WithRecords(
      {md::kSegTranslatesLangA, 1, 0, 2, 15},
      md::PackBitWidths(0, 16, 16, 0, 0, 0));
  misaligned.DependOnSource(shared_a);
  misaligned.DependOnTarget(shared_b);
  misaligned.Append(std::string(3, '\0'));
  misaligned.SetDataOffset(misaligned.size());
  for (uint32_t word : refs.words()) misaligned.AppendU32(word);
  const mdw::Segment misaligned_a = Get(misaligned.Finish());
  mdw::FileWriter unaligned("de", "en");
  for (const mdw::Segment* s : {&shared_a, &shared_b, &misaligned_a}) {
    if (!unaligned.Add(*s).ok()) std::exit(1);
  }
  Write("merged_dict_fuzzer", "repro-misaligned-translates-data",
        Get(unaligned.Finish()));
}

// The text "w w w ..." and a dictionary whose n-gram record for "w"
// continues on "w" to itself: phrase assembly once walked to the end of the
// text from every word.
void MergedDictNgramCycle() {
  const md::EncodingSegment latin = mdw::LatinOneByteEncoding();
  auto words_a = mdw::WordBody(md::kSegSharedWordsLangA, 2, latin, {"w"});
  auto words_b = mdw::WordBody(md::kSegSharedWordsLangB, 2, latin, {"x"});
  if (!words_a.ok() || !words_b.ok()) std::exit(1);
  const uint32_t w = words_a->numbers.at("w");
  const uint32_t x = mdw::TargetReference(words_b->numbers.at("x"), 8);
  const uint32_t record = words_b->nextnum;
  std::vector<uint32_t> refs(words_a->nextnum, 0);
  refs[w] = record;
  const mdw::Segment segments[] = {
      Get(mdw::EncodingBody(latin)),
      words_a->segment,
      Get(mdw::TranslatesBody(md::kSegTranslatesLangA, 0, refs, 23, 9)),
      words_b->segment,
      Get(mdw::NgramsBody(md::kSegNgramsLangB, record,
                          {{x, {{w, mdw::TargetReference(record, 8)}}}}, 16,
                          23, 9, nullptr)),
  };
  mdw::FileWriter file("de", "en");
  for (const mdw::Segment& s : segments) {
    if (!file.Add(s).ok()) std::exit(1);
  }
  std::string text;
  while (text.size() + 2 <= 255) text += text.empty() ? "w" : " w";
  Write("merged_dict_text_fuzzer", "repro-ngram-cycle",
        std::string(1, static_cast<char>(text.size())) + text +
            Get(file.Finish()));
}

// A small language model written for segment version 1.0 (padding 1).
std::string LanguageModelOfVersion10() {
  nlp::LanguageModelOptions options;
  options.padding_factor = 1;
  MTRandom rnd(3);
  return Get(nlp::WriteLanguageModel(
      {{{5}, 1.0f}, {{6}, 2.0f}, {{5, 6}, 3.0f}}, options, &rnd));
}

// A dictionary that builds into a state: a language model first (8-aligned
// after the header), encoding, words, a Translates segment with its update,
// decoder options and a compound splitter model.
void MergedDictState() {
  const md::EncodingSegment latin = mdw::LatinOneByteEncoding();
  auto words_a = mdw::WordBody(md::kSegSharedWordsLangA, 1, latin, {"haus"});
  auto words_b = mdw::WordBody(md::kSegSharedWordsLangB, 1, latin, {"house"});
  if (!words_a.ok() || !words_b.ok()) std::exit(1);
  const mdw::Segment old_trans = Get(mdw::TranslatesBody(
      md::kSegTranslatesLangA, 1, {mdw::TargetReference(1, 8)}, 23, 9));
  const mdw::Segment new_trans = Get(mdw::TranslatesBody(
      md::kSegTranslatesLangA, 1, {mdw::TargetReference(1, 16)}, 23, 9));
  const mdw::Segment segments[] = {
      Get(mdw::LanguageModelBody(md::kSegTargetLangModelLangB,
                                 LanguageModelOfVersion10(), 1, 0)),
      Get(mdw::EncodingBody(latin)),
      words_a->segment,
      words_b->segment,
      old_trans,
      Get(mdw::UpdateBody(md::kSegUpdateLangA, old_trans, new_trans)),
      Get(mdw::DecoderOptionsBody(md::kSegDecoderOptionsLangA, "opts", 1, 0)),
      Get(mdw::CompoundSplitterBody(md::kSegCompoundSplitterModelA,
                                    mdw::CompoundSplitterText("0123456789ab"))),
  };
  mdw::FileWriter file("de", "en");
  for (const mdw::Segment& s : segments) {
    if (!file.Add(s).ok()) std::exit(1);
  }
  Write("merged_dict_state_fuzzer", "models-update-options", Get(file.Finish()));

  // Options and a model the phrase-based decoders are built from.
  pagelight::DecoderOptions options;
  options.set_src_lang(i18n::languages::GERMAN);
  options.set_trg_lang(i18n::languages::ENGLISH);
  pagelight::DecoderModeOptions* text = options.add_mode_options();
  text->set_mode(pagelight::TEXT);
  text->set_pt_weight(-1);
  for (float weight : {-1.0f, -0.4f, -5.0f}) text->add_lm_weight(weight);
  text->set_ngram_order(3);
  text->set_beamsize_cardinality(100);
  text->set_beamsize_coverage(100);
  text->set_preproc_todo("upp");
  nlp::LanguageModelOptions lm_options;
  MTRandom rnd(5);
  const std::string model = Get(nlp::WriteLanguageModel(
      {{{5}, 1.0f}, {{6}, 2.0f}, {{5, 6}, 3.0f}}, lm_options, &rnd));
  mdw::FileWriter decoder_file("de", "en");
  for (const mdw::Segment& s :
       {Get(mdw::LanguageModelBody(md::kSegTargetLangModelLangB, model, 1, 1)),
        Get(mdw::EncodingBody(latin)), words_a->segment, words_b->segment,
        old_trans,
        Get(mdw::DecoderOptionsBody(md::kSegDecoderOptionsLangA,
                                    options.SerializeAsString(), 1, 1))}) {
    if (!decoder_file.Add(s).ok()) std::exit(1);
  }
  Write("merged_dict_state_fuzzer", "phrase-decoder-options-model",
        Get(decoder_file.Finish()));
}

void TfLite() {
  namespace cn = ::tflite::copy_networks;
  Write("tflite_model_fuzzer", "copy-encoder", cn::EncoderModel());
  Write("tflite_model_fuzzer", "copy-decoder-init", cn::DecoderInitModel());
  Write("tflite_model_fuzzer", "copy-decoder-step", cn::DecoderStepModel());
}

void ServiceMessages() {
  namespace service = ::translating::offline::service;
  service::DictSpec spec;
  spec.set_source_language("de");
  spec.set_target_language("zh-Hant");
  spec.set_dictionary_path("/packages/de_zh");
  spec.set_extra_identity_a("a");
  spec.set_nmt_rapid_response_path("rr.txt");
  (*spec.mutable_file_checksum_map())["dict.bin"] = "00ff";
  (*spec.mutable_file_checksum_map())["rules.txt"] = "abcd";
  auto* packages = spec.mutable_packages();
  packages->mutable_pbmt_package()->set_directory_path("/p");
  (*packages->mutable_nmt_package()
        ->mutable_stashbox_file_uri_map()
        ->mutable_key_values())["model"] = "stashbox://m";
  Write("service_messages_fuzzer", "dict-spec", spec.SerializeAsString());
  service::TranslateRequest request;
  request.set_text("Guten Tag.");
  request.set_include_transliteration(true);
  request.set_split_into_sentences(true);
  Write("service_messages_fuzzer", "translate-request",
        request.SerializeAsString());
  service::TranslateResponse response;
  response.set_translation("Good day.");
  auto* item = response.mutable_lexicon_items()->add_items();
  item->set_part_of_speech("noun");
  item->add_translations("day");
  item->add_translations("daytime");
  Write("service_messages_fuzzer", "translate-response",
        response.SerializeAsString());
}

void BilingualDictionary() {
  namespace bd = ::translating::offline::dictionary;
  const auto entries = Get(bd::ParseDictionaryLines(
      "house\tHaus\tNOUN\n"
      "house\tGeb\xC3\xA4ude\tNOUN\n"
      "big house\tgrosses Haus\tNOUN\n"
      "run\tlaufen\tVERB\n"
      "run\tLauf\tNOUN\n"));
  Write("bilingual_dictionary_fuzzer", "en-de",
        bd::SerializeDictionary(
            Get(bd::BuildDictionaryContents("en", "de", "20261213", entries))));
}

void WordPieceModel() {
  nlp::WordPieceModelBuilder model;
  model.Basics({"\xE2\x96\x81", "a", "b", "c", "\xC3\xA9"});
  model.Merge("a", "b");
  model.Merge("ab", "c");
  model.Merge("\xE2\x96\x81", "a");
  Write("word_piece_fuzzer", "model-merges", model.Serialized());
}

void RapidResponse() {
  namespace to = ::translating::offline;
  to::NMTRapidResponseRules nmt;
  auto* rule = nmt.add_rules();
  rule->set_source("Haus");
  rule->set_bad_target("hose");
  rule->set_good_target("house");
  rule->set_attention_threshold(0.5f);
  rule = nmt.add_rules();
  rule->set_source("gross");
  rule->set_bad_target("gross");
  rule->set_good_target("big");
  rule->set_attention_threshold(0.1f);
  Write("rule_set_fuzzer", "nmt-rules", nmt.SerializeAsString());
  to::FallbackToPBRules fallback;
  auto* sub = fallback.add_rules()->mutable_sub_str_match();
  sub->set_source_pattern("guten tag");
  sub->set_exact_match(true);
  fallback.add_rules()->mutable_sub_str_match()->set_source_pattern("hallo");
  fallback.add_rules()->set_max_src_words(2);
  Write("rule_set_fuzzer", "fallback-rules",
        fallback.SerializeAsString());
  to::STTRapidResponseRules stt;
  auto* s1 = stt.add_rules();
  s1->set_source("hello world");
  s1->set_target("Hello, world!");
  auto* s2 = stt.add_rules();
  s2->set_source("hello world");
  s2->set_target("repeated");
  Write("rule_set_fuzzer", "stt-rules", stt.SerializeAsString());
}

// y = x + c with c aliased from the executable's buffer; a RandomUniform
// variant beside it.
void TfliteExecutables() {
  namespace wt = ::wordferry::device::inference::testing;
  tflite::ModelWriter add;
  const int x = add.AddTensor(tflite::TensorType_FLOAT32, {1, 4}, "x");
  const int c = add.AddTensor(tflite::TensorType_FLOAT32, {1, 4}, "c",
                              tflite::ModelWriter::Bytes(std::vector<float>(4)));
  const int y = add.AddTensor(tflite::TensorType_FLOAT32, {1, 4}, "y");
  add.AddBuiltinOperator(tflite::BuiltinOperator_ADD, {x, c}, {y});
  add.SetInputs({x});
  add.SetOutputs({y});
  const std::string add_model = add.Finish();
  tflite::ModelWriter random;
  const int shape = random.AddTensor(
      tflite::TensorType_INT32, {2}, "shape",
      tflite::ModelWriter::Bytes(std::vector<int32_t>{2, 3}));
  const int r = random.AddTensor(tflite::TensorType_FLOAT32, {}, "r");
  random.AddCustomOperator("RandomUniform", {shape}, {r});
  random.SetOutputs({r});
  const std::string random_model = random.Finish();

  auto edge = [](const char* name, std::vector<int32_t> dims) {
    wt::EdgeSpec e;
    e.name = name;
    e.attr = wt::TensorAttrSpec{8, dims, absl::nullopt};
    e.graph_node_name = name;
    e.graph_io_index = 0;
    return e;
  };
  wt::VariantSpec add_variant;
  add_variant.inputs = {edge("x", {1, 4})};
  add_variant.outputs = {edge("y", {1, 4})};
  add_variant.blob = wt::BlobSpec{
      "tflite_flatbuffer", std::vector<uint8_t>(add_model.begin(), add_model.end())};
  add_variant.buffer_refs = {wt::BufferRefSpec{0, c}};
  wt::VariantSpec random_variant;
  random_variant.outputs = {edge("r", {2, 3})};
  random_variant.blob =
      wt::BlobSpec{"tflite_flatbuffer",
                   std::vector<uint8_t>(random_model.begin(), random_model.end())};
  wt::ExecutableSpec executable;
  executable.name = "adder";
  executable.target = wt::TargetSpec{"tflite", "", 0};
  executable.variants = {add_variant};
  const std::string constants = tflite::ModelWriter::Bytes(
      std::vector<float>{1, 2, 3, 4});
  executable.buffer_data = {
      std::vector<uint8_t>(constants.begin(), constants.end())};
  wt::PipelineSpec pipeline;
  pipeline.name = "p";
  pipeline.executables = {executable};
  Write("tflite_executable_fuzzer", "add-aliased",
        wt::WritePipelineToString(pipeline));
  executable.name = "random";
  executable.variants = {random_variant};
  executable.buffer_data.clear();
  pipeline.executables = {executable};
  Write("tflite_executable_fuzzer", "random-uniform",
        wt::WritePipelineToString(pipeline));
}

// Japanese dictionary images, each after the byte that picks its reader:
// a container of a key trie, a record array and a table; a trie; an
// array; a data set holding that container.
void JapaneseStorage() {
  namespace yw = ::i18n_yomira::writer;
  const std::string trie =
      Get(yw::BuildLoudsTrie({"", "a", "ab", "abc", "b", "\xE6\x9D\xB1",
                              "\xE6\x9D\xB1\xE4\xBA\xAC"}))
          .image;
  const std::string array =
      Get(yw::BuildBitVectorBasedArray({"abcd", "ef", "", "ghijkl"}, 0, 2));
  const std::string container = yw::WriteDictionaryFile(
      {{"key", trie},
       {"tokens", array},
       {"freq_pos", std::string("\x34\0\x12\0", 4)}});
  Write("japanese_storage_fuzzer", "container", '\0' + container);
  Write("japanese_storage_fuzzer", "trie", '\1' + trie);
  Write("japanese_storage_fuzzer", "array", '\2' + array);
  yw::EmbeddedDataSetContents contents;
  contents.dictionary = container;
  contents.connection = std::string(12, '\x01');
  contents.pos_strings = {"BOS/EOS", "noun"};
  contents.rule_ids = {0, 1, 2};
  contents.pos_ranges = {{{1, 3}, {5, 5}}, {}};
  contents.counter_suffix_pronunciation_types = {{"\xE6\x9C\xAC", "hon"}};
  contents.kanji_number_readings = {"ichi", "ni"};
  contents.kanji_number_large_units = {{"\xE4\xB8\x87", 5}};
  contents.kanji_number_small_units = {{"\xE5\x8D\x83", 9}};
  contents.kanji_number_euphonic_rules = {{0x00010002, 0x00030004}};
  contents.kanji_number_digits = {{"\xE4\xB8\x80", 1}};
  contents.kanji_number_counter_suffixes = {{"\xE5\x80\x8B", 27}};
  Write("japanese_storage_fuzzer", "data-set",
        '\3' + Get(yw::WriteEmbeddedDataSet(contents)));
}

// Japanese dictionary readers, after the byte that picks them: connection
// images of an odd and an even matrix, token streams of a system codec and
// of the reverse one, and a reverse dictionary with a text to look up.
void JapaneseDictionary() {
  namespace yw = ::i18n_yomira::writer;
  namespace yd = ::i18n_yomira::dictionary;
  const int none = yw::kNoConnectionValue;
  Write("japanese_dictionary_fuzzer", "connector-odd",
        '\0' + Get(yw::WriteConnectionImage(
                    {{0, 5, none}, {255, none, 3}, {none, 1, 2}},
                    {100, 200, 300}, 2)));
  Write("japanese_dictionary_fuzzer", "connector-even",
        '\0' + Get(yw::WriteConnectionImage({{0, 700}, {65535, none}},
                                            {10, 20}, 1)));
  yd::Token tokens[3];
  std::vector<yd::TokenInfo> infos;
  for (int i = 0; i < 3; ++i) {
    tokens[i].cost = 300 * i + 7;
    tokens[i].lid = static_cast<uint16_t>(i * 1000);
    tokens[i].rid = static_cast<uint16_t>(i == 1 ? 1000 : 4095 - i);
    infos.emplace_back(&tokens[i]);
    infos.back().id_in_value_trie = i == 2 ? 0x2A1234 : i;
  }
  infos[1].cost_type = yd::TokenInfo::COST_SMALL_ENCODING_ALLOWED;
  infos[1].value_type = yd::TokenInfo::VALUE_IS_KEY;
  infos[2].pos_type = yd::TokenInfo::POS_FREQUENT;
  infos[2].id_in_frequent_pos_map = 3;
  std::string stream;
  if (!yd::SystemDictionaryCodec().EncodeTokens(infos, &stream).ok()) {
    std::abort();
  }
  Write("japanese_dictionary_fuzzer", "tokens-system", '\1' + stream);
  infos[1].value_type = yd::TokenInfo::VALUE_IN_TRIE;
  infos[1].accent_encoding_type = yd::TokenInfo::ACCENT_IN_VALUE;
  infos[1].accent_type = 2;
  if (!::i18n_yomira::tokenizer::ReverseDictionaryCodec()
           .EncodeTokens(infos, &stream)
           .ok()) {
    std::abort();
  }
  Write("japanese_dictionary_fuzzer", "tokens-reverse", '\1' + stream);
  const std::string text = "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD";  // 東京都
  const std::string dictionary = Get(yw::WriteReverseDictionary(
      {{"\xE6\x9D\xB1", "\xE3\x81\xA8\xE3\x81\x86", 4000, 5, 5},
       {"\xE6\x9D\xB1", "\xE3\x81\xB2", 3000, 0x12, 0x34, 1},
       {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE3\x81\x8D", 100, 7, 8}},
      {0x00120034}));
  Write("japanese_dictionary_fuzzer", "dictionary",
        std::string(1, '\2') + static_cast<char>(text.size()) + text +
            dictionary);
}

// Containers of each table kind (control byte first: padding factor in bits
// 0-1, a bare table set with bit 2, structured parameters with bit 3).
void ApproxMaps() {
  MTRandom rnd(99);
  std::vector<nlp::KeyCode> entries;
  for (int i = 0; i < 16; ++i) entries.emplace_back(rnd.Rand64(), i % 2);
  struct Seed {
    const char* name;
    int type;
    int subtype;
    int padding_index;  // factors 1, 4, 8
    bool structured;
    bool bare;
    uint32_t num_tables;
  };
  const Seed seeds[] = {
      {"bloomier-pad1", 0, 1, 0, false, false, 2},
      {"fast-bloomier-pad4", 0, 2, 1, false, false, 2},
      {"one-hash-pad8", 0, 3, 2, false, false, 1},
      {"high-bits-pad1", 0, 4, 0, false, false, 1},
      {"unary-pad4", 2, 0, 1, false, false, 2},
      {"test-table-pad8", 4, 0, 2, false, false, 2},
      {"structured-test-table-pad1", 4, 0, 0, true, false, 1},
      {"bare-bloomier-pad4", 0, 1, 1, false, true, 2},
      {"bare-fast-bloomier-pad1", 0, 2, 0, false, true, 1},
      {"bare-unary-pad8", 2, 0, 2, false, true, 1},
      {"bare-test-table-pad1", 4, 0, 0, false, true, 1},
  };
  constexpr int kPaddingFactors[] = {1, 4, 8};
  for (const Seed& seed : seeds) {
    nlp::ApproxTableOptions options;
    options.type = seed.type;
    options.subtype = seed.subtype;
    options.fingerprint_bits = 1;
    const std::vector<nlp::ApproxTableImage> tables = Get(
        nlp::BuildApproxTableSet(options, entries, 1, seed.num_tables, &rnd));
    // Alignment bytes count from the image's start, after the control byte.
    std::string image;
    nlp::ApproxImageWriter writer(&image, kPaddingFactors[seed.padding_index]);
    if (!seed.bare) {
      writer.AppendFileCode();
      nlp::ApproxParams params;
      params.set_implementation(seed.type);
      if (seed.structured) {
        nlp::StructuredParams structured;
        structured.set_max_key_len(1);
        *structured.add_approx_params() = params;
        writer.AppendParams(structured);
      } else {
        writer.AppendParams(params);
      }
      nlp::ExplicitValueTable<int64_t> values;
      values.EncodeValues({{10, 0}, {20, 0}});
      writer.AppendValueTable(&values);
    }
    writer.AppendTableSet(tables);
    const char control = static_cast<char>(
        seed.padding_index | (seed.bare ? 4 : 0) | (seed.structured ? 8 : 0));
    Write("approx_map_fuzzer", seed.name, control + image);
  }
}

// Language-model blocks and the maps they are made of, as packages carry
// them.
void ApproxLanguageModels() {
  MTRandom rnd(7);
  std::vector<nlp::NGramScore> ngrams = {
      {{101}, 0.5f}, {{102}, 0.7f}, {{103}, 1.0f},
      {{102, 103}, 2.0f}, {{101, 102}, 4.0f}, {{101, 102, 103}, 3.0f}};
  for (uint32_t w = 200; w < 260; ++w) {
    ngrams.push_back({{w}, 0.1f * (w % 50)});
    ngrams.push_back({{w - 1, w}, 0.2f * (w % 30)});
  }
  struct LanguageModelSeed {
    const char* name;
    int padding_factor;
    int table_type;
    bool shared;
  };
  for (const LanguageModelSeed& seed :
       {LanguageModelSeed{"lm-bloomier-pad8", 8, 0, false},
        LanguageModelSeed{"lm-bloomier-shared-pad1", 1, 0, true},
        LanguageModelSeed{"lm-test-table-pad8", 8, 4, false}}) {
    nlp::LanguageModelOptions options;
    options.padding_factor = seed.padding_factor;
    options.map.table.type = seed.table_type;
    options.shared_value_table = seed.shared;
    Write("approx_lm_fuzzer", seed.name,
          Get(nlp::WriteLanguageModel(ngrams, options, &rnd)));
  }

  std::vector<nlp::TextValue> texts;
  for (int i = 0; i < 24; ++i) texts.emplace_back("w" + std::to_string(i), i);
  for (int padding_factor : {1, 8}) {
    nlp::ApproxMapOptions options;
    options.num_tables = 2;
    Write("approx_lm_fuzzer",
          "string-map-pad" + std::to_string(padding_factor),
          Get(nlp::WriteStringApproxMap(texts, options, padding_factor, &rnd)));
  }

  std::vector<nlp::SequenceValue> sequences = {
      {{101}, 9}, {{101, 102}, 5}, {{101, 102, 103}, 1}, {{104}, 9}};
  for (int constraint : {0, 2}) {
    nlp::StructuredMapOptions options;
    options.constraint = constraint;
    options.direction = nlp::StructuredParams::Forward;
    options.shared_value_table = constraint == 2;
    options.map.table.type = constraint == 2 ? 2 : 0;
    const nlp::StructuredMapImage map =
        Get(nlp::BuildStructuredMap(sequences, options, &rnd));
    std::string image;
    nlp::ApproxImageWriter writer(&image, 8);
    nlp::AppendStructuredMap(&writer, map);
    Write("approx_lm_fuzzer",
          constraint == 0 ? "structured-forward-pad8"
                          : "structured-bounded-unary-pad8",
          image);
  }
}

}  // namespace

// Options segments, a phrase tablet, a chart with reordering constraints
// and a translation graph of the phrase decoder.
void PhraseDecoder() {
  const std::string target = "decoder_options_fuzzer";
  pagelight::DecoderOptions options;
  options.set_src_lang(9);
  options.set_trg_lang(0);
  pagelight::DecoderModeOptions* text = options.add_mode_options();
  text->set_mode(pagelight::TEXT);
  text->add_lm_weight(0.5f);
  text->add_lm_weight(0.25f);
  text->set_monotone_weight(0.1f);
  text->set_jump_width(3);
  text->set_preproc_todo("upp:lc");
  pagelight::DecoderModeOptions* camera = options.add_mode_options();
  camera->set_mode(pagelight::CAMERA);
  camera->set_option_flag(true);
  const std::string bytes = options.SerializeAsString();
  Write(target, "options-two-modes",
        std::to_string(bytes.size()) + ":" + bytes + "tail:bytes");
  Write(target, "options-length-too-long",
        std::to_string(bytes.size() + 1) + ":" + bytes);
  Write(target, "options-empty", "0:");

  corvin_mt::FF ff;
  ff.set_name("OFFLINE_PHRASE");
  ff.add_weights(1);
  nlp::Segment segment;
  for (const char* word : {"a", "|", "b c"}) {
    nlp::Token* token = segment.add_tokens();
    token->set_raw(word);
    token->set_surface(word);
    nlp::TokenAnnotation* group = token->add_annotations();
    group->set_type(nlp::TokenAnnotation::RIFT_GROUPS);
    group->add_labels()->set_int_value(word[0] == 'b' ? 1 : 0);
  }
  corvin_mt::PhraseTablet tablet(
      corvin_nlp::Config(i18n::languages::GERMAN, i18n::languages::ENGLISH),
      "a | b c", segment, {ff});
  corvin_mt::TrgPhrase x;
  x.words = {"x"};
  x.src_words = {"a"};
  x.s2t_alignment = x.t2s_alignment = 1;
  x.ffs = corvin_base::HybridVectorT<unsigned long long, double>(1);
  x.ffs.mutable_dense()[0] = 0.5;
  tablet[corvin_mt::SrcPhrase{{"a"}}][x] = 0.5f;
  corvin_mt::TrgPhrase y = x;
  y.words = {"y", "z"};
  y.src_words = {"b", "c"};
  tablet[corvin_mt::SrcPhrase{{"b", "c"}}][y] = 1.5f;
  y.filter_reason = corvin_mt::TrgPhrasePB::DOMINATED;
  tablet[corvin_mt::SrcPhrase{{"b", "c"}}][y] = 2.5f;
  corvin_mt::PhraseTabletPB tablet_pb;
  tablet.Serialize(&tablet_pb);
  Write(target, "tablet", tablet_pb.SerializeAsString());

  corvin_mt::ChartSpec spec;
  corvin_mt::ChartSpec::Config* config = spec.add_configs();
  config->set_label(tablet.config().label());
  config->add_entries("|");
  corvin_mt::Chart chart(spec);
  chart.Reset(tablet);
  corvin_mt::ChartPB chart_pb;
  chart.Serialize(&chart_pb);
  Write(target, "chart", chart_pb.SerializeAsString());

  corvin_mt::MT_Graph graph;
  corvin_mt::MT_Node covered;
  auto* source = graph.NewNode(corvin_mt::MT_Node());
  covered.coverage = {true, false, false};
  auto* middle = graph.NewNode(covered);
  auto* sink = graph.NewNode(corvin_mt::MT_Node());
  corvin_mt::MT_Edge edge;
  edge.src_phrase.words = {"a"};
  edge.trg_phrase = x;
  edge.span_end = 1;
  edge.text = "x";
  edge.ff_values.PushBackSparse({7, 0.5});
  graph.NewEdge(source, middle, edge);
  edge.trg_phrase = y;
  edge.span_begin = 1;
  edge.span_end = 3;
  graph.NewEdge(middle, sink, edge);
  graph.ff_map()[7] = "OFFLINE_PHRASE";
  corvin_base::GraphPB graph_pb;
  graph.Serialize(&graph_pb);
  Write(target, "graph", graph_pb.SerializeAsString());
}

// Options, model and source vocabulary behind two-byte lengths, then the
// target vocabulary.
std::string RecurrentDecoderCase(const nlp::NMTDecoderOptions& options,
                                 const std::string& graph,
                                 const std::string& src_vocab,
                                 const std::string& trg_vocab) {
  const std::string serialized = options.SerializeAsString();
  std::string out;
  for (const std::string* part : {&serialized, &graph, &src_vocab}) {
    out.push_back(static_cast<char>(part->size() & 0xFF));
    out.push_back(static_cast<char>(part->size() >> 8));
    out += *part;
  }
  return out + trg_vocab;
}

void RecurrentDecoder() {
  const std::string target = "recurrent_decoder_fuzzer";
  using corvin_nmt::RecurrentModelWriter;
  const std::string vocab =
      RecurrentModelWriter::VocabText({"<s>", "</s>", "<unk>", "a", "b"});
  const RecurrentModelWriter copy = RecurrentModelWriter::CopyLastWord(5, 2, 1);
  Write(target, "copy-last-word",
        RecurrentDecoderCase(copy.Options(), copy.Serialize(), vocab, ""));
  RecurrentModelWriter zero(2, 5, 5);
  zero.values(RecurrentModelWriter::kSoftmaxB)[3] = 0.5f;
  for (int i = 0; i < 5 * 2; ++i) {
    zero.values(RecurrentModelWriter::kEncEmb)[i] = 0.1f * i - 0.5f;
    zero.values(RecurrentModelWriter::kDecEmb)[i] = 0.5f - 0.1f * i;
  }
  zero.values(RecurrentModelWriter::kAttenV)[1] = 0.7f;
  Write(target, "two-nodes",
        RecurrentDecoderCase(zero.Options(), zero.Serialize(), vocab, vocab));
}

// Toolkit model bytes: the first byte picks the reader (0 memory image,
// 1 term-frequency map, 2 network weights).
void MemoryImages() {
  namespace kelp = ::nlp_kelp::mobile;
  const std::string target = "memory_image_fuzzer";
  kelp::TaskSpec spec;
  kelp::TaskInput* network = spec.add_input();
  network->set_name("network");
  network->add_part()->set_file_name("net.pb");
  kelp::TaskInput* tags = spec.add_input();
  tags->set_name("tag-map");
  tags->add_part()->set_file_name("tags.txt");
  kelp::TaskSpec::Parameter* parameter = spec.add_parameter();
  parameter->set_name("language");
  parameter->set_value("de");

  kelp::EmbeddingNetworkProto weights;
  kelp::MatrixParams* embedding = weights.add_embeddings();
  embedding->set_rows(3);
  embedding->set_cols(4);
  embedding->set_quant_type(2);  // UINT4: two columns per byte.
  embedding->set_quant_weights("\x3c\x88\x12\x34\xff\x01");
  embedding->set_col_scales(std::string("\x80\x3f\x00\x3f\x80\x3e", 6));
  kelp::MatrixParams* plain = weights.add_embeddings();
  plain->set_rows(2);
  plain->set_cols(1);
  plain->add_value(0.5f);
  plain->add_value(-1.0f);
  weights.add_embedding_num_features(2);
  weights.add_embedding_num_features(1);
  kelp::MatrixParams* hidden = weights.add_hidden();
  hidden->set_rows(9);
  hidden->set_cols(2);
  for (int i = 0; i < 18; ++i) hidden->add_value(0.25f * (i % 5) - 0.5f);
  kelp::MatrixParams* hidden_bias = weights.add_hidden_bias();
  hidden_bias->set_rows(2);
  hidden_bias->set_cols(1);
  hidden_bias->add_value(0.125f);
  hidden_bias->add_value(-0.125f);
  kelp::MatrixParams* softmax = weights.mutable_softmax();
  softmax->set_rows(2);
  softmax->set_cols(3);
  for (int i = 0; i < 6; ++i) softmax->add_value(i - 2.5f);
  kelp::MatrixParams* softmax_bias = weights.mutable_softmax_bias();
  softmax_bias->set_rows(3);
  softmax_bias->set_cols(1);
  for (int i = 0; i < 3; ++i) softmax_bias->add_value(i);
  *weights.MutableExtension(kelp::task_spec_in_embedding_network_proto) =
      spec;
  const std::string weight_bytes = weights.SerializeAsString();

  const std::string tag_map = "3\nNN 10\nVB 5\nNew York 5\n";
  Write(target, "model", std::string(1, '\0') +
                             kelp::writer::WriteInMemoryModel(
                                 spec, {{"net.pb", weight_bytes},
                                        {"tags.txt", tag_map}}));
  kelp::MemoryImageHeader header;
  header.set_alignment(16);
  Write(target, "image",
        std::string(1, '\0') +
            kelp::writer::WriteMemoryImage(header, "trimmed",
                                           {"12345", "", "678"}));
  Write(target, "map", "\x01" + tag_map);
  Write(target, "weights", "\x02" + weight_bytes);
}

// Tagger models behind a sentence (flag 0), and compound-splitter messages
// (flag 1).
void PosTagger() {
  namespace testing = ::nlp_kelp::mobile::pos_tagger_testing;
  const std::string target = "pos_tagger_fuzzer";
  const std::string words = "ant bat cat dog";
  const std::string prefix = std::string(1, '\0') +
                             std::string(1, static_cast<char>(words.size())) +
                             words;
  const std::string tags = "3\nDT 3\nNN 2\nVB 1\n";
  Write(target, "tagger",
        prefix + testing::WriteTaggerModel(
                     tags, testing::FirstLetterNetwork(3).SerializeAsString(),
                     3));
  Write(target, "tagger-extra-output",
        prefix + testing::WriteTaggerModel(
                     tags, testing::FirstLetterNetwork(4).SerializeAsString(),
                     4));
  Write(target, "tagger-features",
        prefix + testing::WriteTaggerModel(
                     tags, testing::FirstLetterNetwork(3).SerializeAsString(),
                     3,
                     "capitalization(utf8=true) "
                     "hashed-char-ngrams(size=2,id_dim=4,use_outside=true)"));

  nlp::CompoundVocabularies vocabularies;
  nlp::CompoundVocabulary* vocabulary = vocabularies.add_vocabulary();
  vocabulary->set_language(7);
  vocabulary->set_minimal_word_length(3);
  vocabulary->set_maximal_word_length(12);
  vocabulary->add_hashed_words((uint64_t{40} << 40) | 0x12345678ab);
  vocabulary->add_exception_fingerprints(0xdeadbeef);
  vocabulary->mutable_weights()->set_substitution_cost(0.5f);
  vocabulary->mutable_morphemes()->add_joint_morphemes("s");
  vocabulary->mutable_morphemes()->add_separable_prefixes("ab/ab");
  Write(target, "vocabularies", "\x01" + vocabularies.SerializeAsString());
  nlp::CompoundParameterSpec spec;
  spec.set_name("de");
  auto* dictionaries = spec.add_dictionaries();
  dictionaries->set_opaque_string_21("words");
  dictionaries->set_opaque_string_22("counts");
  Write(target, "parameter-spec", "\x01" + spec.SerializeAsString());
  nlp::CompoundFinalizeParameterSpec finalize;
  finalize.add_filters()->set_opaque_string_2("short");
  Write(target, "finalize-spec", "\x01" + finalize.SerializeAsString());
}

// Reorder models behind a sentence: the swap-preferring network over
// unquantised, UINT8 and UINT4 embeddings, one with a tag and a cluster
// feature, and one without its tag map.
void WordReorderer() {
  namespace testing = ::nlp_kelp::mobile::reorder_model_testing;
  const std::string target = "word_reorderer_fuzzer";
  const std::string words = "a b c d";
  const std::string prefix =
      std::string(1, static_cast<char>(words.size())) + words;
  Write(target, "swap-none",
        prefix + testing::WriteBiasOnlyReorderModel(
                     testing::SwapPreferringBias(), {nlp_kelp::NONE}));
  Write(target, "swap-uint8-uint4",
        prefix + testing::WriteBiasOnlyReorderModel(
                     testing::SwapPreferringBias(),
                     {nlp_kelp::UINT8, nlp_kelp::UINT4}));
  testing::ReorderModelFiles files;
  files.parameters = testing::ParserParameters(
      "stack.no-lexifuse-tag;stack(1).follows.approx-map-cluster;"
      "sort-input.has-swapped-while-sorting",
      3);
  files.parameters.emplace_back("approx_map_padding_factor", "8");
  files.network = testing::BiasOnlyNetwork({0.5f, 1.0f, 0.0f}, 3, 8)
                      .SerializeAsString();
  files.tag_map = testing::TermFrequencyMapOf({"DT", "NN", "VB"});
  nlp::ApproxMapOptions options;
  options.table.type = 4;
  MTRandom rnd(11);
  files.clusters =
      *nlp::WriteStringApproxMap({{"a", 1}, {"c", 2}}, options, 8, &rnd);
  Write(target, "tags-clusters", prefix + testing::WriteReorderModel(files));
  files.tag_map.clear();
  Write(target, "no-tag-map", prefix + testing::WriteReorderModel(files));
}

// Compound-splitter models, each behind its two length bytes and followed
// by a text to split.
void CompoundSplitterModels() {
  const std::string target = "compound_splitter_fuzzer";
  const auto seed = [&](const std::string& name,
                        const nlp::CompoundVocabularies& model,
                        const std::string& text) {
    const std::string bytes = model.SerializeAsString();
    Write(target, name,
          std::string{static_cast<char>(bytes.size() & 0xff),
                      static_cast<char>(bytes.size() >> 8)} +
              bytes + text);
  };
  seed("haus-tuer", HausTuerModel(),
       "Die Haust\u00fcr  HAUST\u00dcR\t\thaust\u00fcrhaus");
  nlp::CompoundVocabularies morphology = HausTuerModel();
  nlp::CompoundVocabulary* german = morphology.mutable_vocabulary(0);
  nlp::CompoundMorphemes* morphemes = german->mutable_morphemes();
  morphemes->add_joint_morphemes("s");
  morphemes->add_end_morphemes("e");
  morphemes->add_substitution_morphemes("en/e");
  morphemes->add_substitution_morphemes("/s");
  morphemes->add_stemmer_suffixes("en");
  morphemes->add_generation_suffixes("e");
  morphemes->add_separable_prefixes("ge/");
  morphemes->add_separable_suffixes("lein");
  german->mutable_weights()->set_substitution_cost(0.5f);
  AddCompoundException("Haustuer", german);
  seed("morphology", morphology,
       "gehausst\u00fcre Haustuer urhaust\u00fcrlein haussst\u00fcr");
  nlp::CompoundVocabularies twice = HausTuerModel();
  AddCompoundVocabulary(i18n::languages::GERMAN, {{"baum", 3}}, &twice);
  seed("two-german-vocabularies", twice, "Haust\u00fcr");
}

// The word-reordering component's option strings behind a sentence, over
// the swap-preferring model: one it accepts (three best orders asked) and
// one it refuses (nbest 0). "@A" and "@S" stand for the image's address
// and size.
void WordReordererOptions() {
  namespace testing = ::nlp_kelp::mobile::reorder_model_testing;
  const std::string target = "word_reorderer_fuzzer";
  const std::string model =
      testing::WriteBiasOnlyReorderModel(testing::SwapPreferringBias());
  const auto seed = [&](const std::string& name, const std::string& options) {
    const std::string sentence = "a b c d\n" + options;
    Write(target, name,
          std::string(1, static_cast<char>(sentence.size())) + sentence +
              model);
  };
  const std::string spec =
      "spec=\"MobileSortReordering/reorder_mobile_sort_enxx:"
      "model_data_address=@A:model_data_size=@S\":use_singleton_factory=false";
  seed("options-nbest", spec + ":nbest=3");
  seed("options-nbest-0", spec + ":nbest=0");
}

// Japanese transliteration models after an even byte and the text length,
// and texts with constraints for the tokenizer after an odd byte.
void JapaneseModels() {
  namespace yt = ::i18n_yomira::tokenizer;
  const std::string model = Get(::i18n_yomira::writer::WriteTokenizerModel(
      yt::SmallTokenizerModel(
          {{"\xE6\x9D\xB1\xE4\xBA\xAC",  // 東京 とうきょう
            "\xE3\x81\xA8\xE3\x81\x86\xE3\x81\x8D\xE3\x82\x87\xE3\x81\x86",
            100, yt::kTestNounId, yt::kTestNounId},
           {"\xE6\x9D\xB1", "\xE3\x81\xB2", 300, 99, 99, 1}})));
  const std::string text =
      "\xE6\x9D\xB1\xE4\xBA\xAC 12 \xE4\xB8\x89\xE5\x8D\x83 ab";
  Write("japanese_model_fuzzer", "engine",
        std::string(1, '\0') + static_cast<char>(text.size()) + '\0' + text +
            model);
  Write("japanese_model_fuzzer", "engine-empty-text",
        std::string(3, '\0') + model);
  // A no-boundary constraint at 4 and a reading constraint over 東.
  Write("japanese_model_fuzzer", "tokenizer",
        std::string("\x01\x02\x01\x04\x83\x00", 6) + text);
}

// A finite-state transliteration model of a few arcs behind its two length
// bytes, followed by pieces to romanise.
void FstTranslitModel() {
  fst::StdVectorFst model;
  model.SetStart(model.AddState());
  model.SetFinal(model.Start(), fst::StdArc::Weight::One());
  keyboard::transliteration::AddPaths("\u0915", "k", 1.0, &model, 0);
  keyboard::transliteration::AddPaths("\u093F", "i", 1.0, &model, 0);
  keyboard::transliteration::AddPaths("\u0915\u093F", "ki", 1.5, &model, 0);
  std::ostringstream bytes;
  model.Write(bytes, fst::FstWriteOptions("seed"));
  const std::string written = bytes.str();
  Write("fst_translit_model_fuzzer", "ki",
        std::string{static_cast<char>(written.size() & 0xff),
                    static_cast<char>(written.size() >> 8)} +
            written + "\u0915\u093F\n\u0915\tx\u093F\n\u093F\u0915");
}

// The end-to-end input-engine model's two schemes behind a flag byte and
// their length bytes, followed by a text to romanise.
void HmmTranslitModel() {
  namespace model = ::i18n_input::engine::hmm::engine_model_testing;
  std::string directory =
      (std::filesystem::temp_directory_path() / "hmm_seeds_XXXXXX").string();
  if (mkdtemp(&directory[0]) == nullptr ||
      !model::WriteEngineModel(directory, model::EngineModelOptions())) {
    std::fprintf(stderr, "cannot write the end-to-end model\n");
    std::exit(1);
  }
  const auto read = [&](const char* name) {
    std::ifstream in(directory + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto prefixed = [](const std::string& bytes) {
    return std::string{static_cast<char>(bytes.size() & 0xff),
                       static_cast<char>(bytes.size() >> 8)} +
           bytes;
  };
  const std::string setting = prefixed(read(model::kSettingSchemeFile));
  const std::string data = prefixed(read(model::kDataSchemeFile));
  std::filesystem::remove_all(directory);
  Write("hmm_translit_model_fuzzer", "model",
        "\x01" + setting + data + "ab c abc");
  Write("hmm_translit_model_fuzzer", "no-data-scheme",
        std::string(1, '\0') + setting + data + "ab");
  Write("hmm_translit_model_fuzzer", "empty-schemes",
        std::string("\x01\0\0\0\0x_ y_", 10));
}

// Block-compressed data (the first byte chooses the stream's piece sizes):
// raw and coded literals, copies across blocks, and the empty form.
void BriokoCompressed() {
  const std::string target = "brioko_fuzzer";
  util::compression::brioko::Brioko brioko;
  const auto seed = [&](const std::string& name, const std::string& data) {
    std::string compressed;
    brioko.Compress(data, &compressed);
    Write(target, name, "\x07" + compressed);
  };
  seed("empty", "");
  seed("short-literals", "inline data");
  std::string text;
  for (int i = 0; text.size() < 3000; ++i) {
    text += "the inline file system keeps compressed data in names ";
    text += static_cast<char>('a' + i % 26);
  }
  seed("text", text);
  std::string skewed(3000, ' ');
  uint32_t state = 1;
  for (char& c : skewed) {
    state = state * 1103515245u + 12345u;
    c = "eeeettaaoinshrdlucmfwyp"[(state >> 16) % 23];
  }
  seed("skewed-literals", skewed);
  std::string two_blocks(70000, 'z');
  for (size_t i = 0; i < two_blocks.size(); i += 97) {
    two_blocks[i] = static_cast<char>(i * 7);
  }
  seed("two-blocks", two_blocks);
}

// Checkpoint files made by the writer on the writable test file system; the
// input starts with the fuzzer's choice byte and the side file's length.
void CheckpointFiles() {
  const std::string target = "checkpoint_fuzzer";
  lw_fuzz::InitQuillonOnce("fuzz_seeds");
  auto* fs = new file_testing::MutableMemFileSystem;
  FileFactory::RegisterFactory(fs, FileFactory::mutable_mem_file);
  const std::string path = "/mmemfile/seed/ckpt";
  fs->AddDirectory("/mmemfile/seed");
  {
    CheckpointWriter writer(path);
    writer.StartRecord();
    writer.AddInt("n", 1);
    writer.AddFilepos("/mmemfile/seed/out", 1234);
    writer.EndRecord();
    writer.StartRecord();
    writer.StartNestedBlock("a");
    writer.AddDouble("third", 1.0 / 3);
    writer.AddBinaryEntry("bin", std::string("\0\1\2 binary", 10));
    writer.EndNestedBlock("a");
    writer.AddEntry("empty", "");
    writer.EndRecord();
  }
  const std::string two = fs->Contents(path);
  Write(target, "two-records", std::string("\x05\x00", 2) + two);
  Write(target, "cut-record",
        std::string("\x05\x00", 2) + two.substr(0, two.size() - 5));
  Write(target, "huge-size",
        std::string("\x05\x00", 2) + two +
            "*** CHECKPOINT 2000000000 0000000000000000 ***\nn 2\n");

  fs->Reset();
  fs->AddDirectory("/mmemfile/seed");
  std::string side_path;
  {
    CheckpointWriter writer(path);
    writer.StartRecord();
    for (const auto& item : {std::make_pair("x", std::string(10, 'x')),
                             std::make_pair("y", std::string(20, 'y'))}) {
      File* side = writer.StartAddingBulkDataEntry(item.first);
      int64_t written = 0;
      if (!side->Write(absl::Cord(item.second), &written, file::Defaults())
               .ok()) {
        std::fprintf(stderr, "cannot write a bulk item\n");
        std::exit(1);
      }
      writer.FinishAddingBulkDataEntry(item.first);
    }
    writer.EndRecord();
    std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(path));
    record->GetBulkDataFileName(&side_path);
  }
  // The fuzzer keeps the side file beside the checkpoint as "side": name
  // it so, and fingerprint the body again.
  const std::string text = fs->Contents(path);
  std::string body = text.substr(text.find('\n') + 1);
  body.replace(body.find(side_path), side_path.size(), "./side");
  const std::string side = fs->Contents(side_path);
  Write(target, "bulk-data",
        std::string("\x06", 1) + static_cast<char>(side.size()) + side +
            absl::StrFormat("*** CHECKPOINT %d %016x ***\n", body.size(),
                            FingerprintInterleavedImplementation(
                                body.data(), body.size())) +
            body);
}

// Uploader state files: overrides that repeat a log source, and a state
// without overrides.
void UsageLogStates() {
  const std::string target = "usage_log_directory_fuzzer";
  tallyhub::ios::UploaderState state;
  state.set_last_upload_time_milliseconds(1700000000123);
  state.set_next_upload_time_milliseconds(1700000900123);
  for (int entry : {715, 69, 715}) {
    auto* configuration = state.mutable_qos_tier()->add_qos_tier_configuration();
    configuration->set_log_source(static_cast<tallyhub::logsource::LogSource>(entry));
    configuration->set_qos_tier(entry == 69 ? tallyhub::wire::QosTierConfiguration::NEVER
                                            : tallyhub::wire::QosTierConfiguration::UNMETERED_ONLY);
  }
  Write(target, "state-overrides", state.SerializeAsString());
  state.clear_qos_tier();
  state.set_upload_in_progress(true);
  Write(target, "state-without-overrides", state.SerializeAsString());
}

// Flag-server answers: for the signed-out user and account 0, with patches,
// deletions, cross tokens and invalid account indices.
void FlagSyncResponses() {
  const std::string target = "flag_sync_response_fuzzer";
  using experiments::tidemark::ParamPartition;
  experiments::tidemark::ExperimentsAndConfigsResponse response;
  response.set_server_configuration_version(12);
  response.set_pseudonymous_cookie("cookie");
  for (int index : {-1, 0}) {
    auto* answer = response.add_application_response();
    answer->mutable_scope()->set_config_package("p1");
    answer->mutable_scope()->set_version_code(1);
    answer->mutable_scope()->mutable_device_account()->set_auth_token_index(index);
    auto* partition = answer->add_param_partition();
    partition->mutable_param_partition_tag()->set_id(1);
    partition->set_update_type(ParamPartition::PATCH);
    auto* param = partition->add_param();
    param->set_name("stored");
    param->set_deleted(true);
    param = partition->add_param();
    param->set_name("new");
    param->set_string_value("v");
    param->set_value_type(experiments::tidemark::Param::STRING_VALUE);
    answer->set_tokens_tag("tags");
    auto* cross = answer->add_cross_app_descriptor();
    cross->mutable_from_scope()->set_config_package("p2");
    cross->set_experiment_token("token");
  }
  Write(target, "patch-both-accounts", response.SerializeAsString());
  auto* removal = response.mutable_application_response(1)->add_param_partition();
  removal->mutable_param_partition_tag()->set_id(1);
  removal->set_update_type(ParamPartition::DELETE);
  response.add_invalid_auth_token_index(0);
  response.add_invalid_auth_token_index(5);
  Write(target, "delete-and-invalid-index", response.SerializeAsString());
  Write(target, "empty", "");
}

// Usage-log server answers: a status byte (index into the target's table:
// 0 is 200, 1 is 207, 5 is 500), an error byte, then the response.
void UsageLogResponses() {
  const std::string target = "usage_log_response_fuzzer";
  Write(target, "ok-empty", std::string("\x00\x00", 2));
  tallyhub::wire::LogResponse response;
  response.set_next_request_wait_millis(900000);
  response.mutable_qos_tier()->set_qos_tier_fingerprint(42);
  auto* configuration = response.mutable_qos_tier()->add_qos_tier_configuration();
  configuration->set_log_source(static_cast<tallyhub::logsource::LogSource>(715));
  configuration->set_qos_tier(tallyhub::wire::QosTierConfiguration::UNMETERED_OR_DAILY);
  Write(target, "ok-wait-override", std::string("\x00\x00", 2) + response.SerializeAsString());
  tallyhub::wire::LogResponse details;
  for (int index : {0, 5, -1, 2}) {
    auto* entry = details.add_log_response_details();
    entry->set_log_request_index(index);
    entry->set_response_action(index == 0 ? tallyhub::wire::LogResponseDetails::RETRY_REQUEST_LATER
                                          : tallyhub::wire::LogResponseDetails::DELETE_REQUEST);
  }
  Write(target, "partial-details", std::string("\x01\x00", 2) + details.SerializeAsString());
  Write(target, "server-error", std::string("\x05\x01", 2));
  Write(target, "offline", std::string("\x08\x02", 2));
}

// Flat-file store files: a mapping of log source 5 with external ids, a
// cross-token file, a committed snapshot and a registration, each section
// behind its 2-byte length.
void FlatFileStoreFiles() {
  const std::string target = "flat_file_store_fuzzer";
  auto section = [](const std::string& bytes) {
    return std::string{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size() & 0xff)} +
           bytes;
  };
  experiments::flagwell::ios::LogSourceMapping mapping;
  auto& entry = (*mapping.mutable_entry())[5];
  entry.add_config_package("p1");
  (*entry.mutable_external_experiment_ids())["ns"].set_clear_blob("ids");
  experiments::flagwell::ios::CrossExperimentTokens cross;
  for (int provenance : {0, 1, 2, 3, 4}) {
    auto* token = cross.add_token();
    token->set_experiment_token("token" + std::to_string(provenance));
    token->set_provenance(
        static_cast<experiments::tidemark::CrossAppDescriptor::DiversionProvenance>(provenance));
  }
  experiments::flagwell::ios::ConfigurationSnapshot snapshot;
  snapshot.set_snapshot_token("s");
  snapshot.mutable_tidemark_response()->set_experiment_token("own");
  experiments::flagwell::ios::RegistrationData registration;
  registration.set_config_package("p1");
  registration.set_version_code(1);
  Write(target, "all-files",
        section(mapping.SerializeAsString()) + section(cross.SerializeAsString()) +
            section(snapshot.SerializeAsString()) + registration.SerializeAsString());
  Write(target, "bad-cross-file",
        section(mapping.SerializeAsString()) + section("\xff\xff\xff") + section("") +
            registration.SerializeAsString());
  Write(target, "empty", "");
}

// Stored double-array tries: empty, a few keys over a small alphabet, and
// a few hundred keys over letters and high bytes after removals.
void DoubleArrayTries() {
  namespace hmm = ::i18n_input::engine::hmm;
  const uint8_t letters[] = {'a', 'b', 'c', 'd', 0xC3, 0xA9};
  hmm::DATrie empty;
  if (!empty.Initialize(letters, '?')) std::exit(1);
  Write("datrie_fuzzer", "empty", hmm::da_trie_testing::StoredBytes(empty));

  hmm::DATrie few;
  if (!few.Initialize(letters, '?')) std::exit(1);
  for (const char* key : {"a", "ab", "abc", "b", "ca", "d\xC3\xA9"}) {
    few.AddKeyValue(key, static_cast<int32_t>(std::strlen(key)), nullptr,
                    nullptr);
  }
  Write("datrie_fuzzer", "few_keys", hmm::da_trie_testing::StoredBytes(few));

  hmm::DATrie many;
  if (!many.Initialize(letters, '?')) std::exit(1);
  uint32_t state = 12345;
  for (int i = 0; i < 400; ++i) {
    std::string key;
    state = state * 1103515245 + 12345;
    for (int length = 1 + (state >> 16) % 5; length > 0; --length) {
      state = state * 1103515245 + 12345;
      key += static_cast<char>(letters[(state >> 16) % sizeof(letters)]);
    }
    if (i % 5 == 4) {
      many.RemoveKey(key);
    } else {
      many.AddKeyValue(key, i, nullptr, nullptr);
    }
  }
  Write("datrie_fuzzer", "many_keys", hmm::da_trie_testing::StoredBytes(many));
}

// LOUDS trie images of one, three and five levels, with text and binary
// tails.
void LoudsTrieImages() {
  const char* const stems[] = {"inter", "national", "ization", "trans",
                               "literation", "morph", "ology", "ab"};
  std::vector<std::string> keys;
  for (int i = 0; i < 48; ++i) {
    keys.push_back(std::string(stems[i % 8]) + stems[(i * 3 + 1) % 8] +
                   stems[(i * 5 + 2) % 8] + static_cast<char>('a' + i % 26));
  }
  keys.push_back("");
  keys.push_back(std::string("zero\0byte", 9));
  for (int levels : {1, 3, 5}) {
    for (bool binary : {false, true}) {
      marisa_quillon::Keyset keyset;
      for (size_t i = 0; i < keys.size(); ++i) {
        // The zero byte makes a text tail binary: keep it out of text seeds.
        if (!binary && keys[i].find('\0') != std::string::npos) continue;
        keyset.push_back(keys[i].data(), keys[i].size(),
                         static_cast<float>(1 + i % 5));
      }
      marisa_quillon::Trie trie;
      trie.build(keyset, levels | (binary ? marisa_quillon::MARISA_TAIL_BINARY : 0));
      if (trie.num_tries() != static_cast<size_t>(levels) ||
          (trie.tail_mode() == marisa_quillon::MARISA_TAIL_BINARY) != binary) {
        std::fprintf(stderr, "LOUDS seed of %d levels came out different\n",
                     levels);
        std::exit(1);
      }
      std::ostringstream out;
      marisa_quillon::write(out, trie);
      // Mode byte 0: an image.
      Write("louds_trie_fuzzer",
            absl::StrFormat("levels-%d-%s", levels, binary ? "binary" : "text"),
            std::string(1, '\0') + out.str());
    }
  }
}

// Stored input-engine tables and tries behind the reader byte, each
// followed by query bytes.
void InputEngineTables() {
  namespace engine = ::i18n_input::engine;
  namespace dct = ::i18n_input::engine::hmm::darts_clone_trie_testing;
  const std::string target = "input_engine_tables_fuzzer";

  engine::RangeTable table;
  if (!table.Initialize()) std::exit(1);
  engine::RangeTable::Range a, b, c;
  if (!table.AllocateRange(3, &a) || !table.Insert(7, &b) ||
      !table.Insert(9, 0, &b) || !table.AllocateRange(2, &c) ||
      !table.Remove(a)) {
    std::exit(1);
  }
  Write(target, "range-table",
        '\0' + engine::engine_testing::StoredBytes(table) +
            std::string("\0\3\1\2\5\4\0\7", 8));

  engine::FixedPhraseTable phrases(3);
  if (!phrases.Initialize()) std::exit(1);
  for (const char* phrase : {"abc", "def", "ghi"}) {
    if (!phrases.AddPhrase(phrase, 3, nullptr)) std::exit(1);
  }
  Write(target, "phrase-table",
        '\1' + engine::engine_testing::StoredBytes(phrases) +
            std::string("\0\0\0\3\0\0\0\6", 8));

  const std::vector<std::string> keys = {"a", "ab", "abc", "b", "xy", "yx"};
  const auto hash = dct::BuildMinimalPerfectHash(keys);
  if (hash == nullptr) std::exit(1);
  Write(target, "minimal-perfect-hash",
        '\2' + engine::engine_testing::StoredBytes(*hash) + "ab/abc/q/yx");

  const std::string trie = dct::StoredDartsCloneTrie(
      {{"a", "A_", 0}, {"ab", "AB", 0}, {"abc", "AC", 0}, {"b", "B_", 0},
       {"bad", "BD", 7}, {"xy", "XY", 0}, {"yx", "YX", 0}},
      2);
  if (trie.empty()) std::exit(1);
  Write(target, "darts-clone-trie", '\3' + trie + "ab/c//x/a/y");
  // Breadth-first searches of the chain of keys with the wildcard byte '?'.
  Write(target, "darts-clone-trie-wildcard", '\3' + trie + "?/b/c/ba/d");
}

// Stored tries of every kind behind their class names (mode byte 0), each
// followed by keys to look up; a variable-value-length trie nesting itself
// and a name of 129 bytes, both refused; and texts for the string
// utilities (mode byte 1).
void TrieFactorySeeds() {
  namespace engine = ::i18n_input::engine;
  namespace hmm = ::i18n_input::engine::hmm;
  namespace dct = ::i18n_input::engine::hmm::darts_clone_trie_testing;
  const std::string target = "trie_factory_fuzzer";
  const std::string queries = "a/ab/abc/b/zz";
  auto stored = [](const hmm::TrieInterface* trie) {
    if (trie == nullptr) std::exit(1);
    const std::string bytes =
        engine::engine_testing::StoredBytesWithNameHeader(*trie);
    if (bytes.empty()) std::exit(1);
    return bytes;
  };
  auto built = [](const std::string& type,
                  const hmm::TrieBuilderInterface::Options& options,
                  const std::vector<std::string>& values) {
    static const std::vector<std::string> keys = {"a", "ab", "abc", "b"};
    std::vector<hmm::TrieBuilderInterface::Entry> entries(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      entries[i].key = keys[i];
      entries[i].values.push_back(
          engine::engine_testing::ChunkOfBytes(values[i]));
    }
    std::unique_ptr<hmm::TrieBuilderInterface> builder(
        hmm::TrieBuilderFactory::CreateBuilderByTrieName(type));
    return std::unique_ptr<hmm::TrieInterface>(
        builder == nullptr ? nullptr : builder->Build(options, &entries));
  };
  const hmm::TrieBuilderInterface::Options defaults;
  const std::vector<std::string> ints = {std::string("\1\0\0\0", 4),
                                         std::string("\2\0\0\0", 4),
                                         std::string("\3\0\0\0", 4),
                                         std::string("\4\0\0\0", 4)};
  const std::vector<std::string> texts = {"xyz", "XYZ", "123", "abc"};
  Write(target, "da-trie",
        '\0' + stored(built("DATrie", defaults, ints).get()) + queries);
  Write(target, "marisa-trie",
        '\0' + stored(built("MarisaTrie", defaults, texts).get()) + queries);
  const std::unique_ptr<hmm::DartsCloneTrie> darts = dct::AssembledDartsCloneTrie(
      {{"a", "A_", 0}, {"ab", "AB", 0}, {"abc", "AC", 0}, {"bad", "BD", 7}}, 2);
  Write(target, "darts-clone-trie", '\0' + stored(darts.get()) + queries);
  hmm::TrieBuilderInterface::Options variable;
  variable.value_length = 3;
  variable.inner_trie_type = "DATrie";
  const std::unique_ptr<hmm::TrieInterface> over_da =
      built("VariableValueLengthTrie", variable, texts);
  Write(target, "variable-over-da-trie",
        '\0' + stored(over_da.get()) + queries);
  variable.inner_trie_type = "MarisaTrie";
  Write(target, "variable-over-marisa-trie",
        '\0' + stored(built("VariableValueLengthTrie", variable, texts).get()) +
            queries);
  // Its inner trie a whole variable-value-length trie, then a table; the
  // header of the class name takes 32 bytes.
  const std::string over_da_bytes = stored(over_da.get());
  engine::FixedPhraseTable table(3);
  if (!table.Initialize() || !table.AddPhrase("abc", 3, nullptr)) std::exit(1);
  Write(target, "repro-nested-variable-value-length",
        '\0' + over_da_bytes.substr(0, 32) + over_da_bytes +
            engine::engine_testing::StoredBytesWithNameHeader(table));
  std::string long_name(4, '\0');
  long_name[0] = static_cast<char>(129);
  long_name += std::string(129, 'D') + std::string(3, '\0') +
               over_da_bytes.substr(32);
  Write(target, "repro-name-of-129-bytes", '\0' + long_name);

  Write(target, "text", "\1a\xC3\xB1" "b\xE4\xB8\xAD{ni}{hao} U+4E2D 42!!");
  Write(target, "text-cut-characters", std::string("\1\xE4\xB8\0\xF0", 5));
}

// Packed vectors, label arrays, LOUDS tries and sparse vectors behind the
// reader byte, the tries followed by labels to walk with; and the headers
// the readers refuse: a width of 33 bits, words past the chunk and a trie
// with fewer labels than nodes.
void InputEngineVectors() {
  namespace engine = ::i18n_input::engine;
  namespace hmm = ::i18n_input::engine::hmm;
  namespace lt = ::i18n_input::engine::hmm::louds_trie_testing;
  using engine::engine_testing::StoredBytes;
  const std::string target = "input_engine_vectors_fuzzer";

  Write(target, "flat-vector-32",
        '\0' + StoredBytes(hmm::FlatVector<32>({5, 1, 7, 0, 30, 2})));
  Write(target, "flat-vector-64",
        '\1' + StoredBytes(hmm::FlatVector<64>({1, uint64_t{1} << 40, 3})));
  const std::vector<uint32_t> labels = {0, 3, 9, 4, 200};
  Write(target, "simple-array-8", '\2' + lt::StoredSimpleArray<unsigned char>(labels));
  Write(target, "simple-array-16",
        '\3' + lt::StoredSimpleArray<unsigned short>({0, 0xAC00, 0xD7A3}));

  const lt::LoudsTrieImage bytes =
      lt::BuildLoudsTrieImageOfKeys({"a", "ab", "abc", "b", "ba", "xyz"});
  Write(target, "louds-trie-8",
        '\4' + lt::StoredLoudsTrieOf<hmm::SimpleArray<unsigned char>>(bytes) +
            "abcxbaxyz");
  const lt::LoudsTrieImage syllables =
      lt::BuildLoudsTrieImage({{0xAC00, 0xB098}, {0xAC00}, {0xD7A3, 0xAC01}});
  Write(target, "louds-trie-16",
        '\5' +
            lt::StoredLoudsTrieOf<hmm::SimpleArray<unsigned short>>(syllables) +
            std::string("\xAC\x00\xB0\x98\xD7\xA3\xAC\x01", 8));
  const lt::LoudsTrieImage wide =
      lt::BuildLoudsTrieImage({{70000, 1}, {70000, 2}, {5}});
  Write(target, "louds-trie-32",
        '\6' + lt::StoredLoudsTrieOf<hmm::FlatVector<32>>(wide) +
            std::string("\0\1\x11\x70\0\0\0\2", 8));

  const auto fingerprints =
      engine::SparseVector<unsigned short>::Build({{6, 0x0102}, {0, 7}, {5, 9}});
  const auto payloads = engine::SparseVector<engine::MemoryChunk>::Build(
      {{1, engine::engine_testing::ChunkOfBytes("abc")},
       {600, engine::engine_testing::ChunkOfBytes("def")}});
  if (fingerprints == nullptr || payloads == nullptr) std::exit(1);
  Write(target, "sparse-vector-16", '\7' + StoredBytes(*fingerprints));
  Write(target, "sparse-vector-chunks", '\x08' + StoredBytes(*payloads));

  auto header = [](uint32_t count, uint32_t width) {
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &count, 4);
    std::memcpy(&bytes[4], &width, 4);
    return bytes;
  };
  Write(target, "repro-width-33", '\0' + header(1, 33) + std::string(8, '\xFF'));
  Write(target, "repro-words-past-chunk",
        '\0' + header(5, 32) + std::string(16, '\xFF'));
  lt::LoudsTrieImage few_labels = lt::BuildLoudsTrieImage({{9}, {3, 4}});
  few_labels.labels.pop_back();
  Write(target, "repro-fewer-labels-than-nodes",
        '\4' + lt::StoredLoudsTrieOf<hmm::SimpleArray<unsigned char>>(few_labels) +
            std::string("\3\4", 2));
}

// The blacklist, polyphone and annotation dictionaries behind their name
// headers, followed by their queries, and the stored forms they refuse.
void SmallDataModels() {
  namespace engine = ::i18n_input::engine;
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace polyphone = ::i18n_input::engine::hmm::polyphone_testing;
  using engine::engine_testing::StoredBytes;

  // "apple" in A, B and C, "banana" in A and D, "cherry" in all four.
  auto filter = [](std::vector<std::string> words) {
    std::unique_ptr<engine::ExistenceFilter> made(new engine::ExistenceFilter);
    if (!made->InitializeWithOptimalParameters(4, 0.05)) std::exit(1);
    for (const std::string& word : words) {
      made->Insert(Fingerprint2011(word.data(), word.size()));
    }
    return made;
  };
  hmm::BloomFilterBlacklist blacklist;
  blacklist.InitializeWithFilters(filter({"apple", "banana", "cherry"}),
                                  filter({"apple", "cherry"}),
                                  filter({"apple", "cherry"}),
                                  filter({"banana", "cherry"}));
  const std::string stored_blacklist = StoredBytes(blacklist);
  Write("data_model_fuzzer", "blacklist",
        testing::WithNameHeader("PostprocesseTable", stored_blacklist) +
            "apple/banana/cherry/fig");
  // Filter A probing 3 times a bit length of 0, then of 8 bits more than
  // its bytes hold.
  std::string zero_bits = stored_blacklist;
  std::memset(&zero_bits[24], 0, 8);
  Write("data_model_fuzzer", "repro-blacklist-zero-bit-length",
        testing::WithNameHeader("BloomFilterBlacklist", zero_bits) + "apple");
  std::string bits_past_bytes = stored_blacklist;
  uint64_t bit_length = 0;
  std::memcpy(&bit_length, &bits_past_bytes[24], 8);
  bit_length += 8;
  std::memcpy(&bits_past_bytes[24], &bit_length, 8);
  Write("data_model_fuzzer", "repro-blacklist-bits-past-bytes",
        testing::WithNameHeader("BloomFilterBlacklist", bits_past_bytes) +
            "apple");

  // Two characters, the second with an 8-byte token; queries of each with
  // three, two and no context ids, and one of a token slot past the chunk.
  auto polyphones = [](int32_t num_characters, int32_t num_words,
                       const std::vector<polyphone::CharacterRecord>& characters,
                       uint32_t first_token_index) {
    hmm::BasePolyphoneWordDictionary::MetaData metadata;
    metadata.set_num_characters(num_characters);
    metadata.set_num_words(num_words);
    return testing::WithNameHeader(
        "BasePolyphoneWordDictionary",
        StoredBytes(hmm::BasePolyphoneWordDictionary(
            metadata,
            engine::engine_testing::ChunkOfBytes(
                polyphone::CharacterRecords(characters)),
            engine::engine_testing::ChunkOfBytes(polyphone::WordRecords({
                {static_cast<int32_t>(first_token_index), {5, 6, 7}, 10000},
                {0, {5, 6, 8}, 2500},
                {1, {1, 2, 3}, 4000},
                {0, {1, 2, 3}, 6000},
            })),
            engine::engine_testing::ChunkOfBytes(
                polyphone::TokenSlots({"hang", "xing", "chang", "12345678"})))));
  };
  const std::vector<polyphone::CharacterRecord> characters = {
      {0x884C, 0, 0}, {0x957F, 2, 16}};
  auto query = [](int32_t character, const std::string& token,
                  const std::vector<int32_t>& context) {
    std::string bytes(reinterpret_cast<const char*>(&character), 4);
    bytes += static_cast<char>(token.size());
    bytes += token;
    bytes += static_cast<char>(context.size());
    for (const int32_t id : context) {
      bytes.append(reinterpret_cast<const char*>(&id), 4);
    }
    return bytes;
  };
  const std::string queries =
      query(0x884C, "hang", {5, 6, 7}) + query(0x884C, "xing", {5, 6, 8}) +
      query(0x884C, "xing", {5, 6, 7}) + query(0x884C, "hang", {5, 6}) +
      query(0x957F, "12345678", {1, 2, 3}) + query(0x957F, "chang", {}) +
      query(0x4E00, "yi", {1, 2, 3});
  Write("data_model_fuzzer", "polyphone_dictionary",
        polyphones(2, 4, characters, 0) + queries);
  Write("data_model_fuzzer", "polyphone_token_past_chunk",
        polyphones(2, 4, characters, 40) + queries);
  Write("data_model_fuzzer", "repro-polyphone-characters-past-chunk",
        polyphones(3, 4, characters, 0) + queries);
  Write("data_model_fuzzer", "repro-polyphone-words-past-chunk",
        polyphones(2, 5, characters, 0) + queries);
  Write("data_model_fuzzer", "repro-polyphone-first-word-past-count",
        polyphones(2, 1, characters, 0) + queries);
  Write("data_model_fuzzer", "repro-polyphone-first-words-decrease",
        polyphones(2, 4, {{0x884C, 3, 0}, {0x957F, 2, 16}}, 0) + queries);

  // Pairs, the same key twice, then keys to look up (too short a length
  // header to be read as another pair).
  engine::MemoryChunk pairs;
  engine::MemoryChunkStoragePersister persister(&pairs);
  for (const char* text : {"a", "x", "bee", "insect", "a", "y"}) {
    if (!engine::buffer_utils::PersistStringAligned(text, 8, &persister)) {
      std::exit(1);
    }
  }
  Write("data_model_fuzzer", "annotation_dictionary",
        testing::WithNameHeader("AnnotationDictionary",
                                std::string(pairs.GetConstBasePointer(),
                                            pairs.GetSize())) +
            "a/bee/zz");
  // The last value without its padding at the end of the data.
  const std::string stored_pairs(pairs.GetConstBasePointer(), pairs.GetSize());
  Write("data_model_fuzzer", "repro-annotation-last-padding-missing",
        testing::WithNameHeader("AnnotationDictionary",
                                stored_pairs.substr(0, stored_pairs.size() - 3)));
}

// Data models behind their name headers: the test model as its writer
// stores it, then under its 128-byte alias (the longest name a header may
// carry) and under a 129-byte name.
void DataModels() {
  namespace engine = ::i18n_input::engine;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  engine::MemoryChunk chunk;
  engine::MemoryChunkStoragePersister persister(&chunk);
  if (!engine::storage_utils::PersistModelWithNameHeader8BytesAligned(
          testing::TestDataModel("payload"), &persister)) {
    std::exit(1);
  }
  Write("data_model_fuzzer", "test_model",
        std::string(chunk.GetConstBasePointer(), chunk.GetSize()));
  const std::string model = testing::TestDataModelBytes("payload");
  Write("data_model_fuzzer", "name_128",
        testing::WithNameHeader(testing::kTestDataModelLongAlias, model));
  Write("data_model_fuzzer", "name_129",
        testing::WithNameHeader(
            std::string(testing::kTestDataModelLongAlias) + "9", model));

  // Word-id tables of both id policies, followed by words to look up, and
  // one whose key-id-to-word-id table is shorter than its trie.
  namespace hmm = ::i18n_input::engine::hmm;
  hmm::WordIDTable words;
  hmm::WordIDTable ids;
  for (int slot = 0; slot < 6; ++slot) {
    const auto type = static_cast<hmm::WordIDTable::SpecialWordIDType>(slot);
    if (!words.SetSpecialWordID(type, slot) ||
        !ids.SetSpecialWordID(type, slot)) {
      std::exit(1);
    }
  }
  if (!words.SetWords(10, {"a", "ab", "b"}) ||
      !ids.SetWordsWithID({{"a", 12}, {"b", 10}})) {
    std::exit(1);
  }
  Write("data_model_fuzzer", "word_id_table_from_starting_id",
        testing::WithNameHeader("WordIDTable",
                                engine::engine_testing::StoredBytes(words)) +
            "a/ab/zz");
  Write("data_model_fuzzer", "word_id_table_with_ids",
        testing::WithNameHeader("WordIDTable",
                                engine::engine_testing::StoredBytes(ids)) +
            "a/b/c");
  std::string short_ids;
  for (uint32_t slot = 0; slot < 6; ++slot) {
    short_ids.append(reinterpret_cast<const char*>(&slot), 4);
  }
  const uint32_t flags[2] = {1, 1};
  const int64_t starting_id = 0;
  short_ids.append(reinterpret_cast<const char*>(flags), sizeof(flags));
  short_ids.append(reinterpret_cast<const char*>(&starting_id), 8);
  short_ids += hmm::marisa_trie_testing::MarisaTrieBytes({"a", "b", "c"}, {}, 0);
  short_ids += engine::engine_testing::StoredBytes(hmm::FlatVector<32>({40}));
  short_ids += engine::engine_testing::StoredBytes(hmm::FlatVector<32>({0}));
  Write("data_model_fuzzer", "repro-word-ids-shorter-than-trie",
        testing::WithNameHeader("WordIDTable", short_ids) + "a/b/c");

  SmallDataModels();
}

// Language models behind their name headers: the array bigram model with
// ids to look up after it, the bigram and class bigram models, the class
// n-gram model; reproducers of damaged ones (a bigram section without
// entries is served with default codes, the others are refused).
void InputEngineLanguageModels() {
  namespace lm = ::i18n_input::engine::hmm::language_model_testing;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  const std::string target = "data_model_fuzzer";
  const lm::WordIdTableDescription words = lm::SmallWordIdTable();

  lm::ArrayBigramModelDescription array;
  array.words = words;
  array.unigram_codes = {{0, 10}, {3, 51}, {5, 102}};
  array.backoff_codes = {{3, 51}};
  array.bigram_codes = {{{3, 4}, 51}, {{3, 2}, 51}, {{2, 4}, 102}};
  const uint32_t ids[] = {3, 4, 9, 0x80035A};
  Write(target, "array_bigram_model",
        testing::WithNameHeader("ArrayBigramModel",
                                lm::ArrayBigramModelBytes(array)) +
            std::string(reinterpret_cast<const char*>(ids), sizeof(ids)));
  lm::ArrayBigramModelDescription unset_max = array;
  unset_max.words.max_term_id = 0xFFFFFFFF;
  Write(target, "repro-array-bigram-unset-max-term-id",
        testing::WithNameHeader(
            "ArrayBigramModel",
            lm::WordIdTableBytes(unset_max.words) + std::string(64, '\0')));

  lm::BigramModelDescription bigrams;
  bigrams.entry_count = 6;
  bigrams.default_unigram_code = 60;
  bigrams.default_backoff_code = 70;
  bigrams.unigram_codes = {{0, 51}, {3, 51}, {4, 102}, {5, 40}};
  bigrams.backoff_codes = {{0, 51}, {3, 10}};
  bigrams.bigram_codes = {{{0, 3}, 30}, {{3, 4}, 51}, {{3, 5}, 20},
                          {{3, 9}, 20}, {{4, 3}, 10}};
  const lm::BigramDataSection section = lm::MakeBigramDataSection(bigrams);
  Write(target, "bigram_model",
        testing::WithNameHeader("BigramModelReader",
                                lm::BigramModelBytes(words, bigrams)));
  const auto bigram_with = [&](const lm::BigramDataSection& damaged) {
    return testing::WithNameHeader(
        "SimpleBigramModel",
        lm::WordIdTableBytes(words) + lm::BigramDataSectionBytes(damaged));
  };
  lm::BigramDataSection no_entries;
  no_entries.default_unigram_code = 51;
  Write(target, "repro-bigram-no-entries", bigram_with(no_entries));
  lm::BigramDataSection decreasing = section;
  decreasing.bigram_offsets[1] = 0;
  Write(target, "repro-bigram-decreasing-offsets", bigram_with(decreasing));
  lm::BigramDataSection past_tables = section;
  past_tables.bigram_offsets.back() = 400;
  Write(target, "repro-bigram-successors-past-tables",
        bigram_with(past_tables));

  lm::WordIdTableDescription class_words = words;
  class_words.max_term_id = 9;
  class_words.none_word_id = 10;
  class_words.unknown_not_in_test_vocabulary_id = 11;
  class_words.with_class_ids = true;
  class_words.first_class_id = 6;
  class_words.last_class_id = 9;
  lm::BigramModelDescription class_bigrams = bigrams;
  class_bigrams.entry_count = 10;
  class_bigrams.bigram_codes[{3, 7}] = 51;
  class_bigrams.bigram_codes[{5, 8}] = 51;
  const std::string class_bigram_model =
      lm::BigramModelBytes(class_words, class_bigrams);
  Write(target, "class_bigram_model",
        testing::WithNameHeader("ClassBigramModel", class_bigram_model));
  lm::ClassNGramModelDescription classes;
  classes.first_class_id = 6;
  classes.class_num = 4;
  classes.class_offsets = {0, 0, -3, 0, -1, -2};
  classes.in_class_codes = {0, 0, 0, 51, 51, 10};
  classes.internal_model = class_bigram_model;
  const std::string class_model = lm::ClassNGramModelBytes(classes);
  Write(target, "class_ngram_model",
        testing::WithNameHeader("ClassNGramModel", class_model));
  Write(target, "repro-class-map-cut-in-header",
        testing::WithNameHeader("ClassNGramModel", class_model.substr(0, 35)));
  lm::ClassNGramModelDescription short_map = classes;
  short_map.class_offsets.resize(2);
  short_map.in_class_codes.resize(2);
  Write(target, "repro-class-words-beyond-map",
        testing::WithNameHeader("ClassNGramModelReader",
                                lm::ClassNGramModelBytes(short_map)));
}

// The read-only dictionaries behind their name headers, followed by texts to
// look up: each form of the single-trie and two-trie dictionaries, the
// encoded one, and images whose tables are shorter than their size needs,
// whose compact indexes do not cover every key node, or whose sparse-vector
// values are shorter than their presence bits announce.
void Dictionaries() {
  namespace engine = ::i18n_input::engine;
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace st = ::i18n_input::engine::hmm::static_dictionary_testing;
  using engine::engine_testing::ChunkOfBytes;
  using engine::engine_testing::StoredBytes;
  const std::vector<st::TestEntry> entries = {
      {"ab", "x", 1}, {"ab", "yz", 2}, {"abc", "x", 3}, {"b", "w", 0}};
  const std::string queries = "ab/x/b/";
  st::TestDictionaryOptions basic;
  basic.fingerprints = true;
  basic.value_payloads = {{"x", "\x33"}, {"yz", "\x01\x02"}};
  st::TestDictionaryOptions compact = basic;
  compact.compact = true;
  compact.fingerprints = false;
  const auto single_basic = st::MakeSingleTrieStaticDictionary(entries, basic);
  const auto single_compact =
      st::MakeSingleTrieStaticDictionary(entries, compact);
  const auto two_basic = st::MakeStaticDictionary(entries, basic);
  const auto two_compact = st::MakeStaticDictionary(entries, compact);
  if (single_basic == nullptr || single_compact == nullptr ||
      two_basic == nullptr || two_compact == nullptr) {
    std::exit(1);
  }
  const std::string single_basic_bytes = StoredBytes(*single_basic);
  const std::string single_compact_bytes = StoredBytes(*single_compact);
  const std::string two_compact_bytes = StoredBytes(*two_compact);
  auto write = [&queries](const std::string& name, const char* class_name,
                          const std::string& bytes) {
    if (bytes.empty()) std::exit(1);
    Write("data_model_fuzzer", name,
          testing::WithNameHeader(class_name, bytes) + queries);
  };
  write("single_trie_basic", "SingleTrieStaticDictionary", single_basic_bytes);
  write("single_trie_compact", "SingleTrieStaticDictionary",
        single_compact_bytes);
  write("static_basic", "StaticDictionary", StoredBytes(*two_basic));
  write("static_compact", "StaticDictionary", two_compact_bytes);

  // Values in the Hindi block encoding.
  std::unique_ptr<hmm::TokenEncodingInterface> encoding(
      hmm::TokenEncodingFactory::CreateByTypeName("UnicodeBlockEncoding"));
  std::string ki;
  std::string ka;
  if (encoding == nullptr || !encoding->SetLanguage(hmm::proto::HINDI) ||
      !encoding->Encode("\xE0\xA4\x95\xE0\xA4\xBF", &ki) ||
      !encoding->Encode("\xE0\xA4\x95", &ka)) {
    std::exit(1);
  }
  const auto encoded_values =
      st::MakeSingleTrieStaticDictionary({{"ki", ki, 1}, {"ka", ka, 2}});
  if (encoded_values == nullptr) std::exit(1);
  Write("data_model_fuzzer", "encoded_single_trie",
        testing::WithNameHeader(
            "EncodedSingleTrieStaticDictionary",
            StoredBytes(*encoded_values) +
                engine::engine_testing::StoredBytesWithNameHeader(*encoding)) +
            "ki/\xE0\xA4\x95/");

  // `size` follows the 16 bytes of "MarisaTrie" with its length.
  auto with_size = [](std::string bytes, size_t offset, int32_t size) {
    std::memcpy(&bytes[offset], &size, sizeof(size));
    return bytes;
  };
  write("repro-single-trie-short-node-table", "SingleTrieStaticDictionary",
        with_size(single_basic_bytes, 16, 1000));
  write("repro-single-trie-compact-short-node-table",
        "SingleTrieStaticDictionary", with_size(single_compact_bytes, 16, 9));
  // `size` follows both trie names in the two-trie metadata.
  write("repro-static-short-node-table", "StaticDictionary",
        with_size(StoredBytes(*two_basic), 28, 1000));

  // Parts of the compact images, put together again with indexes that stop
  // short of the key nodes.
  const engine::MemoryChunk single_chunk = ChunkOfBytes(single_compact_bytes);
  hmm::SingleTrieStaticDictionary::MetaData single_meta;
  std::unique_ptr<hmm::TrieInterface> trie;
  engine::MemoryChunk node_flags, nodes, payloads, fingerprints, values;
  std::unique_ptr<hmm::SingleTrieStaticDictionary::KeyValueTableIndex> index;
  if (!hmm::SingleTrieStaticDictionary::InternalLoad(
           single_chunk, &single_meta, &trie, &node_flags, &nodes, &payloads,
           &fingerprints, &values, &index)
           .ok()) {
    std::exit(1);
  }
  auto two_bits = std::make_unique<engine::BitVector>();
  two_bits->push_back(true);
  two_bits->push_back(true);
  two_bits->build(false, true);
  const hmm::SingleTrieStaticDictionary uncovered(
      single_meta, trie.release(), node_flags, nodes, payloads, fingerprints,
      values,
      new hmm::SingleTrieStaticDictionary::KeyValueTableIndex(
          std::move(two_bits)));
  write("repro-single-trie-uncovered-index", "SingleTrieStaticDictionary",
        StoredBytes(uncovered));

  const engine::MemoryChunk two_chunk = ChunkOfBytes(two_compact_bytes);
  hmm::StaticDictionary::MetaData two_meta;
  std::unique_ptr<hmm::TrieInterface> key_trie;
  std::unique_ptr<hmm::TrieInterface> value_trie;
  std::unique_ptr<hmm::StaticDictionary::KeyValueTableIndex> two_index;
  if (!hmm::StaticDictionary::InternalLoad(two_chunk, &two_meta, &key_trie,
                                           &value_trie, &nodes, &payloads,
                                           &fingerprints, &two_index)
           .ok()) {
    std::exit(1);
  }
  const hmm::StaticDictionary uncovered_two(
      two_meta, key_trie.release(), value_trie.release(), nodes, payloads,
      fingerprints, new hmm::StaticDictionary::KeyValueTableIndex({1}, {1}));
  write("repro-static-uncovered-index", "StaticDictionary",
        StoredBytes(uncovered_two));

  // The last chunk of the basic single-trie image (its value payloads)
  // replaced by a sparse vector of eight present values in three bytes.
  auto presence = std::make_unique<engine::BitVector>();
  for (int i = 0; i < 8; ++i) presence->push_back(true);
  presence->build(false, false);
  const std::string short_vector =
      StoredBytes(engine::SparseVector<engine::MemoryChunk>(
          2, std::move(presence), ChunkOfBytes("abc")));
  std::string short_values;
  for (size_t header = 0; header + 8 <= single_basic_bytes.size();
       header += 8) {
    uint64_t length = 0;
    std::memcpy(&length, &single_basic_bytes[header], 8);
    if (length > 0 &&
        header + 8 + (length + 7) / 8 * 8 == single_basic_bytes.size()) {
      const uint64_t new_length = short_vector.size();
      short_values =
          single_basic_bytes.substr(0, header) +
          std::string(reinterpret_cast<const char*>(&new_length), 8) +
          short_vector;
      short_values.resize((short_values.size() + 7) / 8 * 8, '\0');
    }
  }
  write("repro-single-trie-short-sparse-values", "SingleTrieStaticDictionary",
        short_values);
}

// Trie token dictionaries behind their name headers, followed by texts to
// look up, which are also read as keys: a case-insensitive one; keys whose
// code-point tokens are a surrogate or beyond Unicode, also as ids; and an
// image whose trie values are shorter than a token id.
void TokenDictionaries() {
  namespace engine = ::i18n_input::engine;
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace tdt = ::i18n_input::engine::hmm::token_dictionary_testing;
  using engine::engine_testing::StoredBytes;
  constexpr uint64_t kCategoryOne = uint64_t{1} << 29;
  // Texts stored reversed: "abc", "ab", "한", "%".
  const std::vector<tdt::TestToken> tokens = {
      {"cba", kCategoryOne | 1},
      {"ba", kCategoryOne | 2},
      {"\xED\x95\x9C", kCategoryOne | 0x300},
      {"%", kCategoryOne | 4}};
  const auto sensitive = tdt::MakeTokenDictionary(tokens, {1, true, 9});
  const auto insensitive = tdt::MakeTokenDictionary(tokens, {1, false, 26});
  if (sensitive == nullptr || insensitive == nullptr) std::exit(1);
  const std::string queries = "ab/\xED\x95\x9C/AbC/%";
  Write("data_model_fuzzer", "token_dictionary",
        testing::WithNameHeader("TrieTokenDictionary",
                                StoredBytes(*sensitive)) +
            queries);
  Write("data_model_fuzzer", "token_dictionary_case_insensitive",
        testing::WithNameHeader("TokenDictionary", StoredBytes(*insensitive)) +
            queries);

  // The key of "ab" and a target code point (0xD800, then 0x1FFFFF), and
  // the same payloads as code-point ids in the bytes of a text.
  const std::string ab = "\x04";
  Write("data_model_fuzzer", "repro-token-surrogate-key",
        testing::WithNameHeader("TrieTokenDictionary",
                                StoredBytes(*sensitive)) +
            ab + std::string("\x81\xE0\x06/\x00\xD8\x00\x01", 8));
  Write("data_model_fuzzer", "repro-token-out-of-range-key",
        testing::WithNameHeader("TrieTokenDictionary",
                                StoredBytes(*sensitive)) +
            ab + std::string("\xFF\xFF\xFF\x01/\xFF\xFF\x1F\x10", 9));

  // The tables of the dictionary over a trie of the same keys whose values
  // are 4 bytes long.
  tdt::TokenDictionaryParts parts;
  if (!tdt::BuildTokenDictionaryParts(tokens, &parts)) std::exit(1);
  std::vector<std::string> keys;
  std::vector<std::string> values;
  for (const tdt::TestToken& token : tokens) {
    keys.push_back(token.text);
    values.push_back(std::string(
        reinterpret_cast<const char*>(&token.token_id), 4));
  }
  auto short_values = std::make_unique<hmm::MarisaTrie>();
  if (short_values->Load(engine::engine_testing::ChunkOfBytes(
          hmm::marisa_trie_testing::MarisaTrieBytes(keys, values, 4))) == 0) {
    std::exit(1);
  }
  parts.trie = std::move(short_values);
  Write("data_model_fuzzer", "repro-token-short-trie-value",
        testing::WithNameHeader("TrieTokenDictionary",
                                tdt::TokenDictionaryBytes(parts, {1, true, 9})) +
            queries);
}

// Dictionaries as the dictionary builders write them, behind their name
// headers and followed by texts to look up: single-trie and two-trie,
// basic and compact, single-trie ones with and without fingerprints (one
// over a double-array data trie, whose node ids pass its key count), a
// two-trie one of values only, and a compact two-trie one with an entry
// without a key, which has no row.
void BuiltDictionaries() {
  namespace engine = ::i18n_input::engine;
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  using engine::engine_testing::ChunkOfBytes;
  using engine::engine_testing::StoredBytes;
  struct Seed {
    const char* name;
    const char* dictionary;
    bool compact;
    bool fingerprints;
    bool value_only;
    const char* key_trie;
    bool empty_key;
  };
  const Seed seeds[] = {
      {"built_single_trie_basic", "SingleTrieStaticDictionary", false, true,
       false, "MarisaTrie", false},
      {"built_single_trie_compact", "SingleTrieStaticDictionary", true, false,
       false, "MarisaTrie", false},
      {"built_single_trie_basic_no_fingerprints", "SingleTrieStaticDictionary",
       false, false, false, "MarisaTrie", false},
      {"built_single_trie_compact_fingerprints", "SingleTrieStaticDictionary",
       true, true, false, "MarisaTrie", false},
      {"built_single_trie_double_array_fingerprints",
       "SingleTrieStaticDictionary", false, true, false, "DATrie", false},
      {"built_static_basic", "StaticDictionary", false, true, false,
       "MarisaTrie", false},
      {"built_static_compact", "StaticDictionary", true, true, false,
       "MarisaTrie", false},
      {"built_static_compact_empty_key", "StaticDictionary", true, true, false,
       "MarisaTrie", true},
      {"built_static_value_only", "StaticDictionary", false, true, true,
       "MarisaTrie", false},
  };
  const engine::MemoryChunk pair_payload = ChunkOfBytes("\x02");
  const engine::MemoryChunk value_payload = ChunkOfBytes("\x07\x01");
  for (const Seed& seed : seeds) {
    std::vector<hmm::DictionaryBuilderInterface::Entry> entries = {
        {"ab", "x", pair_payload, value_payload},
        {"ab", "yz", pair_payload, value_payload},
        {"abc", "x", pair_payload, value_payload},
        {"b", "w", pair_payload, value_payload},
    };
    if (seed.empty_key) {
      entries.emplace_back("", "v", pair_payload, value_payload);
    }
    hmm::DictionaryBuilderInterface::Options options;
    options.key_set_options.trie_type = seed.key_trie;
    options.value_set_options.trie_type = "MarisaTrie";
    options.build_compact_dictionary = seed.compact;
    options.enable_value_fingerprint = seed.fingerprints;
    options.build_value_only = seed.value_only;
    std::unique_ptr<hmm::DictionaryInterface> dictionary(
        hmm::dictionary_builder_utils::BuildDictionary(seed.dictionary,
                                                       options, &entries));
    const std::string bytes =
        dictionary == nullptr ? "" : StoredBytes(*dictionary);
    if (bytes.empty()) std::exit(1);
    Write("data_model_fuzzer", seed.name,
          testing::WithNameHeader(seed.dictionary, bytes) + "ab/x/b/");
  }
}

// Forward token dictionaries behind their name headers, followed by texts
// to look up, which are also read as keys: varint codes with token and
// generation scores; UTF-8 codes with an escaped byte, lower-cased input and
// an expansion trigger; a custom block encoding; an encoded trie walked only
// as a lexicon. Reproducers: a token-score table shorter than the token ids
// (refused), trie ranges naming codes past the tables, and a UTF-8 key cut
// inside a character.
void ForwardTokenDictionaries() {
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace ftd = ::i18n_input::engine::hmm::forward_token_dictionary_testing;
  using ::i18n_input::engine::engine_testing::StoredBytes;
  using MetaData = hmm::proto::ForwardTokenDictionaryMetaData;
  // Source ids carry their token code (their place in text order).
  const std::vector<ftd::ForwardTestToken> tokens = {
      {"%", 0, 0},   {"ab", 1, 10},  {"abc", 2, 30},
      {"b", 3, 255}, {"ba", 4, 0},   {"\xC4\x80", 5, 7}};
  const std::string queries = "a/\xC4\x80/B/*";
  auto write = [&](const char* name, const ftd::ForwardTestOptions& options) {
    const auto dictionary = ftd::MakeForwardTokenDictionary(tokens, options);
    if (dictionary == nullptr) std::exit(1);
    Write("data_model_fuzzer", name,
          testing::WithNameHeader("ForwardTokenDictionary",
                                  StoredBytes(*dictionary)) +
              queries);
  };
  ftd::ForwardTestOptions scored;
  scored.metadata.set_category(1);
  scored.metadata.set_language(9);
  scored.metadata.set_has_token_scores(true);
  scored.metadata.set_has_prefix_scores(true);
  scored.metadata.set_empty_token("%");
  scored.prefix_scores = {{"a", 3}, {"ab", 9}};
  write("forward_token_dictionary", scored);

  ftd::ForwardTestOptions utf8;
  utf8.metadata.set_encoding_type(MetaData::UTF8);
  utf8.metadata.set_replaced_byte(0x80);
  utf8.metadata.set_case_sensitive(false);
  utf8.metadata.set_wildcard_token("*");
  utf8.metadata.add_wildcard_expansions("a");
  utf8.metadata.add_wildcard_expansions("b");
  write("forward_token_dictionary_utf8", utf8);

  ftd::ForwardTestOptions custom;
  custom.metadata.set_language(hmm::proto::KOREAN);
  custom.metadata.set_encoding_type(MetaData::CUSTOM);
  custom.metadata.set_target_as_source(true);
  write("forward_token_dictionary_custom", custom);

  ftd::ForwardTestOptions encoded;
  encoded.prefix_keys = false;
  encoded.metadata.set_encoded_token_trie(true);
  encoded.metadata.set_language(hmm::proto::KOREAN);
  encoded.metadata.set_has_token_scores(true);
  write("forward_token_dictionary_encoded_trie", encoded);

  ftd::ForwardDictionaryParts parts;
  if (!ftd::BuildForwardDictionaryParts(tokens, scored, &parts)) std::exit(1);
  ftd::ForwardDictionaryParts short_scores;
  if (!ftd::BuildForwardDictionaryParts(tokens, scored, &short_scores)) {
    std::exit(1);
  }
  short_scores.token_scores.pop_back();
  Write("data_model_fuzzer", "repro-forward-short-score-table",
        testing::WithNameHeader(
            "ForwardTokenDictionary",
            ftd::ForwardTokenDictionaryBytes(short_scores, scored)) +
            queries);
  // Code 5 ("\xC4\x80") leaves the tables; its trie keys still name it.
  parts.token_ids.pop_back();
  parts.token_scores.pop_back();
  parts.token_meta.pop_back();
  Write("data_model_fuzzer", "repro-forward-codes-past-tables",
        testing::WithNameHeader("ForwardTokenDictionary",
                                ftd::ForwardTokenDictionaryBytes(parts,
                                                                 scored)) +
            queries);
  // Key "\x01" then a two-byte character cut at the end.
  const auto utf8_dictionary = ftd::MakeForwardTokenDictionary(tokens, utf8);
  if (utf8_dictionary == nullptr) std::exit(1);
  Write("data_model_fuzzer", "repro-forward-cut-utf8-character",
        testing::WithNameHeader("ForwardTokenDictionary",
                                StoredBytes(*utf8_dictionary)) +
            "\x01\xC4");
}

// Token expanders behind their name headers, followed by rounds of a token
// id (8 bytes) and a language (2 bytes) to expand: a direct mapping
// expander with a run and a secondary index, an in-memory one with a
// source of two targets; reproducers of a secondary index past the tables,
// of in-memory loads cut short and of target counts above the targets.
void TokenExpanders() {
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace tet = ::i18n_input::engine::hmm::token_expander_testing;
  using ::i18n_input::engine::engine_testing::StoredBytes;
  const auto source = [](uint64_t token_id, uint16_t language) {
    std::string bytes(reinterpret_cast<const char*>(&token_id), 8);
    bytes.append(reinterpret_cast<const char*>(&language), 2);
    return bytes;
  };
  const std::string queries = source(1, 26) + source(12, 9) +
                              source((uint64_t{1} << 29) | 7, 26) +
                              source(99, 26);

  // Key 1 a secondary index to positions 4 and 5, keys 10 to 12 at 1 to 3,
  // key 20 at 4.
  tet::DirectMappingTables tables;
  tables.key_ids = {1, 10, 20};
  tables.start_positions = {0, 1, 4};
  tables.target_ids = {4, 101, 102, 103, 104, 105};
  tables.score_bytes = std::string("\x02\x33\xFF\x01\x02\x03", 6);
  tables.is_secondary_index = {true, false, false, false, false, false};
  tet::TestExpanderOptions direct_options;
  direct_options.pass_through_unmapped = true;
  const auto direct = tet::MakeDirectMappingExpander(tables, direct_options);
  Write("data_model_fuzzer", "token_expander_direct_mapping",
        testing::WithNameHeader(direct->GetClassName(), StoredBytes(*direct)) +
            queries);
  tables.target_ids[0] = 1000;
  Write("data_model_fuzzer", "repro-direct-mapping-secondary-past-tables",
        testing::WithNameHeader(
            direct->GetClassName(),
            StoredBytes(*tet::MakeDirectMappingExpander(tables))) +
            queries);

  tet::TestExpanderOptions in_memory_options;
  in_memory_options.type = hmm::proto::FUZZY;
  in_memory_options.language_id = 9;
  const auto in_memory = tet::MakeInMemoryExpander(
      {{(uint64_t{1} << 29) | 7, {70, 71}, {-1, -2}}, {12, {50}, {-3}}},
      in_memory_options);
  const std::string stored = StoredBytes(*in_memory);
  const std::string name = in_memory->GetClassName();
  Write("data_model_fuzzer", "token_expander_in_memory",
        testing::WithNameHeader(name, stored) + queries);
  Write("data_model_fuzzer", "repro-in-memory-three-bytes",
        testing::WithNameHeader(name, stored.substr(0, 3)));
  const size_t metadata_end = ::i18n_input::engine::buffer_utils::PaddedSize(
      4 + in_memory->metadata().ByteSizeLong(), 8);
  Write("data_model_fuzzer", "repro-in-memory-metadata-only",
        testing::WithNameHeader(name, stored.substr(0, metadata_end)));
  Write("data_model_fuzzer", "repro-in-memory-cut-in-scores",
        testing::WithNameHeader(name, stored.substr(0, stored.size() - 1)));
  // Counts 2 and 3 (2 bits each, after the counts' 8-byte header) for three
  // targets.
  const size_t counts_start = metadata_end + 8 + 8 + 8;
  std::string counts_above = stored;
  counts_above[counts_start + 8] = static_cast<char>(2 | (3 << 2));
  Write("data_model_fuzzer", "repro-in-memory-counts-above-targets",
        testing::WithNameHeader(name, counts_above) + queries);
}

// The composed and double-level models over bigram and LOUDS models, the
// LOUDS models of each label width, forward and reverse, with ids to look
// up after them; reproducers of damaged LOUDS models (a backoff entry at
// its own node is served as the root, the others are refused).
void InputEngineComposedAndLoudsModels() {
  namespace lm = ::i18n_input::engine::hmm::language_model_testing;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  using ::i18n_input::engine::hmm::FlatVector;
  using ::i18n_input::engine::hmm::SimpleArray;
  const std::string target = "data_model_fuzzer";
  const uint32_t ids[] = {3, 4, 5, 0x10003};
  const std::string tail(reinterpret_cast<const char*>(ids), sizeof(ids));

  const lm::LoudsNgramModelImage forward =
      lm::MakeLoudsNgramModelImage(lm::SmallLoudsNgramModel());
  const std::string louds16 =
      lm::LoudsNgramModelBytes<SimpleArray<uint16_t>>(forward);
  Write(target, "louds8_ngram_model",
        testing::WithNameHeader(
            "Louds8NgramModel",
            lm::LoudsNgramModelBytes<SimpleArray<uint8_t>>(forward)) +
            tail);
  Write(target, "louds16_ngram_model",
        testing::WithNameHeader("Louds16NgramModelReader", louds16) + tail);
  Write(target, "compact_louds_ngram_model",
        testing::WithNameHeader(
            "CompactLoudsNgramModel",
            lm::LoudsNgramModelBytes<FlatVector<32>>(forward)) +
            tail);
  lm::LoudsNgramModelImage own_node = forward;
  const uint32_t bigram = own_node.nodes.at({0, 3});
  own_node.backoff_nodes[bigram] = bigram;
  Write(target, "repro-louds-backoff-at-own-node",
        testing::WithNameHeader(
            "Louds16NgramModel",
            lm::LoudsNgramModelBytes<SimpleArray<uint16_t>>(own_node)) +
            tail);
  lm::LoudsNgramModelImage short_codes = forward;
  short_codes.ngram_codes.pop_back();
  Write(target, "repro-louds-score-chunk-short",
        testing::WithNameHeader(
            "Louds16NgramModel",
            lm::LoudsNgramModelBytes<SimpleArray<uint16_t>>(short_codes)));

  const lm::LoudsReverseNgramModelImage reverse =
      lm::MakeLoudsReverseNgramModelImage(lm::SmallLoudsReverseNgramModel());
  Write(target, "louds_reverse8_ngram_model",
        testing::WithNameHeader(
            "LoudsReverse8NgramModel",
            lm::LoudsReverseNgramModelBytes<SimpleArray<uint8_t>>(reverse)) +
            tail);
  Write(target, "louds_reverse16_ngram_model",
        testing::WithNameHeader(
            "LoudsReverse16NgramModelReader",
            lm::LoudsReverseNgramModelBytes<SimpleArray<uint16_t>>(reverse)) +
            tail);
  Write(target, "compact_louds_reverse_ngram_model",
        testing::WithNameHeader(
            "CompactLoudsReverseNgramModel",
            lm::LoudsReverseNgramModelBytes<FlatVector<32>>(reverse)) +
            tail);
  const auto damaged_reverse =
      [&](const lm::LoudsReverseNgramModelImage& image) {
        return testing::WithNameHeader(
            "CompactLoudsReverseNgramModel",
            lm::LoudsReverseNgramModelBytes<FlatVector<32>>(image));
      };
  lm::LoudsReverseNgramModelImage no_index = reverse;
  no_index.run_lengths.clear();
  Write(target, "repro-louds-reverse-empty-index-vector",
        damaged_reverse(no_index));
  lm::LoudsReverseNgramModelImage order_1 = reverse;
  order_1.metadata.set_max_order(1);
  Write(target, "repro-louds-reverse-max-order-1", damaged_reverse(order_1));
  lm::LoudsReverseNgramModelImage short_words = reverse;
  short_words.last_words.pop_back();
  Write(target, "repro-louds-reverse-last-words-short",
        damaged_reverse(short_words));
  lm::LoudsReverseNgramModelImage zero_width_index = reverse;
  zero_width_index.run_lengths.assign(reverse.run_lengths.size(), 0);
  zero_width_index.announced_run_count = 0xFFFFFFFF;
  Write(target, "repro-louds-reverse-index-count-unbacked",
        damaged_reverse(zero_width_index));

  const lm::WordIdTableDescription words = lm::SmallWordIdTable();
  lm::BigramModelDescription bigrams;
  bigrams.entry_count = 8;
  bigrams.unigram_codes = {{3, 51}, {4, 102}, {7, 40}};
  bigrams.bigram_codes = {{{3, 4}, 30}, {{3, 7}, 20}};
  const std::string bigram_model = lm::BigramModelBytes(words, bigrams);
  lm::ComposedModelDescription composed;
  composed.primary = bigram_model;
  composed.ancillary = {
      {testing::WithNameHeader("Louds16NgramModel", louds16), 4, 5, 7}};
  Write(target, "composed_ngram_model",
        testing::WithNameHeader("ComposedNGramModelReader",
                                lm::ComposedModelBytes(composed)) +
            tail);

  ::i18n_input::engine::hmm::proto::DoubleLevelLanguageModelParams params;
  params.set_high_level_model_type("Louds16NgramModel");
  params.set_low_level_model_type("BigramModel");
  Write(target, "double_level_language_model",
        testing::WithNameHeader(
            "DoubleLevelLanguageModel",
            lm::DoubleLevelModelBytes(params.SerializeAsString(), louds16,
                                      bigram_model)) +
            tail);
}

// Korean token dictionaries behind their name headers, followed by texts
// to look up: jamo keys stored as typed and reversed, a node-id table one
// entry short, and an SM dictionary with its combiners.
void KoreanTokenDictionaries() {
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace tdt = ::i18n_input::engine::hmm::token_dictionary_testing;
  namespace kdt = ::i18n_input::engine::hmm::korean_token_dictionary_testing;
  using ::i18n_input::engine::engine_testing::StoredBytes;
  constexpr uint64_t kCategoryTwo = uint64_t{2} << 29;
  // 가, 한 and 각 as letters, the raw key "a" and "%".
  const std::vector<tdt::TestToken> tokens = {
      {"\xE3\x84\xB1\xE3\x85\x8F", kCategoryTwo | 1},
      {"\xE3\x85\x8E\xE3\x85\x8F\xE3\x84\xB4", kCategoryTwo | 2},
      {"\xE3\x84\xB1\xE3\x85\x8F\xE3\x84\xB1", kCategoryTwo | 3},
      {"a", kCategoryTwo | 4},
      {"%", kCategoryTwo | 5}};
  std::vector<tdt::TestToken> reversed_tokens = tokens;
  for (tdt::TestToken& token : reversed_tokens) {
    token.text = ::i18n_input::engine::string_utils::ReverseUTF8String(
        token.text);
  }
  const auto typed = kdt::MakeKoreanTokenDictionary(tokens, 2, 9, false);
  const auto reversed =
      kdt::MakeKoreanTokenDictionary(reversed_tokens, 2, 26, true);
  if (typed == nullptr || reversed == nullptr) std::exit(1);
  // 가, 한국, a and one jamo.
  const std::string queries =
      "\xEA\xB0\x80/\xED\x95\x9C\xEA\xB5\xAD/a/\xE3\x84\xB1";
  Write("data_model_fuzzer", "korean_token_dictionary",
        testing::WithNameHeader("KoreanTokenDictionary", StoredBytes(*typed)) +
            queries);
  Write("data_model_fuzzer", "korean_token_dictionary_reversed",
        testing::WithNameHeader("KoreanTokenDictionary",
                                StoredBytes(*reversed)) +
            queries);

  tdt::TokenDictionaryParts parts;
  if (!tdt::BuildTokenDictionaryParts(tokens, &parts)) std::exit(1);
  parts.node_ids.pop_back();
  Write("data_model_fuzzer", "repro-korean-short-node-ids",
        testing::WithNameHeader("KoreanTokenDictionary",
                                tdt::TokenDictionaryBytes(parts, {2, false, 9})) +
            queries);

  // ㄱ+ㄱ, ㄱ+ㅅ and ㅗ+ㅏ; the jamo of 과 and a target character.
  const hmm::KoreanSMTokenDictionary sm(
      2, 9, hmm::proto::KoreanSMTokenDictionaryMetaData::ROMAJA,
      {{{"\xE3\x84\xB1", "\xE3\x84\xB1"}, "\xE3\x84\xB2"},
       {{"\xE3\x84\xB1", "\xE3\x85\x85"}, "\xE3\x84\xB3"},
       {{"\xE3\x85\x97", "\xE3\x85\x8F"}, "\xE3\x85\x98"}});
  Write("data_model_fuzzer", "korean_sm_token_dictionary",
        testing::WithNameHeader("KoreanSMTokenDictionary", StoredBytes(sm)) +
            "\xE3\x84\xB1/A/\xE3\x85\x97/\xE3\x85\x8F");
}

// The mutable dictionaries after a name header and a version block (its
// first byte the major version), in both metadata forms; cut images and a
// key without entries as reproducers.
void MutableDictionaries() {
  namespace engine = ::i18n_input::engine;
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace mt = ::i18n_input::engine::hmm::mutable_dictionary_testing;
  using engine::engine_testing::StoredBytes;
  const std::string queries = "ab/x/b/";
  auto write = [&queries](const std::string& name, const char* class_name,
                          uint8_t major_version, const std::string& image) {
    if (image.empty()) std::exit(1);
    std::string version_block(8, '\0');
    version_block[0] = static_cast<char>(major_version);
    Write("data_model_fuzzer", name,
          testing::WithNameHeader(class_name, version_block + image) +
              queries);
  };
  struct Pair {
    const char* key;
    const char* value;
    uint32_t count;
  };
  const std::vector<Pair> pairs = {
      {"ab", "x", 1}, {"ab", "yz", 5}, {"abc", "x", 3}, {"x", "x", 2}};

  const auto two_trie = mt::MakeEmptyMutableDictionary();
  const mt::CountPayloadEncoder encoder;
  const auto single_trie = mt::MakeEmptySingleTrieMutableDictionary();
  if (two_trie == nullptr || single_trie == nullptr) std::exit(1);
  single_trie->SetPayloadEncoder(&encoder);
  for (hmm::MutableDictionaryInterface* dictionary :
       {static_cast<hmm::MutableDictionaryInterface*>(two_trie.get()),
        static_cast<hmm::MutableDictionaryInterface*>(single_trie.get())}) {
    hmm::DictionaryInterface::Editor* editor = dictionary->Edit();
    if (editor == nullptr) std::exit(1);
    const bool two = dictionary == two_trie.get();
    for (const Pair& pair : pairs) {
      if (!editor->Add(pair.key, pair.value, mt::CountPayload(pair.count),
                       two ? mt::BytesPayload(2, pair.count)
                           : engine::MemoryChunk())) {
        std::exit(1);
      }
    }
    editor->Destroy();
  }
  const std::string two_image = StoredBytes(*two_trie);
  const std::string single_image = StoredBytes(*single_trie);
  write("mutable_two_trie", "MutableDictionary", 3, two_image);
  write("mutable_two_trie_legacy", "MutableDictionary", 2,
        mt::ToLegacyImage(two_image));
  write("mutable_single_trie", "SingleTrieMutableDictionary", 3,
        single_image);
  write("mutable_single_trie_legacy", "SingleTrieMutableDictionary", 2,
        mt::ToLegacyImage(single_image));

  // Cut inside the key trie (after the metadata) and inside the last table.
  write("repro-mutable-two-trie-cut-key-trie", "MutableDictionary", 3,
        two_image.substr(0, 48));
  write("repro-mutable-two-trie-cut-phrase-table", "MutableDictionary", 3,
        two_image.substr(0, two_image.size() - 4));
  write("repro-mutable-single-trie-cut-trie", "SingleTrieMutableDictionary", 2,
        mt::ToLegacyImage(single_image).substr(0, 64));

  // Payload sizes the stored tables cannot hold, which editors would size
  // their buffers from.
  const auto with_payload_sizes = [](const std::string& image,
                                     uint8_t major_version,
                                     int32_t key_value_bytes,
                                     int32_t value_bytes) {
    return mt::WithMetaData(
        image, mt::VersionHeader(major_version),
        [=](hmm::proto::MutableDictionaryMetaData* meta_data) {
          meta_data->set_bytes_per_key_value_payload(key_value_bytes);
          meta_data->set_bytes_per_value_payload(value_bytes);
        });
  };
  write("repro-mutable-two-trie-huge-payload-size", "MutableDictionary", 3,
        with_payload_sizes(two_image, 3, 0x7FFFFFFF, 2));
  write("repro-mutable-two-trie-huge-value-payload-size", "MutableDictionary",
        2, with_payload_sizes(two_image, 2, 4, 0x7FFFFFFF));
  write("repro-mutable-single-trie-huge-payload-size",
        "SingleTrieMutableDictionary", 3,
        with_payload_sizes(single_image, 3, 0x7FFFFFFF, 0));

  // A key whose range is empty, as images written before emptied keys were
  // taken back hold.
  const auto with_empty_key = mt::MakeEmptyMutableDictionary();
  if (with_empty_key == nullptr) std::exit(1);
  hmm::DictionaryInterface::Editor* editor = with_empty_key->Edit();
  if (editor == nullptr ||
      !editor->Add("abc", "x", mt::CountPayload(1), mt::BytesPayload(2, 0))) {
    std::exit(1);
  }
  editor->Destroy();
  hmm::TrieInterface::Editor* trie_editor = with_empty_key->key_trie()->Edit();
  uint32_t node = 0;
  if (trie_editor == nullptr ||
      !trie_editor->Add("ab", mt::CountPayload(0), &node, nullptr)) {
    std::exit(1);
  }
  trie_editor->Destroy();
  write("repro-mutable-two-trie-empty-range-key", "MutableDictionary", 3,
        StoredBytes(*with_empty_key));
}

// The two token dictionaries without a word list, followed by texts to
// look up: a case-insensitive direct dictionary of the Latin letters and
// the Hangul syllables, a simple mapping of three characters, and a simple
// mapping whose two tables differ in length (it loads, unloaded).
void CharacterTokenDictionaries() {
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace tdt = ::i18n_input::engine::hmm::token_dictionary_testing;
  using ::i18n_input::engine::engine_testing::StoredBytes;
  hmm::CharacterTokenDictionaryMetaData metadata;
  metadata.category = 2;
  metadata.language = 9;
  metadata.case_sensitive = 0;
  const auto direct = tdt::MakeDirectTokenDictionary(
      {{0x61, 26}, {0xAC00, 11172}}, metadata);
  Write("data_model_fuzzer", "direct_token_dictionary",
        testing::WithNameHeader("DirectTokenDictionary", StoredBytes(*direct)) +
            "q/Q/ab/\xED\x95\x9C/Z/1");
  const uint64_t category_bits = uint64_t{2} << 29;
  const auto mapping = tdt::MakeSimpleMappingTokenDictionary(
      {0x61, 0x62, 0xD55C},
      {category_bits | 0x101, category_bits | 0x102, category_bits | 0x103},
      metadata);
  Write("data_model_fuzzer", "simple_mapping_token_dictionary",
        testing::WithNameHeader("SimpleMappingTokenDictionary",
                                StoredBytes(*mapping)) +
            "Ab/a/\xED\x95\x9C/c//Z");
  const auto unequal = tdt::MakeSimpleMappingTokenDictionary(
      {0x61, 0x62}, {category_bits | 0x101}, metadata);
  Write("data_model_fuzzer", "repro-simple-mapping-unequal-tables",
        testing::WithNameHeader("SimpleMappingTokenDictionary",
                                StoredBytes(*unequal)) +
            "a/b");
}

// The user dictionaries behind their name headers: persisted fixtures of
// both variants and legacy files of majors 0 to 2 as seeds, files cut in
// the header, the metadata and the mutable section as reproducers.
void UserDictionaries() {
  namespace hmm = ::i18n_input::engine::hmm;
  namespace testing = ::i18n_input::engine::hmm::data_model_testing;
  namespace ut = ::i18n_input::engine::hmm::user_dictionary_testing;
  const std::string queries = "ab/x/";
  auto write = [&queries](const std::string& name, const std::string& class_name,
                          const std::string& bytes) {
    if (bytes.empty()) std::exit(1);
    Write("data_model_fuzzer", name,
          testing::WithNameHeader(class_name, bytes) + queries);
  };
  auto entry = [](const char* key, const char* value, int count,
                  bool modified, bool all_full_tokens, int key_type) {
    hmm::UserDictionary::Entry pair;
    pair.key = key;
    pair.value = value;
    pair.count = count;
    pair.modified = modified;
    pair.all_full_tokens = all_full_tokens;
    pair.key_type = key_type;
    pair.update_day = 20000;
    return pair;
  };
  for (const char* class_name :
       {hmm::DoubleTrieUserDictionary::kClassName,
        hmm::SingleTrieUserDictionary::kClassName}) {
    const std::string prefix =
        class_name == std::string(hmm::DoubleTrieUserDictionary::kClassName)
            ? "user_double_trie"
            : "user_single_trie";
    std::unique_ptr<hmm::UserDictionary> dictionary =
        ut::NewUserDictionary(class_name);
    if (dictionary == nullptr ||
        !dictionary->Initialize(hmm::proto::LoadOption()) ||
        !dictionary->InsertOrUpdate("ab", "x", 3, true, true, false, 0) ||
        !dictionary->InsertOrUpdate("ab", "yz", 2, false, false, true, 1) ||
        !dictionary->InsertOrUpdate("abc", "x", 5, true, false, false, 2) ||
        !dictionary->InsertOrUpdate("x", "x", 4, true, true, false, 0) ||
        !dictionary->Remove("x", "x") || !dictionary->SetVersion("")) {
      std::exit(1);
    }
    dictionary->SetPropertyPayload(
        ::i18n_input::engine::engine_testing::ChunkOfBytes("property"));
    const std::string persisted = ut::PersistedBytes(*dictionary);
    write(prefix, class_name, persisted);
    for (uint32_t major = 0; major <= 2; ++major) {
      ut::FileContents contents;
      contents.major_version = major;
      contents.minor_version = 1;
      contents.dictionary_count = 9;
      contents.last_sync_time = 7;
      contents.property_payload = "property";
      contents.entries = {entry("ab", "x", 3, true, true, 0),
                          entry("ab", "yz", 2, false, false, 1),
                          entry("abc", "x", 0, true, true, 0),
                          entry("x", "x", 4, false, false, 2)};
      write(prefix + "_legacy_" + std::to_string(major), class_name,
            ut::UserDictionaryFile(class_name, contents));
    }
    // Cut inside the header, the metadata and the mutable section.
    write("repro-" + prefix + "-cut-header", class_name,
          persisted.substr(0, 12));
    write("repro-" + prefix + "-cut-meta-data", class_name,
          persisted.substr(0, 24));
    write("repro-" + prefix + "-cut-mutable-section", class_name,
          persisted.substr(0, persisted.size() - 12));
  }
}

// A data scheme with an entry of each location kind, and setting schemes
// stored under a version with and without the plain engine id.
void EnrolmentSchemes() {
  namespace proto = ::i18n_input::engine::hmm::proto;
  proto::DataScheme data;
  data.set_format_version(2);
  data.set_base_directory("/nonexistent/models");
  const struct {
    const char* id;
    proto::DataType type;
    proto::DataLocationType location_type;
    const char* location;
  } entries[] = {
      {"words", proto::WORD_ID_TABLE_DATA, proto::ABSOLUTE_PATH_LOCATION,
       "/nonexistent/words"},
      {"lm", proto::SPECIFIED_TYPE_NAME, proto::RELATIVE_PATH_LOCATION, "lm"},
      {"built in", proto::AUTOMATIC_DATA_TYPE, proto::SYMBOL_NAME_LOCATION,
       "lw_blob"},
      {"memory", proto::TOKEN_DICTIONARY_DATA, proto::MEMORY_FILE_LOCATION,
       "x"},
  };
  for (const auto& entry : entries) {
    proto::DataInfo* info = data.add_data_info();
    info->set_data_id(entry.id);
    info->set_data_type(entry.type);
    info->set_location_type(entry.location_type);
    info->set_data_path(entry.location);
  }
  data.mutable_data_info(1)->set_type_name("TestDataModel");
  data.mutable_data_info(1)->mutable_load_option()->set_token_category(2);
  Write("scheme_enrolment_fuzzer", "data_scheme", data.SerializeAsString());

  proto::SettingScheme settings;
  settings.set_engine_id("engine");
  settings.mutable_language_model_data_setting()->add_data_id("lm");
  settings.mutable_zevozara_data_setting()->add_data_id("z");
  settings.mutable_decoder_setting();
  settings.mutable_token_dictionary_data_setting()
      ->add_token_dictionary_data_id("words");
  settings.mutable_version_setting()->set_accessor_version("2");
  settings.mutable_version_setting()->set_flag_2(true);
  Write("scheme_enrolment_fuzzer", "setting_scheme_plain_and_versioned",
        settings.SerializeAsString());
  settings.mutable_version_setting()->set_flag_2(false);
  Write("scheme_enrolment_fuzzer", "setting_scheme_versioned",
        settings.SerializeAsString());

  // Accessor settings: every field, a class that is no user dictionary, an
  // unknown class; and bytes that parse as no setting at all.
  proto::SettingScheme accessor;
  accessor.set_engine_id("engine");
  proto::MutableDictionaryAccessorSetting* const accessor_setting =
      accessor.mutable_mutable_dictionary_accessor_setting();
  accessor_setting->set_token_string_reversed(false);
  accessor_setting->set_negligible_target_chars("a");
  accessor_setting->set_user_dictionary_class_name("SingleTrieUserDictionary");
  accessor_setting->set_index_by_target_token_key(true);
  accessor_setting->set_max_value_length(3);
  accessor_setting->set_disable_key_expansion(true);
  accessor.mutable_version_setting()->set_accessor_version("3.1");
  accessor.mutable_version_setting()->set_flag_2(true);
  Write("scheme_enrolment_fuzzer", "accessor_setting",
        accessor.SerializeAsString());
  proto::SettingScheme word_ids;
  word_ids.set_engine_id("engine");
  word_ids.mutable_token_dictionary_data_setting()
      ->add_token_dictionary_data_id("words");
  word_ids.mutable_mutable_dictionary_accessor_setting()
      ->set_user_dictionary_class_name("WordIDTable");
  Write("scheme_enrolment_fuzzer", "repro-accessor-word-id-table",
        word_ids.SerializeAsString());
  proto::SettingScheme unknown;
  unknown.set_engine_id("engine");
  unknown.mutable_mutable_dictionary_accessor_setting()
      ->set_user_dictionary_class_name("Nope");
  unknown.mutable_version_setting()->set_accessor_version("2.1");
  unknown.mutable_version_setting()->set_flag_2(true);
  Write("scheme_enrolment_fuzzer", "repro-accessor-unknown-class",
        unknown.SerializeAsString());
  Write("scheme_enrolment_fuzzer", "repro-version-setting-unparsable",
        std::string("\x0a\x05" "ab", 4));
  // The factory's scheme files name their format: a format name, a NUL,
  // then the bytes.
  Write("scheme_enrolment_fuzzer", "format_name_then_scheme",
        std::string("binary", 7) + settings.SerializeAsString());
}

// One lattice edge as the LOUDS trie fuzz target's search mode reads it.
std::string SearchEdge(uint8_t flags, int16_t start, int16_t end,
                       int8_t weight, int8_t input_length,
                       const std::string& text) {
  std::string edge(1, static_cast<char>(flags));
  for (int16_t vertex : {start, end}) {
    edge.push_back(static_cast<char>(vertex & 0xFF));
    edge.push_back(static_cast<char>((vertex >> 8) & 0xFF));
  }
  edge.push_back(static_cast<char>(weight));
  edge.push_back(static_cast<char>(input_length));
  edge.push_back(static_cast<char>(text.size()));
  return edge + text;
}

// Breadth-first searches over the target's small double-array trie: mode
// byte 1, an options byte, then edges.
void BreadthFirstSearches() {
  constexpr uint8_t kAll = 1 | 2 | 4;  // start, append, continue
  const std::string paths =
      SearchEdge(kAll, 0, 1, 4, 1, "a") + SearchEdge(kAll, 1, 2, 4, 1, "b") +
      SearchEdge(kAll, 2, 3, 4, 1, "c") + SearchEdge(kAll, 1, 3, 8, 2, "bc") +
      SearchEdge(kAll, 0, 1, 0, 0, "") + SearchEdge(kAll, 3, 4, 0, 1, "d") +
      SearchEdge(kAll, 3, 3, 0, 1, "a") + SearchEdge(kAll, -1, 2, 0, 1, "a") +
      SearchEdge(kAll, 0, 32767, 0, 1, "a") +
      SearchEdge(kAll, 0, 32766, 0, 1, "ab");
  Write("louds_trie_fuzzer", "search-exact-epsilon", "\x01\x01" + paths);
  // Prefix lookups from two input units, duplicates, the wildcard byte.
  const std::string wildcards =
      SearchEdge(kAll, 0, 1, 0, 1, "c") + SearchEdge(kAll, 1, 2, 0, 1, "a") +
      SearchEdge(kAll, 1, 2, 0, 1, "c") + SearchEdge(kAll, 2, 3, 0, 1, "?") +
      SearchEdge(kAll, 0, 3, 0, 3, "ca?") + SearchEdge(kAll, 3, 4, 0, 1, "d") +
      SearchEdge(kAll, 0, 2, 0, 1, "??");
  Write("louds_trie_fuzzer", "search-prefix-wildcard",
        "\x01" + std::string(1, static_cast<char>(2 | 4 | 16 | 64)) +
            wildcards);
  // A pruner, separators, resets, edges that only start or cannot continue.
  const std::string cut =
      SearchEdge(kAll, 0, 1, 40, 1, "a") + SearchEdge(kAll | 8, 1, 2, -100, 1, "b") +
      SearchEdge(1, 1, 2, 0, 1, "b") + SearchEdge(1 | 2, 2, 3, 0, 1, "c") +
      SearchEdge(kAll | 16, 1, 2, 0, 1, "bd") + SearchEdge(2, 2, 3, 0, 1, "") +
      SearchEdge(kAll | 32 | 64, 0, 2, 0, 127, "ab") +
      SearchEdge(kAll, 2, 3, 0, 127, "c");
  Write("louds_trie_fuzzer", "search-pruned",
        "\x01" + std::string(1, static_cast<char>(1 | 32 | 128)) + cut);
}

// Texts for the engine on its test model (flag byte even), and the model's
// own setting scheme after a text (flag byte odd, then the text's length).
void InputEngineTexts() {
  namespace model = ::i18n_input::engine::hmm::engine_model_testing;
  const struct {
    const char* name;
    std::string text;
  } texts[] = {
      {"text-ab-c", "ab c"}, {"text-spaces", "  a  "},
      {"text-tags", "{ab}c}{"}, {"text-unknown", "xyz ab"},
  };
  for (const auto& text : texts) {
    Write("input_engine_fuzzer", text.name, std::string(1, '\0') + text.text);
  }
  model::EngineModelOptions tagged;
  tagged.word_boundary_tags = true;
  const std::string scheme =
      model::EngineModelSettingScheme(tagged).SerializeAsString();
  Write("input_engine_fuzzer", "settings-tagged",
        std::string("\x01\x04") + "ab c" + scheme);
}

// Host sessions on the engine: a model byte, then operations with their
// arguments (fuzz/input_engine_operations.h). A position p is written as
// p + 1, an index i as i + 1, 255 stands for the last vertex.
void InputEngineOperations() {
  using namespace lw_fuzz;  // NOLINT: the operation names read as a script
  const auto op = [](EngineOperation operation,
                     std::initializer_list<uint8_t> arguments) {
    std::string bytes(1, static_cast<char>(operation));
    for (uint8_t argument : arguments) bytes.push_back(static_cast<char>(argument));
    return bytes;
  };
  // One letter typed as a step: one alternative, score 0, the type's byte.
  const auto type = [&op](uint8_t letter, uint8_t type_byte = 0) {
    return op(kAppendStep, {0, letter, 0, type_byte});
  };
  const std::string abc = type(0) + type(1) + type(2);
  const struct {
    const char* name;
    EngineModelVariant model;
    std::string operations;
  } sessions[] = {
      {"type-highlight-select-unconvert", kPlainModel,
       abc + op(kFillCandidateList, {1, 4}) + op(kHighlightCandidate, {4}) +
           op(kSelectCandidate, {4}) + op(kFillCandidateList, {2, 4}) +
           op(kSelectCandidate, {1}) + op(kUnconvertSegments, {2, 1}) +
           op(kFillCandidateList, {1, 255}) + op(kDeleteCandidate, {2})},
      {"text-select-range-text", kWordTagModel,
       op(kAppendText, {4, 0, 1, 6, 2}) + op(kFillCandidateList, {1, 255}) +
           op(kSelectCandidate, {1}) + op(kUnconvertSegments, {1, 1}) +
           op(kFillCandidateList, {1, 255}) +
           op(kSelectRangeText, {1, 255, 1, 1}) +
           op(kFillCandidateList, {1, 255})},
      {"bulk-then-type", kPlainModel,
       op(kBulkInput, {1, 3, 0, 1, 2, 0, 2, 0, 1, 1, 0}) +
           op(kFillCandidateList, {1, 255}) +
           op(kBulkInput, {0, 2, 0, 1, 0, 1}) + type(2) +
           op(kFillCandidateList, {1, 255}) + op(kSelectCandidate, {1})},
      {"batch-predict-tokens-users", kPlainModel,
       op(kBeginBatchEditing, {}) + op(kSetSeparator, {1, 2}) + type(0, 1) +
           type(1, 1) + op(kFillCandidateList, {1, 255}) +
           op(kEndBatchEditing, {}) + op(kFillPredictions, {}) +
           op(kSelectTokens, {1, 0, 2}) + op(kUnselectTokens, {1, 2}) +
           op(kBulkInputTargetTokens, {0, 1, 0, 0, 0}) +
           op(kResetUserId, {1}) + op(kAppendText, {3, 0, 1, 2}) +
           op(kFillCandidateList, {1, 255}) + op(kResetUserId, {0}) +
           op(kDelete, {2, 255}) + op(kReset, {})},
      {"select-range-no-viterbi", kNoViterbiModel,
       abc + op(kSelectRange, {1, 3}) + op(kFillCandidateList, {3, 4}) +
           op(kSelectCandidate, {1}) + op(kUnconvertSegments, {3, 1}) +
           op(kSetTokenSeparator, {2, 1}) + op(kFillCandidateList, {1, 255})},
  };
  for (const auto& session : sessions) {
    Write("input_engine_operations_fuzzer", session.name,
          std::string(1, static_cast<char>(session.model)) +
              session.operations);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds CORPUS_DIR\n");
    return 2;
  }
  dir = argv[1];
  TfLite();
  MergedDictionary();
  MergedDictNgramCycle();
  MergedDictState();
  ServiceMessages();
  BilingualDictionary();
  WordPieceModel();
  RapidResponse();
  TfliteExecutables();
  JapaneseStorage();
  JapaneseDictionary();
  ApproxMaps();
  ApproxLanguageModels();
  PhraseDecoder();
  RecurrentDecoder();
  MemoryImages();
  PosTagger();
  WordReorderer();
  CompoundSplitterModels();

  WordReordererOptions();
  JapaneseModels();
  FstTranslitModel();
  HmmTranslitModel();
  BriokoCompressed();

  CheckpointFiles();
  UsageLogStates();
  FlagSyncResponses();

  UsageLogResponses();
  FlatFileStoreFiles();
  DoubleArrayTries();
  LoudsTrieImages();
  InputEngineTables();
  InputEngineVectors();
  TrieFactorySeeds();
  DataModels();
  InputEngineLanguageModels();
  Dictionaries();
  TokenDictionaries();
  BuiltDictionaries();
  ForwardTokenDictionaries();
  TokenExpanders();
  InputEngineComposedAndLoudsModels();
  KoreanTokenDictionaries();
  MutableDictionaries();
  CharacterTokenDictionaries();
  UserDictionaries();
  EnrolmentSchemes();
  BreadthFirstSearches();
  InputEngineTexts();
  InputEngineOperations();
  return 0;
}
