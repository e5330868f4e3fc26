// lingoweave-translate: translates text offline through the package engine,
// on the demo package the build makes or on any package root.
//
//   lingoweave-translate --from en --to de "house"
//   printf 'Hund\nKatze\n' | lingoweave-translate --from de --to en
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/log/globals.h"
#include "absl/log/log_entry.h"
#include "absl/log/log_sink.h"
#include "absl/log/log_sink_registry.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/strip.h"
#include "absl/synchronization/mutex.h"
#include "examples/translate/translate_options.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/pagelight/util/language_utils.h"
#include "service_messages/dict_spec.pb.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/native_app/dictionary/mergeddict.h"
#include "translating/native_app/dictionary/mergeddictdump.h"
#include "translating/native_app/dictionary/packagefile.h"

namespace lingoweave::examples {
namespace {

namespace fs = std::filesystem;
using ::translating::native_app::mergeddict::DictionaryManager;
using ::translating::native_app::mergeddict::ExtractDictionaryZipFile;
using ::translating::native_app::mergeddict::ExtractedDictionaryInfo;
using ::translating::native_app::mergeddict::MergedDictionary;
using ::translating::native_app::mergeddict::PackageFileType;
using ::translating::native_app::mergeddict::PrintDictionarySummary;
using ::translating::offline::service::DictSpec;
using ::translating::offline::service::TranslateRequest;
using ::translating::offline::service::TranslateResponse;

constexpr char kProgram[] = "lingoweave-translate";
constexpr char kVariant[] = "25";

void Error(const std::string& message) {
  std::cerr << kProgram << ": " << message << std::endl;
}

// Keeps the engine's warning and error lines, to explain a failed load.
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

// The engine's structural checks print to standard output, which carries
// only translations: while loading it goes to standard error (--verbose) or
// nowhere.
class StdoutDiverted {
 public:
  explicit StdoutDiverted(bool to_stderr) {
    std::cout.flush();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int target =
        to_stderr ? dup(STDERR_FILENO) : open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && target >= 0) dup2(target, STDOUT_FILENO);
    if (target >= 0) close(target);
  }
  ~StdoutDiverted() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

std::string DictionaryName(const std::string& code) {
  return pagelight::GetDLCNameForPageLightLang(code);
}

std::string PackageDirectoryName(const std::string& a, const std::string& b) {
  using translating::native_app::mergeddict::GetLang1;
  using translating::native_app::mergeddict::GetLang2;
  const std::string x = DictionaryName(a);
  const std::string y = DictionaryName(b);
  return absl::StrCat("dict.", GetLang1(x, y), "_", GetLang2(x, y), "_",
                      kVariant);
}

std::string LanguageDisplayName(const std::string& code) {
  i18n::languages::Language language;
  if (!LanguageFromCode(DictionaryName(code), &language)) return code;
  std::string name = absl::AsciiStrToLower(LanguageName(language));
  if (!name.empty()) name[0] = absl::ascii_toupper(name[0]);
  return name;
}

bool IsKnownLanguage(const std::string& code) {
  if (!pagelight::IsPathSafeLanguageCode(code)) return false;
  i18n::languages::Language language;
  if (LanguageFromCode(code, &language)) return true;
  const auto& service = pagelight::GetServiceToPageLightLangs();
  return service.find(code) != service.end();
}

std::vector<std::string> InstalledPackages(const std::string& root) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string file_name = entry.path().filename().string();
    absl::string_view name = file_name;
    if (entry.is_directory(error) && absl::ConsumePrefix(&name, "dict.") &&
        absl::ConsumeSuffix(&name, std::string("_") + kVariant)) {
      names.insert(std::string(name));
    }
  }
  return {names.begin(), names.end()};
}

DictSpec SpecFor(const std::string& from, const std::string& to,
                 const std::string& root) {
  DictSpec spec;
  spec.set_source_language(from);
  spec.set_target_language(to);
  spec.set_variant(kVariant);
  spec.set_dictionary_path(root + "/" + PackageDirectoryName(from, to));
  return spec;
}

// Loads one leg again on its own to say why it fails, from the engine's
// log lines; empty when it loads.
std::string ExplainLoadFailure(const DictSpec& spec, bool verbose) {
  MergedDictionary dictionary(spec);
  EngineLines lines;
  int result;
  {
    StdoutDiverted diverted(verbose);
    result = dictionary.LoadExistingFiles();
  }
  if (result == 0) return "";
  const std::string& directory = spec.dictionary_path();
  const std::vector<std::string> logged = lines.Take();
  auto after = [&](absl::string_view prefix) -> std::string {
    for (absl::string_view line : logged) {
      if (absl::ConsumePrefix(&line, prefix)) return std::string(line);
    }
    return "";
  };
  if (std::string path = after("Failed to load a new file: "); !path.empty()) {
    return absl::StrCat("package ", directory, " is incomplete: ", path,
                        " is missing");
  }
  if (std::string path = after("Load: Checksum did not match: ");
      !path.empty()) {
    return absl::StrCat("package ", directory, " is damaged: ", path,
                        " does not match its SHA-256 digest");
  }
  if (std::string path = after("Load: File too large: "); !path.empty()) {
    return absl::StrCat("package ", directory, " is damaged: ", path,
                        " is too large");
  }
  if (std::string path = after("Failed to load: "); !path.empty()) {
    return absl::StrCat("package ", directory, result == 1 ? " is unreadable: "
                                                           : " is damaged: ",
                        path, result == 1 ? " cannot be read" : " is empty");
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
    return absl::StrCat("package ", directory, " is damaged: ",
                        absl::StrJoin(bad, ", "), " fails its checks");
  }
  for (const std::string& line : logged) {
    if (!absl::StartsWith(line, "Error when initializing") &&
        !absl::StartsWith(line, "Dictionary build date")) {
      return absl::StrCat("package ", directory, " fails its checks: ", line);
    }
  }
  return absl::StrCat("package ", directory, " cannot be loaded (result ",
                      result, ")");
}

std::string PathName(const TranslateResponse& response) {
  using translating::offline::service::Source;
  switch (response.execution_info().source()) {
    case translating::offline::service::SOURCE_STT:
      return "dictionary";
    case translating::offline::service::SOURCE_PBMT_PRIMARY:
    case translating::offline::service::SOURCE_PBMT_FALLBACK:
      return "phrase-based";
    case translating::offline::service::SOURCE_OSSEL:
    case translating::offline::service::SOURCE_BRINDOW:
      return "neural";
    case translating::offline::service::SOURCE_MULTIPLE_SENTENCES:
      return "several sentences";
    default:
      return "none";
  }
}

std::string FailureReason(translating::offline::service::Result result) {
  switch (result) {
    case translating::offline::service::RESULT_ERROR_INVALID_ARGUMENT:
      return "the text is not valid UTF-8";
    case translating::offline::service::
        RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE:
      return "the package cannot translate it (no dictionary entry, and the "
             "package has no neural model for sentences)";
    case translating::offline::service::RESULT_ERROR_NOT_READY:
      return "no package is loaded";
    case translating::offline::service::RESULT_ERROR_CORRUPTED:
      return "the translation failed inside the engine";
    default:
      return absl::StrCat("the engine answered with result ",
                          static_cast<int>(result));
  }
}

// "translated k of n lines" on one line of standard error, at most twice a
// second.
class Progress {
 public:
  Progress(bool shown, size_t total) : shown_(shown), total_(total) {}
  void Update(size_t done) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (written_ && done != total_ && now - last_ < std::chrono::milliseconds(500)) {
      return;
    }
    last_ = now;
    written_ = true;
    std::string text =
        absl::StrCat("translated ", done, " of ", total_, " lines");
    width_ = std::max(width_, text.size());
    std::cerr << "\r" << text << std::flush;
  }
  void Clear() {
    if (shown_ && written_) {
      std::cerr << "\r" << std::string(width_, ' ') << "\r" << std::flush;
    }
  }

 private:
  const bool shown_;
  const size_t total_;
  bool written_ = false;
  size_t width_ = 0;
  std::chrono::steady_clock::time_point last_;
};

int Run(const TranslateOptions& options) {
  if (!options.verbose) {
    absl::SetStderrThreshold(absl::LogSeverityAtLeast::kInfinity);
  }
  std::error_code error;
  std::string root = options.packages.empty() ? LW_DEMO_PACKAGE_ROOT
                                              : options.packages;
  root = fs::absolute(root, error).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  if (!options.install.empty()) {
    const std::string zip =
        fs::absolute(options.install, error).lexically_normal().string();
    ExtractedDictionaryInfo info;
    const int result = ExtractDictionaryZipFile(root, zip, &info);
    switch (result) {
      case 0:
        std::cerr << kProgram << ": installed " << info.path << std::endl;
        break;
      case 1:
        Error(absl::StrCat("cannot install ", zip, ": no such file"));
        return 1;
      case 10:
        Error(absl::StrCat("cannot install ", zip, ": the package root ",
                           root, " does not exist"));
        return 1;
      default:
        Error(absl::StrCat("cannot install ", zip,
                           ": it could not be unpacked or holds no "
                           "dict.<l1>_<l2>_<variant>/merged_dict_<l1>_<l2>_"
                           "<variant>_both.bin"));
        return 1;
    }
    if (options.from.empty()) return 0;
  }

  for (const std::string* code : {&options.from, &options.to}) {
    if (!IsKnownLanguage(*code)) {
      Error(absl::StrCat("unknown language '", *code, "'"));
      return 1;
    }
  }
  std::vector<std::pair<std::string, std::string>> legs;
  if (options.from == "en" || options.to == "en") {
    legs.emplace_back(options.from, options.to);
  } else {
    legs.emplace_back(options.from, "en");
    legs.emplace_back("en", options.to);
  }
  std::vector<DictSpec> specs;
  for (const auto& [from, to] : legs) {
    DictSpec spec = SpecFor(from, to, root);
    bool is_directory = fs::is_directory(spec.dictionary_path(), error);
    if (!is_directory) {
      const std::vector<std::string> installed = InstalledPackages(root);
      Error(absl::StrCat(
          "no package for ", LanguageDisplayName(from), "-",
          LanguageDisplayName(to), " (", PackageDirectoryName(from, to),
          ") in ", root, "; installed: ",
          installed.empty() ? "none" : absl::StrJoin(installed, ", ")));
      return 1;
    }
    specs.push_back(std::move(spec));
  }

  DictionaryManager manager;
  int loaded;
  {
    StdoutDiverted diverted(options.verbose);
    loaded = specs.size() == 1
                 ? manager.LoadDictionary(specs[0])
                 : manager.LoadDictionaryBridged(specs[0], specs[1]);
  }
  if (loaded != 0) {
    for (const DictSpec& spec : specs) {
      if (std::string why = ExplainLoadFailure(spec, options.verbose);
          !why.empty()) {
        Error(why);
        return 1;
      }
    }
    Error(absl::StrCat("the packages cannot be loaded (result ", loaded, ")"));
    return 1;
  }

  if (options.info) {
    for (const DictSpec& spec : specs) {
      MergedDictionary dictionary(spec);
      {
        StdoutDiverted diverted(options.verbose);
        if (dictionary.LoadExistingFiles() != 0) continue;
      }
      const auto& state = dictionary.state();
      std::fflush(stdout);
      PrintDictionarySummary(stdout, state, state.files, state.segments);
      std::fflush(stdout);
    }
    if (options.text.empty()) return 0;
  }

  std::vector<std::string> lines;
  const bool from_stdin = options.text.empty();
  if (from_stdin) {
    for (std::string line; std::getline(std::cin, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
  } else {
    lines.push_back(absl::StrJoin(options.text, " "));
  }

  Progress progress(options.progress || lines.size() > 100, lines.size());
  int failed = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    TranslateRequest request;
    request.set_text(lines[i]);
    request.set_include_transliteration(false);
    request.set_include_lexicon_items(options.lexicon);
    request.set_split_into_sentences(true);
    TranslateResponse response;
    {
      StdoutDiverted diverted(options.verbose);
      response = manager.DoTranslate(request);
    }
    if (response.result() != translating::offline::service::RESULT_SUCCESS) {
      ++failed;
      progress.Clear();
      Error(absl::StrCat(from_stdin ? absl::StrCat("line ", i + 1) : "text",
                         ": ", FailureReason(response.result())));
    }
    std::string out = response.translation();
    if (options.show_path) absl::StrAppend(&out, "\t", PathName(response));
    std::cout << out << "\n";
    if (options.lexicon) {
      for (const auto& item : response.lexicon_items().items()) {
        std::cout << "  " << item.part_of_speech() << ": "
                  << absl::StrJoin(item.translations(), "; ") << "\n";
      }
    }
    progress.Update(i + 1);
  }
  std::cout.flush();
  progress.Clear();
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lingoweave::examples

int main(int argc, char** argv) {
  using namespace lingoweave::examples;
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto options = ParseTranslateOptions(args);
  if (!options.ok()) {
    std::cerr << kProgram << ": " << options.status().message()
              << " (--help shows the options)" << std::endl;
    return 2;
  }
  if (options->help) {
    std::cout << kTranslateUsage;
    return 0;
  }
  return Run(*options);
}
