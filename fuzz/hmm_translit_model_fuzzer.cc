// Korean and Chinese transliteration models from packages. The input is a
// flag byte (bit 0: the data scheme handle is given), two length bytes
// (little-endian) and that many bytes of "setting_scheme.jpg", two length
// bytes and that many bytes of "data_scheme.jpg", then the text to
// romanise. The scheme handles join the data files of the input engine's
// end-to-end model (served from memory) and go to a "ko" front. The front is
// created exactly when the engine can decode, and then answers as the engine
// does; the engine's answer is the text itself, post-processed, when no
// transliterator came up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "nlp/sweet/translit/api/hmm_transliterate_model.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "stashbox/file/backend.h"
#include "translating/offline/stashbox/file_handle.h"

namespace {

namespace model = ::i18n_input::engine::hmm::engine_model_testing;

constexpr size_t kMaxTextBytes = 96;

// A package file held in memory, as the package engine's handles hold
// mapped files.
class CopiedRegion : public stashbox::ReadOnlyMemoryRegion {
 public:
  explicit CopiedRegion(absl::string_view bytes) : bytes_(bytes) {}
  const void* data() const override { return bytes_.view().data(); }
  uint64_t length() const override { return bytes_.view().size(); }

 private:
  lw_fuzz::ExactCopy bytes_;
};

std::shared_ptr<const translating::offline::stashbox::FileHandle> Handle(
    absl::string_view bytes) {
  return std::make_shared<translating::offline::stashbox::FileHandle>(
      std::make_unique<CopiedRegion>(bytes));
}

// Returns every piece as it is, so that the base class's joining and
// post-processing give the result of an engine without transliterator.
class UnchangedPieces : public translit::api::TranslitModelInterface {
 public:
  UnchangedPieces()
      : TranslitModelInterface("ko", translit::api::TranslitModelConfig(), "") {
  }
  std::string ApplyModel(const std::string& piece) const override {
    return piece;
  }
};

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The end-to-end model's data files by name, written once to a temporary
// directory that is removed again.
const translit::api::TranslitModel::FileMap& ModelDataFiles() {
  static const auto* const files = [] {
    auto* data = new translit::api::TranslitModel::FileMap;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "hmm_translit_XXXXXX")
            .string();
    CHECK(mkdtemp(&pattern[0]) != nullptr);
    CHECK(model::WriteEngineModel(pattern, model::EngineModelOptions()));
    i18n_input::engine::hmm::proto::DataScheme scheme;
    CHECK(scheme.ParseFromString(
        ReadWhole(std::filesystem::path(pattern) / model::kDataSchemeFile)));
    for (const auto& entry : scheme.data_info()) {
      (*data)[entry.data_path()] =
          Handle(ReadWhole(std::filesystem::path(pattern) / entry.data_path()));
    }
    std::filesystem::remove_all(pattern);
    return data;
  }();
  return *files;
}

absl::string_view LengthPrefixed(lw_fuzz::FuzzInput* input) {
  const size_t size = input->Byte() | input->Byte() << 8;
  const absl::string_view rest = input->Rest();
  const absl::string_view bytes = rest.substr(0, size);
  for (size_t i = 0; i < bytes.size(); ++i) input->Byte();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const bool with_data_scheme = input.Bool();
  const absl::string_view setting_scheme = LengthPrefixed(&input);
  const absl::string_view data_scheme = LengthPrefixed(&input);
  const std::string text(input.TakeRest().substr(0, kMaxTextBytes));

  translit::api::TranslitModel::FileMap files = ModelDataFiles();
  files[translit::api::kHMMSettingSchemeFileName] = Handle(setting_scheme);
  if (with_data_scheme) {
    files[translit::api::kHMMDataSchemeFileName] = Handle(data_scheme);
  }
  std::unique_ptr<translit::api::TranslitModel> front =
      translit::api::TranslitModel::Create("ko", files, "");

  translit::api::TranslitModelConfig config;
  for (const auto& [name, handle] : files) config.model_files[name] = handle;
  const translit::api::HMMTransliterateModel engine("ko", config, "");
  // The front is made exactly for an engine that can decode.
  CHECK_EQ(front != nullptr, engine.CanTransliterate());
  const std::string result =
      engine.GetTransliteration(text, /*post_process=*/true);
  if (front != nullptr) CHECK_EQ(front->GetTransliteration(text), result);
  if (!engine.has_transliterator()) {
    CHECK_EQ(result, UnchangedPieces().GetTransliteration(text, true));
  }
  return 0;
}
