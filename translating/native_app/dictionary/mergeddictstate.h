// Everything one loaded translation direction holds: the merged dictionary
// files and their segments, the language pair, the encodings and segment
// lists the lookups walk, the models found in segments and the objects built
// from them. Views point into the files' bytes, which the state never owns.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "i18n/cjk/c2c/c2c_converter.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/pagelight/decoder/decoder_options.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictformat.h"

class OfflineLMApproxMap;
class PagelightDecoder;
namespace corvin_nmt {
class OfflineBatchDecoderEigen;
}  // namespace corvin_nmt
namespace nlp {
class ExtendedPreprocessor;
}  // namespace nlp
namespace translit::api {
class TranslitModel;
}  // namespace translit::api
namespace translating::offline {
class FallbackToPB;
class NMTRapidResponse;
class STTRapidResponse;
namespace dictionary {
class Dictionary;
}  // namespace dictionary
}  // namespace translating::offline

namespace translating::offline::translator {
class Translator;
namespace base {
struct TranslationResult;
}  // namespace base
}  // namespace translating::offline::translator

namespace translating::native_app::mergeddict {

// Where one companion package lies: a directory, or file URIs by base name
// when the directory is empty.
struct PackageFileInfo {
  std::string directory_path;
  std::map<std::string, std::string> file_uri_map;
};

// The one call the neural path makes of the package's translator. The state
// building wraps the real translator in it (ForwardToTranslator); tests
// script results through it.
class OfflineTranslator {
 public:
  virtual ~OfflineTranslator() = default;
  // One result per text in input order, or the failure.
  virtual absl::StatusOr<
      std::vector<translating::offline::translator::base::TranslationResult>>
  Translate(absl::string_view source_language,
            absl::string_view target_language,
            absl::Span<const absl::string_view> texts) = 0;
};

std::unique_ptr<OfflineTranslator> ForwardToTranslator(
    std::unique_ptr<translating::offline::translator::Translator> translator);

class LookupCache;
// Deletes a LookupCache (lookupcache.h), which the state's users need not
// see.
struct LookupCacheDeleter {
  void operator()(LookupCache* cache) const;
};
// An empty cache of the package's answers (lookupcache.h).
std::unique_ptr<LookupCache, LookupCacheDeleter> NewLookupCache();

struct MergedDictState {
  MergedDictState();
  MergedDictState(const MergedDictState&) = delete;
  MergedDictState& operator=(const MergedDictState&) = delete;
  ~MergedDictState();

  std::vector<MemoryArea> files;  // not owned
  std::vector<SegmentArea> segments;
  std::string src_lang;
  std::string trg_lang;
  std::string fallback_to_pb_path;
  std::string nmt_rapid_response_path;
  std::string stt_rapid_response_path;
  std::string src_translit_rapid_response_path;
  std::string trg_translit_rapid_response_path;
  PackageFileInfo pbmt_package;
  PackageFileInfo nmt_package;
  PackageFileInfo src_translit_package;
  PackageFileInfo trg_translit_package;
  PackageFileInfo dictionary_package;
  i18n::languages::Language src_language = i18n::languages::ENGLISH;
  i18n::languages::Language trg_language = i18n::languages::ENGLISH;
  // 0 when the source language is side A of the files.
  uint32_t direction = 0;
  const EncodingSegment* src_encoding = nullptr;
  const EncodingSegment* trg_encoding = nullptr;
  std::vector<const GenericSegment*> src_word_segments;
  // Target word, phrase and n-gram segments.
  std::vector<const GenericSegment*> trg_segments;
  std::vector<const GenericSegment*> lm_segments;
  std::vector<const GenericSegment*> translit_segments;
  std::vector<const GenericSegment*> translates_segments;
  std::unique_ptr<uint8_t[]> patched_translates;
  const CostMap* cost_map = nullptr;
  const uint8_t* lm_data = nullptr;
  uint32_t lm_size = 0;
  uint16_t lm_version = 0;
  const uint8_t* compound_splitter_data = nullptr;
  uint32_t compound_splitter_size = 0;
  std::optional<C2CConverter> c2c_converter;
  uint32_t dict_flags = 0;
  DecoderOptions decoder_options;
  const uint8_t* decoder_options_data = nullptr;
  uint32_t decoder_options_size = 0;
  uint16_t decoder_options_version = 0;
  const uint8_t* reorder_model_data = nullptr;
  uint64_t reorder_model_size = 0;
  bool is_pbmt_supported = false;
  std::unique_ptr<OfflineLMApproxMap> lm;
  std::unique_ptr<nlp::ExtendedPreprocessor> preprocessor;
  std::array<std::unique_ptr<PagelightDecoder>, 4> decoders;
  const uint8_t* src_wpm_model_data = nullptr;
  uint64_t src_wpm_model_size = 0;
  const uint8_t* src_wpm_vocab_data = nullptr;
  uint64_t src_wpm_vocab_size = 0;
  const uint8_t* trg_wpm_vocab_data = nullptr;
  uint64_t trg_wpm_vocab_size = 0;
  const uint8_t* nmt_decoder_options_data = nullptr;
  uint64_t nmt_decoder_options_size = 0;
  const uint8_t* nmt_graph_data = nullptr;
  uint64_t nmt_graph_size = 0;
  nlp::NMTDecoderOptions nmt_decoder_options;
  std::unique_ptr<corvin_nmt::OfflineBatchDecoderEigen> nmt_decoder;
  std::unique_ptr<OfflineTranslator> offline_translator;
  std::unique_ptr<translating::offline::dictionary::Dictionary> dictionary;
  std::unique_ptr<translating::offline::FallbackToPB> fallback_to_pb;
  std::unique_ptr<translating::offline::NMTRapidResponse> nmt_rapid_response;
  std::unique_ptr<translating::offline::STTRapidResponse> stt_rapid_response;
  std::unique_ptr<translit::api::TranslitModel> src_translit_model;
  std::unique_ptr<translit::api::TranslitModel> trg_translit_model;
  // What the rules asked of the package and its answers (lookupcache.h),
  // new with each (re)initialisation; null in a state built by hand, whose
  // look-ups are then made each time.
  std::unique_ptr<LookupCache, LookupCacheDeleter> lookup_cache;
};

// The encoding of the segment's own language, and of the other one.
const EncodingSegment* GetEncAB(const MergedDictState& state,
                                const GenericSegment* segment);
const EncodingSegment* GetEncBA(const MergedDictState& state,
                                const GenericSegment* segment);
// Side 0 is A, 1 is B. Kinds 4-7 (source words) and 4, 5, 8, 9 (target
// words) of that side, in segment-list order.
std::vector<const GenericSegment*> GetSrcDefVecAB(const MergedDictState& state,
                                                  uint32_t side);
std::vector<const GenericSegment*> GetTargDefVecAB(const MergedDictState& state,
                                                   uint32_t side);
// The first Translates segment on the segment's side, or null.
const GenericSegment* GetTransAB(const MergedDictState& state,
                                 const GenericSegment* segment);

// Directory-form package names.
inline constexpr char kWNMTV2DirPrefix[] = "translate_";
inline constexpr char kTransliterationDirPrefix[] = "translit_";

// Companion files.
inline constexpr char kNMTModelSpecBaseFilename[] = "translation_model.pb";
inline constexpr char kNMTPrePostProcessorSpecBaseFilename[] =
    "processor_spec.pb";
inline constexpr char kOfflineDictionaryBaseFileName[] = "dictionary.bin";
inline constexpr char kNMTRapidResponseFilePrefix[] = "nmt_rapid_response_";
inline constexpr char kFallbackToPBFilePrefix[] = "fallback_to_pb_";
inline constexpr char kSTTRapidResponseFilePrefix[] = "stt_rapid_response_";
inline constexpr char kTranslitRapidResponseFilePrefix[] =
    "translit_rapid_response_";
inline constexpr char kRapidResponseFileSuffix[] = ".pb.bin";

// The fixed start of every preprocessing specification.
extern const char kPreprocComponentSpecs[];

// Setting up a state. Both forms reset it first: the reset drops the files,
// every view and everything an earlier build made, so that a failed rebuild
// leaves nothing of the old package. Codes that could change a path (see
// pagelight::IsPathSafeLanguageCode) get no package locations.
void ReInitMergedDict(MergedDictState* state);
void InitMergedDict(const std::string& src_lang, const std::string& trg_lang,
                    absl::string_view fallback_to_pb_path,
                    absl::string_view nmt_rapid_response_path,
                    absl::string_view stt_rapid_response_path,
                    absl::string_view src_translit_rapid_response_path,
                    absl::string_view trg_translit_rapid_response_path,
                    absl::string_view package_directory,
                    MergedDictState* state);
void InitMergedDict(const std::string& src_lang, const std::string& trg_lang,
                    const PackageFileInfo& pbmt_package,
                    const PackageFileInfo& nmt_package,
                    const PackageFileInfo& src_translit_package,
                    const PackageFileInfo& trg_translit_package,
                    const PackageFileInfo& dictionary_package,
                    absl::string_view nmt_rapid_response_path,
                    absl::string_view stt_rapid_response_path,
                    absl::string_view src_translit_rapid_response_path,
                    absl::string_view trg_translit_rapid_response_path,
                    MergedDictState* state);

// The self-contained loader: reads the dictionary files by name and owns
// their buffers (released by UnloadDictionary). Codes that are not
// path-safe and a version that is not a safe path component are refused.
// Reads a whole file of 1 to 1,000,000,000 bytes; false leaves null and 0.
bool ReadDictFile(const std::string& path, std::unique_ptr<uint8_t[]>* buffer,
                  uint32_t* length);
bool LoadDictionaryInternal(const std::string& prefix,
                            const std::string& src_lang,
                            const std::string& trg_lang,
                            const std::string& version, bool all_files,
                            MergedDictState* state);
// Required files only; false leaves an empty state.
bool LoadDictionary(const std::string& prefix, const std::string& src_lang,
                    const std::string& trg_lang, const std::string& version,
                    MergedDictState* state);
// Every file it finds; always true.
bool LoadDictionaryAll(const std::string& prefix, const std::string& src_lang,
                       const std::string& trg_lang, const std::string& version,
                       MergedDictState* state);
// Only for states filled by the loader above: it releases the buffers.
void UnloadDictionary(MergedDictState* state);
bool IsValidDictionary(const MergedDictState& state);
// The build date as a number (20230517), 0 when none is found.
uint32_t GetBuildDate(const MergedDictState& state);

// Building a state whose languages, packages and files are set: checks,
// segment pass, models, preprocessing, decoders, neural path, rule sets,
// bilingual dictionary, transliteration, Chinese converter. True when the
// direction can translate.
bool InitAndCrosscheckLoadedDict(MergedDictState* state);
bool LangModelSanityCheck(MergedDictState* state);
bool ReorderModelSanityCheck(MergedDictState* state);
bool CompoundSplitterModelSanityCheck(MergedDictState* state);
bool DecoderOptionsSanityCheck(const MergedDictState* state,
                               i18n::languages::Language source,
                               i18n::languages::Language target,
                               DecoderOptions* out);
absl::Status InitializeNMTRapidResponse(MergedDictState* state);
absl::Status InitializeOfflineTranslator(MergedDictState* state);
absl::Status InitializeFallbacktoPb(MergedDictState* state);
absl::Status InitializeOfflineDictionary(MergedDictState* state);
absl::Status InitializeSTTRapidResponse(MergedDictState* state);
absl::Status InitializeTranslitModels(MergedDictState* state);
absl::Status InitializeTranslitModel(
    const std::string& language, const std::string& rule_file_path,
    const PackageFileInfo& package,
    std::unique_ptr<translit::api::TranslitModel>* out);
// The rule file's bytes from the explicit path, else from the package;
// empty when the package has no such file.
absl::StatusOr<std::vector<uint8_t>> ReadRapidResponseData(
    absl::string_view path, const PackageFileInfo& package,
    absl::string_view name);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_
