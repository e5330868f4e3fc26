// Finite-state transliteration models from packages. The input is two
// length bytes (little-endian), that many bytes of "model.fst" handed to the
// engine as a file handle, and up to four pieces separated by line feeds.
// The creation either fails with one of the engine's messages or gives an
// engine whose ApplyModel returns for every piece, either the piece itself
// or a transliteration without the end-of-word character U+FFFB.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "nlp/sweet/translit/api/fst_translit_model.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace {

constexpr int kMaxPieces = 4;

class CopiedFileHandle : public wordferry::device::mt::embedded::FileHandle {
 public:
  explicit CopiedFileHandle(absl::string_view bytes) : bytes_(bytes) {}
  const void* data() const override { return bytes_.view().data(); }
  uint64_t length() const override { return bytes_.view().size(); }

 private:
  lw_fuzz::ExactCopy bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const size_t model_size = input.Byte() | input.Byte() << 8;
  const absl::string_view rest = input.TakeRest();
  const absl::string_view model = rest.substr(0, model_size);
  const absl::string_view pieces =
      model_size < rest.size() ? rest.substr(model_size) : absl::string_view();

  translit::api::TranslitModelConfig config;
  config.model_files[translit::api::kFSTModelFileName] =
      std::make_shared<CopiedFileHandle>(model);
  auto engine = translit::api::FSTTransliterateModel::Create("hi", config, "");
  if (!engine.ok()) {
    CHECK(engine.status().message() ==
              "Failed to convert file handle to nlp_fst::StdVectorFst" ||
          engine.status().message() == "Failed to initialize FST transliterator")
        << engine.status();
    return 0;
  }
  int count = 0;
  for (absl::string_view piece : absl::StrSplit(pieces, '\n')) {
    if (++count > kMaxPieces) break;
    const std::string text(piece);
    const std::string output = (*engine)->ApplyModel(text);
    CHECK(output == text || output.find("\xEF\xBF\xBB") == std::string::npos)
        << output;
  }
  return 0;
}
