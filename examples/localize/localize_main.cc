// lingoweave-localize: localises a small headless demo screen from English
// into German with the demo package, linked where a download would put it
// under a temporary data root, and prints each control's text before
// and after; with --verbose also which controls stay in English, and why.
// Given a file of the user's own strings (one per line, or a gettext
// template), it localises each on a label of a headless screen, through
// the same walk and checks, and writes the file's localised form.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/flags/flag.h"
#include "absl/log/globals.h"
#include "absl/status/statusor.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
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
using lingoweave::localize::NoteKind;
using lingoweave::localize::SourceString;
using lingoweave::localize::StringFile;
using lingoweave::localize::StringGroup;
using lingoweave::localize::WriteCounts;

constexpr char kProgram[] = "lingoweave-localize";
// The largest input file read, in bytes.
constexpr uintmax_t kMaxInputBytes = 16 << 20;
const std::string kUsage = absl::StrCat(
    "usage: lingoweave-localize [--verbose] [--from CODE --to CODE] [--output OUT] [--] [FILE]\n"
    "Without FILE, localises a small headless demo screen from English into\n"
    "German with the demo package and prints each control's text before and\n"
    "after. With FILE, localises your own strings the same way: FILE is a\n"
    "text file of one string per line, or a gettext template or catalogue\n"
    "(named *.pot or *.po, or opening with the header's msgid \"\"). A text\n"
    "file comes back line for line (empty lines stay empty, a string the\n"
    "localiser keeps stays as it is); a catalogue comes back for the target\n"
    "language, UTF-8, each entry it does not change as it was, each machine\n"
    "translation a fuzzy suggestion, a string left untranslated with the\n"
    "reason as a comment, and a translation of the file's own that msgfmt\n"
    "would refuse marked fuzzy with the reason. A translation that would\n"
    "lose, add or change a format placeholder or tag is never used.\n"
    "A translation the translator reports is named as lingoweave-translate\n"
    "names its line: what it did not keep (\"# not all kept: no translation\n"
    "for \"X\"; ...\") and words it kept as written as it could not tell\n"
    "whether they are names (\"# kept as written, as names: \"X\"\"), as\n"
    "comments on the catalogue's entry, or as FILE:LINE: notes on standard\n"
    "error for a text file; a last line counts such strings.\n"
    "  --verbose      say which controls (or strings) stay untranslated, and\n"
    "                 why (for FILE, on standard error; for a catalogue also\n"
    "                 its comments)\n"
    "  --from, --to   the languages: en (default) and de (default) either\n"
    "                 way round, those of the demo package\n"
    "  --output OUT   write the result to OUT, not to standard output: a file\n"
    "                 (through a symbolic link, the file it leads to) is\n"
    "                 replaced only once everything succeeded; a device or\n"
    "                 FIFO is written into; the file standard output writes\n"
    "                 to (--output /dev/stdout) is written as standard output\n"
    "  --             end of the options: the argument after it is FILE, also\n"
    "                 one whose name begins with '-'\n"
    "Limits: a string of at most ",
    kMaxStringBytes, " bytes, a FILE of at most ", kMaxInputBytes >> 20,
    " MiB (UTF-8, or a\n"
    "catalogue in the charset its header declares).\n"
    "Exit codes: 0 localised; 1 localised, but the translations of some\n"
    "strings were reported (the output is written all the same); 2 usage\n"
    "error, or OUT is FILE; 3 nothing could start (no demo package, no\n"
    "temporary directory), the translations did not finish or the output\n"
    "could not be written; 4 FILE cannot be used (missing, not a file,\n"
    "unreadable, too large, not text, a broken catalogue, an unknown\n"
    "charset, a string too long). Nothing is written on an error.\n");
// Exit codes, as the translator's, and one for input that cannot be used.
constexpr int kExitDone = 0;
constexpr int kExitReported = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;
constexpr int kExitBadInput = 4;

std::string ErrnoText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = absl::ascii_tolower(text[0]);
  return text;
}

void OnWriteError(int error);

// The error of the first failed write to standard output, 0 while none
// failed.
int output_error = 0;

void FlushOutput() {
  errno = 0;
  std::cout.flush();
  if (!std::cout && output_error == 0) {
    output_error = errno != 0 ? errno : EIO;
    OnWriteError(output_error);
  }
}

// Flushes and closes standard output; false, after saying why, when
// anything written to it was lost.
bool CloseOutput() {
  FlushOutput();
  errno = 0;
  if (std::fclose(stdout) != 0 && output_error == 0) {
    output_error = errno != 0 ? errno : EIO;
    OnWriteError(output_error);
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
  bool optionsDone = false;  // after "--" every argument is the FILE
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsDone) {
      if (arg == "--") {
        optionsDone = true;
        continue;
      }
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
        return absl::InvalidArgumentError(absl::StrCat(
            "unknown option '", arg, "' (a FILE whose name begins with '-' goes after --)"));
      }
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

// The temporary data root and output file, removed when SIGTERM, SIGINT,
// SIGHUP or SIGPIPE ends the program. The signals are blocked in every
// thread (the mask is set before any thread starts, and threads inherit
// it), and one thread waits for them with sigwait: it removes the files as
// ordinary code can, not from a signal handler, where removing a tree is
// not async-signal-safe, and then dies of the signal as the program would
// have. A signal ignored at start (nohup, a background job) stays ignored:
// blocked, sigwait would take it. SIGPIPE goes to the thread whose write
// failed, not to the waiter: that write returns EPIPE instead, and its
// caller ends the program the same way (EndBy). Whoever makes, renames or
// removes a registered file does so under the same lock, so that a signal
// never finds one half done.
class TemporaryFiles {
 public:
  TemporaryFiles() { sigemptyset(&signals_); }
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  ~TemporaryFiles() { Stop(); }

  // Call before any other thread starts. 0, or the error number.
  int Start() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
      struct sigaction action;
      if (sigaction(signal, nullptr, &action) != 0) return errno;
      const bool ignored = (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
      if (!ignored) {
        sigaddset(&signals_, signal);
        if (wakeSignal_ == 0) wakeSignal_ = signal;
      }
    }
    if (wakeSignal_ == 0) return 0;  // every one ignored: nothing to wait for
    if (const int error = pthread_sigmask(SIG_BLOCK, &signals_, nullptr); error != 0) return error;
    waiter_ = std::thread([this] { WaitForSignal(); });
    return 0;
  }

  // Whether a write into a closed pipe ends the program (SIGPIPE was not
  // ignored at start), through EndBy.
  bool BrokenPipeEnds() const { return sigismember(&signals_, SIGPIPE) == 1; }

  // Removes the files and dies of `signal`; from any thread not under the
  // lock.
  [[noreturn]] void EndBy(int signal) {
    mutex_.Lock();  // held until the end: nothing registered changes again
    RemoveLocked();
    // Dies of the signal, as without this class.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);  // pending while blocked, delivered once unblocked
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);
  }

  // Runs `change` (which makes, renames or removes a registered file and
  // says so here) under the lock.
  template <typename Change>
  void Locked(Change change) {
    absl::MutexLock lock(&mutex_);
    change();
  }
  // Under the lock: the files a signal removes.
  void SetDataRoot(std::string root) { dataRoot_ = std::move(root); }
  void SetOutput(std::string temporary) { output_ = std::move(temporary); }

  // Removes both, at the normal end.
  void RemoveAll() {
    Locked([this] { RemoveLocked(); });
  }

 private:
  // Until a signal comes from outside, which ends the program, or Stop's
  // from this process.
  void WaitForSignal() {
    siginfo_t info;
    int signal = -1;
    while (signal < 0) signal = sigwaitinfo(&signals_, &info);
    // Only Stop sends one from this process (which glibc shows as SI_USER).
    if (info.si_code > 0 || info.si_pid != getpid()) EndBy(signal);
    // Stopping; a signal sent before still ends the program, as it would
    // have without this thread.
    const timespec none = {0, 0};
    signal = sigtimedwait(&signals_, &info, &none);
    if (signal > 0) EndBy(signal);
  }

  void RemoveLocked() {
    if (!output_.empty()) unlink(output_.c_str());
    output_.clear();
    if (dataRoot_.empty()) return;
    // A file the engine makes meanwhile keeps its directory: go again.
    // Links are removed, never followed.
    std::error_code error;
    for (int attempt = 0; attempt < 10 && fs::exists(fs::symlink_status(dataRoot_, error));
         ++attempt) {
      fs::remove_all(dataRoot_, error);
    }
    dataRoot_.clear();
  }

  void Stop() {
    if (!waiter_.joinable()) return;
    pthread_kill(waiter_.native_handle(), wakeSignal_);
    waiter_.join();
  }

  sigset_t signals_;
  // One of the signals waited for, sent to the waiter to stop it.
  int wakeSignal_ = 0;
  std::thread waiter_;
  absl::Mutex mutex_;
  std::string dataRoot_;
  std::string output_;
};

// The program's temporary files, for a write that finds its pipe closed.
TemporaryFiles* temporary_files = nullptr;

// A failed write to the output: where its reader closed the pipe and
// SIGPIPE was not ignored, the program removes its files and dies of
// SIGPIPE, as a filter does; else the caller reports the error.
void OnWriteError(int error) {
  if (error == EPIPE && temporary_files != nullptr && temporary_files->BrokenPipeEnds()) {
    temporary_files->EndBy(SIGPIPE);
  }
}

// The file's bytes and which file they came from, or why they cannot be
// had.
struct InputFile {
  std::string bytes;
  dev_t device = 0;
  ino_t inode = 0;
};
absl::StatusOr<InputFile> ReadInputFile(const std::string& path) {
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
  InputFile input;
  struct stat opened;
  if (fstat(fd, &opened) == 0) {
    input.device = opened.st_dev;
    input.inode = opened.st_ino;
    // One allocation of the file's size, not a doubling string's.
    if (S_ISREG(opened.st_mode) && opened.st_size > 0) {
      input.bytes.reserve(std::min<uintmax_t>(opened.st_size, kMaxInputBytes) + 1);
    }
  }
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
    if (input.bytes.size() + static_cast<size_t>(got) > kMaxInputBytes) {
      close(fd);
      return absl::InvalidArgumentError(
          absl::StrCat(path, " is larger than the ", kMaxInputBytes >> 20, " MiB read"));
    }
    input.bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return input;
}

// Writes all of `bytes`; errno on a failure, else 0.
int WriteAll(int fd, absl::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return 0;
}

// Where a path leads through symbolic links, as far as they go (to a name
// that does not exist yet, for a dangling link).
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) break;
    target.resize(static_cast<size_t>(length));
    path = fs::path(target).is_absolute()
               ? target
               : (fs::path(path).parent_path() / target).lexically_normal().string();
  }
  return path;
}

// The output, and nothing else: a regular file (or a new one) is written to
// a temporary file beside the file the path leads to, which replaces it
// only once everything succeeded (the temporary file goes on any failure);
// a device or FIFO is written into; standard output is written as it is.
class OutputFile {
 public:
  explicit OutputFile(TemporaryFiles* temporaries) : temporaries_(temporaries) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Discard(); }

  void OpenStandardOutput() {
    path_ = "output";
    fd_ = STDOUT_FILENO;
    inPlace_ = true;
  }

  // Opens the output before the work, so that one that cannot be written
  // fails first. FAILED_PRECONDITION where it is the input file, under any
  // name. The file standard output already writes to (--output /dev/stdout
  // with `>> all.po`) is written through standard output, at its offset or
  // appended as the shell opened it: replaced, it would lose what it held.
  absl::Status Open(const std::string& path, const InputFile& input) {
    path_ = path;
    struct stat existing;
    mode_t mode = 0;
    std::string target;
    if (stat(path.c_str(), &existing) == 0) {
      if (existing.st_dev == input.device && existing.st_ino == input.inode) {
        return absl::FailedPreconditionError(
            absl::StrCat("--output ", path, " is the input file: it would be lost"));
      }
      struct stat standardOutput;
      if (fstat(STDOUT_FILENO, &standardOutput) == 0 &&
          existing.st_dev == standardOutput.st_dev && existing.st_ino == standardOutput.st_ino) {
        OpenStandardOutput();
        return absl::OkStatus();
      }
      if (S_ISDIR(existing.st_mode)) {
        return absl::UnavailableError(absl::StrCat("cannot write ", path, ": a directory"));
      }
      if (!S_ISREG(existing.st_mode)) {
        // A device or FIFO: opened as a shell's redirection opens it.
        fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) return WriteError(errno);
        inPlace_ = true;
        return absl::OkStatus();
      }
      char* resolved = realpath(path.c_str(), nullptr);
      if (resolved == nullptr) return WriteError(errno);
      target = resolved;
      free(resolved);
      mode = existing.st_mode & 07777;
    } else if (errno == ENOENT) {
      target = FollowLinks(path);
      // As a file the program created outright would be.
      const mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    } else {
      return WriteError(errno);
    }
    const fs::path targetPath(target);
    const fs::path directory =
        targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    std::string temporary =
        (directory / ("." + targetPath.filename().string() + ".lingoweave-XXXXXX")).string();
    int made = -1;
    temporaries_->Locked([&] {
      made = mkstemp(temporary.data());
      if (made >= 0) temporaries_->SetOutput(temporary);
    });
    if (made < 0) return WriteError(errno);
    fd_ = made;
    temporary_ = temporary;
    target_ = target;
    fchmod(fd_, mode);
    return absl::OkStatus();
  }

  // Writes the bytes; the first failure is kept for Commit.
  void Append(absl::string_view bytes) {
    if (error_ != 0) return;
    error_ = WriteAll(fd_, bytes);
    if (error_ != 0) OnWriteError(error_);
  }

  absl::Status Commit() {
    if (error_ != 0) return WriteError(error_);
    if (inPlace_) {
      if (fd_ == STDOUT_FILENO) return absl::OkStatus();
      const int closed = close(fd_);
      fd_ = -1;
      return closed == 0 ? absl::OkStatus() : WriteError(errno);
    }
    if (fsync(fd_) != 0) return WriteError(errno);
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) return WriteError(errno);
    int renamed = 0;
    temporaries_->Locked([&] {
      renamed = rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
      if (renamed == 0) {
        temporary_.clear();
        temporaries_->SetOutput("");
      }
    });
    return renamed == 0 ? absl::OkStatus() : WriteError(renamed);
  }

 private:
  absl::Status WriteError(int error) {
    Discard();
    return absl::UnavailableError(absl::StrCat("cannot write ", path_, ": ", ErrnoText(error)));
  }
  void Discard() {
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) close(fd_);
    fd_ = -1;
    if (temporary_.empty()) return;
    temporaries_->Locked([&] {
      unlink(temporary_.c_str());
      temporaries_->SetOutput("");
    });
    temporary_.clear();
  }

  TemporaryFiles* temporaries_;
  std::string path_;
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool inPlace_ = false;
  int error_ = 0;
};

// Makes the data root in the temporary directory ($TMPDIR, else /tmp) and
// links the demo package where a download of German puts it; the root, or
// none after saying why. The package is read in place, never copied, so
// that however the program ends, the root holds a few small files at most.
// The engine writes (its settings, a download's unpacking) beside the
// package, in the root, and removes the package only as the link itself.
absl::optional<std::string> LinkDemoPackage(TemporaryFiles* temporaries) {
  std::error_code error;
  if (!fs::is_directory(LW_DEMO_PACKAGE_DIR, error)) {
    std::cerr << kProgram << ": no demo package in " << LW_DEMO_PACKAGE_DIR << "\n";
    return absl::nullopt;
  }
  const char* directory = std::getenv("TMPDIR");
  std::string root = absl::StrCat(directory != nullptr && *directory != '\0' ? directory : "/tmp",
                                  "/lingoweave-localize-XXXXXX");
  int made = 0;
  // Under the lock: a signal's cleanup waits for the link, which would
  // otherwise make the directories again that it removed.
  temporaries->Locked([&] {
    made = mkdtemp(root.data()) != nullptr ? 0 : errno;
    if (made != 0) return;
    temporaries->SetDataRoot(root);
    absl::SetFlag(&FLAGS_data_root, root);
    const fs::path package = VNRTranslateModelLoader::modelDictionaryURLForLanguage(
        VNRTranslateLanguageGerman, VNRContext::defaultContext());
    if (fs::create_directories(package.parent_path(), error); !error) {
      fs::create_directory_symlink(LW_DEMO_PACKAGE_DIR, package, error);
    }
  });
  if (made != 0) {
    std::cerr << kProgram << ": cannot make a temporary directory: " << ErrnoText(made) << "\n";
    return absl::nullopt;
  }
  if (error) {
    std::cerr << kProgram << ": cannot link the demo package " << LW_DEMO_PACKAGE_DIR << " into "
              << root << ": " << error.message() << "\n";
    temporaries->RemoveAll();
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

// The most labels on one screen: a screen of them is walked at once, so
// that a file of many strings does not hold a label for each.
constexpr size_t kLabelsPerWalk = 512;

// Each string on a label of its own, localised as screens of them; each
// group in walks of its own, the localiser told the group's format flags
// and the names the strings keep as written.
absl::optional<Localizations> LocalizeStrings(const std::vector<StringGroup>& groups,
                                              const VNRTranslateLanguage& from,
                                              const VNRTranslateLanguage& to,
                                              std::vector<std::string> keptNames) {
  const auto localiser = Lingoweave::shared();
  localiser->setKeptNames(std::move(keptNames));
  const LocalizationOptions options = LocalizationOptions::labels;
  Localizations localizations(groups.size());
  bool finished = true;
  for (size_t g = 0; g < groups.size() && finished; ++g) {
    const std::vector<SourceString>& strings = groups[g].strings;
    localiser->setFormatFlags(groups[g].formatFlags);
    localizations[g].reserve(strings.size());
    for (size_t first = 0; first < strings.size() && finished; first += kLabelsPerWalk) {
      const size_t count = std::min(kLabelsPerWalk, strings.size() - first);
      auto controller = std::make_shared<UIViewController>();
      std::vector<std::shared_ptr<UILabel>> labels;
      labels.reserve(count);
      for (size_t i = first; i < first + count; ++i) {
        labels.push_back(std::make_shared<UILabel>(std::string(strings[i].text)));
        controller->view()->addSubview(labels.back());
      }
      const absl::Duration limit =
          absl::Seconds(120) + absl::Milliseconds(100) * static_cast<int64_t>(count);
      finished = LocalizeScreen(controller, from, to, options, limit);
      for (size_t i = 0; i < count && finished; ++i) {
        Localization& localization = localizations[g].emplace_back();
        localization.reasonKept = Lingoweave::reasonLeftUntranslated(*labels[i], *controller, options);
        localization.text = localization.reasonKept.has_value()
                                ? std::string()
                                : labels[i]->text().value_or(std::string(strings[first + i].text));
        if (!localization.reasonKept.has_value()) {
          localization.notKept = localiser->notKeptOfSource(*labels[i]);
          localization.keptAsNames = localiser->keptAsNamesOfSource(*labels[i]);
        }
      }
      localiser->setViewControllerToLocalize(nullptr);
    }
  }
  localiser->setFormatFlags({});
  localiser->setKeptNames({});
  if (!finished) return absl::nullopt;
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

// The catalogue's own project name ("gnome-weather" of its header's
// Project-Id-Version), which its strings keep wherever it stands.
std::vector<std::string> ProjectNamesOf(const StringFile& file) {
  const lingoweave::localize::GettextCatalog* catalog = file.Catalog();
  if (catalog == nullptr || catalog->Header() == nullptr) return {};
  const lingoweave::localize::GettextMessage header = catalog->Message(*catalog->Header());
  if (header.translations.empty()) return {};
  absl::optional<std::string> name = lingoweave::localize::ProjectName(header.translations[0]);
  if (!name.has_value()) return {};
  return {*std::move(name)};
}

int RunFile(const Options& options, const StringFile& file, OutputFile* output) {
  const auto localizations =
      LocalizeStrings(file.Groups(), options.from, options.to, ProjectNamesOf(file));
  if (!localizations.has_value()) {
    std::cerr << kProgram << ": the translations did not finish\n";
    return kExitFailed;
  }
  // A text file's reported lines are named whatever the options, as the
  // translator names its lines; a catalogue holds them as comments.
  const bool textFile = !file.IsTemplate();
  const StringFile::Note note = [&options, textFile](int line, NoteKind kind,
                                                     absl::string_view what) {
    if (options.verbose || (textFile && kind == NoteKind::kReported)) {
      std::cerr << options.file << ":" << line << ": " << what << "\n";
    }
  };
  const WriteCounts counts = file.Write(
      *localizations, options.to, [output](absl::string_view bytes) { output->Append(bytes); },
      note);
  if (absl::Status written = output->Commit(); !written.ok()) {
    std::cerr << kProgram << ": " << written.message() << "\n";
    return kExitFailed;
  }
  if (!CloseOutput()) return kExitFailed;
  if (counts.reported == 0) return kExitDone;
  std::cerr << kProgram << ": " << counts.reported << " of " << counts.strings
            << " strings reported (not all kept, or kept as names)\n";
  return kExitReported;
}

}  // namespace

int main(int argc, char** argv) {
  // First, while this is the only thread.
  TemporaryFiles temporaries;
  if (const int error = temporaries.Start(); error != 0) {
    std::cerr << kProgram << ": cannot block the signals that end it: " << ErrnoText(error) << "\n";
    return kExitFailed;
  }
  temporary_files = &temporaries;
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
  OutputFile output(&temporaries);
  if (!options->file.empty()) {
    absl::StatusOr<InputFile> input = ReadInputFile(options->file);
    if (!input.ok()) {
      std::cerr << kProgram << ": " << input.status().message() << "\n";
      return kExitBadInput;
    }
    if (options->output.empty()) {
      output.OpenStandardOutput();
    } else if (absl::Status opened = output.Open(options->output, *input); !opened.ok()) {
      std::cerr << kProgram << ": " << opened.message() << "\n";
      return opened.code() == absl::StatusCode::kFailedPrecondition ? kExitUsage : kExitFailed;
    }
    absl::StatusOr<StringFile> read = StringFile::Read(options->file, std::move(input->bytes));
    if (!read.ok()) {
      std::cerr << kProgram << ": " << options->file << ": " << read.status().message() << "\n";
      return kExitBadInput;
    }
    file = *std::move(read);
  }
  if (!LinkDemoPackage(&temporaries).has_value()) return kExitFailed;
  // The demo package has no neural model and the build no word segmenters:
  // the engine's log lines about them would bury the texts.
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
  platform::dispatch::DrainMainQueue();  // this thread is the main thread

  const int exitCode = file.has_value() ? RunFile(*options, *file, &output) : RunDemo(*options);
  temporaries.RemoveAll();
  return exitCode;
}
