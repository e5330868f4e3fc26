// Data models from downloaded packages, created by the class their name
// header names: the input is the name header and the model's bytes, read in
// place from a chunk over an exact copy, so that the address sanitizer
// reports any read past them. A model that loads occupies no more than the
// input; test models keep their payload inside it. A word-id table turns
// words (the bytes after the model, split at '/') into ids and back, answers
// ids around its special ids, and stores itself as it reloads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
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
using ::i18n_input::engine::hmm::DataModelInterface;
using ::i18n_input::engine::hmm::WordIDTable;
using ::i18n_input::engine::hmm::data_model_testing::TestDataModel;
namespace storage_utils = ::i18n_input::engine::hmm::storage_utils;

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
  const std::string stored = StoredBytes(table);
  CHECK_EQ(stored.size(), table.GetSerializedSizeInBytes());
  WordIDTable reloaded;
  const absl::StatusOr<size_t> used =
      reloaded.LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  CHECK(used.ok()) << used.status();
  CHECK_EQ(*used, stored.size());
  CHECK(StoredBytes(reloaded) == stored);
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
  if (const auto* table = dynamic_cast<const WordIDTable*>(&model)) {
    QueryWordIdTable(*table, input.substr(consumed));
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
