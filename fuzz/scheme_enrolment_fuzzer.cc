// Data schemes and setting schemes from downloaded packages. The input is
// enrolled as both. A data scheme that enrols completely leaves each of its
// ids enrolled, and withdrawing it leaves none; its library file is emptied
// first, so that no library is opened. Enrolling the same setting-scheme
// bytes a second time gives the same result and changes nothing a client
// subscribed to every type sees, under the plain and the versioned engine
// id.
//
// The accessor and version settings of the scheme, and the input itself
// taken as those two settings, configure a mutable dictionary accessor over
// a token dictionary manager without dictionaries: making a new dictionary,
// refreshing and counting a short word never stop the process, and the
// accessor then holds a user dictionary or none.
//
// The engine factory's entry points take the same bytes: as a data scheme
// (library file emptied), as a setting scheme in the binary and the text
// format, and under a file name and format named by the input's first bytes
// (up to a NUL, at most 24).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/quiet_logs.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_accessor.h"
#include "i18n/input/engine/hmm/internal/storage/setting_client.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;

class IgnoringDelegate : public hmm::SettingDelegate {
 public:
  void OnSettingChanged(hmm::proto::SettingType type,
                        const std::string& setting) override {}
};

void EnrolDataScheme(const std::string& bytes) {
  hmm::proto::DataScheme scheme;
  if (!scheme.ParseFromString(bytes)) {
    hmm::DataManager manager;
    CHECK(!manager.EnrollDataScheme(bytes));
    return;
  }
  scheme.clear_bundle_library_path();
  const std::string cleared = scheme.SerializeAsString();
  hmm::DataManager manager;
  if (manager.EnrollDataScheme(cleared)) {
    for (const hmm::proto::DataInfo& entry : scheme.data_info()) {
      CHECK(manager.IsDataEnrolled(entry.data_id()));
      CHECK(manager.GetDataInfo(entry.data_id()) != nullptr);
    }
  }
  manager.WithdrawDataScheme(cleared);
  for (const hmm::proto::DataInfo& entry : scheme.data_info()) {
    CHECK(!manager.IsDataEnrolled(entry.data_id()));
  }
}

void EnrolSettingSchemeTwice(const std::string& bytes) {
  std::vector<hmm::proto::SettingType> types;
  for (int type = hmm::proto::TOKEN_DICTIONARY_DATA_SETTING;
       type <= hmm::proto::PREDICTION_NGRAM_MODEL_DATA_SETTING; ++type) {
    types.push_back(static_cast<hmm::proto::SettingType>(type));
  }
  hmm::proto::SettingScheme scheme;
  const std::string version =
      scheme.ParseFromString(bytes)
          ? scheme.version_setting().accessor_version()
          : std::string();
  hmm::SettingManager manager;
  IgnoringDelegate delegate;
  hmm::SettingClient plain(&manager, "E", "u", types.data(),
                           static_cast<int>(types.size()), &delegate);
  hmm::SettingClient versioned(&manager, "E", "u", version, types.data(),
                               static_cast<int>(types.size()), &delegate);
  const bool first = manager.EnrollSettingScheme("E", "u", bytes);
  plain.RefreshSetting();
  versioned.RefreshSetting();
  CHECK_EQ(manager.EnrollSettingScheme("E", "u", bytes), first);
  CHECK(!plain.RefreshSetting()) << "the same scheme changed a setting";
  CHECK(!versioned.RefreshSetting()) << "the same scheme changed a setting";
}

// An accessor of the engine and user over a data id that holds nothing, so
// that its dictionary is the one the setting's class makes.
void UseAccessor(hmm::SettingManager* settings, const std::string& user) {
  hmm::DataManager data;
  hmm::MutableDictionaryAccessor accessor("E", user, "user_dictionary", &data,
                                          settings);
  accessor.NewEmptyDictionary();
  accessor.RefreshData();
  accessor.AddCount({"a"}, "ab", 1);
  i18n_input::engine::MemoryChunk chunk;
  i18n_input::engine::MemoryChunkStoragePersister persister(&chunk);
  CHECK(accessor.Persist(&persister) || accessor.GetDictionarySize() == 0)
      << "an accessor without a dictionary reports entries";
}

void UseAccessors(const std::string& bytes) {
  hmm::SettingManager settings;
  settings.EnrollSettingScheme("E", "u", bytes);
  UseAccessor(&settings, "u");
  settings.EnrollSetting("E", "raw", hmm::proto::VERSION_SETTING, bytes);
  settings.EnrollSetting("E", "raw",
                         hmm::proto::MUTABLE_DICTIONARY_ACCESSOR_SETTING,
                         bytes);
  UseAccessor(&settings, "raw");
}

void EnrolThroughFactory(const std::string& bytes) {
  hmm::HmmEngineFactory factory;
  hmm::proto::DataScheme data_scheme;
  if (data_scheme.ParseFromString(bytes)) {
    data_scheme.clear_bundle_library_path();
    hmm::EnrollDataSchemeFromBuffer("data_scheme.jpg",
                                    data_scheme.SerializeAsString(),
                                    hmm::AUTOMATIC_SCHEME_FILE, &factory);
  } else {
    CHECK(!hmm::EnrollDataSchemeFromBuffer("data_scheme.jpg", bytes,
                                           hmm::BINARY_SCHEME_FILE, &factory));
  }

  hmm::proto::SettingScheme setting_scheme;
  const bool parses = setting_scheme.ParseFromString(bytes);
  CHECK_EQ(hmm::EnrollSettingSchemeFromBuffer("setting_scheme.jpg", bytes,
                                              hmm::AUTOMATIC_SCHEME_FILE, "",
                                              "u", &factory),
           parses && !setting_scheme.engine_id().empty());
  CHECK(!hmm::EnrollSettingSchemeFromBuffer("setting_scheme.textpb", bytes,
                                            hmm::AUTOMATIC_SCHEME_FILE, "E",
                                            "u", &factory));
  CHECK(!hmm::EnrollSettingSchemeFromBuffer("setting_scheme.jpg", bytes,
                                            hmm::TEXTPB_SCHEME_FILE, "E", "u",
                                            &factory));

  const std::string name = bytes.substr(0, bytes.find('\0')).substr(0, 24);
  const hmm::SchemeFileFormat format = hmm::SchemeFileFormatFromString(name);
  const bool enrolled = hmm::EnrollSettingSchemeFromBuffer(
      name, bytes, format, "E", "u", &factory);
  CHECK(!enrolled || parses) << "bytes that do not parse were enrolled";
  CHECK(!enrolled || format != hmm::TEXTPB_SCHEME_FILE)
      << "the text format was enrolled";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::QuietLogs();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  EnrolDataScheme(bytes);
  EnrolSettingSchemeTwice(bytes);
  UseAccessors(bytes);
  EnrolThroughFactory(bytes);
  return 0;
}
