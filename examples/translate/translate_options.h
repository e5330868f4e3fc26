// The command line of lingoweave-translate: options and the text to
// translate.
#ifndef EXAMPLES_TRANSLATE_TRANSLATE_OPTIONS_H_
#define EXAMPLES_TRANSLATE_TRANSLATE_OPTIONS_H_

#include <string>
#include <vector>

#include "absl/status/statusor.h"

namespace lingoweave::examples {

struct TranslateOptions {
  std::string from;
  std::string to;
  std::string packages;  // empty: the demo package root
  std::string install;   // a zipped package to unpack first
  bool lexicon = false;
  bool info = false;
  bool show_path = false;
  bool verbose = false;
  bool progress = false;
  bool help = false;
  // Joined with blanks into one text; none: standard input, line by line
  // (with --info alone: nothing to translate).
  std::vector<std::string> text;
};

// Options take their value as the next argument or after "=" ("--from en",
// "--from=en"); "--" ends the options. INVALID_ARGUMENT, with a message
// naming the argument, for an unknown option, a missing or unexpected value,
// or a repeated option. --from and --to are required unless only --install
// or --help is given.
absl::StatusOr<TranslateOptions> ParseTranslateOptions(
    const std::vector<std::string>& args);

// Arguments that parse back to the same options.
std::vector<std::string> TranslateOptionsToArgs(const TranslateOptions& options);

extern const char kTranslateUsage[];

}  // namespace lingoweave::examples

#endif  // EXAMPLES_TRANSLATE_TRANSLATE_OPTIONS_H_
