// Whole texts through the text entry of a state built from a merged
// dictionary file (nothing registered for decoders or models): the
// single-term answers, the lexicon records behind one-word inputs and the
// batch form. The input is a text length byte, the text, then the file.
// Statuses match the input: malformed UTF-8 is INVALID_ARGUMENT and gets
// an empty translation, anything else never is.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "fuzz/merged_dict_reseal.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "util/utf8/internal/unilib.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

using ::lw_fuzz::Reseal;

void Translate(const std::string& text, std::string file) {
  Reseal(&file);
  std::vector<uint64_t> buffer((file.size() + 7) / 8);
  if (!file.empty()) std::memcpy(buffer.data(), file.data(), file.size());
  md::MergedDictState state;
  md::InitMergedDict("de", "en", "", "", "", "", "", "", &state);
  state.files.push_back(
      md::MemoryArea{reinterpret_cast<const uint8_t*>(buffer.data()),
                     static_cast<uint32_t>(file.size())});
  if (!md::InitAndCrosscheckLoadedDict(&state)) return;

  const bool valid = UniLib::IsStructurallyValid(text);
  std::string source_translit, translation, target_translit;
  translating::offline::service::ExecutionInfo info;
  md::Lexicon lexicon;
  for (bool split : {true, false}) {
    const absl::Status status =
        md::DoTranslate(state, false, "de", "en", text, split, &source_translit,
                        &translation, &target_translit, &info, &lexicon);
    CHECK_EQ(status.code() == absl::StatusCode::kInvalidArgument, !valid);
    if (!valid) CHECK(translation.empty());
    if (!valid || text.find(' ') != std::string::npos) CHECK(lexicon.empty());
  }
  std::vector<std::string> outputs;
  const std::vector<absl::string_view> texts = {text, "haus", text};
  const absl::Status status =
      md::DoTranslate(state, md::DecoderWorkerOption(nullptr, false, 1), "de",
                      "en", true, texts, &outputs);
  CHECK_EQ(outputs.size(), texts.size());
  CHECK_EQ(status.code() == absl::StatusCode::kInvalidArgument, !valid);
  if (!valid) CHECK(outputs[0].empty() && outputs[2].empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const size_t text_size = std::min<size_t>(data[0], size - 1);
  const std::string text(reinterpret_cast<const char*>(data) + 1, text_size);
  Translate(text,
            std::string(reinterpret_cast<const char*>(data) + 1 + text_size,
                        size - 1 - text_size));
  return 0;
}
