// What the tests of the transliteration layer share: the end-to-end model of
// the input engine written to a fresh directory, configurations over it,
// and a content provider over files held in memory.
#ifndef I18N_INPUT_TRANSLITERATION_INTERNAL_TRANSLITERATION_TESTING_H_
#define I18N_INPUT_TRANSLITERATION_INTERNAL_TRANSLITERATION_TESTING_H_

#include <map>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"
#include "i18n/input/transliteration/api/content_provider_interface.h"
#include "i18n/input/transliteration/api/transliterator_config.pb.h"

namespace i18n_input {
namespace transliteration {
namespace transliteration_testing {

namespace model = ::i18n_input::engine::hmm::engine_model_testing;

// Files by name, as a package's handles would serve them.
class MapContentProvider : public ContentProviderInterface {
 public:
  absl::string_view GetContent(absl::string_view name) const override {
    auto it = files_.find(std::string(name));
    return it == files_.end() ? absl::string_view() : it->second;
  }
  void SetContent(const std::string& name,
                  const std::string& content) override {
    files_[name] = content;
  }
  void Erase(const std::string& name) { files_.erase(name); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
  }

 private:
  std::map<std::string, std::string> files_;
};

// An HMM model of the pair: both scheme files below `directory`.
inline proto::TransliteratorConfig HmmConfig(absl::string_view source,
                                             absl::string_view target,
                                             absl::string_view directory) {
  proto::TransliteratorConfig config;
  config.set_source_language(std::string(source));
  config.set_target_language(std::string(target));
  config.set_type(proto::HMM_DECODER);
  proto::HmmDecoderOptions* options = config.mutable_hmm_decoder_options();
  options->set_data_dir(std::string(directory));
  options->set_data_scheme_file(model::kDataSchemeFile);
  options->set_setting_scheme_file(model::kSettingSchemeFile);
  return config;
}

inline bool HasMessage(const absl::CaptureLogSink& sink,
                       absl::string_view text) {
  for (const std::string& message : sink.Messages()) {
    if (message == text) return true;
  }
  return false;
}

inline bool HasMessageStartingWith(const absl::CaptureLogSink& sink,
                                   absl::string_view prefix) {
  for (const std::string& message : sink.Messages()) {
    if (absl::StartsWith(message, prefix)) return true;
  }
  return false;
}

// The end-to-end model ("ab" reads "AB", "c" reads "C") in a fresh
// directory.
class ModelDirTest : public engine::engine_testing::EngineTempDirTest {
 protected:
  void SetUp() override {
    EngineTempDirTest::SetUp();
    ASSERT_TRUE(model::WriteEngineModel(dir_, model::EngineModelOptions()));
  }

  // The schemes and the data files the data scheme lists, by name.
  void CopyModelInto(MapContentProvider* provider) const {
    std::vector<std::string> names = {model::kDataSchemeFile,
                                      model::kSettingSchemeFile};
    engine::hmm::proto::DataScheme scheme;
    ASSERT_TRUE(scheme.ParseFromString(ReadFile(model::kDataSchemeFile)));
    for (const auto& entry : scheme.data_info()) {
      names.push_back(entry.data_path());
    }
    for (const std::string& name : names) {
      provider->SetContent(name, ReadFile(name));
    }
  }
};

}  // namespace transliteration_testing
}  // namespace transliteration
}  // namespace i18n_input

#endif  // I18N_INPUT_TRANSLITERATION_INTERNAL_TRANSLITERATION_TESTING_H_
