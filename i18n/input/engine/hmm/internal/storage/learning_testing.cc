#include "i18n/input/engine/hmm/internal/storage/learning_testing.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/token_expander_metadata.pb.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/string_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace learning_testing {
namespace {

using ExpanderEntry = TokenExpanderBuilderInterface::Entry;

constexpr int kZReadings = 11;

// The dictionary stores its texts reversed, as it looks them up.
std::vector<token_dictionary_testing::TestToken> Readings() {
  std::vector<token_dictionary_testing::TestToken> readings = {
      {"ma", kMa}, {"m\xC4\x81", kMaFirstTone},
      {"m", kM},   {"ba", kBa},
      {"b", kB},   {"z", kZ}};
  for (int i = 0; i < kZReadings; ++i) {
    readings.push_back({"z" + std::to_string(i + 1), kFirstZReading + i});
  }
  for (auto& reading : readings) {
    reading.text = string_utils::ReverseUTF8String(reading.text);
  }
  return readings;
}

bool EnrollReadings(const std::string& data_id, int32_t language,
                    DataManager* data_manager) {
  token_dictionary_testing::TestTokenDictionaryOptions options;
  options.language = language;
  const std::unique_ptr<TokenDictionary> dictionary =
      token_dictionary_testing::MakeTokenDictionary(Readings(), options);
  return dictionary != nullptr &&
         data_manager->EnrollData(
             data_id,
             DataInfo(proto::AUTOMATIC_DATA_TYPE,
                      engine_testing::ChunkOfBytes(
                          data_model_testing::WithNameHeader(
                              dictionary->GetClassName(),
                              engine_testing::StoredBytes(*dictionary)))));
}

bool EnrollExpander(const std::string& data_id,
                    const std::vector<ExpanderEntry>& entries,
                    const token_expander_testing::TestExpanderOptions& options,
                    DataManager* data_manager) {
  const auto expander =
      token_expander_testing::MakeInMemoryExpander(entries, options);
  return expander != nullptr &&
         data_manager->EnrollData(
             data_id, token_expander_testing::ExpanderData(*expander));
}

}  // namespace

uint64_t CharacterTokenId(const std::string& character) {
  uint32_t code_point = 0;
  token_coding_utils::SingleCodePointOf(character, &code_point);
  return code_point | kTargetCodePointBit;
}

bool EnrollLearningData(DataManager* data_manager) {
  std::vector<ExpanderEntry> reconversion = {
      {CharacterTokenId(kMother), {kMa}, {-0.1f}},
      {CharacterTokenId(kHorse), {kMa, kMaFirstTone}, {-0.2f, -1.0f}},
      {CharacterTokenId(kFather), {kBa}, {-0.1f}},
  };
  ExpanderEntry z_readings{CharacterTokenId(kWord), {}, {}};
  std::vector<ExpanderEntry> reverse_initial = {
      {kMa, {kM}, {0.0f}}, {kMaFirstTone, {kM}, {0.0f}}, {kBa, {kB}, {0.0f}}};
  for (int i = 0; i < kZReadings; ++i) {
    z_readings.to_ids.push_back(kFirstZReading + i);
    z_readings.conditional_scores.push_back(-0.5f);
    reverse_initial.push_back({kFirstZReading + i, {kZ}, {0.0f}});
  }
  reconversion.push_back(z_readings);

  // Unmapped characters pass through as themselves; readings without an
  // initial give nothing.
  token_expander_testing::TestExpanderOptions reconversion_options;
  reconversion_options.type = proto::RECONVERSION;
  reconversion_options.language_id = kReadingLanguage;
  reconversion_options.pass_through_unmapped = true;
  token_expander_testing::TestExpanderOptions initial_options;
  initial_options.type = proto::REVERSE_INITIAL;
  initial_options.language_id = kReadingLanguage;
  return EnrollReadings(kReadingsDataId, kReadingLanguage, data_manager) &&
         EnrollReadings(kOtherReadingsDataId, 0, data_manager) &&
         EnrollExpander(kReconversionDataId, reconversion, reconversion_options,
                        data_manager) &&
         EnrollExpander(kReverseInitialDataId, reverse_initial, initial_options,
                        data_manager);
}

proto::SettingScheme LearningSettingScheme(
    const proto::MutableDictionaryAccessorSetting* accessor_setting,
    const std::string& version, bool two_languages) {
  proto::SettingScheme scheme;
  proto::TokenDictionaryDataSetting* const dictionaries =
      scheme.mutable_token_dictionary_data_setting();
  dictionaries->add_token_dictionary_data_id(kReadingsDataId);
  if (two_languages) {
    dictionaries->add_token_dictionary_data_id(kOtherReadingsDataId);
  }
  scheme.mutable_token_expander_data_setting()->add_data_id(
      kReconversionDataId);
  scheme.mutable_token_expander_data_setting()->add_data_id(
      kReverseInitialDataId);
  if (accessor_setting != nullptr) {
    *scheme.mutable_mutable_dictionary_accessor_setting() = *accessor_setting;
  }
  if (!version.empty()) {
    scheme.mutable_version_setting()->set_accessor_version(version);
    scheme.mutable_version_setting()->set_flag_2(true);
  }
  return scheme;
}

}  // namespace learning_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
