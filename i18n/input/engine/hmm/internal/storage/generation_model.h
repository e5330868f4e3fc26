#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_H_

// The engine's single view of its word dictionaries (system, user and
// optional ones): entries of the same word merge into one EntryData whose
// word score interpolates the dictionaries' scores.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_factory_interface.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/setting_client.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/generation_model_setting.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class DFSManagerIterator;
class ExactMatchValueIterator;

class GenerationModelInterface {
 public:
  struct EntryData {
    static constexpr uint64_t kInvalidEntryId = ~uint64_t{0};
    static constexpr float kInvalidScore = -100.0f;

    uint64_t entry_id = kInvalidEntryId;
    uint64_t path_id = 0;
    int32_t lm_word_id = 0;
    int32_t extra_payload = 0;
    uint32_t data_source_mask = 0;
    float key_score = 0.0f;
    float value_score = kInvalidScore;
    float user_score = kInvalidScore;
    float user_key_score = kInvalidScore;
    float optional_score = kInvalidScore;
    float optional_key_score = kInvalidScore;
    float word_score = kInvalidScore;
    float path_weight = 0.0f;
    // Bits of `flags`; the state decoders turn bits 1 and 2 into state
    // flags.
    static constexpr uint32_t kNotForCorrectedPaths = 0x1;
    static constexpr uint32_t kAnnotatable = 0x2;
    static constexpr uint32_t kEmoji = 0x4;
    static constexpr uint32_t kFullWordInBreadthFirstSearch = 0x8;

    uint32_t flags = 0;
    int32_t user_dictionary_index = -1;
    bool single_source = true;
    bool exact_match = true;
    bool full_words = true;
    bool dictionary_mark = false;
  };

  struct BFSIteratorOptions {
    bool allow_epsilon = true;
    bool allow_duplicate = false;
    int32_t trie_search_option_1 = 0;
    DictionaryInterface::LookupType lookup_type =
        DictionaryInterface::kExactMatch;
    bool push_from_root = false;
    int32_t trie_search_option_2 = -1;
    int32_t trie_search_option_3 = 0;
    int32_t trie_search_option_4 = 255;
    float non_exact_match_penalty = 0.0f;
    const LatticeBestPathFromStartRecorder* best_path_recorder = nullptr;
    DictionaryInterface::PayloadScorer payload_scorer;
    const BFSPathArbiterInterface* trie_pointer_option = nullptr;
    int32_t max_multi_edge_results = 0;
    // Above 0: the most entries one PrepareEntries makes; for keys it also
    // ranks the dictionaries' entries.
    int32_t max_entries = 0;
  };

  class TokenIterator {
   public:
    virtual bool PushTokenString(int category, absl::string_view token) = 0;
    virtual void Pop() = 0;
    virtual bool GetTokenIds(std::vector<uint64_t>* ids) const = 0;
    virtual bool GetWord(std::string* word) = 0;
    virtual bool GetEntryData(EntryData* entry) const = 0;
    virtual bool Done() const = 0;
    virtual void Next() = 0;
    virtual void Reset() = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~TokenIterator() = default;
  };

  class WordIterator {
   public:
    virtual bool PushWord(absl::string_view word) = 0;
    virtual void Pop() = 0;
    virtual bool GetTokenIds(std::vector<uint64_t>* ids) const = 0;
    virtual bool GetWord(std::string* word) = 0;
    virtual bool GetEntryData(EntryData* entry) const = 0;
    virtual bool Done() const = 0;
    virtual void Next() = 0;
    virtual void Reset() = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~WordIterator() = default;
  };

  class BFSIterator {
   public:
    virtual void Add(int category, const BFSIteratorInput& input) = 0;
    virtual void PrepareEntries(int vertex) = 0;
    virtual void ResetFrom(int vertex) = 0;
    virtual bool GetReversedLatticeEdgePath(
        uint64_t path_id,
        std::vector<lib::lattice::EdgeStub>* path) const = 0;
    virtual bool GetPathWeight(uint64_t path_id, float* weight) const = 0;
    virtual bool GetWord(std::string* word) = 0;
    virtual bool GetEntryData(EntryData* entry) const = 0;
    virtual bool Done() const = 0;
    virtual void Next() = 0;
    virtual void SetPrunerFactory(BFSPrunerFactoryInterface* factory) = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~BFSIterator() = default;
  };

  // Owning pointers whose deleter calls Destroy.
  template <typename T>
  struct Destroyer {
    void operator()(T* iterator) const {
      if (iterator != nullptr) iterator->Destroy();
    }
  };
  using TokenIteratorPtr =
      std::unique_ptr<TokenIterator, Destroyer<TokenIterator>>;
  using WordIteratorPtr = std::unique_ptr<WordIterator, Destroyer<WordIterator>>;
  using BFSIteratorPtr = std::unique_ptr<BFSIterator, Destroyer<BFSIterator>>;

  virtual ~GenerationModelInterface() = default;
  virtual TokenIteratorPtr GetTokenIterator(
      DictionaryInterface::LookupType lookup_type) const = 0;
  virtual WordIteratorPtr GetWordIterator(
      DictionaryInterface::LookupType lookup_type) const = 0;
  virtual BFSIteratorPtr GetBFSTokenIterator(
      const BFSIteratorOptions& options) const = 0;
  virtual BFSIteratorPtr GetBFSWordIterator(
      const BFSIteratorOptions& options) const = 0;
  virtual bool GetWord(uint64_t entry_id, std::string* word) const = 0;
  virtual bool GetWordFingerprint(uint64_t entry_id,
                                  uint16_t* fingerprint) const = 0;
  virtual int GetDictionaryNumber() const = 0;
  virtual bool GetDictionaryDataId(int index, std::string* data_id) const = 0;
  virtual int GetDictionaryIndex(const std::string& data_id) const = 0;
  virtual int GetPrimarySourceIndex(uint64_t entry_id) const = 0;
};

// ln(e^a + e^b + e^c) from the shared fast-math tables; meant for
// differences above about -88.
float FastLogSpaceAdd(float a, float b, float c);

// The one data-source bit of a proto::DataSourceType value (1 for unknown).
uint32_t ConvertDataSourceTypeToMask(int32_t data_source_type);

class WordScoreInterpolator {
 public:
  static constexpr float kMissingTermScore = -23.0f;
  static constexpr float kLogOptionalBaseWeight = -1.7915595f;  // ln 0.1667
  static constexpr float kLogSystemBaseWeight = -0.18236156f;   // ln 0.8333

  WordScoreInterpolator();
  virtual ~WordScoreInterpolator() = default;

  // Q, the usage count of all user dictionaries; 0 is stored as 1.
  void UpdateQuota(uint64_t quota);
  void ForceUpdateQuota();
  void set_expected_prob_to_beat(float probability);
  void set_log_dictionary_share(float share) { log_dictionary_share_ = share; }
  void InterpolateWordScore(GenerationModelInterface::EntryData* entry) const;

  float expected_prob_to_beat() const { return expected_prob_to_beat_; }
  uint64_t quota() const { return quota_; }
  float log_user_weight() const { return log_user_weight_; }
  float log_system_weight() const { return log_system_weight_; }
  float log_optional_weight() const { return log_optional_weight_; }
  float log_dictionary_share() const { return log_dictionary_share_; }

 private:
  void ComputeWeights();

  float expected_prob_to_beat_ = 0.0002f;
  uint64_t quota_ = 1;
  float log_user_weight_ = 0.0f;
  float log_optional_base_weight_ = kLogOptionalBaseWeight;
  float log_system_base_weight_ = kLogSystemBaseWeight;
  float log_system_weight_ = 0.0f;
  float log_optional_weight_ = 0.0f;
  float log_dictionary_share_ = 0.0f;
};

class GenerationModel : public GenerationModelInterface,
                        public SettingDelegate {
 public:
  // Entry ids keep the dictionary index in their low 8 bits.
  static constexpr int kMaxDictionaries = 256;

  using DictionaryPtr =
      ReffedBasePtr<TaggedRefcountedPtr<DataModelInterface>,
                    DictionaryInterface>;

  // `setting_type` is DECODING_ or PREDICTION_DICTIONARY_DATA_SETTING. The
  // managers are not owned and must outlive the model.
  GenerationModel(DataManagerInterface* data_manager,
                  SettingManagerInterface* setting_manager,
                  const std::string& engine_id, const std::string& user_id,
                  proto::SettingType setting_type);
  GenerationModel(const GenerationModel&) = delete;
  GenerationModel& operator=(const GenerationModel&) = delete;
  ~GenerationModel() override;

  void OnSettingChanged(proto::SettingType type,
                        const std::string& setting) override;

  void RefreshData();
  void ResetUserId(const std::string& user_id);
  void UpdateInterpolationQuota();

  bool GetValue(uint64_t entry_id, std::string* value) const;
  bool GetKey(uint64_t entry_id, std::string* key) const;
  bool GetValueFingerprint(uint64_t entry_id, uint16_t* fingerprint) const;

  TokenIteratorPtr GetTokenIterator(
      DictionaryInterface::LookupType lookup_type) const override;
  WordIteratorPtr GetWordIterator(
      DictionaryInterface::LookupType lookup_type) const override;
  BFSIteratorPtr GetBFSTokenIterator(
      const BFSIteratorOptions& options) const override;
  BFSIteratorPtr GetBFSWordIterator(
      const BFSIteratorOptions& options) const override;
  // Owned by the caller; released with delete (or Destroy for the first
  // and the last).
  DFSManagerIterator* GetKeyIterator(
      DictionaryInterface::LookupType lookup_type) const;
  ExactMatchValueIterator* GetExactMatchValueIterator() const;
  DFSManagerIterator* GetPrefixValueIterator() const;
  bool GetWord(uint64_t entry_id, std::string* word) const override;
  bool GetWordFingerprint(uint64_t entry_id,
                          uint16_t* fingerprint) const override;
  int GetDictionaryNumber() const override;
  bool GetDictionaryDataId(int index, std::string* data_id) const override;
  int GetDictionaryIndex(const std::string& data_id) const override;
  int GetPrimarySourceIndex(uint64_t entry_id) const override;

  // For the iterators.
  const Quantizer& quantizer() const { return quantizer_; }
  const DictionaryInterface* dictionary(int index) const;
  int32_t dictionary_type(int index) const;
  int32_t data_source_type(int index) const;
  uint32_t user_dictionary_word_id() const { return user_dictionary_word_id_; }
  // Null when the dictionary has no setting.
  const proto::GenerationModelSetting::DictionarySetting* dictionary_setting(
      int index) const;
  // The interpolator that scores an entry: the user dictionary's own when
  // the entry came from one, else the shared one.
  const WordScoreInterpolator& interpolator_for(
      const EntryData& entry) const;
  const WordScoreInterpolator& interpolator(int index) const {
    return *interpolators_[index];
  }
  int interpolator_count() const {
    return static_cast<int>(interpolators_.size());
  }

 private:
  void ReloadDictionaryData(const std::string& setting);
  void ReloadGenerationModelSetting(const std::string& setting);
  void ReleaseDictionaries();
  void UpdateBaseCount();
  void UpdateInterpolatorSetting();
  void RefreshDictionaryDataIfObsoleted();
  const DictionaryInterface* DictionaryOfEntry(uint64_t entry_id) const;

  Quantizer quantizer_;
  std::string engine_id_;
  std::string user_id_;
  DataManagerInterface* const data_manager_;
  const proto::SettingType setting_type_;
  std::unique_ptr<SettingClient> setting_client_;
  std::vector<DictionaryPtr> dictionaries_;
  std::vector<int32_t> dictionary_types_;
  std::vector<int32_t> data_source_types_;
  std::vector<std::unique_ptr<WordScoreInterpolator>> interpolators_;
  std::vector<int32_t> interpolator_index_;
  std::vector<std::string> data_ids_;
  std::map<std::string, int32_t> dictionary_index_by_data_id_;
  std::map<std::string, proto::GenerationModelSetting::DictionarySetting>
      dictionary_settings_;
  uint32_t user_dictionary_word_id_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_H_
