// Data models from downloaded packages, created by the class their name
// header names: the input is the name header and the model's bytes, read in
// place from a chunk over an exact copy, so that the address sanitizer
// reports any read past them. A model that loads occupies no more than the
// input; test models keep their payload inside it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/pointer_wrapper_mmap.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace {

using ::i18n_input::engine::MemoryChunk;
using ::i18n_input::engine::PointerWrapperMMap;
using ::i18n_input::engine::hmm::DataModelInterface;
using ::i18n_input::engine::hmm::data_model_testing::TestDataModel;
namespace storage_utils = ::i18n_input::engine::hmm::storage_utils;

void QueryLoadedModel(const DataModelInterface& model,
                      absl::string_view input) {
  if (const auto* test_model = dynamic_cast<const TestDataModel*>(&model)) {
    const absl::string_view payload = test_model->payload();
    CHECK(payload.empty() || (payload.data() >= input.data() &&
                              payload.data() + payload.size() <=
                                  input.data() + input.size()))
        << "payload outside the input";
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
  QueryLoadedModel(*model, input);
  return 0;
}
