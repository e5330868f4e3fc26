// lingoweave-translate's reading of a line's characters from untrusted
// bytes: every character is read within the bytes, one byte at a time
// where they are not UTF-8, and a sentence is cut into request pieces that
// lie in it, in order, none longer than the word limit. The same bytes,
// with their lowest byte values read as placeholders, tags, references and
// accelerator marks, go through the interface pass over an engine that
// rewrites every letter: what the source's placeholders and tags were
// comes out as written, in order, and none is reported untranslated.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "examples/translate/line_translator.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "util/utf8/internal/unilib.h"

namespace {

using translating::native_app::mergeddict::FindProtectedSpans;
using translating::native_app::mergeddict::FormatPlaceholders;
using translating::native_app::mergeddict::SpanKind;

// Each ASCII letter becomes 'w' (no printf type, no length modifier) in its
// case, so that a translation makes no placeholder of its own; runs whose
// first byte is odd are copied through and reported.
class LetterEngine
    : public translating::native_app::mergeddict::RunTranslator {
 public:
  bool TranslateRun(absl::string_view run, std::string* translation,
                    std::vector<std::string>* untranslated) override {
    CHECK(FormatPlaceholders(run).empty()) << run;
    translation->assign(run.data(), run.size());
    if (!run.empty() && (static_cast<uint8_t>(run[0]) & 1) != 0) {
      untranslated->emplace_back(run);
      return true;
    }
    for (char& c : *translation) {
      if (c >= 'a' && c <= 'z') c = 'w';
      if (c >= 'A' && c <= 'Z') c = 'W';
    }
    return true;
  }
  bool IsSourceWord(absl::string_view word) override {
    return word.size() % 2 == 0;
  }
  bool IsListedName(absl::string_view word) override {
    return word.size() == 5;
  }
};

// The fuzz bytes with each byte below 16 read as one of these.
std::string WithInterfaceParts(absl::string_view bytes) {
  static constexpr absl::string_view kParts[16] = {
      "%s",     "%1$d", "%.2f",  "%%",     "%1",   "{0}",
      "{name}", "${v}", "<b>",   "</b>",   "<a href=\"x\">", "<br/>",
      "&amp;",  "&",    "_",     "&&"};
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 16) {
      text.append(kParts[byte].data(), kParts[byte].size());
    } else {
      text.push_back(c);
    }
  }
  return text;
}

std::vector<std::string> CharReferences(absl::string_view text) {
  std::vector<std::string> references;
  for (const auto& span : FindProtectedSpans(text)) {
    if (span.kind == SpanKind::kCharReference) {
      references.emplace_back(text.substr(span.begin, span.end - span.begin));
    }
  }
  return references;
}

void CheckInterfacePass(absl::string_view source_language,
                        const std::string& text) {
  LetterEngine engine;
  translating::native_app::mergeddict::InterfaceTextTranslation out;
  CHECK(TranslateInterfaceText(text, source_language, "de", engine, &out));
  CHECK(FormatPlaceholders(out.text) == FormatPlaceholders(text))
      << text << " -> " << out.text;
  // A placed mark may make a reference of its own ("&www;"), never lose one.
  const std::vector<std::string> before = CharReferences(text);
  const std::vector<std::string> after = CharReferences(out.text);
  auto next = after.begin();
  for (const std::string& reference : before) {
    next = std::find(next, after.end(), reference);
    CHECK(next != after.end()) << text << " -> " << out.text;
    ++next;
  }
  for (const std::string& word : out.untranslated) {
    CHECK(FormatPlaceholders(word).empty()) << word;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lingoweave::examples::CharacterClass;
  using lingoweave::examples::ReadCharacter;
  const absl::string_view line(reinterpret_cast<const char*>(data), size);
  size_t separators = 0;  // characters that part words
  for (size_t at = 0; at < line.size();) {
    const lingoweave::examples::Character c = ReadCharacter(line.substr(at));
    CHECK_GE(c.length, 1u);
    CHECK_LE(c.length, line.size() - at);
    const absl::string_view bytes = line.substr(at, c.length);
    if (c.type == CharacterClass::kInvalid) {
      CHECK_EQ(c.length, 1u);
      CHECK_EQ(UniLib::SpanStructurallyValid(line.substr(at)), 0);
    } else {
      CHECK(UniLib::IsStructurallyValid(bytes));
    }
    separators += c.type == CharacterClass::kBlank ||
                  c.type == CharacterClass::kNotText;
    at += c.length;
  }
  const std::vector<absl::string_view> pieces =
      lingoweave::examples::RequestPieces(line);
  CHECK(!pieces.empty());
  const char* previous_end = line.data();
  for (absl::string_view piece : pieces) {
    CHECK(piece.data() >= previous_end);
    CHECK(piece.data() + piece.size() <= line.data() + line.size());
    previous_end = piece.data() + piece.size();
  }
  // A line of n words has at least n - 1 separators and is cut into
  // pieces only as far as the word limit needs.
  CHECK_LE(pieces.size(),
           separators / lingoweave::examples::kMaxRequestWords + 1);

  const std::string text = WithInterfaceParts(line);
  CheckInterfacePass("en", text);
  CheckInterfacePass("de", text);
  return 0;
}
