#include "nlp/sweet/translit/api/fst_translit_model.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/utf8/encodingutils.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "nlp/sweet/translit/api/translit_model_front.h"
#include "util/registration/registerer.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace translit {
namespace api {
namespace {

using ::testing::Contains;

std::string FstModelDir(const std::string& code) {
  return std::string(LW_FST_TRANSLIT_MODELS) + "/translit_" + code;
}

std::string FstModelBytes(const std::string& code) {
  std::ifstream file(FstModelDir(code) + "/model.fst", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class BytesFileHandle : public wordferry::device::mt::embedded::FileHandle {
 public:
  explicit BytesFileHandle(std::string bytes) : bytes_(std::move(bytes)) {}
  const void* data() const override { return bytes_.data(); }
  uint64_t length() const override { return bytes_.size(); }

 private:
  std::string bytes_;
};

TranslitModelConfig::FileMap FstModelFiles(const std::string& bytes) {
  TranslitModelConfig::FileMap files;
  files[kFSTModelFileName] = std::make_shared<BytesFileHandle>(bytes);
  return files;
}

// The engine from the language's generated model, in either form.
std::unique_ptr<TranslitModelInterface> FstEngine(const std::string& code,
                                                  bool from_files) {
  const std::string dir = FstModelDir(code);
  TranslitModelConfig config;
  if (from_files) {
    config.model_files = FstModelFiles(FstModelBytes(code));
  } else {
    config.model_spec = dir;
  }
  auto engine = FSTTransliterateModel::Create(code, config, "");
  EXPECT_TRUE(engine.ok()) << engine.status();
  return engine.ok() ? std::move(engine).value() : nullptr;
}

TEST(FstTranslitModelTest, HindiInBothForms) {
  for (bool from_files : {false, true}) {
    auto engine = FstEngine("hi", from_files);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->ApplyModel("नमस्ते"), "namastē") << from_files;
    EXPECT_EQ(engine->ApplyModel("नमस्ते\nनमस्ते"), "namastē namastē");
    for (const std::string piece :
         {"नमxस्ते", "नम\xEF\xBF\xBB", "न\xFF", "abc"}) {
      EXPECT_EQ(engine->ApplyModel(piece), piece);
    }
    EXPECT_EQ(engine->GetTransliteration("नमस्ते x नमस्ते", false),
              "namastē x namastē");
  }
}

TEST(FstTranslitModelTest, EveryGeneratedModelRomanisesItsScript) {
  const std::pair<const char*, const char*> kWords[] = {
      {"ar", "كتاب"},   {"bn", "বাংলা"},  {"el", "καλημέρα"},
      {"gu", "ગુજરાત"},  {"hi", "भारत"},   {"kn", "ಕನ್ನಡ"},
      {"mr", "मराठी"},  {"ta", "தமிழ்"},  {"te", "తెలుగు"},
      {"th", "ภาษาไทย"}, {"ur", "اردو"},
  };
  for (const auto& [code, word] : kWords) {
    auto engine = FstEngine(code, /*from_files=*/false);
    ASSERT_NE(engine, nullptr) << code;
    const std::string romanised = engine->ApplyModel(word);
    EXPECT_NE(romanised, word) << code;
    // Latin letters (some with diacritics), none of the word's letters.
    EXPECT_THAT(romanised, ::testing::ContainsRegex("[a-z]")) << code;
    std::vector<int> letters, romanised_letters;
    EncodingUtils::DecodeUTF8(word, &letters);
    EncodingUtils::DecodeUTF8(romanised, &romanised_letters);
    for (int letter : romanised_letters) {
      EXPECT_THAT(letters, ::testing::Not(Contains(letter)))
          << code << " " << romanised;
    }
  }
}

TEST(FstTranslitModelTest, RegisteredAndUsedByTheFront) {
  auto* registry = util_registration::internal::GetRegistry<
      TranslitModelInterfaceRegisterer::Creator>();
  ASSERT_TRUE(registry->Contains(kFSTEngineName));
  EXPECT_EQ(registry->Lookup(kFSTEngineName).filename,
            "nlp/sweet/translit/api/fst_translit_model.h");
  auto front = TranslitModel::Create("hi", FstModelDir("hi"), "");
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->GetTransliteration("नमस्ते  नमस्ते"), "namastē namastē");
}

// A model whose header claims `value` at byte `at`.
std::string PatchedHindiModel(size_t at, int64_t value) {
  std::string bytes = FstModelBytes("hi");
  std::memcpy(&bytes[at], &value, sizeof(value));
  return bytes;
}

// A model whose start loops on "a" at a negative cost without reading a
// letter (its searches would never end), in OpenFst's binary form.
std::string NegativeCycleModelBytes() {
  std::string bytes;
  const auto put = [&bytes](const auto& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
  };
  const auto put_string = [&](const std::string& text) {
    put(static_cast<int32_t>(text.size()));
    bytes += text;
  };
  put(int32_t{2125659606});  // magic
  put_string("vector");
  put_string("standard");
  put(int32_t{2});           // version
  put(int32_t{0});           // flags: no symbol tables
  put(uint64_t{3});          // properties: expanded, mutable
  put(int64_t{0});           // start
  put(int64_t{1});           // states
  put(int64_t{1});           // arcs
  put(0.0f);                 // final weight of state 0
  put(int64_t{1});           // its arcs
  put(int32_t{'a'});
  put(int32_t{0});
  put(-1.0f);
  put(int32_t{0});
  return bytes;
}

TEST(FstTranslitModelTest, BadModelsFailTheCreation) {
  struct Case {
    TranslitModelConfig::FileMap files;
    std::string model_dir;
    std::string message;
  };
  TranslitModelConfig::FileMap other_files;
  other_files["words.txt"] = std::make_shared<BytesFileHandle>("w");
  TranslitModelConfig::FileMap null_handle;
  null_handle[kFSTModelFileName] = nullptr;
  // Offsets: the state count sits 50 bytes in, the first state's arc count
  // 70 bytes in (no symbol tables).
  const std::string kNotConverted =
      "Failed to convert file handle to nlp_fst::StdVectorFst";
  const std::vector<Case> cases = {
      {other_files, "", "Map key not found: model.fst"},
      {FstModelFiles("not an fst"), "", kNotConverted},
      {FstModelFiles(""), "", kNotConverted},
      {null_handle, "", kNotConverted},
      {FstModelFiles(PatchedHindiModel(50, int64_t{1} << 31)), "",
       kNotConverted},
      {FstModelFiles(PatchedHindiModel(70, int64_t{1} << 31)), "",
       kNotConverted},
      {{}, ::testing::TempDir(), "Failed to initialize FST transliterator"},
      {FstModelFiles(NegativeCycleModelBytes()), "",
       "Failed to initialize FST transliterator"},
  };
  for (const Case& c : cases) {
    TranslitModelConfig config;
    config.model_files = c.files;
    config.model_spec = c.model_dir;
    auto engine = FSTTransliterateModel::Create("hi", config, "");
    ASSERT_FALSE(engine.ok()) << c.message;
    EXPECT_EQ(engine.status().message(), c.message);
  }
  // Through the front: null, the reason logged, and the process goes on.
  absl::CaptureLogSink capture;
  EXPECT_EQ(TranslitModel::Create("hi", ::testing::TempDir(), ""), nullptr);
  EXPECT_THAT(capture.Messages(),
              Contains("Failed to initialize FST transliterator"));
  EXPECT_NE(TranslitModel::Create("mr", FstModelDir("mr"), ""), nullptr);
}

}  // namespace
}  // namespace api
}  // namespace translit
