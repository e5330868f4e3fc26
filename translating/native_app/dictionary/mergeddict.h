// One language-pair package as the dictionary manager holds it: the package
// files a DictSpec names, their verified bytes, and the translation state
// built over them. Translations adapt the service messages to the text
// translation entry.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "service_messages/dict_spec.pb.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/packagefile.h"

namespace translating::native_app::mergeddict {

class DecoderWorkerOption;
class TextReading;

// What ExtractDictionaryZipFile found: the package's two codes, its variant
// and the directory it was unpacked into.
struct ExtractedDictionaryInfo {
  std::string lang1;
  std::string lang2;
  std::string variant;
  std::string path;
};

class MergedDictionary {
 public:
  explicit MergedDictionary(const translating::offline::service::DictSpec& spec);
  MergedDictionary(const MergedDictionary&) = delete;
  MergedDictionary& operator=(const MergedDictionary&) = delete;
  ~MergedDictionary();

  // 0 loaded, 1 a required file missing or unreadable (or language codes
  // or a variant that cannot name a file), 2 a file empty, failing its
  // digest, or the state failing its checks. Reasons go to the log.
  int LoadExistingFiles();
  int Load() { return LoadExistingFiles(); }
  // Hands the bytes of the indexed files to the state and builds it; 0 or 2.
  int InitAndCrosscheckLoadedDictForPkgFileIds(
      const std::vector<uint64_t>& package_file_ids);
  // The package's build date, 0 when none can be found; reads no file.
  uint32_t GetBuildDateCarefully() const;
  // Drops the files' bytes; later translations are answered as not ready.
  int Unload();

  bool IsFullyLoaded() const { return loaded_; }
  // Whether the loaded package serves the pair, in either direction; an
  // empty code stands for the package's own code on that side.
  bool IsFullyLoaded(const std::string& source, const std::string& target) const;

  const PackageFile& GetPackageFile(PackageFileType type) const {
    return *package_files_[type];
  }
  const translating::offline::service::DictSpec& spec() const { return spec_; }
  // The loaded state, for diagnostics such as the dictionary summary.
  const MergedDictState& state() const { return state_; }

  // `result` says what happened: RESULT_SUCCESS, RESULT_ERROR_NOT_READY when
  // not loaded, RESULT_ERROR_INVALID_ARGUMENT for text that is not UTF-8,
  // RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE for a sentence no path of
  // the package can translate, RESULT_ERROR_CORRUPTED for any other failure.
  // What was translated is kept in the other fields either way. `reading`
  // is the reading of the text the request entered the engine with
  // (textreading.h), which the sentence paths read; null where none was
  // made.
  translating::offline::service::TranslateResponse DoTranslate(
      const translating::offline::service::TranslateRequest& request,
      bool create_decoders, const TextReading* reading = nullptr) const;
  translating::offline::service::TranslateResponse DoTranslate(
      const translating::offline::service::TranslateRequest& request) const {
    return DoTranslate(request, false);
  }
  // No sentence splitting, transliteration or lexicon.
  std::string DoTranslate(const std::string& text) const;
  // Sentences split; false when not loaded or on any error, after filling
  // the outputs. An empty list is true and leaves the outputs untouched.
  bool DoTranslate(const std::vector<absl::string_view>& texts,
                   const DecoderWorkerOption& option,
                   std::vector<std::string>* outputs) const;

 private:
  friend class MergedDictionaryTestPeer;

  // Why the spec's codes or variant cannot name package files; empty when
  // they can.
  std::string PathNamesRefusal() const;

  std::vector<std::unique_ptr<PackageFile>> package_files_;
  // Points into the package files' bytes: declared after them so that it is
  // destroyed first.
  MergedDictState state_;
  std::string lang1_;
  std::string lang2_;
  std::string src_dict_name_;
  std::string trg_dict_name_;
  translating::offline::service::DictSpec spec_;
  bool loaded_ = false;
};

// The response code of a text translation's status.
translating::offline::service::Result ResultFromTranslationStatus(
    const absl::Status& status);

// Unpacks a zipped package below `destination` and finds its directory by
// an entry "dict.<l1>_<l2>_<v>/merged_dict_<l1>_<l2>_<v>_both.bin" whose
// codes are path-safe language codes and whose variant is a safe path
// component. 0 found (`info` filled when given), 1 no archive, 2 unpacking
// failed or no such entry, 10 no destination.
int ExtractDictionaryZipFile(const std::string& destination,
                             const std::string& zip_path,
                             ExtractedDictionaryInfo* info);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICT_H_
