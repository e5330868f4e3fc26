// lingoweave-translate's reading of a line's characters from untrusted
// bytes: every character is read within the bytes, one byte at a time
// where they are not UTF-8, and a sentence is cut into request pieces that
// lie in it, in order, none longer than the word limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "examples/translate/line_translator.h"
#include "util/utf8/internal/unilib.h"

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
  return 0;
}
