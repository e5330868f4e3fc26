// The input engine end to end, as the transliteration models call it: the
// small model package of the engine tests, written once, enrolled into a
// fresh factory, and one text decoded through an engine of the factory.
//
// Input: a flag byte. Even: the model is enrolled as written and the rest
// is the text. Odd: a length byte and that many bytes of text follow, and
// the rest replaces the model's setting scheme, so that the engine's own
// readers of the decoder, dictionary, generation-model and sub decoder
// settings get arbitrary bytes. Never stops the process; Append gives -1
// or a vertex, and without candidates the best one is "".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/quiet_logs.h"
#include "fuzz/scratch_dir.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;
namespace model = ::i18n_input::engine::hmm::engine_model_testing;

const std::string& ModelDirectory() {
  static const std::string* const directory = [] {
    auto* path = new std::string(
        lw_fuzz::ScratchDir("input_engine_fuzzer").string());
    CHECK(model::WriteEngineModel(*path, model::EngineModelOptions()));
    return path;
  }();
  return *directory;
}

std::string PathOf(const char* name) {
  return ModelDirectory() + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::QuietLogs();
  lw_fuzz::FuzzInput input(data, size);
  const bool own_settings = input.Byte() & 1;
  hmm::HmmEngineFactory factory;
  CHECK(hmm::EnrollDataSchemeFromFile(PathOf(model::kDataSchemeFile),
                                      hmm::AUTOMATIC_SCHEME_FILE,
                                      ModelDirectory(), &factory));
  std::string text;
  if (own_settings) {
    const uint8_t length = input.Byte();
    for (uint8_t i = 0; i < length && !input.empty(); ++i) {
      text.push_back(static_cast<char>(input.Byte()));
    }
    const std::string scheme(input.TakeRest());
    hmm::EnrollSettingSchemeFromBuffer(model::kSettingSchemeFile, scheme,
                                       hmm::AUTOMATIC_SCHEME_FILE,
                                       model::kEngineId, "u", &factory);
  } else {
    text = std::string(input.TakeRest());
    CHECK(hmm::EnrollSettingSchemeFromFile(PathOf(model::kSettingSchemeFile),
                                           hmm::AUTOMATIC_SCHEME_FILE, "", "u",
                                           &factory));
  }

  const std::unique_ptr<hmm::HmmEngineInterface> engine =
      factory.CreateEngine(model::kEngineId, "u");
  CHECK(engine != nullptr);
  engine->Reset();
  hmm::ScoredInput whole;
  whole.text = text;
  const int end = engine->Append({whole}, 4);
  CHECK_GE(end, -1);
  const bool filled = engine->FillCandidateList({0, end});
  const int count = engine->GetCandidateCount();
  CHECK(!filled || count > 0) << "a filled list without candidates";
  if (count == 0) CHECK_EQ(engine->GetCandidateString(0), "");
  if (count > 0) engine->GetCandidateString(0);
  return 0;
}
