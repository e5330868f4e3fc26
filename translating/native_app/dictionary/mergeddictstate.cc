#include "translating/native_app/dictionary/mergeddictstate.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "file/path/path.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/kelp/mobile/simple_ptoa.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "nlp/pagelight/util/language_utils.h"
#include "strings/escaping.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/offline/stashbox/file_handle.h"
#include "translating/offline/stashbox/file_utils.h"
#include "translating/offline/translator/api/translator.h"
#include "translating/offline/translator/wnmtv2/tflite_driver_register.h"
#include "util/task/status_macros.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"

namespace translating::native_app::mergeddict {

MergedDictState::MergedDictState() = default;
// Members go in reverse declaration order; the file buffers are not ours.
MergedDictState::~MergedDictState() = default;

namespace {

uint32_t SideOf(const GenericSegment* segment) {
  return segment->segment_type & 1;
}

}  // namespace

const EncodingSegment* GetEncAB(const MergedDictState& state,
                                const GenericSegment* segment) {
  return SideOf(segment) == state.direction ? state.src_encoding
                                            : state.trg_encoding;
}

const EncodingSegment* GetEncBA(const MergedDictState& state,
                                const GenericSegment* segment) {
  return SideOf(segment) != state.direction ? state.src_encoding
                                            : state.trg_encoding;
}

std::vector<const GenericSegment*> GetSrcDefVecAB(const MergedDictState& state,
                                                  uint32_t side) {
  std::vector<const GenericSegment*> out;
  for (const SegmentArea& area : state.segments) {
    auto* segment = reinterpret_cast<const GenericSegment*>(area.data);
    const uint16_t kind = segment->segment_type;
    if (kind >= kSegSharedWordsLangA && kind <= kSegSourceOnlyWordsLangB &&
        (kind & 1) == side) {
      out.push_back(segment);
    }
  }
  return out;
}

std::vector<const GenericSegment*> GetTargDefVecAB(const MergedDictState& state,
                                                   uint32_t side) {
  std::vector<const GenericSegment*> out;
  for (const SegmentArea& area : state.segments) {
    auto* segment = reinterpret_cast<const GenericSegment*>(area.data);
    const uint16_t kind = segment->segment_type;
    const bool target_words =
        kind == kSegSharedWordsLangA || kind == kSegSharedWordsLangB ||
        kind == kSegTargetOnlyWordsLangA || kind == kSegTargetOnlyWordsLangB;
    if (target_words && (kind & 1) == side) out.push_back(segment);
  }
  return out;
}

const GenericSegment* GetTransAB(const MergedDictState& state,
                                 const GenericSegment* segment) {
  for (const GenericSegment* translates : state.translates_segments) {
    if (SideOf(translates) == SideOf(segment)) return translates;
  }
  return nullptr;
}

}  // namespace translating::native_app::mergeddict

namespace translating::native_app::mergeddict {

using ::translating::offline::FallbackToPB;
using ::translating::offline::NMTRapidResponse;
using ::translating::offline::STTRapidResponse;
using ::translating::offline::stashbox::FileHandle;
using ::translating::offline::stashbox::FileUtils;
using ::translating::offline::translator::Translator;

const char kPreprocComponentSpecs[] =
    "PreprocUniversalPreprocessing/upp:use_offline_settings=true,"
    "PreprocUniversalPreprocessing/upp_noseg:upp_todo=\""
    "left:finalpunct:emoticons:right:punctseq:symboldquot:symbolbrack:units:"
    "num:symbolsep:symbolmisc:symbolcons:contractions_light:dates\","
    "PreprocUniversalPreprocessing/upp_charseg:upp_todo=\""
    "char_segment:left:finalpunct:emoticons:right:punctseq:symboldquot:"
    "symbolbrack:units:num:symbolsep:symbolmisc:symbolcons:"
    "contractions_light:dates\","
    "PreprocB2A/b2a,"
    "PreprocLowercaser/lc:activate_languages=,"
    "PreprocAddPeriod/add_period30:max_sent_len=30:use_wpm_tokens=true:"
    "mode=annotate,"
    "PreprocAddPeriod/add_period150:max_sent_len=150:use_wpm_tokens=true:"
    "mode=annotate,";

namespace {

constexpr uint32_t kMaxDictFileSize = 1000000000;
constexpr uint32_t kEncodingBuildDateAt = 76;
constexpr uint32_t kMinBuildDateFileSize = 2416;

uint32_t Direction(const std::string& src_lang, const std::string& trg_lang) {
  return trg_lang < src_lang ? 1 : 0;
}

bool CodesArePathSafe(const std::string& src_lang,
                      const std::string& trg_lang) {
  return pagelight::IsPathSafeLanguageCode(src_lang) &&
         pagelight::IsPathSafeLanguageCode(trg_lang);
}

class TranslatorForwarder : public OfflineTranslator {
 public:
  explicit TranslatorForwarder(std::unique_ptr<Translator> translator)
      : translator_(std::move(translator)) {}

  absl::StatusOr<
      std::vector<translating::offline::translator::base::TranslationResult>>
  Translate(absl::string_view source_language,
            absl::string_view target_language,
            absl::Span<const absl::string_view> texts) override {
    return translator_->Translate(source_language, target_language, texts);
  }

 private:
  std::unique_ptr<Translator> translator_;
};

std::string RuleFileName(absl::string_view prefix, const MergedDictState& s) {
  return absl::StrCat(prefix, s.src_lang, "_", s.trg_lang,
                      kRapidResponseFileSuffix);
}

bool PackagePresent(const PackageFileInfo& package) {
  return !package.directory_path.empty() || !package.file_uri_map.empty();
}

// The rule sets report bytes they cannot parse; the file is named so that a
// bad remote payload can be found.
template <typename Rules, typename... Args>
absl::Status ReplaceRules(const std::vector<uint8_t>& bytes,
                          const std::string& name,
                          std::unique_ptr<Rules>* slot, Args... args) {
  if (bytes.empty()) return absl::OkStatus();
  auto rules = Rules::Create(
      absl::string_view(reinterpret_cast<const char*>(bytes.data()),
                        bytes.size()),
      args...);
  if (!rules.ok()) {
    return absl::Status(rules.status().code(),
                        absl::StrCat(rules.status().message(), ": ", name));
  }
  *slot = std::move(rules).value();
  return absl::OkStatus();
}

absl::string_view BytesView(const std::vector<uint8_t>& bytes) {
  return absl::string_view(reinterpret_cast<const char*>(bytes.data()),
                           bytes.size());
}

uint16_t SegmentVersion(const GenericSegment* segment) {
  return static_cast<uint16_t>(segment->version_major * 256 +
                               segment->version_minor);
}

// "<byte count>:" and that many bytes at the start of a decoder options
// body; empty when the count is missing or runs past the body.
absl::string_view DecoderOptionsText(absl::string_view body) {
  const size_t colon = body.find(':');
  if (colon == 0 || colon == absl::string_view::npos) return {};
  const absl::string_view digits = body.substr(0, colon);
  uint64_t count = 0;
  if (!std::all_of(digits.begin(), digits.end(), absl::ascii_isdigit) ||
      !absl::SimpleAtoi(digits, &count) || count > body.size() - colon - 1) {
    return {};
  }
  return body.substr(0, colon + 1 + count);
}

// Model segments: blob_size at 32, blob from 40; the checks keep the blob
// inside its segment.
void TakeBlob(const uint8_t* segment, const uint8_t** data, uint64_t* size) {
  *size = LoadU64(segment, 32);
  *data = segment + 40;
}

void ReadCompoundSplitterModel(const uint8_t* segment, uint32_t length,
                               MergedDictState* state) {
  constexpr absl::string_view kLengthKey = "length=";
  const absl::string_view body(reinterpret_cast<const char*>(segment) + 16,
                               length - 16);
  state->compound_splitter_data = segment + 16;
  state->compound_splitter_size = length - 16;
  if (!absl::StartsWith(body, kLengthKey)) {
    LOG(WARNING) << "Failed to load compound splitter model";
    state->compound_splitter_size = 0;
    return;
  }
  const absl::string_view rest = body.substr(kLengthKey.size());
  const size_t colon = rest.find(':');
  const absl::string_view digits = rest.substr(0, colon);
  int32_t size = 0;
  if (!absl::SimpleAtoi(digits, &size)) {
    LOG(WARNING) << "Failed to parse compound splitter model size";
    state->compound_splitter_size = 0;
    return;
  }
  const size_t model_at =
      colon == absl::string_view::npos ? rest.size() : colon + 1;
  const size_t available = rest.size() - model_at;
  // A count beyond the segment would make the pipeline copy foreign bytes.
  if (size < 0 || static_cast<size_t>(size) > available) {
    LOG(WARNING) << "Compound splitter model size " << size
                 << " exceeds the " << available
                 << " bytes of its segment; no decompounder";
    state->compound_splitter_size = 0;
    return;
  }
  state->compound_splitter_data =
      reinterpret_cast<const uint8_t*>(rest.data() + model_at);
  state->compound_splitter_size = static_cast<uint32_t>(size);
  VLOG(1) << "Compound splitter model size: " << size;
}

// The update segment carries the patched segment's header; its data words
// are the exclusive-or of the new and the old data.
void ApplyUpdate(const uint8_t* update, uint32_t update_length,
                 MergedDictState* state) {
  if (state->translates_segments.size() != 1) return;
  const auto* translates =
      reinterpret_cast<const uint8_t*>(state->translates_segments[0]);
  const uint32_t translates_length = LoadU32(translates, 8);
  const uint32_t translates_data = LoadU32(translates, 36);
  const uint32_t update_data = LoadU32(update, 36);
  if (update_length < translates_length || translates_data > translates_length) {
    return;
  }
  const uint64_t words = (translates_length - translates_data) / 4;
  // The patch and the bit count read below stay inside the update.
  if (uint64_t{update_data} + std::max<uint64_t>(words, 1) * 4 >
      update_length) {
    return;
  }
  auto patched = std::make_unique<uint8_t[]>(update_length);
  std::memcpy(patched.get(), update, update_length);
  for (uint64_t j = 0; j < words; ++j) {
    const uint32_t word = LoadU32(update, update_data + 4 * j) ^
                          LoadU32(translates, translates_data + 4 * j);
    std::memcpy(patched.get() + update_data + 4 * j, &word, sizeof(word));
  }
  // The readers trust the data block's bit count; a patch that makes it
  // claim bits beyond the copy is refused like a short one.
  const uint64_t bits = LoadU32(patched.get(), update_data);
  if (bits > (uint64_t{update_length} - update_data - 4) * 8) {
    LOG(WARNING) << "Update segment ignored: patched data runs past it";
    return;
  }
  state->translates_segments[0] =
      reinterpret_cast<const GenericSegment*>(patched.get());
  state->patched_translates = std::move(patched);
}

void ResetSegmentViews(MergedDictState* state) {
  // The objects built over the views and the language model go first.
  for (auto& decoder : state->decoders) decoder.reset();
  state->preprocessor.reset();
  state->decoder_options.lm = nullptr;
  state->lm.reset();
  state->src_encoding = nullptr;
  state->trg_encoding = nullptr;
  state->src_word_segments.clear();
  state->trg_segments.clear();
  state->lm_segments.clear();
  state->translit_segments.clear();
  state->translates_segments.clear();
  state->cost_map = nullptr;
  state->lm_data = nullptr;
  state->lm_size = 0;
  state->lm_version = 0;
  state->compound_splitter_data = nullptr;
  state->compound_splitter_size = 0;
  state->dict_flags = 0;
  state->patched_translates.reset();
  state->decoder_options_data = nullptr;
  state->decoder_options_size = 0;
  state->decoder_options_version = 0;
  state->reorder_model_data = nullptr;
  state->reorder_model_size = 0;
  state->src_wpm_model_data = nullptr;
  state->src_wpm_model_size = 0;
  state->src_wpm_vocab_data = nullptr;
  state->src_wpm_vocab_size = 0;
  state->trg_wpm_vocab_data = nullptr;
  state->trg_wpm_vocab_size = 0;
  state->nmt_decoder_options_data = nullptr;
  state->nmt_decoder_options_size = 0;
  state->nmt_graph_data = nullptr;
  state->nmt_graph_size = 0;
  state->is_pbmt_supported = false;
}

void SortSegments(MergedDictState* state) {
  int encodings = 0;
  for (const SegmentArea& area : state->segments) {
    const uint8_t* bytes = area.data;
    const auto* segment = reinterpret_cast<const GenericSegment*>(bytes);
    const uint16_t kind = segment->segment_type;
    const uint32_t length = area.length;
    const bool source = (kind & 1u) == state->direction;
    // Kinds read from 32 on need their long header; a damaged file may
    // carry a shorter one.
    const bool long_enough = length >= kLongSegmentHeaderSize;
    switch (kind) {
      case kSegEncoding: {
        const auto* encoding = reinterpret_cast<const EncodingSegment*>(bytes);
        if (encodings++ == 0) {
          state->src_encoding = state->trg_encoding = encoding;
          state->dict_flags = encoding->dictFlags & 3;
        } else if (state->direction == 1) {
          state->src_encoding = encoding;
          state->dict_flags = encoding->dictFlags & 3;
        } else {
          state->trg_encoding = encoding;
        }
        break;
      }
      case kSegSharedWordsLangA:
      case kSegSharedWordsLangB:
      case kSegSourceOnlyWordsLangA:
      case kSegSourceOnlyWordsLangB:
      case kSegTargetOnlyWordsLangA:
      case kSegTargetOnlyWordsLangB:
        (source ? state->src_word_segments : state->trg_segments)
            .push_back(segment);
        break;
      case kSegTargetLangModelLangA:
      case kSegTargetLangModelLangB:
        if (source || !long_enough) break;
        state->lm_segments.push_back(segment);
        state->lm_data = bytes + 32;
        state->lm_size = length - 32;
        state->lm_version = SegmentVersion(segment);
        break;
      case kSegPhrasesLangA:
      case kSegPhrasesLangB:
        if (source) break;
        state->trg_segments.push_back(segment);
        state->cost_map = reinterpret_cast<const CostMap*>(bytes + 48);
        break;
      case kSegNgramsLangA:
      case kSegNgramsLangB:
        if (!source) state->trg_segments.push_back(segment);
        break;
      case kSegTranslatesLangA:
      case kSegTranslatesLangB:
        if (source) state->translates_segments.push_back(segment);
        break;
      case kSegTransliterationLangA:
      case kSegTransliterationLangB:
        if (!source) state->translit_segments.push_back(segment);
        break;
      case kSegUpdateLangA:
      case kSegUpdateLangB:
        if (source && length >= kRecordSegmentHeaderSize) {
          ApplyUpdate(bytes, length, state);
        }
        break;
      case kSegDecoderOptionsLangA:
      case kSegDecoderOptionsLangB:
        if (!source || !long_enough) break;
        state->decoder_options_data = bytes + 32;
        state->decoder_options_size = length - 32;
        state->decoder_options_version = SegmentVersion(segment);
        break;
      case kSegCompoundSplitterModelA:
      case kSegCompoundSplitterModelB:
        VLOG(1) << "Found compound splitter model";
        if (source) ReadCompoundSplitterModel(bytes, length, state);
        break;
      case kSegReorderModelLangA:
      case kSegReorderModelLangB:
        if (source) {
          TakeBlob(bytes, &state->reorder_model_data,
                   &state->reorder_model_size);
        }
        break;
      case kSegSrcWPMModelLangA:
      case kSegSrcWPMModelLangB:
        if (source) {
          TakeBlob(bytes, &state->src_wpm_model_data,
                   &state->src_wpm_model_size);
        }
        break;
      case kSegSrcWPMVocabLangA:
      case kSegSrcWPMVocabLangB:
        if (source) {
          TakeBlob(bytes, &state->src_wpm_vocab_data,
                   &state->src_wpm_vocab_size);
        }
        break;
      case kSegTrgWPMVocabLangA:
      case kSegTrgWPMVocabLangB:
        if (source) {
          TakeBlob(bytes, &state->trg_wpm_vocab_data,
                   &state->trg_wpm_vocab_size);
        }
        break;
      case kSegNMTDecOptionsLangA:
      case kSegNMTDecOptionsLangB:
        if (source) {
          TakeBlob(bytes, &state->nmt_decoder_options_data,
                   &state->nmt_decoder_options_size);
        }
        break;
      case kSegNMTGraphLangA:
      case kSegNMTGraphLangB:
        if (source) {
          TakeBlob(bytes, &state->nmt_graph_data, &state->nmt_graph_size);
        }
        break;
      default:
        break;
    }
  }
}

bool RunFileAndSegmentChecks(MergedDictState* state) {
  if (!SanityCheckFiles(state->files)) {
    LOG(ERROR) << "File check failed.";
    // Only files whole enough to have a header can be compared.
    std::vector<MemoryArea> whole;
    for (const MemoryArea& file : state->files) {
      if (SanityCheckFile(file.data, file.length)) whole.push_back(file);
    }
    SanityCrossCheckFiles(whole);
    LOG(ERROR) << "File check failed.";
    return false;
  }
  if (!SanityCrossCheckFiles(state->files)) {
    LOG(ERROR) << "File check failed.";
    return false;
  }
  state->segments.clear();
  if (!ExtractSegments(state->files, &state->segments)) {
    LOG(ERROR) << "File check failed.";
    return false;
  }
  if (!SanityCheckSegments(state->segments)) {
    LOG(ERROR) << "Segment check failed.";
    SanityCrossCheckSegments(state->segments);
    LOG(ERROR) << "Segment check failed.";
    return false;
  }
  if (!SanityCrossCheckSegments(state->segments)) {
    LOG(ERROR) << "Segment check failed.";
    return false;
  }
  return true;
}

bool BuildPreprocessor(MergedDictState* state) {
  std::string spec = kPreprocComponentSpecs;
  if (state->compound_splitter_size != 0) {
    absl::StrAppend(&spec, "PreprocDecompounder/decomp_src:model_spec=#BINDATA#",
                    state->compound_splitter_size, ":");
    spec.append(reinterpret_cast<const char*>(state->compound_splitter_data),
                state->compound_splitter_size);
    spec.append(",");
    VLOG(1) << "Use compound splitter size: " << state->compound_splitter_size;
  }
  if (state->reorder_model_data != nullptr) {
    const std::string pair =
        absl::StrCat(LanguageCode(state->src_language),
                     LanguageCode(state->trg_language));
    absl::StrAppend(&spec, "PreprocWordReorderer/reorder_mobile_sort_", pair,
                    ":spec=\"MobileSortReordering/reorder_mobile_sort_", pair,
                    ":model_data_address=",
                    nlp_kelp::mobile::SimplePtoa(state->reorder_model_data),
                    ":model_data_size=", state->reorder_model_size,
                    "\":use_singleton_factory=false,");
  }
  if (state->nmt_graph_data != nullptr) {
    if (state->src_wpm_model_data == nullptr) {
      LOG(ERROR) << "FAIL NMT graph without mergeddictstate->src_wpm_model_data";
      return false;
    }
    const std::string model(
        reinterpret_cast<const char*>(state->src_wpm_model_data),
        state->src_wpm_model_size);
    std::string escaped;
    if (!VANTRx_strings::Base32Escape(model, &escaped)) {
      LOG(ERROR) << "FAIL to Base32-escape mergeddictstate->src_wpm_model_data";
      return false;
    }
    absl::StrAppend(&spec,
                    "PreprocWordPieceModelMobile/wpm:model_pb_base32_str="
                    "#BINDATA#",
                    escaped.size(), ":", escaped, ",");
  }
  VLOG(1) << "Creating EPP with spec: " << spec;
  auto preprocessor = nlp::ExtendedPreprocessor::Create(spec, "", "", "", false);
  if (!preprocessor.ok()) {
    LOG(ERROR) << "Failed to create the preprocessor: "
               << preprocessor.status();
    return false;
  }
  state->preprocessor = std::move(preprocessor).value();
  return true;
}

bool BuildBuiltInNeuralDecoder(MergedDictState* state) {
  const std::pair<const uint8_t*, const char*> companions[] = {
      {state->nmt_decoder_options_data,
       "mergeddictstate->nmt_decoder_options_data"},
      {state->src_wpm_vocab_data, "mergeddictstate->src_wpm_vocab_data"},
      {state->trg_wpm_vocab_data, "mergeddictstate->trg_wpm_vocab_data"},
  };
  for (const auto& [data, name] : companions) {
    if (data == nullptr) {
      LOG(ERROR) << "FAIL NMT graph without " << name;
      return false;
    }
  }
  if (state->nmt_decoder_options_size > INT_MAX ||
      !state->nmt_decoder_options.ParseFromArray(
          state->nmt_decoder_options_data,
          static_cast<int>(state->nmt_decoder_options_size))) {
    LOG(ERROR) << "FAIL to parse NMT decoder options.";
    return false;
  }
  corvin_nmt::OfflineBatchDecoderSpec spec(state->nmt_decoder_options);
  spec.graph_data = state->nmt_graph_data;
  spec.graph_size = state->nmt_graph_size;
  spec.src_vocab_data = state->src_wpm_vocab_data;
  spec.src_vocab_size = state->src_wpm_vocab_size;
  spec.trg_vocab_data = state->trg_wpm_vocab_data;
  spec.trg_vocab_size = state->trg_wpm_vocab_size;
  auto decoder = corvin_nmt::CreateOfflineBatchDecoder(spec);
  if (!decoder.ok()) {
    LOG(ERROR) << "FAIL to create the NMT decoder: " << decoder.status();
    return false;
  }
  state->nmt_decoder = std::move(decoder).value();
  const absl::Status rules = InitializeNMTRapidResponse(state);
  if (!rules.ok()) {
    LOG(INFO) << rules;
    return false;
  }
  return true;
}

// Files of a package by name, for the loaders that take handles.
template <typename Handle>
absl::Status OpenPackageFiles(
    const PackageFileInfo& package,
    const std::vector<std::string>& skipped,
    absl::flat_hash_map<std::string, std::shared_ptr<const Handle>>* files) {
  for (const auto& [name, uri] : package.file_uri_map) {
    if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) {
      continue;
    }
    ASSIGN_OR_RETURN(std::shared_ptr<const FileHandle> handle,
                     FileHandle::Create(uri));
    (*files)[name] = std::move(handle);
  }
  return absl::OkStatus();
}

}  // namespace

// Everything an earlier build made goes: the neural decoder and the
// preprocessor read the old files in place, and the other models, rule sets
// and remembered answers belong to the old package, which a failed build
// must not leave half in use.
void ReInitMergedDict(MergedDictState* state) {
  ResetSegmentViews(state);
  state->lookup_cache = NewLookupCache();
  state->nmt_decoder.reset();
  state->offline_translator.reset();
  state->dictionary.reset();
  state->fallback_to_pb.reset();
  state->nmt_rapid_response.reset();
  state->stt_rapid_response.reset();
  state->src_translit_model.reset();
  state->trg_translit_model.reset();
  state->c2c_converter.reset();
  state->decoder_options = DecoderOptions();
  state->nmt_decoder_options.Clear();
  state->files.clear();
  state->segments.clear();
  state->src_lang.clear();
  state->trg_lang.clear();
  state->src_language = i18n::languages::ENGLISH;
  state->trg_language = i18n::languages::ENGLISH;
  state->direction = 0;
}

void InitMergedDict(const std::string& src_lang, const std::string& trg_lang,
                    absl::string_view fallback_to_pb_path,
                    absl::string_view nmt_rapid_response_path,
                    absl::string_view stt_rapid_response_path,
                    absl::string_view src_translit_rapid_response_path,
                    absl::string_view trg_translit_rapid_response_path,
                    absl::string_view package_directory,
                    MergedDictState* state) {
  ReInitMergedDict(state);
  state->src_lang = src_lang;
  state->trg_lang = trg_lang;
  state->fallback_to_pb_path = std::string(fallback_to_pb_path);
  state->nmt_rapid_response_path = std::string(nmt_rapid_response_path);
  state->stt_rapid_response_path = std::string(stt_rapid_response_path);
  state->src_translit_rapid_response_path =
      std::string(src_translit_rapid_response_path);
  state->trg_translit_rapid_response_path =
      std::string(trg_translit_rapid_response_path);
  state->pbmt_package = PackageFileInfo{std::string(package_directory), {}};
  if (CodesArePathSafe(src_lang, trg_lang)) {
    state->nmt_package = PackageFileInfo{
        file::JoinPath(package_directory,
                       absl::StrCat(kWNMTV2DirPrefix, src_lang, trg_lang)),
        {}};
    state->src_translit_package = PackageFileInfo{
        file::JoinPath(package_directory,
                       absl::StrCat(kTransliterationDirPrefix, src_lang)),
        {}};
    state->trg_translit_package = PackageFileInfo{
        file::JoinPath(package_directory,
                       absl::StrCat(kTransliterationDirPrefix, trg_lang)),
        {}};
  } else {
    // The build refuses such codes; no path is formed from them.
    state->nmt_package = PackageFileInfo();
    state->src_translit_package = PackageFileInfo();
    state->trg_translit_package = PackageFileInfo();
  }
  state->direction = Direction(src_lang, trg_lang);
}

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
                    MergedDictState* state) {
  ReInitMergedDict(state);
  state->src_lang = src_lang;
  state->trg_lang = trg_lang;
  state->pbmt_package = pbmt_package;
  state->nmt_package = nmt_package;
  state->src_translit_package = src_translit_package;
  state->trg_translit_package = trg_translit_package;
  state->dictionary_package = dictionary_package;
  state->nmt_rapid_response_path = std::string(nmt_rapid_response_path);
  state->stt_rapid_response_path = std::string(stt_rapid_response_path);
  state->src_translit_rapid_response_path =
      std::string(src_translit_rapid_response_path);
  state->trg_translit_rapid_response_path =
      std::string(trg_translit_rapid_response_path);
  state->direction = Direction(src_lang, trg_lang);
}

bool ReadDictFile(const std::string& path, std::unique_ptr<uint8_t[]>* buffer,
                  uint32_t* length) {
  buffer->reset();
  *length = 0;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "  %s did not open\n", path.c_str());
    return false;
  }
  struct stat info;
  bool ok = fstat(fileno(file), &info) == 0 && info.st_size > 0 &&
            info.st_size <= kMaxDictFileSize;
  if (ok) {
    const auto size = static_cast<uint32_t>(info.st_size);
    auto bytes = std::make_unique<uint8_t[]>(size);
    ok = std::fread(bytes.get(), 1, size, file) == size;
    if (ok) {
      *buffer = std::move(bytes);
      *length = size;
    }
  }
  std::fclose(file);
  return ok;
}

bool LoadDictionaryInternal(const std::string& prefix,
                            const std::string& src_lang,
                            const std::string& trg_lang,
                            const std::string& version, bool all_files,
                            MergedDictState* state) {
  if (!CodesArePathSafe(src_lang, trg_lang)) {
    LOG(ERROR) << "LoadDictionary: refused language codes \""
               << absl::CHexEscape(src_lang) << "\", \""
               << absl::CHexEscape(trg_lang) << "\"";
    return false;
  }
  if (!file::IsSafePathComponent(version)) {
    LOG(ERROR) << "LoadDictionary: refused version \""
               << absl::CHexEscape(version) << "\"";
    return false;
  }
  InitMergedDict(src_lang, trg_lang, "", "", "", "", "", "", state);
  const std::string lang1 = src_lang < trg_lang ? src_lang : trg_lang;
  const std::string lang2 = src_lang < trg_lang ? trg_lang : src_lang;
  const std::string base =
      absl::StrCat(prefix, "_", lang1, "_", lang2, "_", version);

  struct DictFile {
    std::string suffix;
    const char* failure;
  };
  std::vector<DictFile> required = {
      {"_both.bin", "\nLoadDictionary ReadDictFile both not OK.\n"},
      {absl::StrCat("_from_", src_lang, ".bin"),
       "\nLoadDictionary ReadDictFile from* not OK.\n"}};
  if (all_files) {
    required.push_back({absl::StrCat("_from_", trg_lang, ".bin"),
                        "\nLoadDictionary ReadDictFile from* not OK.\n"});
  }
  required.push_back(
      {"_update.bin", "\nLoadDictionary ReadDictFile update not OK.\n"});

  bool ok = true;
  for (const DictFile& file : required) {
    std::unique_ptr<uint8_t[]> buffer;
    uint32_t length = 0;
    ok = ReadDictFile(base + file.suffix, &buffer, &length) && ok;
    if (ok) {
      state->files.push_back(MemoryArea{buffer.release(), length});
    } else {
      std::fputs(file.failure, stderr);
    }
  }
  std::vector<std::string> optional = {
      absl::StrCat("_ocrfrom_", src_lang, ".bin")};
  if (all_files) optional.push_back(absl::StrCat("_ocrfrom_", trg_lang, ".bin"));
  for (const std::string& suffix : optional) {
    std::unique_ptr<uint8_t[]> buffer;
    uint32_t length = 0;
    if (ReadDictFile(base + suffix, &buffer, &length)) {
      state->files.push_back(MemoryArea{buffer.release(), length});
    }
  }
  if (!all_files && !ok) {
    UnloadDictionary(state);
    return false;
  }
  const bool built = InitAndCrosscheckLoadedDict(state);
  const uint32_t date = GetBuildDate(*state);
  if (ok && built) {
    std::fprintf(stderr, "PASS SanityCheckFiles/Segments. %d\n",
                 static_cast<int>(date));
    return true;
  }
  if (all_files) return true;
  std::fprintf(stderr, "BAD: LoadDictionary corrupted files. %d\n",
               static_cast<int>(date));
  UnloadDictionary(state);
  return false;
}

bool LoadDictionary(const std::string& prefix, const std::string& src_lang,
                    const std::string& trg_lang, const std::string& version,
                    MergedDictState* state) {
  return LoadDictionaryInternal(prefix, src_lang, trg_lang, version,
                                /*all_files=*/false, state);
}

bool LoadDictionaryAll(const std::string& prefix, const std::string& src_lang,
                       const std::string& trg_lang, const std::string& version,
                       MergedDictState* state) {
  return LoadDictionaryInternal(prefix, src_lang, trg_lang, version,
                                /*all_files=*/true, state);
}

void UnloadDictionary(MergedDictState* state) {
  // What reads the buffers goes before them.
  const std::vector<MemoryArea> files = std::move(state->files);
  ReInitMergedDict(state);
  for (const MemoryArea& file : files) delete[] file.data;
}

bool IsValidDictionary(const MergedDictState& state) {
  return !state.files.empty() || state.dictionary != nullptr;
}

uint32_t GetBuildDate(const MergedDictState& state) {
  if (state.dictionary != nullptr) {
    auto date = state.dictionary->GetBuildDate();
    if (!date.ok()) return 0;
    uint32_t number = 0;
    return absl::SimpleAtoi(absl::StrReplaceAll(*date, {{"-", ""}}), &number)
               ? number
               : 0;
  }
  if (state.files.empty()) return 0;
  const MemoryArea& first = state.files[0];
  if (first.data == nullptr || first.length < kMinBuildDateFileSize ||
      LoadU32(first.data, 0) != kFileMagic ||
      LoadU16(first.data, 4) != kFileMagic2 ||
      LoadU16(first.data, kFileHeaderSize) != kSegEncoding) {
    return 0;
  }
  return LoadU32(first.data, kEncodingBuildDateAt);
}

bool InitAndCrosscheckLoadedDict(MergedDictState* state) {
  if (!RunFileAndSegmentChecks(state)) return false;

  ResetSegmentViews(state);
  SortSegments(state);

  if (state->lm_data != nullptr && !LangModelSanityCheck(state)) {
    LOG(ERROR) << "LM check failed.";
    return false;
  }
  if (state->reorder_model_data != nullptr && !ReorderModelSanityCheck(state)) {
    LOG(ERROR) << "FAIL Reorder model check not OK.";
    return false;
  }
  // A vocabulary missing its required fields is refused here, by the
  // package's own check, not first by the preprocessing pipeline.
  if (state->compound_splitter_size != 0 &&
      !CompoundSplitterModelSanityCheck(state)) {
    LOG(ERROR) << "FAIL compound splitter model check not OK.";
    return false;
  }

  // Codes become file names below; only plain codes are accepted.
  const bool src_ok = pagelight::IsPathSafeLanguageCode(state->src_lang) &&
                      LanguageFromCodeOrName(state->src_lang,
                                             &state->src_language);
  const bool trg_ok = pagelight::IsPathSafeLanguageCode(state->trg_lang) &&
                      LanguageFromCodeOrName(state->trg_lang,
                                             &state->trg_language);
  if (!src_ok) LOG(ERROR) << "FAIL LoadedDict wrong srccode.";
  if (!trg_ok) LOG(ERROR) << "FAIL LoadedDict wrong targcode.";
  if (!src_ok || !trg_ok) return false;
  // The direction and every lookup assume that the files hold this pair;
  // the checks above made all files agree with the first.
  if (!state->files.empty()) {
    const std::string wanted = absl::StrCat(
        std::min(state->src_lang, state->trg_lang), "_",
        std::max(state->src_lang, state->trg_lang));
    const std::string held =
        FileLanguagePair(state->files[0].data, state->files[0].length);
    if (held != wanted) {
      LOG(ERROR) << "FAIL LoadedDict files hold " << held << ", not "
                 << wanted << ".";
      return false;
    }
  }

  if (state->decoder_options_data != nullptr) {
    if (!DecoderOptionsSanityCheck(state, state->src_language,
                                   state->trg_language,
                                   &state->decoder_options)) {
      LOG(ERROR) << "Decoder options check failed.";
      return false;
    }
    state->is_pbmt_supported = true;
    if (state->lm != nullptr) state->decoder_options.lm = state->lm.get();
  } else {
    state->is_pbmt_supported = false;
  }

  if (!BuildPreprocessor(state)) return false;

  if (state->is_pbmt_supported) {
    for (auto& decoder : state->decoders) {
      auto created = CreatePagelightDecoder(state->decoder_options);
      if (!created.ok()) {
        LOG(ERROR) << "FAIL to create a phrase-based decoder: "
                   << created.status();
        return false;
      }
      decoder = std::move(created).value();
    }
  }

  if (state->nmt_graph_data != nullptr) {
    if (!BuildBuiltInNeuralDecoder(state)) return false;
  } else {
    const absl::Status exists =
        FileUtils::GetInstance().Exists(state->nmt_package.directory_path);
    if (!exists.ok() && state->nmt_package.file_uri_map.empty()) {
      // A package without a neural model is complete: its sentences take
      // the phrase-based path.
      LOG(INFO) << state->nmt_package.directory_path
                << " not found: " << exists;
      LOG(INFO) << "stashbox file uri map is empty.";
    } else {
      const absl::Status status = InitializeOfflineTranslator(state);
      if (!status.ok()) {
        LOG(ERROR) << "Failed to initialize V2 translator: " << status;
        return false;
      }
    }
  }

  if (state->is_pbmt_supported) {
    const absl::Status status = InitializeFallbacktoPb(state);
    if (!status.ok()) {
      LOG(ERROR) << status;
      return false;
    }
  }
  if (PackagePresent(state->dictionary_package)) {
    const absl::Status status = InitializeOfflineDictionary(state);
    if (!status.ok()) {
      LOG(ERROR) << status;
      return false;
    }
  }
  if (absl::Status status = InitializeSTTRapidResponse(state); !status.ok()) {
    LOG(WARNING) << status;
    return false;
  }
  if (absl::Status status = InitializeTranslitModels(state); !status.ok()) {
    LOG(WARNING) << status;
    return false;
  }

  if (pagelight::IsChinese(state->src_lang) ||
      pagelight::IsChinese(state->trg_lang)) {
    state->c2c_converter.reset();
    state->c2c_converter.emplace();
  }

  if (state->dictionary == nullptr) {
    if (state->src_encoding == nullptr) {
      LOG(ERROR) << "FAIL LoadedDict no source encoding found.";
      return false;
    }
    if (state->trg_encoding == nullptr) {
      LOG(ERROR) << "FAIL LoadedDict no target encoding found.";
      return false;
    }
    if (state->src_word_segments.empty()) {
      LOG(ERROR) << "FAIL LoadedDict no source words found.";
      return false;
    }
    if (state->trg_segments.empty()) {
      LOG(ERROR) << "FAIL LoadedDict no target words found.";
      return false;
    }
  }
  return true;
}

bool LangModelSanityCheck(MergedDictState* state) {
  if (reinterpret_cast<uintptr_t>(state->lm_data) % 8 != 0) {
    LOG(ERROR) << "FAIL lm segment not aligned.";
    return false;
  }
  int mode = 0;
  if (state->lm_version == 256) {
    mode = 1;
  } else if (state->lm_version == 257) {
    mode = 8;
  } else {
    LOG(ERROR) << "Invalid trg lm version number.";
    return false;
  }
  uint64_t used = 0;
  auto lm = OpenOfflineLMApproxMap(const_cast<uint8_t*>(state->lm_data),
                                   state->lm_size, mode, &used);
  if (!lm.ok()) {
    LOG(ERROR) << "Language model: " << lm.status();
    LOG(ERROR) << "FAIL lm data not OK.";
    return false;
  }
  state->lm = std::move(lm).value();
  bool ok = true;
  if (used > state->lm_size || state->lm_size - used >= 16) {
    LOG(ERROR) << "FAIL lm size not OK.";
    ok = false;
  }
  if (state->lm->GetVocabFingerprintingName() != "Thumbprint") {
    LOG(ERROR) << "FAIL lm fingerprinting function not OK.";
    ok = false;
  }
  return ok;
}

bool ReorderModelSanityCheck(MergedDictState* state) {
  if (reinterpret_cast<uintptr_t>(state->reorder_model_data) % 8 != 0) {
    LOG(ERROR) << "FAIL reorder model segment not aligned.";
    return false;
  }
  return true;
}

bool CompoundSplitterModelSanityCheck(MergedDictState* state) {
  nlp::CompoundVocabularies vocabularies;
  const bool parsed =
      state->compound_splitter_size <= INT_MAX &&
      vocabularies.ParseFromArray(
          state->compound_splitter_data,
          static_cast<int>(state->compound_splitter_size));
  if (!parsed) {
    LOG(WARNING) << "Failed to parse compound vocabularies protocol buffer";
  }
  return parsed;
}

bool DecoderOptionsSanityCheck(const MergedDictState* state,
                               i18n::languages::Language source,
                               i18n::languages::Language target,
                               DecoderOptions* out) {
  const absl::string_view text = DecoderOptionsText(absl::string_view(
      reinterpret_cast<const char*>(state->decoder_options_data),
      state->decoder_options_size));
  if (text.empty()) {
    LOG(ERROR) << "Decoder options: no byte count, or more bytes than the "
                  "segment holds.";
    LOG(ERROR) << "FAIL decoder options data not OK.";
    return false;
  }
  DecoderOptions options;
  const absl::Status parsed = ParseDecoderOptions(text, &options);
  if (!parsed.ok()) {
    LOG(ERROR) << "Decoder options: " << parsed;
    LOG(ERROR) << "FAIL decoder options data not OK.";
    return false;
  }
  if (options.source_language != source) {
    LOG(ERROR) << "FAIL decoder options src lang not OK.";
    return false;
  }
  if (options.target_language != target) {
    LOG(ERROR) << "FAIL decoder options trg lang not OK.";
    return false;
  }
  if (state->decoder_options_version == 256) {
    for (auto& [mode, mode_options] : options.mode_options) {
      std::vector<std::string> pieces =
          absl::StrSplit(mode_options.preproc_todo, ':');
      for (std::string& piece : pieces) {
        if (piece == "upp") piece = "upp_noseg";
      }
      mode_options.preproc_todo = absl::StrJoin(pieces, ":");
    }
  } else if (state->decoder_options_version != 257) {
    LOG(ERROR) << "Invalid decoder options version.";
  }
  out->source_language = options.source_language;
  out->target_language = options.target_language;
  out->lm = options.lm;
  out->mode_options = std::move(options.mode_options);
  return true;
}

absl::StatusOr<std::vector<uint8_t>> ReadRapidResponseData(
    absl::string_view path, const PackageFileInfo& package,
    absl::string_view name) {
  const FileUtils& files = FileUtils::GetInstance();
  if (!path.empty()) return files.Read(path);
  if (!package.directory_path.empty()) {
    const std::string file = file::JoinPath(package.directory_path, name);
    if (!files.Exists(file).ok()) return std::vector<uint8_t>();
    return files.Read(file);
  }
  auto it = package.file_uri_map.find(std::string(name));
  if (it == package.file_uri_map.end() || it->second.empty()) {
    return std::vector<uint8_t>();
  }
  return files.Read(it->second);
}

absl::Status InitializeNMTRapidResponse(MergedDictState* state) {
  const std::string name = RuleFileName(kNMTRapidResponseFilePrefix, *state);
  ASSIGN_OR_RETURN(std::vector<uint8_t> bytes,
                   ReadRapidResponseData(state->nmt_rapid_response_path,
                                         state->nmt_package, name));
  return ReplaceRules(bytes, name, &state->nmt_rapid_response, true);
}

absl::Status InitializeFallbacktoPb(MergedDictState* state) {
  const std::string name = RuleFileName(kFallbackToPBFilePrefix, *state);
  ASSIGN_OR_RETURN(std::vector<uint8_t> bytes,
                   ReadRapidResponseData(state->fallback_to_pb_path,
                                         state->pbmt_package, name));
  return ReplaceRules(bytes, name, &state->fallback_to_pb);
}

absl::Status InitializeSTTRapidResponse(MergedDictState* state) {
  const std::string name = RuleFileName(kSTTRapidResponseFilePrefix, *state);
  const PackageFileInfo& package = PackagePresent(state->dictionary_package)
                                       ? state->dictionary_package
                                       : state->pbmt_package;
  ASSIGN_OR_RETURN(
      std::vector<uint8_t> bytes,
      ReadRapidResponseData(state->stt_rapid_response_path, package, name));
  return ReplaceRules(bytes, name, &state->stt_rapid_response);
}

absl::Status InitializeOfflineDictionary(MergedDictState* state) {
  using ::translating::offline::dictionary::Dictionary;
  const PackageFileInfo& package = state->dictionary_package;
  if (!package.directory_path.empty()) {
    ASSIGN_OR_RETURN(
        state->dictionary,
        Dictionary::Create(state->src_lang, state->trg_lang,
                           file::JoinPath(package.directory_path,
                                          kOfflineDictionaryBaseFileName)));
    return absl::OkStatus();
  }
  if (package.file_uri_map.empty()) {
    return absl::InternalError("Nothing to load in STT and lexicon dictionary.");
  }
  auto it = package.file_uri_map.find(kOfflineDictionaryBaseFileName);
  const std::string uri =
      it == package.file_uri_map.end() ? std::string() : it->second;
  ASSIGN_OR_RETURN(std::shared_ptr<const FileHandle> handle,
                   FileHandle::Create(uri));
  ASSIGN_OR_RETURN(state->dictionary,
                   Dictionary::Create(state->src_lang, state->trg_lang,
                                      std::move(handle)));
  return absl::OkStatus();
}

absl::Status InitializeOfflineTranslator(MergedDictState* state) {
  const PackageFileInfo& package = state->nmt_package;
  const bool directory = !package.directory_path.empty();
  auto locate = [&](const char* name) {
    if (directory) return file::JoinPath(package.directory_path, name);
    auto it = package.file_uri_map.find(name);
    return it == package.file_uri_map.end() ? std::string() : it->second;
  };
  const std::string model_spec_path = locate(kNMTModelSpecBaseFilename);
  const std::string processor_spec_path =
      locate(kNMTPrePostProcessorSpecBaseFilename);
  ASSIGN_OR_RETURN(std::shared_ptr<const FileHandle> model_spec_file,
                   FileHandle::Create(model_spec_path));
  ASSIGN_OR_RETURN(std::shared_ptr<const FileHandle> processor_spec_file,
                   FileHandle::Create(processor_spec_path));
  const std::string rules_name =
      RuleFileName(kNMTRapidResponseFilePrefix, *state);
  ASSIGN_OR_RETURN(std::vector<uint8_t> rules,
                   ReadRapidResponseData(state->nmt_rapid_response_path,
                                         package, rules_name));

  Translator::TranslationModelSpec model_spec;
  if (model_spec_file->length() > INT_MAX ||
      !model_spec.ParseFromArray(model_spec_file->data(),
                                 static_cast<int>(model_spec_file->length()))) {
    return absl::InvalidArgumentError(
        absl::StrCat("Failed to parse pb: ", model_spec_path));
  }
  Translator::PrePostProcessorSpec processor_spec;
  if (processor_spec_file->length() > INT_MAX ||
      !processor_spec.ParseFromArray(
          processor_spec_file->data(),
          static_cast<int>(processor_spec_file->length()))) {
    return absl::InvalidArgumentError(
        absl::StrCat("Failed to parse pb: ", processor_spec_path));
  }

  translating::offline::translator::wnmtv2::RegisterTfliteDriver(1);

  const int threads = model_spec.has_hybrid_model_params() ? 1 : 2;
  absl::StatusOr<std::unique_ptr<Translator>> translator;
  if (directory) {
    translator = Translator::Create(std::move(model_spec),
                                    std::move(processor_spec),
                                    package.directory_path, BytesView(rules),
                                    threads);
  } else {
    Translator::FileMap files;
    RETURN_IF_ERROR(OpenPackageFiles(
        package,
        {kNMTModelSpecBaseFilename, kNMTPrePostProcessorSpecBaseFilename,
         rules_name},
        &files));
    translator = Translator::Create(std::move(model_spec),
                                    std::move(processor_spec),
                                    std::move(files), BytesView(rules), threads);
  }
  RETURN_IF_ERROR(translator.status());
  state->offline_translator = ForwardToTranslator(std::move(translator).value());
  return absl::OkStatus();
}

std::unique_ptr<OfflineTranslator> ForwardToTranslator(
    std::unique_ptr<Translator> translator) {
  return std::make_unique<TranslatorForwarder>(std::move(translator));
}

absl::Status InitializeTranslitModels(MergedDictState* state) {
  RETURN_IF_ERROR(InitializeTranslitModel(
      state->src_lang, state->src_translit_rapid_response_path,
      state->src_translit_package, &state->src_translit_model));
  return InitializeTranslitModel(
      state->trg_lang, state->trg_translit_rapid_response_path,
      state->trg_translit_package, &state->trg_translit_model);
}

absl::Status InitializeTranslitModel(
    const std::string& language, const std::string& rule_file_path,
    const PackageFileInfo& package,
    std::unique_ptr<translit::api::TranslitModel>* out) {
  using ::translit::api::TranslitModel;
  if (!TranslitModel::IsLanguageSupported(language)) return absl::OkStatus();
  const std::string rules_name = absl::StrCat(
      kTranslitRapidResponseFilePrefix, language, kRapidResponseFileSuffix);
  ASSIGN_OR_RETURN(std::vector<uint8_t> rule_bytes,
                   ReadRapidResponseData(rule_file_path, package, rules_name));
  const std::string rules(BytesView(rule_bytes));
  if (TranslitModel::IsModelFilesNeeded(language)) {
    if (!package.directory_path.empty()) {
      if (!FileUtils::GetInstance().Exists(package.directory_path).ok()) {
        LOG(WARNING) << "Transliteration model directory does not exist.";
        return absl::OkStatus();
      }
      *out = TranslitModel::Create(language, package.directory_path, rules);
    } else if (!package.file_uri_map.empty()) {
      TranslitModel::FileMap files;
      RETURN_IF_ERROR(OpenPackageFiles(package, {rules_name}, &files));
      *out = TranslitModel::Create(language, std::move(files), rules);
    }
  } else {
    *out = TranslitModel::Create(language, "", rules);
  }
  if (*out == nullptr) LOG(WARNING) << "Transliterator is not created.";
  return absl::OkStatus();
}

}  // namespace translating::native_app::mergeddict
