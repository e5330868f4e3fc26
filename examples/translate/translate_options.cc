#include "examples/translate/translate_options.h"

#include <map>
#include <set>

#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"

namespace lingoweave::examples {

const char kTranslateUsage[] =
    "usage: lingoweave-translate --from CODE --to CODE [options] [TEXT...]\n"
    "Translates TEXT, or each line of standard input, offline with the\n"
    "language-pair packages of a package root.\n"
    "  --packages DIR  package root holding dict.<l1>_<l2>_25/ directories\n"
    "                  (default: the demo package the build makes)\n"
    "  --install ZIP   unpack a zipped package into the package root first\n"
    "  --lexicon       list the senses of a one-word text by part of speech\n"
    "  --info          print a summary of each loaded package direction\n"
    "  --show-path     say which path translated each line\n"
    "  --progress      show progress on standard error\n"
    "  --verbose       write the engine's log lines to standard error\n";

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
      {"--verbose", &options.verbose},   {"--progress", &options.progress},
      {"--help", &options.help},         {"-h", &options.help}};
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
    } else if (auto it = switches.find(name); it != switches.end()) {
      if (equals != std::string::npos) {
        return absl::InvalidArgumentError(
            absl::StrCat("option '", name, "' takes no value"));
      }
      *it->second = true;
    } else {
      return absl::InvalidArgumentError(
          absl::StrCat("unknown option '", name, "'"));
    }
  }
  if (options.help) return options;
  const bool install_only = !options.install.empty() && options.from.empty() &&
                            options.to.empty() && options.text.empty();
  if (install_only) return options;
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
        {"--progress", options.progress},
        {"--help", options.help}}) {
    if (on) args.push_back(name);
  }
  if (!options.text.empty()) {
    args.push_back("--");
    args.insert(args.end(), options.text.begin(), options.text.end());
  }
  return args;
}

}  // namespace lingoweave::examples
