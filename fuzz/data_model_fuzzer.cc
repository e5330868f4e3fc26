// Data models from downloaded packages, created by the class their name
// header names: the input is the name header and the model's bytes, read in
// place from a chunk over an exact copy, so that the address sanitizer
// reports any read past them. A model that loads occupies no more than the
// input; test models keep their payload inside it. A word-id table turns
// words (the bytes after the model, split at '/') into ids and back, answers
// ids around its special ids, and stores itself as it reloads. The
// sensitive-word blacklist flags texts and the annotation dictionary looks
// up keys (both split at '/'); the polyphone dictionary scores readings:
// rounds of a 4-byte character, a length byte (mod 9) and that many bytes
// of token, a count byte (mod 4) and that many 4-byte context ids. Each of
// the three stores itself as its size says and reloads with the same
// answers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/storage/annotation_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/base_polyphone_word_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/pointer_wrapper_mmap.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace {

using ::i18n_input::engine::MemoryChunk;
using ::i18n_input::engine::PointerWrapperMMap;
using ::i18n_input::engine::engine_testing::ChunkOfBytes;
using ::i18n_input::engine::engine_testing::StoredBytes;
using ::i18n_input::engine::hmm::AnnotationDictionary;
using ::i18n_input::engine::hmm::BasePolyphoneWordDictionary;
using ::i18n_input::engine::hmm::BloomFilterBlacklist;
using ::i18n_input::engine::hmm::DataModelInterface;
using ::i18n_input::engine::hmm::WordIDTable;
using ::i18n_input::engine::hmm::data_model_testing::TestDataModel;
namespace storage_utils = ::i18n_input::engine::hmm::storage_utils;

// Loads what `model` stores into a new model of its class, which must
// occupy exactly those bytes.
template <typename Model>
std::unique_ptr<Model> StoredAndReloaded(const Model& model) {
  const std::string stored = StoredBytes(model);
  CHECK_EQ(stored.size(), model.GetSerializedSizeInBytes());
  std::unique_ptr<Model> reloaded(new Model);
  const absl::StatusOr<size_t> used =
      reloaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  CHECK(used.ok()) << used.status();
  CHECK_EQ(*used, stored.size());
  return reloaded;
}

void QueryWordIdTable(const WordIDTable& table, absl::string_view queries) {
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    const absl::string_view word = input.Until('/');
    const uint32_t id = table.GetWordId(word);
    std::string back;
    table.GetWordString(id, &back);
    table.IsSpecialWordID(id);
  }
  std::vector<uint32_t> ids = {0, 1, 2, 0xFFFFFFFE, 0xFFFFFFFF};
  for (int slot = 0; slot < 8; ++slot) {
    const uint32_t special = table.GetSpecialWordID(
        static_cast<WordIDTable::SpecialWordIDType>(slot));
    for (uint32_t delta : {0xFFFFFFFFu, 0u, 1u}) ids.push_back(special + delta);
  }
  for (const uint32_t id : ids) {
    std::string word;
    if (table.GetWordString(id, &word)) table.GetWordId(word);
  }

  // The stored form is stable: what a load wrote reloads to the same bytes.
  CHECK(StoredBytes(*StoredAndReloaded(table)) == StoredBytes(table));
}

void QueryBlacklist(const BloomFilterBlacklist& blacklist,
                    absl::string_view queries) {
  const std::unique_ptr<BloomFilterBlacklist> reloaded =
      StoredAndReloaded(blacklist);
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    const absl::string_view text = input.Until('/');
    const int flags = blacklist.GetSensitiveFlag(text);
    CHECK(flags == 0 || flags == 1 || flags == 2 || flags == 4 || flags == 5 ||
          flags == 6)
        << flags;
    CHECK_EQ(reloaded->GetSensitiveFlag(text), flags);
  }
}

uint32_t Uint32Of(lw_fuzz::FuzzInput* input) {
  uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    value |= uint32_t{input->Byte()} << shift;
  }
  return value;
}

void QueryPolyphones(const BasePolyphoneWordDictionary& dictionary,
                     absl::string_view queries) {
  const std::unique_ptr<BasePolyphoneWordDictionary> reloaded =
      StoredAndReloaded(dictionary);
  CHECK(StoredBytes(*reloaded) == StoredBytes(dictionary));
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    const int character = static_cast<int32_t>(Uint32Of(&input));
    std::string token;
    for (uint32_t length = input.Byte() % 9; length > 0; --length) {
      token.push_back(static_cast<char>(input.Byte()));
    }
    std::vector<int> context;
    for (uint32_t count = input.Byte() % 4; count > 0; --count) {
      context.push_back(static_cast<int32_t>(Uint32Of(&input)));
    }
    const int index = dictionary.GetPolyphoneCharacterIndex(character);
    CHECK_EQ(dictionary.IsPolyphoneCharacter(character), index != -1);
    if (index == -1) continue;
    const std::pair<float, bool> score =
        dictionary.GetGenerationScore(character, token, index, -1.0f, context);
    CHECK(score.second || score.first == 0.0f);
    CHECK(!score.second || context.size() == 3);
    const std::pair<float, bool> again =
        reloaded->GetGenerationScore(character, token, index, -1.0f, context);
    CHECK(again == score);
  }
}

void QueryAnnotations(const AnnotationDictionary& dictionary,
                      absl::string_view queries) {
  const std::unique_ptr<AnnotationDictionary> reloaded =
      StoredAndReloaded(dictionary);
  CHECK_EQ(reloaded->GetSerializedSizeInBytes(),
           dictionary.GetSerializedSizeInBytes());
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    const absl::string_view key = input.Until('/');
    CHECK(dictionary.LookUp(key) == reloaded->LookUp(key));
  }
}

void QueryLoadedModel(const DataModelInterface& model, absl::string_view input,
                      size_t consumed) {
  if (const auto* test_model = dynamic_cast<const TestDataModel*>(&model)) {
    const absl::string_view payload = test_model->payload();
    CHECK(payload.empty() || (payload.data() >= input.data() &&
                              payload.data() + payload.size() <=
                                  input.data() + input.size()))
        << "payload outside the input";
  }
  const absl::string_view rest = input.substr(consumed);
  if (const auto* table = dynamic_cast<const WordIDTable*>(&model)) {
    QueryWordIdTable(*table, rest);
  }
  if (const auto* blacklist = dynamic_cast<const BloomFilterBlacklist*>(&model)) {
    QueryBlacklist(*blacklist, rest);
  }
  if (const auto* dictionary =
          dynamic_cast<const BasePolyphoneWordDictionary*>(&model)) {
    QueryPolyphones(*dictionary, rest);
  }
  if (const auto* dictionary =
          dynamic_cast<const AnnotationDictionary*>(&model)) {
    QueryAnnotations(*dictionary, rest);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    // Refused loads may log their reasons; logging would slow the run.
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  const lw_fuzz::ExactCopy copy(
      absl::string_view(reinterpret_cast<const char*>(data), size));
  const absl::string_view input = copy.view();
  const MemoryChunk chunk(new PointerWrapperMMap(input.data(), input.size()));
  size_t consumed = 0;
  const std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelWithNameHeader(chunk, "", &consumed));
  if (model == nullptr) return 0;
  CHECK_LE(consumed, size) << "a model occupies more than its bytes";
  QueryLoadedModel(*model, input, consumed);
  return 0;
}
