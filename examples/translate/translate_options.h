// The command line of lingoweave-translate: options and the text to
// translate.
#ifndef EXAMPLES_TRANSLATE_TRANSLATE_OPTIONS_H_
#define EXAMPLES_TRANSLATE_TRANSLATE_OPTIONS_H_

#include <string>
#include <vector>

#include "absl/status/statusor.h"

namespace lingoweave::examples {

// Exit codes, as --help and the README give them.
enum ExitCode {
  kExitTranslated = 0,  // every line translated
  kExitCopied = 1,      // some word, sentence or line copied through, or
                        // something of a line's source not kept
  kExitUsage = 2,       // the command line is wrong
  kExitFailed = 3,      // nothing could start, or the output failed
};

enum class ProgressMode { kAuto, kOn, kOff };

struct TranslateOptions {
  std::string from;
  std::string to;
  std::string packages;  // empty: the demo package root
  std::string install;   // a zipped package to unpack first
  bool lexicon = false;
  bool info = false;
  bool show_path = false;
  bool verbose = false;
  bool quiet = false;  // no report of what was copied through
  ProgressMode progress = ProgressMode::kAuto;
  bool help = false;
  bool version = false;
  // Joined with blanks into one text; none: standard input, line by line
  // (with --info alone: nothing to translate).
  std::vector<std::string> text;
};

// Options take their value as the next argument or after "=" ("--from en",
// "--from=en"); "--" ends the options. INVALID_ARGUMENT, with a message
// naming the argument, for an unknown option, a missing or unexpected value,
// or a repeated option. --from and --to are required unless --help or
// --version is given, or --install or --info without text; --progress and --no-progress exclude
// each other.
absl::StatusOr<TranslateOptions> ParseTranslateOptions(
    const std::vector<std::string>& args);

// Arguments that parse back to the same options.
std::vector<std::string> TranslateOptionsToArgs(const TranslateOptions& options);

extern const char kTranslateUsage[];

}  // namespace lingoweave::examples

#endif  // EXAMPLES_TRANSLATE_TRANSLATE_OPTIONS_H_
