#include "examples/translate/translate_options.h"

#include <map>
#include <set>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/strings/strip.h"

namespace lingoweave::examples {

const char kTranslateUsage[] =
    "usage: lingoweave-translate --from CODE --to CODE [options] [TEXT...]\n"
    "Translates TEXT, or each line of standard input as it arrives, offline\n"
    "with the language-pair packages of a package root. CODE is a language\n"
    "code such as en, de, fr or zh-TW, in any letter case. Nothing is\n"
    "lost: a word, sentence or line that cannot be translated is copied\n"
    "through unchanged and reported on standard error; numbers with the\n"
    "unit symbols after them (3 m, 2,5 kg, 120 km/h), web and e-mail\n"
    "addresses are kept as they are. A translation that does not keep\n"
    "something of its line (a kept token, a number, the kind of sentence)\n"
    "is written and reported too.\n"
    "  --packages DIR  package root holding dict.<l1>_<l2>_25/ directories\n"
    "                  (default: the demo package the build makes)\n"
    "  --install ZIP   install a zipped package directory into the package\n"
    "                  root first; a package it replaces is kept unless the\n"
    "                  new one unpacks and loads whole\n"
    "  --info          describe the installed packages (with --from and --to:\n"
    "                  the packages of that pair)\n"
    "  --lexicon       list the senses of a one-word text by part of speech\n"
    "  --show-path     say which path translated each line\n"
    "  --progress      show progress on standard error\n"
    "  --no-progress   never show progress (default: shown only when standard\n"
    "                  error is a terminal and input and output are not)\n"
    "  --quiet         do not report what was copied through or not kept\n"
    "  --verbose       write the engine's log lines to standard error\n"
    "  --version       print the program's version and the package variant\n"
    "                  it reads\n"
    "  --              end of the options: every argument after it is text,\n"
    "                  also one that begins with '-' (-- \"-2 dB is quiet.\")\n"
    "Exit codes: 0 every line translated; 1 something copied through or not\n"
    "kept; 2 usage error; 3 nothing could start (no package for the pair,\n"
    "damaged package, failed install, unreadable input) or the output failed.\n";

namespace {

// "-x", "--name" or "--two-words": what a mistyped option looks like, as
// opposed to a text such as "-2 dB" or "- item".
bool LooksLikeOptionName(absl::string_view arg) {
  absl::string_view name = absl::StripPrefix(absl::StripPrefix(arg, "-"), "-");
  if (name.empty() || !absl::ascii_isalpha(name[0])) return false;
  for (char c : name) {
    if (!absl::ascii_isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace

absl::StatusOr<TranslateOptions> ParseTranslateOptions(
    const std::vector<std::string>& args) {
  TranslateOptions options;
  const std::map<std::string, std::string*> valued = {
      {"--from", &options.from},
      {"--to", &options.to},
      {"--packages", &options.packages},
      {"--install", &options.install}};
  const std::map<std::string, bool*> switches = {
      {"--lexicon", &options.lexicon},   {"--show-path", &options.show_path},
      {"--info", &options.info},
      {"--verbose", &options.verbose},   {"--quiet", &options.quiet},
      {"--help", &options.help},         {"-h", &options.help},
      {"--version", &options.version}};
  const std::map<std::string, ProgressMode> progress_modes = {
      {"--progress", ProgressMode::kOn}, {"--no-progress", ProgressMode::kOff}};
  std::set<std::string> seen;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      options.text.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (!seen.insert(name).second) {
      return absl::InvalidArgumentError(
          absl::StrCat("option '", name, "' given twice"));
    }
    if (auto it = valued.find(name); it != valued.end()) {
      if (equals != std::string::npos) {
        *it->second = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        *it->second = args[++i];
      } else {
        return absl::InvalidArgumentError(
            absl::StrCat("option '", name, "' needs a value"));
      }
      if (it->second->empty()) {
        return absl::InvalidArgumentError(
            absl::StrCat("option '", name, "' needs a value"));
      }
    } else if (switches.count(name) || progress_modes.count(name)) {
      if (equals != std::string::npos) {
        return absl::InvalidArgumentError(
            absl::StrCat("option '", name, "' takes no value"));
      }
      if (auto mode = progress_modes.find(name); mode != progress_modes.end()) {
        if (options.progress != ProgressMode::kAuto) {
          return absl::InvalidArgumentError(
              "--progress and --no-progress exclude each other");
        }
        options.progress = mode->second;
      } else {
        *switches.at(name) = true;
      }
    } else {
      // A text that begins with '-' ("-2 dB ...") reads as an option; when
      // the argument is no option's shape, the message says how to give it.
      return absl::InvalidArgumentError(absl::StrCat(
          "unknown option '", name, "'",
          LooksLikeOptionName(name)
              ? ""
              : " (a text that begins with '-' goes after --)"));
    }
  }
  if (options.help || options.version) return options;
  const bool nothing_to_translate = (!options.install.empty() || options.info) &&
                                    options.from.empty() && options.to.empty() &&
                                    options.text.empty();
  if (nothing_to_translate) return options;
  if (options.from.empty() || options.to.empty()) {
    return absl::InvalidArgumentError("--from and --to are required");
  }
  return options;
}

std::vector<std::string> TranslateOptionsToArgs(
    const TranslateOptions& options) {
  std::vector<std::string> args;
  for (const auto& [name, value] :
       {std::pair<const char*, const std::string*>{"--from", &options.from},
        {"--to", &options.to},
        {"--packages", &options.packages},
        {"--install", &options.install}}) {
    if (!value->empty()) args.push_back(absl::StrCat(name, "=", *value));
  }
  for (const auto& [name, on] :
       {std::pair<const char*, bool>{"--lexicon", options.lexicon},
        {"--info", options.info},
        {"--show-path", options.show_path},
        {"--verbose", options.verbose},
        {"--quiet", options.quiet},
        {"--progress", options.progress == ProgressMode::kOn},
        {"--no-progress", options.progress == ProgressMode::kOff},
        {"--help", options.help},
        {"--version", options.version}}) {
    if (on) args.push_back(name);
  }
  if (!options.text.empty()) {
    args.push_back("--");
    args.insert(args.end(), options.text.begin(), options.text.end());
  }
  return args;
}

}  // namespace lingoweave::examples
