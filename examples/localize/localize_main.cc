// lingoweave-localize: localises a small headless demo screen from English
// into German with the demo package, installed where a download would put
// it under a temporary data root, and prints each control's text before
// and after; with --verbose also which controls stay in English, and why.
// Given a file of the user's own strings (one per line, or a gettext
// template), it localises each on a label of a headless screen, through
// the same walk and checks, and writes the file's localised form.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/flags/flag.h"
#include "absl/log/globals.h"
#include "absl/status/statusor.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "examples/localize/string_file.h"
#include "interface/lingoweave.h"
#include "platform/dispatch/dispatch.h"
#include "platform/file_manager/file_manager.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "sdk_common/vnr_context.h"
#include "translate/vnr_translate_model_loader.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::OptionalText;
using platform::ui::UIBarButtonItem;
using platform::ui::UIButton;
using platform::ui::UILabel;
using platform::ui::UISearchBar;
using platform::ui::UISegmentedControl;
using platform::ui::UITextField;
using platform::ui::UIToolbar;
using platform::ui::UIView;
using platform::ui::UIViewController;

using lingoweave::localize::kMaxStringBytes;
using lingoweave::localize::Localization;
using lingoweave::localize::Localizations;
using lingoweave::localize::StringFile;

constexpr char kProgram[] = "lingoweave-localize";
// The largest input file read, in bytes.
constexpr uintmax_t kMaxInputBytes = 16 << 20;
const std::string kUsage = absl::StrCat(
    "usage: lingoweave-localize [--verbose] [--from CODE --to CODE] [--output OUT] [FILE]\n"
    "Without FILE, localises a small headless demo screen from English into\n"
    "German with the demo package and prints each control's text before and\n"
    "after. With FILE, localises your own strings the same way: FILE is a\n"
    "text file of one string per line, or a gettext template (named *.pot,\n"
    "or opening with the header's msgid \"\"). A text file comes back line\n"
    "for line (empty lines stay empty, a string the localiser keeps stays as\n"
    "it is); a template comes back as a .po catalogue for the target\n"
    "language, each translation marked fuzzy, a string left untranslated\n"
    "with an empty msgstr and the reason as a comment. A translation that\n"
    "would lose, add or change a format placeholder or tag is never used.\n"
    "  --verbose      say which controls (or strings) stay untranslated, and\n"
    "                 why (for FILE, on standard error)\n"
    "  --from, --to   the languages: en (default) and de (default) either\n"
    "                 way round, those of the demo package\n"
    "  --output OUT   write the result to OUT (replaced only once everything\n"
    "                 succeeded), not to standard output\n"
    "Limits: a string of at most ",
    kMaxStringBytes, " bytes, a FILE of at most ", kMaxInputBytes >> 20,
    " MiB of UTF-8.\n"
    "Exit codes: 0 localised; 2 usage error; 3 nothing could start (no demo\n"
    "package, no temporary directory), the translations did not finish or\n"
    "the output could not be written; 4 FILE cannot be used (missing, not a\n"
    "file, unreadable, too large, not UTF-8, a broken template, a string too\n"
    "long). Nothing is written on an error.\n");
// Exit codes, as the translator's, and one for input that cannot be used.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;
constexpr int kExitBadInput = 4;

std::string ErrnoText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = absl::ascii_tolower(text[0]);
  return text;
}

// The error of the first failed write to standard output, 0 while none
// failed.
int output_error = 0;

void FlushOutput() {
  errno = 0;
  std::cout.flush();
  if (!std::cout && output_error == 0) output_error = errno != 0 ? errno : EIO;
}

// Flushes and closes standard output; false, after saying why, when
// anything written to it was lost.
bool CloseOutput() {
  FlushOutput();
  errno = 0;
  if (std::fclose(stdout) != 0 && output_error == 0) {
    output_error = errno != 0 ? errno : EIO;
  }
  if (output_error == 0) return true;
  std::cerr << kProgram << ": cannot write output: " << ErrnoText(output_error)
            << std::endl;
  return false;
}

struct DemoScreen {
  std::shared_ptr<UIViewController> controller = std::make_shared<UIViewController>();
  std::shared_ptr<UILabel> label = std::make_shared<UILabel>(std::string("house"));
  std::shared_ptr<UIButton> button = UIButton::make(std::string("dog"));
  std::shared_ptr<UITextField> fixedField =
      std::make_shared<UITextField>(std::string("good morning"));
  std::shared_ptr<UITextField> editableField = std::make_shared<UITextField>(std::string("cat"));
  std::shared_ptr<UIToolbar> toolbar = std::make_shared<UIToolbar>();
  std::shared_ptr<UISegmentedControl> segments = std::make_shared<UISegmentedControl>(
      std::vector<OptionalText>{std::string("yes"), std::string("no")});
  std::shared_ptr<UISearchBar> searchBar = std::make_shared<UISearchBar>();
  std::shared_ptr<UIView> container = std::make_shared<UIView>();
  std::shared_ptr<UILabel> nestedLabel = std::make_shared<UILabel>(std::string("tree"));

  DemoScreen() {
    fixedField->setUserInteractionEnabled(false);
    toolbar->setItems(UIToolbar::Items{std::make_shared<UIBarButtonItem>(std::string("book")),
                                       std::make_shared<UIBarButtonItem>(std::string("water"))});
    searchBar->setPlaceholder(std::string("search"));
    container->addSubview(nestedLabel);
    const auto& view = controller->view();
    for (const std::shared_ptr<UIView>& subview : std::vector<std::shared_ptr<UIView>>{
             label, button, fixedField, editableField, toolbar, segments, searchBar, container}) {
      view->addSubview(subview);
    }
  }

  // The controls as the reasons name them, in the screen's order.
  std::vector<std::pair<std::string, const UIView*>> Controls() const {
    return {{"label", label.get()},
            {"button", button.get()},
            {"text field, not editable", fixedField.get()},
            {"text field, editable", editableField.get()},
            {"toolbar", toolbar.get()},
            {"segmented control", segments.get()},
            {"search bar", searchBar.get()},
            {"label inside a container", nestedLabel.get()}};
  }

  // One line per control the localiser leaves as it is, with its reason.
  void PrintLeftUntranslated(LocalizationOptions options) const {
    for (const auto& [name, control] : Controls()) {
      const auto reason = Lingoweave::reasonLeftUntranslated(*control, *controller, options);
      if (reason.has_value()) std::cout << name << ": left in English: " << *reason << "\n";
    }
  }

  void Print(const std::string& heading) const {
    auto line = [](const std::string& name, const OptionalText& text) {
      std::cout << "  " << name << ": " << text.value_or("(none)") << "\n";
    };
    std::cout << heading << "\n";
    line("label", label->text());
    line("button", button->titleLabel()->text());
    line("text field, not editable", fixedField->text());
    line("text field, editable", editableField->text());
    for (size_t i = 0; i < toolbar->items()->size(); ++i) {
      line("toolbar item " + std::to_string(i + 1), toolbar->items()->at(i)->title());
    }
    for (int i = 0; i < segments->numberOfSegments(); ++i) {
      line("segment " + std::to_string(i + 1), segments->titleForSegment(i));
    }
    line("search bar placeholder", searchBar->placeholder());
    line("label inside a container", nestedLabel->text());
  }
};

struct Options {
  bool help = false;
  bool verbose = false;
  VNRTranslateLanguage from = VNRTranslateLanguageEnglish;
  VNRTranslateLanguage to = VNRTranslateLanguageGerman;
  bool languagesGiven = false;
  std::string output;
  std::string file;
};

// The options, or the usage error's message.
absl::StatusOr<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::string from, to;
  bool fileGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    if (arg == "--verbose") {
      options.verbose = true;
      continue;
    }
    std::string* value = arg == "--from"     ? &from
                         : arg == "--to"     ? &to
                         : arg == "--output" ? &options.output
                                             : nullptr;
    if (value != nullptr) {
      if (i + 1 >= argc) return absl::InvalidArgumentError(absl::StrCat(arg, " needs a value"));
      *value = argv[++i];
      if (value->empty()) return absl::InvalidArgumentError(absl::StrCat(arg, " needs a value"));
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      return absl::InvalidArgumentError(absl::StrCat("unknown option '", arg, "'"));
    }
    if (fileGiven) {
      return absl::InvalidArgumentError(absl::StrCat("unexpected argument '", arg, "'"));
    }
    options.file = arg;
    fileGiven = true;
  }
  if (!fileGiven && (!from.empty() || !to.empty() || !options.output.empty())) {
    return absl::InvalidArgumentError("--from, --to and --output need a FILE to localise");
  }
  // The demo package holds English and German.
  const auto language = [](const std::string& code) -> absl::optional<VNRTranslateLanguage> {
    const std::string lower = absl::AsciiStrToLower(code);
    if (lower == "en") return VNRTranslateLanguageEnglish;
    if (lower == "de") return VNRTranslateLanguageGerman;
    return absl::nullopt;
  };
  for (auto [code, chosen] : {std::pair(&from, &options.from), std::pair(&to, &options.to)}) {
    if (code->empty()) continue;
    const auto known = language(*code);
    if (!known.has_value()) {
      return absl::InvalidArgumentError(absl::StrCat(
          "unknown language '", *code, "': the demo package has en (English) and de (German)"));
    }
    *chosen = *known;
    options.languagesGiven = true;
  }
  if (options.from == options.to) {
    return absl::InvalidArgumentError("--from and --to name the same language");
  }
  return options;
}

// The file's bytes, or why they cannot be had.
absl::StatusOr<std::string> ReadInputFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) {
    return absl::NotFoundError(absl::StrCat("cannot read ", path, ": ", ErrnoText(error.value())));
  }
  if (fs::is_directory(status)) {
    return absl::InvalidArgumentError(absl::StrCat(path, " is a directory, not a file"));
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return absl::PermissionDeniedError(absl::StrCat("cannot read ", path, ": ", ErrnoText(errno)));
  }
  std::string bytes;
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int readError = errno;
      close(fd);
      return absl::DataLossError(absl::StrCat("cannot read ", path, ": ", ErrnoText(readError)));
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<size_t>(got) > kMaxInputBytes) {
      close(fd);
      return absl::InvalidArgumentError(
          absl::StrCat(path, " is larger than the ", kMaxInputBytes >> 20, " MiB read"));
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return bytes;
}

// The output file, written to a temporary file beside it that replaces it
// only once everything succeeded; the temporary file goes on any failure.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Discard(); }

  // Makes the temporary file, so that an output that cannot be written
  // fails before the work.
  absl::Status Open(const std::string& path) {
    path_ = path;
    std::error_code error;
    if (fs::is_directory(path, error)) {
      return absl::InvalidArgumentError(absl::StrCat("cannot write ", path, ": a directory"));
    }
    const fs::path target(path);
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary =
        (directory / ("." + target.filename().string() + ".lingoweave-XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return WriteError(errno);
    fd_ = fd;
    temporary_ = temporary;
    // As a file the program created outright would be.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    return absl::OkStatus();
  }

  absl::Status Commit(absl::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t wrote = write(fd_, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return WriteError(errno);
      bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    if (fsync(fd_) != 0) return WriteError(errno);
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) return WriteError(errno);
    if (rename(temporary_.c_str(), path_.c_str()) != 0) return WriteError(errno);
    temporary_.clear();
    return absl::OkStatus();
  }

 private:
  absl::Status WriteError(int error) {
    Discard();
    return absl::UnavailableError(absl::StrCat("cannot write ", path_, ": ", ErrnoText(error)));
  }
  void Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

// Makes the data root and installs the demo package where a download of
// German puts it; the root, or none after saying why.
absl::optional<std::string> InstallDemoPackage() {
  char pattern[] = "/tmp/lingoweave-localize-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::cerr << kProgram << ": cannot make a temporary directory: " << ErrnoText(errno) << "\n";
    return absl::nullopt;
  }
  const std::string root = pattern;
  absl::SetFlag(&FLAGS_data_root, root);
  const std::string package = VNRTranslateModelLoader::modelDictionaryURLForLanguage(
      VNRTranslateLanguageGerman, VNRContext::defaultContext());
  std::error_code error;
  fs::create_directories(package, error);
  fs::copy(LW_DEMO_PACKAGE_DIR, package, fs::copy_options::recursive, error);
  if (error) {
    std::cerr << kProgram << ": cannot install the demo package " << LW_DEMO_PACKAGE_DIR << ": "
              << error.message() << "\n";
    fs::remove_all(root, error);
    return absl::nullopt;
  }
  return root;
}

// Localises the controller's screen with the shared localiser and waits
// until every translation is written back or given up; false when that
// took longer than `limit`.
bool LocalizeScreen(const std::shared_ptr<UIViewController>& controller,
                    const VNRTranslateLanguage& from, const VNRTranslateLanguage& to,
                    LocalizationOptions options, absl::Duration limit) {
  const auto localiser = Lingoweave::shared();
  localiser->setViewControllerToLocalize(controller)->localizeInterface(from, to, options);
  // The walk has counted every text it asked to translate.
  auto finished = std::make_shared<bool>(false);
  localiser->writeBackGroup().Notify(platform::dispatch::MainQueue(),
                                     [finished] { *finished = true; });
  platform::dispatch::RunMainQueueUntil([finished] { return *finished; }, limit);
  platform::dispatch::DrainMainQueue();
  return *finished;
}

// Each string on a label of its own, localised as a screen of them.
absl::optional<Localizations> LocalizeStrings(const std::map<std::string, int>& strings,
                                              const VNRTranslateLanguage& from,
                                              const VNRTranslateLanguage& to) {
  auto controller = std::make_shared<UIViewController>();
  std::vector<std::pair<const std::string*, std::shared_ptr<UILabel>>> labels;
  for (const auto& [text, line] : strings) {
    labels.emplace_back(&text, std::make_shared<UILabel>(text));
    controller->view()->addSubview(labels.back().second);
  }
  const LocalizationOptions options = LocalizationOptions::labels;
  const absl::Duration limit =
      absl::Seconds(120) + absl::Milliseconds(100) * static_cast<int64_t>(strings.size());
  if (!LocalizeScreen(controller, from, to, options, limit)) return absl::nullopt;
  Localizations localizations;
  for (const auto& [source, label] : labels) {
    Localization& localization = localizations[*source];
    localization.reasonKept = Lingoweave::reasonLeftUntranslated(*label, *controller, options);
    localization.text =
        localization.reasonKept.has_value() ? *source : label->text().value_or(*source);
  }
  Lingoweave::shared()->setViewControllerToLocalize(nullptr);
  return localizations;
}

int RunDemo(const Options& options) {
  DemoScreen screen;
  screen.Print("Before (English):");
  FlushOutput();
  const LocalizationOptions localized = LocalizationOptions::all;
  const bool finished = LocalizeScreen(screen.controller, VNRTranslateLanguageEnglish,
                                       VNRTranslateLanguageGerman, localized, absl::Seconds(120));
  screen.Print("After (German):");
  if (options.verbose) screen.PrintLeftUntranslated(localized);
  Lingoweave::shared()->setViewControllerToLocalize(nullptr);
  const bool written = CloseOutput();
  if (!finished) {
    std::cerr << kProgram << ": the translations did not finish\n";
    return kExitFailed;
  }
  return written ? kExitDone : kExitFailed;
}

int RunFile(const Options& options, const StringFile& file, OutputFile* output) {
  const auto localizations = LocalizeStrings(file.Strings(), options.from, options.to);
  if (!localizations.has_value()) {
    std::cerr << kProgram << ": the translations did not finish\n";
    return kExitFailed;
  }
  if (options.verbose) {
    for (const auto& [text, line] : file.Strings()) {
      const Localization& localization = localizations->at(text);
      if (!localization.reasonKept.has_value()) continue;
      std::cerr << options.file << ":" << line
                << ": left untranslated: " << *localization.reasonKept << "\n";
    }
  }
  const std::string localized = file.Write(*localizations, options.to);
  if (!options.output.empty()) {
    if (absl::Status written = output->Commit(localized); !written.ok()) {
      std::cerr << kProgram << ": " << written.message() << "\n";
      return kExitFailed;
    }
    return CloseOutput() ? kExitDone : kExitFailed;
  }
  std::cout << localized;
  return CloseOutput() ? kExitDone : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const absl::StatusOr<Options> options = ParseOptions(argc, argv);
  if (!options.ok()) {
    std::cerr << kProgram << ": " << options.status().message() << "\n" << kUsage;
    return kExitUsage;
  }
  if (options->help) {
    std::cout << kUsage;
    return CloseOutput() ? kExitDone : kExitFailed;
  }
  // A file that cannot be used, or an output that cannot be written, fails
  // before any work.
  absl::optional<StringFile> file;
  OutputFile output;
  if (!options->file.empty()) {
    absl::StatusOr<std::string> bytes = ReadInputFile(options->file);
    if (!bytes.ok()) {
      std::cerr << kProgram << ": " << bytes.status().message() << "\n";
      return kExitBadInput;
    }
    absl::StatusOr<StringFile> read = StringFile::Read(options->file, *bytes);
    if (!read.ok()) {
      std::cerr << kProgram << ": " << options->file << ": " << read.status().message() << "\n";
      return kExitBadInput;
    }
    file = *std::move(read);
    if (!options->output.empty()) {
      if (absl::Status opened = output.Open(options->output); !opened.ok()) {
        std::cerr << kProgram << ": " << opened.message() << "\n";
        return kExitFailed;
      }
    }
  }
  const absl::optional<std::string> root = InstallDemoPackage();
  if (!root.has_value()) return kExitFailed;
  // The demo package has no neural model and the build no word segmenters:
  // the engine's log lines about them would bury the texts.
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
  platform::dispatch::DrainMainQueue();  // this thread is the main thread

  const int exitCode = file.has_value() ? RunFile(*options, *file, &output) : RunDemo(*options);
  std::error_code error;
  fs::remove_all(*root, error);
  return exitCode;
}
