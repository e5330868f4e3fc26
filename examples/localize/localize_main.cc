// lingoweave-localize: localises a small headless demo screen from English
// into German with the demo package, installed where a download would put
// it under a temporary data root, and prints each control's text before
// and after; with --verbose also which controls stay in English, and why.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/flags/flag.h"
#include "absl/log/globals.h"
#include "absl/strings/ascii.h"
#include "absl/time/time.h"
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

constexpr char kProgram[] = "lingoweave-localize";
constexpr char kUsage[] =
    "usage: lingoweave-localize [--verbose] [--help]\n"
    "Localises a small headless demo screen from English into German with\n"
    "the demo package and prints each control's text before and after.\n"
    "  --verbose  also say which controls the localiser leaves in English,\n"
    "             and why\n"
    "Exit codes: 0 localised; 2 usage error; 3 nothing could start (no demo\n"
    "package, no temporary directory), the translations did not finish or\n"
    "the output could not be written.\n";
// Exit codes, as the translator's.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;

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

}  // namespace

int main(int argc, char** argv) {
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return CloseOutput() ? kExitDone : kExitFailed;
    }
    if (arg == "--verbose") {
      verbose = true;
      continue;
    }
    std::cerr << kProgram << ": "
              << (arg.size() > 1 && arg[0] == '-' ? "unknown option '"
                                                  : "unexpected argument '")
              << arg << "'\n"
              << kUsage;
    return kExitUsage;
  }
  char pattern[] = "/tmp/lingoweave-localize-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::cerr << kProgram << ": cannot make a temporary directory: "
              << ErrnoText(errno) << "\n";
    return kExitFailed;
  }
  const std::string root = pattern;
  absl::SetFlag(&FLAGS_data_root, root);
  // The demo package has no neural model and the build no word segmenters:
  // the engine's log lines about them would bury the screen's texts.
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);

  // Where a download of German installs its package.
  const std::string package = VNRTranslateModelLoader::modelDictionaryURLForLanguage(
      VNRTranslateLanguageGerman, VNRContext::defaultContext());
  std::error_code error;
  fs::create_directories(package, error);
  fs::copy(LW_DEMO_PACKAGE_DIR, package, fs::copy_options::recursive, error);
  if (error) {
    std::cerr << kProgram << ": cannot install the demo package "
              << LW_DEMO_PACKAGE_DIR << ": " << error.message() << "\n";
    fs::remove_all(root, error);
    return kExitFailed;
  }

  platform::dispatch::DrainMainQueue();  // this thread is the main thread
  DemoScreen screen;
  screen.Print("Before (English):");
  FlushOutput();
  const auto localiser = Lingoweave::shared();
  const LocalizationOptions options = LocalizationOptions::all;
  localiser->setViewControllerToLocalize(screen.controller)
      ->localizeInterface(VNRTranslateLanguageEnglish, VNRTranslateLanguageGerman, options);
  // The walk has counted every text it asked to translate.
  auto finished = std::make_shared<bool>(false);
  localiser->writeBackGroup().Notify(platform::dispatch::MainQueue(),
                                     [finished] { *finished = true; });
  platform::dispatch::RunMainQueueUntil([finished] { return *finished; }, absl::Seconds(120));
  platform::dispatch::DrainMainQueue();
  screen.Print("After (German):");
  if (verbose) screen.PrintLeftUntranslated(options);

  localiser->setViewControllerToLocalize(nullptr);
  fs::remove_all(root, error);
  const bool written = CloseOutput();
  if (!*finished) {
    std::cerr << kProgram << ": the translations did not finish\n";
    return kExitFailed;
  }
  return written ? kExitDone : kExitFailed;
}
