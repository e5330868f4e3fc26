#include "strings/cord_util.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "strings/bytestream.h"
#include "strings/cord_byte_sink.h"
#include "strings/cord_reader.h"

namespace {

using VANTRx_strings::ByteSink;
using VANTRx_strings::ByteSource;

// Upper or lower case, chunk by chunk: chunks without a byte to change are
// passed on by the reader, which shares them when large enough.
absl::Cord CordCaseHelper(const absl::Cord& c,
                          bool (*needs_change)(unsigned char),
                          char (*convert)(unsigned char)) {
  absl::Cord result;
  VANTRx_CordByteSink sink(&result);
  VANTRx_CordReader reader(c);
  while (true) {
    const absl::string_view chunk = reader.Peek();
    if (chunk.empty()) break;
    const bool unchanged = std::none_of(chunk.begin(), chunk.end(), [&](char ch) {
      return needs_change(static_cast<unsigned char>(ch));
    });
    if (unchanged) {
      reader.CopyTo(&sink, chunk.size());
      continue;
    }
    std::string converted(chunk);
    for (char& ch : converted) {
      if (needs_change(static_cast<unsigned char>(ch))) {
        ch = convert(static_cast<unsigned char>(ch));
      }
    }
    result.Append(VANTRx_CordFromStringDestructive(&converted));
    reader.Skip(chunk.size());
  }
  return result;
}

bool IsLower(unsigned char c) { return absl::ascii_islower(c); }
bool IsUpper(unsigned char c) { return absl::ascii_isupper(c); }
char ToUpper(unsigned char c) { return absl::ascii_toupper(c); }
char ToLower(unsigned char c) { return absl::ascii_tolower(c); }

void BytesCEscape(ByteSource* source, ByteSink* sink) {
  while (true) {
    const absl::string_view chunk = source->Peek();
    if (chunk.empty()) break;
    const std::string escaped = absl::CEscape(chunk);
    sink->Append(escaped.data(), escaped.size());
    source->Skip(chunk.size());
  }
}

bool EndsInHexDigit(absl::string_view chunk) {
  return absl::ascii_isxdigit(static_cast<unsigned char>(chunk.back()));
}

// Escapes that may go on in the next chunk wait in `pending` until they can
// be read whole.
bool BytesCUnescape(ByteSource* source, ByteSink* sink) {
  std::string pending;
  std::string scratch;
  auto try_pending = [&] {
    if (absl::CUnescape(pending, &scratch)) {
      sink->Append(scratch.data(), scratch.size());
      pending.clear();
    }
  };
  while (true) {
    const absl::string_view chunk = source->Peek();
    if (chunk.empty()) break;
    const bool more_follow = chunk.size() < source->Available();
    if (!pending.empty()) {
      pending.append(chunk.data(), chunk.size());
      if (!more_follow || !EndsInHexDigit(chunk)) try_pending();
      source->Skip(chunk.size());
      continue;
    }
    if (more_follow && EndsInHexDigit(chunk)) {
      pending.append(chunk.data(), chunk.size());
      source->Skip(chunk.size());
      continue;
    }
    if (!absl::CUnescape(chunk, &scratch)) {
      pending.append(chunk.data(), chunk.size());
      source->Skip(chunk.size());
      continue;
    }
    if (scratch == chunk) {
      source->CopyTo(sink, chunk.size());
    } else {
      sink->Append(scratch.data(), scratch.size());
      source->Skip(chunk.size());
    }
  }
  return pending.empty();
}

void BytesToHex(ByteSource* source, ByteSink* sink) {
  while (true) {
    const absl::string_view chunk = source->Peek();
    if (chunk.empty()) break;
    const std::string hex = absl::BytesToHexString(chunk);
    sink->Append(hex.data(), hex.size());
    source->Skip(chunk.size());
  }
}

}  // namespace

absl::Cord VANTRx_UpperCord(const absl::Cord& c) {
  return CordCaseHelper(c, IsLower, ToUpper);
}

absl::Cord VANTRx_LowerCord(const absl::Cord& c) {
  return CordCaseHelper(c, IsUpper, ToLower);
}

absl::Cord VANTRx_CordCEscape(const absl::Cord& c) {
  absl::Cord result;
  VANTRx_CordByteSink sink(&result);
  VANTRx_CordReader reader(c);
  BytesCEscape(&reader, &sink);
  return result;
}

std::string VANTRx_CordCEscapeString(const absl::Cord& c) {
  std::string result;
  result.reserve(2 * c.size());
  {
    VANTRx_strings::StringByteSink sink(&result);
    VANTRx_CordReader reader(c);
    BytesCEscape(&reader, &sink);
  }
  return result;
}

bool VANTRx_CordCUnescape(const absl::Cord& src, absl::Cord* dest) {
  // `dest` may be `src`: read from a copy that shares its memory.
  const absl::Cord source = src;
  dest->Clear();
  VANTRx_CordByteSink sink(dest);
  VANTRx_CordReader reader(source);
  return BytesCUnescape(&reader, &sink);
}

bool VANTRx_CordCUnescapeString(const absl::Cord& src, std::string* dest) {
  dest->clear();
  dest->reserve(2 * src.size());
  VANTRx_strings::StringByteSink sink(dest);
  VANTRx_CordReader reader(src);
  return BytesCUnescape(&reader, &sink);
}

absl::Cord VANTRx_CordToHex(const absl::Cord& c) {
  absl::Cord result;
  VANTRx_CordByteSink sink(&result);
  VANTRx_CordReader reader(c);
  BytesToHex(&reader, &sink);
  return result;
}

std::string VANTRx_CordToHexString(const absl::Cord& c) {
  std::string result;
  result.reserve(2 * c.size());
  {
    VANTRx_strings::StringByteSink sink(&result);
    VANTRx_CordReader reader(c);
    BytesToHex(&reader, &sink);
  }
  return result;
}

absl::Cord VANTRx_TruncateIfLong(const absl::Cord& c, size_t max_len) {
  if (c.size() <= max_len) return c;
  absl::Cord result = c.Subcord(0, max_len);
  result.Append(absl::StrCat("...(length ", c.size(), ")"));
  return result;
}

absl::Cord VANTRx_CordFromStringDestructive(std::string* s) {
  // Up to 15 bytes fit in the cord's inline storage.
  if (s->size() <= 15) {
    absl::Cord result(*s);
    s->clear();
    return result;
  }
  auto owned = std::make_unique<std::string>(std::move(*s));
  s->clear();
  const absl::string_view data(*owned);
  return absl::MakeCordFromExternal(
      data, [owned = std::move(owned)](absl::string_view) {});
}

int VANTRx_CordFind(const absl::Cord& c, char ch) {
  size_t offset = 0;
  for (absl::string_view chunk : c.Chunks()) {
    const void* hit = std::memchr(chunk.data(), ch, chunk.size());
    if (hit != nullptr) {
      return static_cast<int>(offset + (static_cast<const char*>(hit) - chunk.data()));
    }
    offset += chunk.size();
  }
  return -1;
}

absl::Cord::CharIterator VANTRx_CordFind(const absl::Cord& c,
                                         absl::string_view needle) {
  absl::Cord::CharIterator it = c.char_begin();
  if (needle.empty()) return it;
  // Matches begun in earlier chunks: where they start and what is still to
  // be matched, in order of their start.
  struct Partial {
    absl::Cord::CharIterator start;
    absl::string_view rest;
  };
  std::vector<Partial> partials;
  const absl::Cord::CharIterator end = c.char_end();
  while (it != end) {
    const absl::string_view chunk = absl::Cord::ChunkRemaining(it);
    std::vector<Partial> survivors;
    for (const Partial& partial : partials) {
      if (partial.rest.size() > chunk.size()) {
        if (absl::StartsWith(partial.rest, chunk)) {
          survivors.push_back(
              {partial.start, partial.rest.substr(chunk.size())});
        }
      } else if (absl::StartsWith(chunk, partial.rest)) {
        return partial.start;
      }
    }
    partials = std::move(survivors);
    const size_t hit = chunk.find(needle);
    if (hit != absl::string_view::npos) {
      absl::Cord::Advance(&it, hit);
      return it;
    }
    for (size_t i = std::min(needle.size() - 1, chunk.size()); i >= 1; --i) {
      if (absl::EndsWith(chunk, needle.substr(0, i))) {
        absl::Cord::CharIterator start = it;
        absl::Cord::Advance(&start, chunk.size() - i);
        partials.push_back({start, needle.substr(i)});
      }
    }
    absl::Cord::Advance(&it, chunk.size());
  }
  return it;
}

bool VANTRx_CordEquals(const absl::Cord& c, absl::string_view s) {
  return c.size() == s.size() && c == s;
}

int VANTRx_CordCompare(const absl::Cord& c, absl::string_view s) {
  const int order = c.Compare(s);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void VANTRx_CordResize(absl::Cord* c, size_t new_size, char fill) {
  if (new_size < c->size()) {
    c->RemoveSuffix(c->size() - new_size);
  } else if (new_size > c->size()) {
    c->Append(std::string(new_size - c->size(), fill));
  }
}

void VANTRx_CordSetByte(absl::Cord* c, size_t pos, char value) {
  CHECK_LT(pos, c->size());
  absl::Cord rebuilt = c->Subcord(0, pos);
  rebuilt.Append(absl::string_view(&value, 1));
  rebuilt.Append(c->Subcord(pos + 1, c->size() - pos - 1));
  *c = std::move(rebuilt);
}

absl::Cord VANTRx_CordPrefixSuccessor(const absl::Cord& c) {
  // The last byte that is not 0xFF, and its offset.
  size_t offset = 0;
  size_t last = 0;
  unsigned char last_byte = 0;
  bool found = false;
  for (absl::string_view chunk : c.Chunks()) {
    for (size_t i = chunk.size(); i > 0; --i) {
      const unsigned char b = static_cast<unsigned char>(chunk[i - 1]);
      if (b != 0xFF) {
        last = offset + i - 1;
        last_byte = b;
        found = true;
        break;
      }
    }
    offset += chunk.size();
  }
  if (!found) return absl::Cord();
  absl::Cord result = c.Subcord(0, last);
  const char next = static_cast<char>(last_byte + 1);
  result.Append(absl::string_view(&next, 1));
  return result;
}

absl::Cord VANTRx_CordImmediateSuccessor(const absl::Cord& c) {
  absl::Cord result = c;
  result.Append(absl::string_view("\0", 1));
  return result;
}
