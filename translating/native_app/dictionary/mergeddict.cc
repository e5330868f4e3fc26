#include "translating/native_app/dictionary/mergeddict.h"

#include <cstring>
#include <map>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "file/path/path.h"
#include "nlp/pagelight/util/language_utils.h"
#include "re2/re2.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/offline/stashbox/file_utils.h"

namespace translating::native_app::mergeddict {
namespace {

using ::translating::offline::service::DictSpec;
using ::translating::offline::service::Result;
using ::translating::offline::service::TranslateRequest;
using ::translating::offline::service::TranslateResponse;
using ::translating::offline::stashbox::FileUtils;

// Smallest package file 0 whose first segment can carry a build date.
constexpr size_t kMinBuildDateFileSize = 2416;
constexpr size_t kBuildDateOffset = 76;

uint32_t ReadLittleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
         uint32_t{p[3]} << 24;
}

PackageFileInfo InfoOf(const DictSpec& spec,
                       const DictSpec::PackageInfo& (DictSpec::Packages::*get)()
                           const,
                       bool (DictSpec::Packages::*has)() const) {
  PackageFileInfo info;
  if (!spec.has_packages() || !(spec.packages().*has)()) return info;
  const DictSpec::PackageInfo& package = (spec.packages().*get)();
  if (package.has_directory_path()) {
    info.directory_path = package.directory_path();
  } else if (package.has_stashbox_file_uri_map()) {
    for (const auto& [name, uri] : package.stashbox_file_uri_map().key_values()) {
      info.file_uri_map[name] = uri;
    }
  }
  return info;
}

}  // namespace

MergedDictionary::MergedDictionary(const DictSpec& spec) : spec_(spec) {
  src_dict_name_ = pagelight::GetDLCNameForPageLightLang(spec.source_language());
  trg_dict_name_ = pagelight::GetDLCNameForPageLightLang(spec.target_language());
  lang1_ = GetLang1(src_dict_name_, trg_dict_name_);
  lang2_ = GetLang2(src_dict_name_, trg_dict_name_);

  std::string directory = spec.dictionary_path();
  std::map<std::string, std::string> uri_table;
  if (directory.empty() && spec.has_packages() &&
      spec.packages().has_pbmt_package()) {
    const DictSpec::PackageInfo& pbmt = spec.packages().pbmt_package();
    if (pbmt.has_directory_path()) directory = pbmt.directory_path();
    if (directory.empty() && pbmt.has_stashbox_file_uri_map()) {
      for (const auto& [name, uri] : pbmt.stashbox_file_uri_map().key_values()) {
        uri_table[name] = uri;
      }
    }
  }
  const bool optional =
      spec.has_packages() && spec.packages().has_dictionary_package();
  // Codes or a variant that could change a path name no file at all.
  const bool names_safe = PathNamesRefusal().empty();
  for (int type = kPackageFileBoth; type <= kPackageFileUpdate; ++type) {
    std::string path;
    std::string checksum;
    if (type != kPackageFileUnused && names_safe) {
      const std::string suffix =
          type == kPackageFileBoth ? std::string(kMergedDictBoth)
          : type == kPackageFileFrom
              ? std::string(kMergedDictFrom) + src_dict_name_ + kDictFileExtension
              : std::string(kMergedDictUpdate);
      const std::string base = GetPackageFileBaseName(
          kMergedDictPrefix, src_dict_name_, trg_dict_name_, spec.variant(),
          suffix);
      if (auto it = spec.file_checksum_map().find(base);
          it != spec.file_checksum_map().end()) {
        checksum = it->second;
      }
      if (!directory.empty()) {
        path = GetPackageFileName(directory, base);
      } else if (auto it = uri_table.find(base); it != uri_table.end()) {
        path = it->second;
      }
    }
    package_files_.push_back(std::make_unique<PackageFile>(
        static_cast<PackageFileType>(type), std::move(path), optional,
        std::move(checksum)));
  }
}

MergedDictionary::~MergedDictionary() = default;

std::string MergedDictionary::PathNamesRefusal() const {
  if (!pagelight::IsPathSafeLanguageCode(src_dict_name_) ||
      !pagelight::IsPathSafeLanguageCode(trg_dict_name_)) {
    return absl::StrCat("Refused language codes \"",
                        absl::CEscape(spec_.source_language()), "\" -> \"",
                        absl::CEscape(spec_.target_language()),
                        "\": they cannot name package files.");
  }
  if (!file::IsSafePathComponent(spec_.variant())) {
    return absl::StrCat("Refused package variant \"",
                        absl::CEscape(spec_.variant()),
                        "\": it cannot name package files.");
  }
  return "";
}

int MergedDictionary::LoadExistingFiles() {
  if (const std::string refusal = PathNamesRefusal(); !refusal.empty()) {
    LOG(ERROR) << refusal;
    return 1;
  }
  if (!spec_.dictionary_path().empty()) {
    InitMergedDict(src_dict_name_, trg_dict_name_, spec_.fallback_to_pb_path(),
                   spec_.nmt_rapid_response_path(),
                   spec_.stt_rapid_response_path(),
                   spec_.source_translit_rapid_response_path(),
                   spec_.target_translit_rapid_response_path(),
                   spec_.dictionary_path(), &state_);
  } else {
    using P = DictSpec::Packages;
    InitMergedDict(
        src_dict_name_, trg_dict_name_,
        InfoOf(spec_, &P::pbmt_package, &P::has_pbmt_package),
        InfoOf(spec_, &P::nmt_package, &P::has_nmt_package),
        InfoOf(spec_, &P::source_translit_package,
               &P::has_source_translit_package),
        InfoOf(spec_, &P::target_translit_package,
               &P::has_target_translit_package),
        InfoOf(spec_, &P::dictionary_package, &P::has_dictionary_package),
        spec_.nmt_rapid_response_path(), spec_.stt_rapid_response_path(),
        spec_.source_translit_rapid_response_path(),
        spec_.target_translit_rapid_response_path(), &state_);
  }

  std::vector<uint64_t> ids;
  for (uint64_t i = 0; i < package_files_.size(); ++i) {
    PackageFile& file = *package_files_[i];
    if (!file.IsEmpty()) {
      ids.push_back(i);
    } else if (file.path().empty()) {
      continue;
    } else if (file.FileExists()) {
      if (const int result = file.Load(); result != 0) {
        LOG(ERROR) << "Failed to load: " << file.path();
        LOG(ERROR) << "Dictionary build date: " << GetBuildDateCarefully();
        return result;
      }
      ids.push_back(i);
    } else if (file.IsOptional()) {
      ids.push_back(i);
    } else {
      LOG(ERROR) << "Failed to load a new file: " << file.path();
      LOG(ERROR) << "Dictionary build date: " << GetBuildDateCarefully();
      return 1;
    }
  }
  if (const int result = InitAndCrosscheckLoadedDictForPkgFileIds(ids);
      result != 0) {
    LOG(ERROR) << "Error when initializing a dictionary: " << result;
    return result;
  }
  LOG(INFO) << "Dictionary build date: " << GetBuildDateCarefully();
  loaded_ = true;
  return 0;
}

int MergedDictionary::InitAndCrosscheckLoadedDictForPkgFileIds(
    const std::vector<uint64_t>& package_file_ids) {
  for (uint64_t id : package_file_ids) {
    const absl::Span<const uint8_t> bytes = package_files_[id]->bytes();
    const auto length = static_cast<uint32_t>(bytes.size());
    if (length != 0) state_.files.push_back(MemoryArea{bytes.data(), length});
  }
  if (InitAndCrosscheckLoadedDict(&state_)) return 0;
  loaded_ = false;
  return 2;
}

uint32_t MergedDictionary::GetBuildDateCarefully() const {
  if (state_.dictionary != nullptr) return GetBuildDate(state_);
  const absl::Span<const uint8_t> bytes =
      package_files_[kPackageFileBoth]->bytes();
  if (bytes.size() < kMinBuildDateFileSize) return 0;
  uint16_t magic2 = 0;
  std::memcpy(&magic2, bytes.data() + 4, sizeof(magic2));
  uint16_t first_kind = 0;
  std::memcpy(&first_kind, bytes.data() + kFileHeaderSize, sizeof(first_kind));
  if (ReadLittleEndian32(bytes.data()) != kFileMagic || magic2 != kFileMagic2 ||
      first_kind != kSegEncoding) {
    return 0;
  }
  return ReadLittleEndian32(bytes.data() + kBuildDateOffset);
}

int MergedDictionary::Unload() {
  loaded_ = false;
  for (auto& file : package_files_) file->Unload();
  return 0;
}

bool MergedDictionary::IsFullyLoaded(const std::string& source,
                                     const std::string& target) const {
  if (!loaded_) {
    LOG(INFO) << source << " -> " << target << " is not fully loaded.";
    return false;
  }
  const std::string a = source.empty()
                            ? src_dict_name_
                            : pagelight::GetDictionaryLangFromServiceLang(source);
  const std::string b = target.empty()
                            ? trg_dict_name_
                            : pagelight::GetDictionaryLangFromServiceLang(target);
  LOG(INFO) << "IsFullyLoaded " << source << " -> " << target << " is called.";
  LOG(INFO) << lang1_ << " -> " << lang2_ << " is loaded.";
  LOG(INFO) << GetLang1(a, b) << " -> " << GetLang2(a, b) << " is wanted.";
  return lang1_ == GetLang1(a, b) && lang2_ == GetLang2(a, b);
}

Result ResultFromTranslationStatus(const absl::Status& status) {
  switch (status.code()) {
    case absl::StatusCode::kOk:
      return translating::offline::service::RESULT_SUCCESS;
    case absl::StatusCode::kInvalidArgument:
      return translating::offline::service::RESULT_ERROR_INVALID_ARGUMENT;
    case absl::StatusCode::kFailedPrecondition:
      return translating::offline::service::
          RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE;
    default:
      return translating::offline::service::RESULT_ERROR_CORRUPTED;
  }
}

TranslateResponse MergedDictionary::DoTranslate(const TranslateRequest& request,
                                                bool create_decoders,
                                                const TextReading* reading) const {
  TranslateResponse response;
  if (!loaded_) {
    response.set_result(translating::offline::service::RESULT_ERROR_NOT_READY);
    return response;
  }
  std::multimap<std::string, std::string> lexicon;
  const bool want_lexicon = request.include_lexicon_items();
  const bool want_translit = request.include_transliteration();
  std::string* source_translit =
      want_translit ? response.mutable_source_transliteration() : nullptr;
  std::string* translation = response.mutable_translation();
  std::string* target_translit =
      want_translit ? response.mutable_target_transliteration() : nullptr;
  auto* execution_info = response.mutable_execution_info();

  const absl::Status status = mergeddict::DoTranslate(
      state_, create_decoders, spec_.source_language(), spec_.target_language(),
      request.text(), request.split_into_sentences(), source_translit,
      translation, target_translit, execution_info,
      want_lexicon ? &lexicon : nullptr,
      /*whole_text=*/!request.cut_from_text(), reading);
  if (!status.ok()) VLOG(1) << "Translation: " << status;

  if (want_lexicon && !lexicon.empty()) {
    std::map<std::string, std::vector<std::string>> by_part_of_speech;
    for (const auto& [part_of_speech, target] : lexicon) {
      by_part_of_speech[part_of_speech].push_back(target);
    }
    auto* items = response.mutable_lexicon_items();
    for (const auto& [part_of_speech, targets] : by_part_of_speech) {
      auto* item = items->add_items();
      item->set_part_of_speech(part_of_speech);
      for (const std::string& target : targets) item->add_translations(target);
    }
  }
  response.set_result(ResultFromTranslationStatus(status));
  return response;
}

std::string MergedDictionary::DoTranslate(const std::string& text) const {
  TranslateRequest request;
  request.set_text(text);
  request.set_include_transliteration(false);
  request.set_include_lexicon_items(false);
  request.set_split_into_sentences(false);
  return DoTranslate(request, false).translation();
}

bool MergedDictionary::DoTranslate(const std::vector<absl::string_view>& texts,
                                   const DecoderWorkerOption& option,
                                   std::vector<std::string>* outputs) const {
  if (texts.empty()) return true;
  CHECK(outputs != nullptr) << "outputs";
  if (!loaded_) return false;
  std::vector<std::string> translations;
  const absl::Status status = mergeddict::DoTranslate(
      state_, option, spec_.source_language(), spec_.target_language(),
      /*split=*/true, texts, &translations);
  outputs->resize(translations.size());
  for (size_t i = 0; i < translations.size(); ++i) {
    (*outputs)[i] = translations[i];
  }
  if (!status.ok()) {
    VLOG(1) << "Translation: " << status;
    return false;
  }
  return true;
}

int ExtractDictionaryZipFile(const std::string& destination,
                             const std::string& zip_path,
                             ExtractedDictionaryInfo* info) {
  const FileUtils& files = FileUtils::GetInstance();
  if (!files.Exists(destination).ok()) return 10;
  if (!files.Exists(zip_path).ok()) return 1;
  auto entries = files.Unzip(zip_path, destination);
  if (!entries.ok()) {
    LOG(ERROR) << "Failed to unzip " << zip_path << ": " << entries.status();
    return 2;
  }
  // Literal dots: with "any character" an entry "dictX..." would be taken
  // for a directory "dict." that was never unpacked.
  static const LazyRE2 kPackageEntry = {
      R"(dict\.(.*)_(.*)_(.*)/merged_dict_(.*)_(.*)_(.*)_both\.bin)"};
  for (const std::string& entry : *entries) {
    std::string g1, g2, g3, g4, g5, g6;
    if (!RE2::FullMatch(entry, *kPackageEntry, &g1, &g2, &g3, &g4, &g5, &g6) ||
        g1 != g4 || g2 != g5 || g3 != g6) {
      continue;
    }
    // The names come from the archive and become paths of later loads.
    if (!pagelight::IsPathSafeLanguageCode(g1) ||
        !pagelight::IsPathSafeLanguageCode(g2) ||
        !file::IsSafePathComponent(g3)) {
      LOG(WARNING) << "Package entry with unusable names skipped: "
                   << absl::CEscape(entry);
      continue;
    }
    if (info != nullptr) {
      info->lang1 = g1;
      info->lang2 = g2;
      info->variant = g3;
      info->path = destination + "/dict." + g1 + "_" + g2 + "_" + g3;
    }
    return 0;
  }
  return 2;
}

}  // namespace translating::native_app::mergeddict
