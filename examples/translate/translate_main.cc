// lingoweave-translate: translates text offline through the package engine,
// on the demo package the build makes or on any package root. With no text
// it is a filter: each line of standard input is answered as soon as it has
// arrived.
//
//   lingoweave-translate --from en --to de "house"
//   printf 'Hund\nKatze\n' | lingoweave-translate --from de --to en
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/log/globals.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/strip.h"
#include "examples/translate/line_report.h"
#include "examples/translate/package_check.h"
#include "examples/translate/package_install.h"
#include "examples/translate/package_language.h"
#include "examples/translate/translate_options.h"
#include "i18n/languages/internal/languages.h"
#include "service_messages/dict_spec.pb.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/native_app/dictionary/linetranslator.h"
#include "translating/native_app/dictionary/mergeddict.h"
#include "translating/native_app/dictionary/mergeddictdump.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/packagefile.h"

namespace lingoweave::examples {
namespace {

namespace fs = std::filesystem;
using ::translating::native_app::mergeddict::DictionaryManager;
using ::translating::native_app::mergeddict::LineTranslator;
using ::translating::native_app::mergeddict::MergedDictionary;
using ::translating::native_app::mergeddict::PackageFileType;
using ::translating::offline::service::DictSpec;

constexpr char kProgram[] = "lingoweave-translate";
// Input is read, and output written, in blocks of this size.
constexpr size_t kBlockSize = 1 << 16;
std::string ErrnoText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = absl::ascii_tolower(text[0]);
  return text;
}

// Buffered output on a file descriptor that remembers its first failure.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  void Write(absl::string_view text) {
    buffer_.append(text.data(), text.size());
    if (buffer_.size() >= kBlockSize) Flush();
  }
  // False once a write failed.
  bool Flush() {
    size_t done = 0;
    while (error_ == 0 && done < buffer_.size()) {
      const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n >= 0) {
        done += n;
      } else if (errno != EINTR) {
        error_ = errno;
      }
    }
    buffer_.clear();
    return error_ == 0;
  }
  // Flushes and closes; false if anything failed.
  bool Close() {
    Flush();
    if (fd_ >= 0 && close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  std::string buffer_;
};

// "translated N lines" on standard error: in place on a terminal, one line
// per update elsewhere, at most twice a second.
class Progress {
 public:
  explicit Progress(bool shown)
      : shown_(shown), terminal_(shown && isatty(STDERR_FILENO)) {}
  void Update(size_t done) {
    if (!shown_ || done == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (written_ && now - last_ < std::chrono::milliseconds(500)) return;
    Show(done);
    last_ = now;
  }
  void Finish(size_t done) {
    if (shown_ && done != shown_count_) Show(done);
    Clear();
  }
  // Takes the in-place line off the terminal before another line is written.
  void Clear() {
    if (terminal_ && on_screen_) std::cerr << "\r\033[K" << std::flush;
    on_screen_ = false;
  }

 private:
  void Show(size_t done) {
    written_ = true;
    shown_count_ = done;
    const std::string text = absl::StrCat("translated ", done, " lines");
    if (terminal_) {
      std::cerr << "\r" << text << "\033[K" << std::flush;
      on_screen_ = true;
    } else {
      std::cerr << text << "\n" << std::flush;
    }
  }

  const bool shown_;
  const bool terminal_;
  bool written_ = false;
  bool on_screen_ = false;
  size_t shown_count_ = 0;
  std::chrono::steady_clock::time_point last_;
};

Progress* g_progress = nullptr;

void Error(absl::string_view message) {
  if (g_progress != nullptr) g_progress->Clear();
  std::cerr << kProgram << ": " << message << std::endl;
}

// Standard output carries only translations. The engine logs its checks,
// but a library that printed anything would corrupt them: from here on file
// descriptor 1 goes to standard error (--verbose) or nowhere, and
// translations to the returned descriptor.
int TakeStandardOutput(bool verbose) {
  std::cout.flush();
  std::fflush(stdout);
  const int out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int sink =
      verbose ? dup(STDERR_FILENO) : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (out >= 0 && sink >= 0) dup2(sink, STDOUT_FILENO);
  if (sink >= 0) close(sink);
  return out;
}

std::vector<std::string> InstalledPackages(const std::string& root) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string file_name = entry.path().filename().string();
    absl::string_view name = file_name;
    if (entry.is_directory(error) && absl::ConsumePrefix(&name, "dict.") &&
        absl::ConsumeSuffix(&name, absl::StrCat("_", kPackageVariant))) {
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
  spec.set_variant(kPackageVariant);
  spec.set_dictionary_path(root + "/" + PackageDirectoryName(from, to));
  return spec;
}

std::string LanguageName(const std::string& code) {
  auto language = ToPackageLanguage(code);
  return language.ok() ? language->name : code;
}

// What --info says about one installed package; `*damaged` is set when a
// direction of it cannot be used.
std::string DescribePackage(const std::string& root, const std::string& pair,
                            bool verbose, bool* damaged) {
  const size_t underscore = pair.find('_');
  const std::string a = pair.substr(0, underscore);
  const std::string b = pair.substr(underscore + 1);
  const std::string directory = absl::StrCat("dict.", pair, "_", kPackageVariant);
  if (absl::Status held = CheckPackageFilesPair(SpecFor(a, b, root));
      !held.ok()) {
    *damaged = true;
    return absl::StrCat(directory, ": damaged: ", held.message(), "\n");
  }
  std::string text = absl::StrCat(directory, ": ", LanguageName(a), "-",
                                  LanguageName(b), ", variant ",
                                  kPackageVariant, "\n");
  for (const auto& [from, to] : {std::pair(a, b), std::pair(b, a)}) {
    const DictSpec spec = SpecFor(from, to, root);
    absl::StrAppend(&text, "  ", LanguageName(from), " to ", LanguageName(to),
                    ": ");
    if (absl::Status loaded = CheckPackageDirection(spec); !loaded.ok()) {
      *damaged = true;
      absl::StrAppend(&text, "cannot be used: ", loaded.message(), "\n");
      continue;
    }
    MergedDictionary dictionary(spec);
    dictionary.LoadExistingFiles();
    const auto& state = dictionary.state();
    bool phrases = false;
    for (const auto* segment : state.trg_segments) {
      const uint16_t kind = segment->segment_type;
      phrases |= kind == translating::native_app::mergeddict::kSegNgramsLangA ||
                 kind == translating::native_app::mergeddict::kSegNgramsLangB;
    }
    const bool sentences = state.nmt_decoder != nullptr ||
                           state.offline_translator != nullptr ||
                           state.is_pbmt_supported;
    absl::StrAppend(
        &text, phrases ? "dictionary words and phrases" : "dictionary words",
        sentences ? ", sentences" : "; no whole sentences (no neural or "
                                    "phrase-based model)");
    // A package that records no build date (0) is not given one.
    if (const uint32_t date = dictionary.GetBuildDateCarefully(); date != 0) {
      const std::string built = absl::StrCat(date);
      absl::StrAppend(&text, "; built ",
                      built.size() == 8
                          ? absl::StrCat(built.substr(0, 4), "-",
                                         built.substr(4, 2), "-",
                                         built.substr(6, 2))
                          : built);
    }
    text += "\n";
    for (PackageFileType type :
         {translating::native_app::mergeddict::kPackageFileBoth,
          translating::native_app::mergeddict::kPackageFileFrom,
          translating::native_app::mergeddict::kPackageFileUpdate}) {
      const auto& file = dictionary.GetPackageFile(type);
      if (file.path().empty()) continue;
      std::error_code error;
      const auto size = fs::file_size(file.path(), error);
      absl::StrAppend(&text, "    ", fs::path(file.path()).filename().string(),
                      "  ", error ? "missing" : absl::StrCat(size, " bytes"),
                      "\n");
    }
    if (verbose) {
      absl::StrAppend(
          &text,
          translating::native_app::mergeddict::PrintedText([&state](FILE* out) {
            PrintDictionarySummary(out, state, state.files, state.segments);
          }),
          "\n");
    }
  }
  return text;
}

// Everything after the options are checked and the packages loaded: the
// lines of the text or of standard input, answered as they come.
class Filter {
 public:
  Filter(const TranslateOptions& options, LineTranslator* translator,
         Output* out, Progress* progress)
      : options_(options),
        translator_(translator),
        out_(out),
        progress_(progress) {}

  // The line's translation, lexicon and report. `ending` is the line's
  // own: "\n", "\r\n" (taken off the line here) or none for a last line
  // without one; the output lines of this line end with it.
  void Line(absl::string_view line, absl::string_view ending,
            const std::string& where) {
    if (ending == "\n" && absl::ConsumeSuffix(&line, "\r")) ending = "\r\n";
    ++lines_;
    if (translator_ == nullptr) {  // the same language on both sides
      out_->Write(line);
      if (options_.show_path) out_->Write("\tcopied");
      out_->Write(ending);
      return;
    }
    LineTranslator::Result result = translator_->Translate(line);
    out_->Write(result.text);
    if (options_.show_path) out_->Write(absl::StrCat("\t", result.path));
    for (const std::string& item : result.lexicon) {
      out_->Write(ending.empty() ? "\n" : ending);
      out_->Write(item);
    }
    out_->Write(ending);
    if (!result.reported()) return;
    ++reported_;
    if (options_.quiet) return;
    Report(LineReport(where, result));
  }

  // Reads standard input to its end; false (after saying why) when it or
  // the output fails.
  bool Stream() {
    std::string pending;
    std::vector<char> block(kBlockSize);
    while (true) {
      // Everything answered so far goes out before the program may wait.
      if (!FlushAll()) return false;
      progress_->Update(lines_);
      const ssize_t n = read(STDIN_FILENO, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Error(absl::StrCat("cannot read input: ", ErrnoText(errno)));
        return false;
      }
      if (n == 0) break;
      pending.append(block.data(), n);
      size_t start = 0;
      for (size_t end; (end = pending.find('\n', start)) != std::string::npos;
           start = end + 1) {
        Line(absl::string_view(pending).substr(start, end - start), "\n",
             absl::StrCat("line ", lines_ + 1));
      }
      pending.erase(0, start);
    }
    if (!pending.empty()) Line(pending, "", absl::StrCat("line ", lines_ + 1));
    const bool flushed = FlushAll();
    progress_->Finish(lines_);
    return flushed;
  }

  // Writes what is buffered; false (after saying so) when the output failed.
  bool FlushAll() {
    const bool written = out_->Flush();
    if (!reports_.empty()) {
      progress_->Clear();
      std::cerr << reports_ << std::flush;
      reports_.clear();
    }
    if (!written) {
      Error(absl::StrCat("cannot write output: ", ErrnoText(out_->error())));
    }
    return written;
  }

  // Lines with something copied through or not kept.
  size_t reported() const { return reported_; }

 private:
  void Report(absl::string_view message) {
    absl::StrAppend(&reports_, kProgram, ": ", message, "\n");
  }

  const TranslateOptions& options_;
  LineTranslator* const translator_;
  Output* const out_;
  Progress* const progress_;
  size_t lines_ = 0;
  size_t reported_ = 0;
  std::string reports_;
};

// The package root to use, or an error message.
absl::StatusOr<std::string> PackageRoot(const TranslateOptions& options) {
  std::error_code error;
  std::string root =
      options.packages.empty() ? LW_DEMO_PACKAGE_ROOT : options.packages;
  root = fs::absolute(root, error).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!fs::exists(root, error)) {
    return absl::NotFoundError(
        absl::StrCat("the package root ", root, " does not exist"));
  }
  if (!fs::is_directory(root, error)) {
    return absl::NotFoundError(
        absl::StrCat("the package root ", root, " is not a directory"));
  }
  return root;
}

int Run(const TranslateOptions& options) {
  if (!options.verbose) {
    absl::SetStderrThreshold(absl::LogSeverityAtLeast::kInfinity);
  }
  Output out(TakeStandardOutput(options.verbose));
  auto finish = [&](int code) {
    if (!out.Close()) {
      Error(absl::StrCat("cannot write output: ", ErrnoText(out.error())));
      return static_cast<int>(kExitFailed);
    }
    return code;
  };
  absl::StatusOr<std::string> root = PackageRoot(options);
  if (!root.ok()) {
    Error(root.status().message());
    return finish(kExitFailed);
  }
  if (absl::Status restored = RestoreSetAsidePackages(*root); !restored.ok()) {
    Error(absl::StrCat("cannot restore a package an interrupted install set "
                       "aside: ",
                       restored.message()));
  }

  if (!options.install.empty()) {
    std::error_code error;
    const std::string zip =
        fs::absolute(options.install, error).lexically_normal().string();
    auto installed = InstallPackage(zip, *root);
    if (!installed.ok()) {
      Error(absl::StrCat("cannot install ", zip, ": ",
                         installed.status().message()));
      return finish(kExitFailed);
    }
    std::cerr << kProgram << ": installed " << *installed << std::endl;
    if (options.from.empty() && !options.info) return finish(kExitTranslated);
  }

  if (options.from.empty()) {  // --info alone: every installed package
    const std::vector<std::string> installed = InstalledPackages(*root);
    if (installed.empty()) {
      out.Write(absl::StrCat("no packages in ", *root, "\n"));
    }
    bool damaged = false;
    for (const std::string& pair : installed) {
      out.Write(DescribePackage(*root, pair, options.verbose, &damaged));
    }
    return finish(damaged ? kExitFailed : kExitTranslated);
  }

  PackageLanguage languages[2];
  for (int i = 0; i < 2; ++i) {
    auto language = ToPackageLanguage(i == 0 ? options.from : options.to);
    if (!language.ok()) {
      Error(language.status().message());
      return finish(kExitUsage);
    }
    languages[i] = *std::move(language);
  }
  const std::string& from = languages[0].code;
  const std::string& to = languages[1].code;

  std::vector<std::pair<std::string, std::string>> legs;
  if (from == to) {
    // Nothing to translate: lines are copied through.
  } else if (from == "en" || to == "en") {
    legs.emplace_back(from, to);
  } else {
    legs.emplace_back(from, "en");
    legs.emplace_back("en", to);
  }
  std::vector<DictSpec> specs;
  for (const auto& [a, b] : legs) {
    DictSpec spec = SpecFor(a, b, *root);
    std::error_code error;
    if (!fs::is_directory(spec.dictionary_path(), error)) {
      const std::vector<std::string> installed = InstalledPackages(*root);
      Error(absl::StrCat(
          "no package for ", LanguageName(a), "-", LanguageName(b), " (",
          PackageDirectoryName(a, b), ") in ", *root, "; installed: ",
          installed.empty() ? "none" : absl::StrJoin(installed, ", "),
          legs.size() > 1 ? " (a pair without English is translated through "
                            "English with two packages)"
                          : ""));
      return finish(kExitFailed);
    }
    specs.push_back(std::move(spec));
  }

  DictionaryManager manager;
  if (!specs.empty()) {
    const int loaded = specs.size() == 1
                           ? manager.LoadDictionary(specs[0])
                           : manager.LoadDictionaryBridged(specs[0], specs[1]);
    if (loaded != 0) {
      for (const DictSpec& spec : specs) {
        if (absl::Status why = CheckPackageDirection(spec); !why.ok()) {
          Error(why.message());
          return finish(kExitFailed);
        }
      }
      Error(absl::StrCat("the packages cannot be loaded (result ", loaded,
                         ")"));
      return finish(kExitFailed);
    }
  }

  if (options.info) {
    std::set<std::string> described;
    bool damaged = false;
    for (const auto& [a, b] : legs) {
      const std::string directory = PackageDirectoryName(a, b);
      if (!described.insert(directory).second) continue;
      absl::string_view pair = directory;
      absl::ConsumePrefix(&pair, "dict.");
      absl::ConsumeSuffix(&pair, absl::StrCat("_", kPackageVariant));
      out.Write(DescribePackage(*root, std::string(pair), options.verbose,
                                &damaged));
    }
    if (damaged) return finish(kExitFailed);
    if (options.text.empty()) return finish(kExitTranslated);
  }

  std::unique_ptr<LineTranslator> translator;
  if (!specs.empty()) {
    translator =
        std::make_unique<LineTranslator>(&manager, from, options.lexicon);
  }
  const bool from_stdin = options.text.empty();
  Progress progress(options.progress == ProgressMode::kOn ||
                    (options.progress == ProgressMode::kAuto && from_stdin &&
                     isatty(STDERR_FILENO) && !isatty(STDIN_FILENO) &&
                     !isatty(STDOUT_FILENO)));
  g_progress = &progress;
  Filter filter(options, translator.get(), &out, &progress);
  bool ok;
  if (from_stdin) {
    ok = filter.Stream();
  } else {
    filter.Line(absl::StrJoin(options.text, " "), "\n", "text");
    ok = filter.FlushAll();
  }
  g_progress = nullptr;
  if (!ok) {
    out.Close();
    return kExitFailed;
  }
  return finish(filter.reported() == 0 ? kExitTranslated : kExitCopied);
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
    return kExitUsage;
  }
  if (options->help || options->version) {
    std::cout << (options->help
                      ? kTranslateUsage
                      : absl::StrCat(kProgram, " ", LW_VERSION,
                                     " (packages of variant ", kPackageVariant,
                                     ")\n"))
              << std::flush;
    if (!std::cout || std::fclose(stdout) != 0) {
      std::cerr << kProgram << ": cannot write output: " << ErrnoText(errno)
                << std::endl;
      return kExitFailed;
    }
    return kExitTranslated;
  }
  return Run(*options);
}
