// Writes the rules of ICU's own transforms as rule-set files:
//   export_icu_rules OUT_DIR NAME=ICU-ID...
// Each file holds the transform's rules, one per line.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "unicode/translit.h"
#include "unicode/unistr.h"
#include "unicode/utypes.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR NAME=ICU-ID...\n", argv[0]);
    return 2;
  }
  const std::string out_dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "bad argument %s\n", arg.c_str());
      return 2;
    }
    const std::string name = arg.substr(0, eq);
    const std::string id = arg.substr(eq + 1);
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse_error;
    std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, parse_error,
            status));
    if (U_FAILURE(status)) {
      std::fprintf(stderr, "cannot open %s: %s\n", id.c_str(),
                   u_errorName(status));
      return 1;
    }
    icu::UnicodeString rules;
    transliterator->toRules(rules, /*escapeUnprintable=*/true);
    std::string utf8;
    rules.toUTF8String(utf8);
    std::ofstream out(out_dir + "/" + name + ".txt", std::ios::binary);
    out << "# " << name << ": the rules of ICU's " << id << "\n" << utf8;
    if (utf8.empty() || utf8.back() != '\n') out << '\n';
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
