// lingoweave-translate's reading of a line's characters from untrusted
// bytes: every character is read within the bytes, one byte at a time
// where they are not UTF-8, and a sentence is cut into request pieces that
// lie in it, in order, none longer than the word limit. The same bytes,
// with their lowest byte values read as placeholders (printf, strftime,
// Python's, Qt's, braces, shell variables), tags, references, accelerator
// marks, URLs, e-mail addresses, identifiers, tabs and line breaks, go
// through the interface pass over an engine that rewrites every letter,
// as a translator's line and as an interface string: what the source's
// placeholders and tags were comes out as written, in order, so does each
// URL, address, identifier and word glued to a placeholder, and none is
// reported untranslated. The kept tokens behind their stand-ins come back
// byte for byte from a translation that moves them and rewrites every
// letter around them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_join.h"
#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/linetranslator.h"
#include "util/utf8/internal/unilib.h"

namespace {

using translating::native_app::mergeddict::FindProtectedSpans;
using translating::native_app::mergeddict::FormatPlaceholders;
using translating::native_app::mergeddict::InterfaceTextOptions;
using translating::native_app::mergeddict::SpanKind;

// Each ASCII letter becomes 'y' in its case (no printf type, no length
// modifier, and no run of them spells "www.", which would make a web
// address of "obj.m%14" and an escape of its "%14"), so that a translation
// makes no placeholder of its own; runs whose first byte is odd are copied
// through and reported.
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
      if (c >= 'a' && c <= 'z') c = 'y';
      if (c >= 'A' && c <= 'Z') c = 'Y';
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

// The fuzz bytes with each byte below 32 read as one of these.
std::string WithInterfaceParts(absl::string_view bytes) {
  static constexpr absl::string_view kParts[32] = {
      "%s",        "%1$d",    "%.2f",         "%%",
      "%1",        "{0}",     "{name}",       "${v}",
      "<b>",       "</b>",    "<a href=\"x\">", "<br/>",
      "&amp;",     "&",       "_",            "&&",
      "%H",        "%-d",     "%Ey",          "$HOME",
      "%(name)s",  "https://example.com/?a=1&b=2",
      "x_y@z.org", "My_Documents",
      "v2",        "%m",      "\t",           "\n",
      "%S",        "{{ total }}", "Johnson&Johnson", "%<PRIu64>"};
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 32) {
      text.append(kParts[byte].data(), kParts[byte].size());
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// The text kept as written: URLs, addresses, identifiers, words holding
// digits and words glued to a placeholder.
std::vector<std::string> KeptText(absl::string_view text,
                                  const InterfaceTextOptions& options) {
  std::vector<std::string> kept;
  for (const auto& span : FindProtectedSpans(text, options)) {
    if (span.kind == SpanKind::kKeptText) {
      kept.emplace_back(text.substr(span.begin, span.end - span.begin));
    }
  }
  return kept;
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

void CheckInterfacePass(absl::string_view source_language, const std::string& text,
                        bool interface_string) {
  InterfaceTextOptions options;
  options.interface_string = interface_string;
  LetterEngine engine;
  translating::native_app::mergeddict::InterfaceTextTranslation out;
  CHECK(TranslateInterfaceText(text, source_language, "de", engine, &out, options));
  CHECK(FormatPlaceholders(out.text, options) == FormatPlaceholders(text, options))
      << text << " -> " << out.text << ": "
      << absl::StrJoin(FormatPlaceholders(text, options), " ") << " -> "
      << absl::StrJoin(FormatPlaceholders(out.text, options), " ");
  // A placed mark may make a reference of its own ("&www;"), never lose one;
  // kept text comes out as written, in order (a mark may stand before it).
  const auto in_order = [&](const std::vector<std::string>& before) {
    size_t from = 0;
    for (const std::string& written : before) {
      const size_t found = out.text.find(written, from);
      CHECK(found != std::string::npos) << written << ": " << text << " -> " << out.text;
      from = found + written.size();
    }
  };
  in_order(CharReferences(text));
  in_order(KeptText(text, options));
  for (const std::string& word : out.untranslated) {
    CHECK(FormatPlaceholders(word, options).empty()) << word;
  }
}

// The text behind its stand-ins: the stand-ins hide every kept token and
// nothing else, and a translation that rewrites each letter and puts the
// stand-ins in reverse order gets each token back as written.
void CheckStandIns(const std::string& text, bool interface_string) {
  InterfaceTextOptions options;
  options.interface_string = interface_string;
  const translating::native_app::mergeddict::KeptStandIns hidden =
      translating::native_app::mergeddict::KeptStandIns::Of(text, options);
  CHECK(hidden.Restore(hidden.text()) == text) << text;
  if (hidden.size() == 0) {
    CHECK(hidden.text() == text);
    return;
  }
  std::vector<std::string> stand_ins;
  std::string letters;  // the hidden text without its stand-ins, rewritten
  for (size_t at = 0; at < hidden.text().size();) {
    // Three bytes of the basic plane's private use, four of the others'.
    size_t length = 0;
    for (const size_t bytes : {3, 4}) {
      if (at + bytes <= hidden.text().size() &&
          hidden.IsStandIn(hidden.text().substr(at, bytes))) {
        length = bytes;
      }
    }
    if (length > 0) {
      stand_ins.push_back(hidden.text().substr(at, length));
      at += length;
      continue;
    }
    char c = hidden.text()[at++];
    if (c >= 'a' && c <= 'z') c = 'w';
    letters.push_back(c);
  }
  CHECK_EQ(stand_ins.size(), hidden.size()) << text;
  std::string translation = letters;
  for (auto it = stand_ins.rbegin(); it != stand_ins.rend(); ++it) {
    translation += " ";
    translation += *it;
  }
  const absl::optional<std::string> restored = hidden.Restore(translation);
  CHECK(restored.has_value()) << text;
  size_t from = letters.size();
  for (size_t k = hidden.size(); k-- > 0;) {
    const size_t found = restored->find(hidden.tokens()[k], from);
    CHECK(found != std::string::npos) << hidden.tokens()[k] << ": " << text;
    from = found + hidden.tokens()[k].size();
  }
  // A stand-in lost or doubled gives no translation.
  CHECK(!hidden.Restore(letters).has_value()) << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using translating::native_app::mergeddict::CharacterClass;
  using translating::native_app::mergeddict::ReadCharacter;
  const absl::string_view line(reinterpret_cast<const char*>(data), size);
  size_t separators = 0;  // characters that part words
  for (size_t at = 0; at < line.size();) {
    const translating::native_app::mergeddict::Character c = ReadCharacter(line.substr(at));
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
      translating::native_app::mergeddict::RequestPieces(line);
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
           separators / translating::native_app::mergeddict::kMaxRequestWords + 1);

  const std::string text = WithInterfaceParts(line);
  for (const bool interface_string : {false, true}) {
    CheckInterfacePass("en", text, interface_string);
    CheckInterfacePass("de", text, interface_string);
    CheckStandIns(text, interface_string);
  }
  return 0;
}
