#include "examples/translate/package_check.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/log/log_entry.h"
#include "absl/log/log_sink.h"
#include "absl/log/log_sink_registry.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/strip.h"
#include "absl/synchronization/mutex.h"
#include "nlp/pagelight/util/language_utils.h"
#include "service_messages/dict_spec.pb.h"
#include "translating/native_app/dictionary/mergeddict.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/packagefile.h"

namespace lingoweave::examples {
namespace {

using ::translating::native_app::mergeddict::MergedDictionary;
using ::translating::native_app::mergeddict::PackageFileType;

// Keeps the engine's warning and error lines while it lives.
class EngineLines : public absl::LogSink {
 public:
  EngineLines() { absl::AddLogSink(this); }
  ~EngineLines() override { absl::RemoveLogSink(this); }
  void Send(const absl::LogEntry& entry) override {
    if (entry.log_severity() < absl::LogSeverity::kWarning) return;
    absl::MutexLock lock(&mutex_);
    lines_.emplace_back(entry.text_message());
  }
  std::vector<std::string> Take() {
    absl::MutexLock lock(&mutex_);
    return std::move(lines_);
  }

 private:
  absl::Mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace

std::string PackageDirectoryName(const std::string& a, const std::string& b,
                                 const std::string& variant) {
  using translating::native_app::mergeddict::GetLang1;
  using translating::native_app::mergeddict::GetLang2;
  const std::string x = pagelight::GetDLCNameForPageLightLang(a);
  const std::string y = pagelight::GetDLCNameForPageLightLang(b);
  return absl::StrCat("dict.", GetLang1(x, y), "_", GetLang2(x, y), "_",
                      variant);
}

absl::Status CheckPackageFilesPair(
    const translating::offline::service::DictSpec& spec) {
  using translating::native_app::mergeddict::GetLang1;
  using translating::native_app::mergeddict::GetLang2;
  const MergedDictionary dictionary(spec);
  const std::string& path =
      dictionary
          .GetPackageFile(translating::native_app::mergeddict::kPackageFileBoth)
          .path();
  uint8_t header[translating::native_app::mergeddict::kFileHeaderSize];
  std::ifstream file(path, std::ios::binary);
  if (path.empty() ||
      !file.read(reinterpret_cast<char*>(header), sizeof(header))) {
    return absl::OkStatus();
  }
  const std::string held = translating::native_app::mergeddict::
      FileLanguagePair(header, sizeof(header));
  const std::string a =
      pagelight::GetDLCNameForPageLightLang(spec.source_language());
  const std::string b =
      pagelight::GetDLCNameForPageLightLang(spec.target_language());
  if (held.empty() || held == absl::StrCat(GetLang1(a, b), "_", GetLang2(a, b))) {
    return absl::OkStatus();
  }
  return absl::FailedPreconditionError(absl::StrCat(
      "package directory ", spec.dictionary_path(), " holds files of ", held));
}

absl::Status CheckPackageDirection(
    const translating::offline::service::DictSpec& spec) {
  MergedDictionary dictionary(spec);
  EngineLines lines;
  const int result = dictionary.LoadExistingFiles();
  if (result == 0) return absl::OkStatus();
  if (absl::Status pair = CheckPackageFilesPair(spec); !pair.ok()) return pair;
  const std::string& directory = spec.dictionary_path();
  const std::vector<std::string> logged = lines.Take();
  auto failed = [&](auto&&... pieces) {
    return absl::FailedPreconditionError(
        absl::StrCat("package ", directory, pieces...));
  };
  auto after = [&](absl::string_view prefix) -> std::string {
    for (absl::string_view line : logged) {
      if (absl::ConsumePrefix(&line, prefix)) return std::string(line);
    }
    return "";
  };
  if (std::string path = after("Failed to load a new file: "); !path.empty()) {
    return failed(" is incomplete: ", path, " is missing");
  }
  if (std::string path = after("Load: Checksum did not match: ");
      !path.empty()) {
    return failed(" is damaged: ", path, " does not match its SHA-256 digest");
  }
  if (std::string path = after("Load: File too large: "); !path.empty()) {
    return failed(" is damaged: ", path, " is too large");
  }
  if (std::string path = after("Failed to load: "); !path.empty()) {
    return result == 1 ? failed(" is unreadable: ", path, " cannot be read")
                       : failed(" is damaged: ", path, " is empty");
  }
  // The state's checks number the files it was given: the loaded ones, in
  // package order.
  std::vector<std::string> given;
  for (PackageFileType type :
       {translating::native_app::mergeddict::kPackageFileBoth,
        translating::native_app::mergeddict::kPackageFileFrom,
        translating::native_app::mergeddict::kPackageFileUpdate}) {
    const auto& file = dictionary.GetPackageFile(type);
    if (!file.IsEmpty()) given.push_back(file.path());
  }
  // Only the lines before the first "File check failed." number the given
  // files; later ones number the subset that is compared.
  std::set<std::string> bad;
  for (absl::string_view line : logged) {
    if (line == "File check failed.") break;
    int index;
    if (absl::ConsumePrefix(&line, "File not OK: ") &&
        absl::SimpleAtoi(line.substr(0, line.find(' ')), &index) &&
        index >= 0 && index < static_cast<int>(given.size())) {
      bad.insert(given[index]);
    }
  }
  if (!bad.empty()) {
    return failed(" is damaged: ", absl::StrJoin(bad, ", "),
                  " fails its checks");
  }
  for (const std::string& line : logged) {
    if (!absl::StartsWith(line, "Error when initializing") &&
        !absl::StartsWith(line, "Dictionary build date")) {
      return failed(" fails its checks: ", line);
    }
  }
  return failed(" cannot be loaded (result ", result, ")");
}

}  // namespace lingoweave::examples
