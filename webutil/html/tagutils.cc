#include "webutil/html/tagutils.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "base/arena.h"
#include "strings/string_view_utils.h"
#include "webutil/html/escape.h"

namespace {

// The heap allocation whose Gladiator is being constructed, and whether the
// one being deleted was on the heap (set by its destructor, read by
// operator delete right after).
thread_local void* g_gladiator_allocation = nullptr;
thread_local bool g_deleting_heap_gladiator = false;

}  // namespace

Gladiator::Gladiator() : on_heap_(this == g_gladiator_allocation) {
  g_gladiator_allocation = nullptr;
}

Gladiator::~Gladiator() { g_deleting_heap_gladiator = on_heap_; }

void Gladiator::UnusedKeyMethod() {}

void* Gladiator::operator new(size_t size) {
  g_gladiator_allocation = ::operator new(size);
  return g_gladiator_allocation;
}

void Gladiator::operator delete(void* memory) {
  if (g_deleting_heap_gladiator) ::operator delete(memory);
  g_deleting_heap_gladiator = false;
}

namespace {

constexpr size_t kArenaBlockSize = 256;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}
bool IsTagStart(char c) {
  return c == '!' || c == '/' || c == '?' ||
         absl::ascii_isalpha(static_cast<unsigned char>(c));
}
bool IsTagNameChar(char c) {
  return c != '\0' && !IsSpace(c) && c != '/' && c != '>';
}
bool IsAttrNameChar(char c) { return !IsSpace(c) && c != '=' && c != '>'; }
bool IsUnquotedValueChar(char c) { return !IsSpace(c) && c != '>'; }
bool IsSelfClosingContext(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"' ||
         c == '\'';
}

const char* SkipSpaces(const char* p, const char* end) {
  while (p < end && IsSpace(*p)) ++p;
  return p;
}

bool StartsTagEnd(const char* p, const char* end) {
  return p < end && (*p == '>' || (*p == '/' && p + 1 < end && p[1] == '>'));
}

// The end of the attribute list at p (after its ">" or "/>"), or null when
// end comes first.
const char* SkipAttributes(const char* p, const char* end) {
  for (;;) {
    if (p >= end) return nullptr;
    if (*p == '/' && p + 1 < end && p[1] == '>') return p + 2;
    if (*p == '>') return p + 1;
    p = SkipSpaces(p, end);
    while (p < end && *p == '=') ++p;
    while (p < end && IsAttrNameChar(*p)) ++p;
    p = SkipSpaces(p, end);
    if (p >= end) return nullptr;
    if (*p != '=') continue;
    p = SkipSpaces(p + 1, end);
    if (p >= end) return nullptr;
    if (*p == '"' || *p == '\'') {
      const void* close = std::memchr(p + 1, *p, end - p - 1);
      if (close == nullptr) return nullptr;
      p = static_cast<const char*>(close) + 1;
    } else {
      while (p < end && IsUnquotedValueChar(*p)) ++p;
    }
  }
}

const char* FindText(const char* p, const char* end, absl::string_view what) {
  const absl::string_view hay(p, end - p);
  const size_t at = hay.find(what);
  return at == absl::string_view::npos ? nullptr : p + at;
}

// The end of the comment whose body starts at p.
const char* ReadComment(const char* p, const char* end,
                        HtmlTag::PerDocState* state) {
  if (!state->unterminated_comment_seen) {
    const char* close = FindText(p, end, "-->");
    if (close != nullptr) return close + 3;
    state->unterminated_comment_seen = true;
  }
  const void* gt = std::memchr(p, '>', end - p);
  return gt == nullptr ? nullptr : static_cast<const char*>(gt) + 1;
}

bool NameEquals(absl::string_view attr_name, const char* name, int len) {
  return len >= 0 && attr_name.size() == static_cast<size_t>(len) &&
         absl::EqualsIgnoreCase(attr_name, absl::string_view(name, len));
}

bool Contains(const char* begin, const char* end, const char* p) {
  return begin != nullptr && p >= begin && p <= end;
}

}  // namespace

const char* HtmlTagAttrValue::GetValueWithGivenTermination(bool nul_terminate,
                                                           int* len) const {
  if (!has_value()) {
    *len = 0;
    return nullptr;
  }
  const absl::string_view value = raw_value();
  const bool url = absl::EqualsIgnoreCase(name(), "src") ||
                   absl::EqualsIgnoreCase(name(), "href");
  const size_t special = value.find_first_of(url ? "&\t\n\r" : "&");
  if (special == absl::string_view::npos) {
    *len = value_len_;
    if (!nul_terminate) return value.data();
    char* copy = arena_->Alloc(value.size() + 1);
    std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    return copy;
  }
  std::string decoded = webutil::html::UnescapeAttribute(value.substr(special));
  if (url) {
    decoded.erase(std::remove_if(decoded.begin(), decoded.end(),
                                 [](char c) {
                                   return c == '\t' || c == '\n' || c == '\r';
                                 }),
                  decoded.end());
  }
  const size_t size = special + decoded.size();
  char* out = arena_->Alloc(size + 1);
  std::memcpy(out, value.data(), special);
  std::memcpy(out + special, decoded.data(), decoded.size());
  out[size] = '\0';
  *len = static_cast<int>(size);
  return out;
}

HtmlTag::HtmlTag() : arena_(new UnsafeArena(kArenaBlockSize)) {}

HtmlTag::~HtmlTag() = default;

const char* HtmlTag::ReadTag(const char* text, int len, bool copy) {
  PerDocState state;
  const char* name = nullptr;
  int name_len = 0;
  const char* end = ReadToEndOfTagInternal(text, len, &name, &name_len, &state);
  if (end == nullptr) return nullptr;
  ReadTagGivenEnd(text, static_cast<int>(end - text), name, name_len, copy);
  return end;
}

const char* HtmlTag::ReadTag(absl::string_view text, bool copy) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) {
    text = text.substr(0, INT32_MAX);
  }
  return ReadTag(text.data(), static_cast<int>(text.size()), copy);
}

const char* HtmlTag::ReadToEndOfTagInternal(const char* text, int len,
                                            const char** name, int* name_len,
                                            PerDocState* state) {
  if (text == nullptr || len < 3 || text[0] != '<') return nullptr;
  const char* const end = text + len;
  if (len >= 4 && std::memcmp(text, "<!--", 4) == 0) {
    if (name != nullptr && name_len != nullptr) {
      *name = text + 1;
      *name_len = 3;
    }
    return ReadComment(text + 4, end, state);
  }
  if (!IsTagStart(text[1])) return nullptr;
  const char* p = text + 2;
  while (p < end && IsTagNameChar(*p)) ++p;
  if (p == end) return nullptr;
  if (name != nullptr && name_len != nullptr) {
    *name = text + 1;
    *name_len = static_cast<int>(p - text - 1);
  }
  return SkipAttributes(p, end);
}

void HtmlTag::ReadTagGivenEnd(const char* text, int len, const char* name,
                              int name_len, bool copy) {
  Clear();
  if (copy) {
    char* text_copy = arena_->Alloc(len + 1);
    std::memcpy(text_copy, text, len);
    text_copy[len] = '\0';
    if (Contains(text, text + len, name) &&
        Contains(text, text + len, name + name_len)) {
      name = text_copy + (name - text);
    } else {
      const char* name_copy = arena_->Alloc(name_len + 1);
      std::memcpy(const_cast<char*>(name_copy), name, name_len);
      const_cast<char*>(name_copy)[name_len] = '\0';
      name = name_copy;
    }
    text = text_copy;
  }
  tag_text_ = text;
  tag_len_ = len;
  set_tagname_withlen_nocopy(name, name_len);
  const char* const end = text + len;
  if (type_ == kComment) {
    int body_end = len;
    if (len >= 7 && std::memcmp(end - 3, "-->", 3) == 0) {
      body_end = len - 3;
    } else if (len >= 6 && std::memcmp(end - 2, "->", 2) == 0) {
      body_end = len - 2;
    } else if (len >= 5 && end[-1] == '>') {
      body_end = len - 1;
    }
    if (body_end < 4) body_end = 4;
    attrs_.emplace_back(arena_.get(), text, 4, 0, 4, body_end - 4);
    return;
  }
  const char* p = Contains(text, end, name + name_len) ? name + name_len : end;
  p = SkipSpaces(p, end);
  if (p < end && !StartsTagEnd(p, end)) {
    cursor_ = p;
    cursor_end_ = end;
  }
  if (type_ == kOpening && len >= 3 && end[-2] == '/' && end[-1] == '>' &&
      (len == name_len + 3 || IsSelfClosingContext(end[-3]))) {
    type_ = kSelfClosing;
  }
}

const char* HtmlTag::ReadAttributes(const char* text, int len,
                                    const char* /*unused*/) {
  if (text == nullptr || len <= 0) return nullptr;
  const char* const end = text + len;
  const char* p = SkipSpaces(text, end);
  if (p < end && *p == '>') return p + 1;
  const char* after = SkipAttributes(p, end);
  if (after == nullptr) return nullptr;
  if (!StartsTagEnd(p, end)) {
    cursor_ = p;
    cursor_end_ = after;
  }
  if (tag_text_ == nullptr) {
    tag_text_ = p;
    tag_len_ = static_cast<int32_t>(after - p);
  }
  return after;
}

void HtmlTag::Clear() {
  tag_text_ = nullptr;
  tag_len_ = -1;
  tagname_ = nullptr;
  tagname_len_ = -1;
  type_ = kNone;
  cursor_ = nullptr;
  cursor_end_ = nullptr;
  attrs_.clear();
  arena_->Reset();
}

void HtmlTag::Swap(HtmlTag* other) {
  std::swap(tag_text_, other->tag_text_);
  std::swap(tag_len_, other->tag_len_);
  std::swap(tagname_, other->tagname_);
  std::swap(tagname_len_, other->tagname_len_);
  std::swap(type_, other->type_);
  std::swap(arena_, other->arena_);
  std::swap(cursor_, other->cursor_);
  std::swap(cursor_end_, other->cursor_end_);
  std::swap(attrs_, other->attrs_);
}

HtmlTagAttrValue HtmlTag::CopyAttr(absl::string_view name, const char* value,
                                   int value_len) {
  const size_t value_size = value == nullptr ? 0 : value_len;
  char* block = arena_->Alloc(name.size() + value_size + 1);
  std::memcpy(block, name.data(), name.size());
  if (value_size > 0) std::memcpy(block + name.size(), value, value_size);
  block[name.size() + value_size] = '\0';
  return HtmlTagAttrValue(arena_.get(), block, 0,
                          static_cast<int32_t>(name.size()),
                          value == nullptr ? -1
                                           : static_cast<int32_t>(name.size()),
                          static_cast<int32_t>(value_size));
}

void HtmlTag::CopyFrom(const HtmlTag* other) {
  Clear();
  if (other == this || other->tagname_len_ < 0) return;
  const char* other_begin = other->tag_text_;
  const char* other_end =
      other_begin == nullptr ? nullptr : other_begin + other->tag_len_;
  char* text = nullptr;
  if (other_begin != nullptr && other->tag_len_ >= 0) {
    text = arena_->Alloc(other->tag_len_ + 1);
    std::memcpy(text, other_begin, other->tag_len_);
    text[other->tag_len_] = '\0';
    tag_text_ = text;
    tag_len_ = other->tag_len_;
  }
  auto moved = [&](const char* p) -> const char* {
    return text != nullptr && Contains(other_begin, other_end, p)
               ? text + (p - other_begin)
               : nullptr;
  };
  if (const char* name = moved(other->tagname_);
      name != nullptr && moved(other->tagname_ + other->tagname_len_)) {
    tagname_ = name;
    tagname_len_ = other->tagname_len_;
  } else {
    set_tagname_without_setting_type(other->tagname_, other->tagname_len_);
  }
  type_ = other->type_;
  if (other->cursor_ != nullptr) {
    if (const char* cursor = moved(other->cursor_); cursor != nullptr) {
      cursor_ = cursor;
      cursor_end_ = text + tag_len_;
    } else {
      cursor_ = other->cursor_;
      cursor_end_ = other->cursor_end_;
    }
  }
  for (const HtmlTagAttrValue& attr : other->attrs_) {
    const absl::string_view value = attr.raw_value();
    const char* base = moved(attr.base_);
    const absl::string_view name = attr.name();
    if (base != nullptr &&
        moved(name.data() + name.size()) != nullptr &&
        (!attr.has_value() || moved(value.data() + value.size()) != nullptr)) {
      attrs_.emplace_back(arena_.get(), base, attr.name_offset_,
                          attr.name_len_, attr.value_offset_, attr.value_len_);
    } else {
      attrs_.push_back(CopyAttr(name, attr.has_value() ? value.data() : nullptr,
                                static_cast<int>(value.size())));
    }
  }
}

void HtmlTag::set_type_from_name() {
  if (tagname_len_ <= 0) {
    type_ = kOpening;
  } else if (tagname_[0] == '/') {
    type_ = kClosing;
  } else if (absl::string_view(tagname_, tagname_len_) == "!--") {
    type_ = kComment;
  } else {
    type_ = kOpening;
  }
}

void HtmlTag::set_tagname(absl::string_view name) {
  set_tagname_withlen(name.data(), static_cast<int>(name.size()));
}

void HtmlTag::set_tagname_withlen(const char* name, int len) {
  set_tagname_without_setting_type(name, len);
  set_type_from_name();
}

void HtmlTag::set_tagname_withlen_nocopy(const char* name, int len) {
  tagname_ = name;
  tagname_len_ = len < 0 ? 0 : len;
  set_type_from_name();
}

void HtmlTag::set_tagname_without_setting_type(const char* name, int len) {
  if (len < 0 || name == nullptr) len = 0;
  char* copy = arena_->Alloc(len + 1);
  if (len > 0) std::memcpy(copy, name, len);
  copy[len] = '\0';
  tagname_ = copy;
  tagname_len_ = len;
}

bool HtmlTag::ReadNextAttribute() {
  if (cursor_ == nullptr) return false;
  const char* p = cursor_;
  const char* const end = cursor_end_;
  const char* name = p;
  while (p < end && *p == '=') ++p;
  while (p < end && IsAttrNameChar(*p)) ++p;
  const int32_t name_len = static_cast<int32_t>(p - name);
  p = SkipSpaces(p, end);
  int32_t value_offset = -1;
  int32_t value_len = 0;
  if (p < end && *p == '=') {
    p = SkipSpaces(p + 1, end);
    if (p < end && (*p == '"' || *p == '\'')) {
      const void* close = std::memchr(p + 1, *p, end - p - 1);
      const char* value_end =
          close == nullptr ? end : static_cast<const char*>(close);
      value_offset = static_cast<int32_t>(p + 1 - name);
      value_len = static_cast<int32_t>(value_end - p - 1);
      p = close == nullptr ? end : value_end + 1;
    } else {
      const char* value = p;
      while (p < end && IsUnquotedValueChar(*p)) ++p;
      value_offset = static_cast<int32_t>(value - name);
      value_len = static_cast<int32_t>(p - value);
    }
  }
  p = SkipSpaces(p, end);
  attrs_.emplace_back(arena_.get(), name, 0, name_len, value_offset, value_len);
  // A reader that made no progress (damaged input) ends the list too.
  cursor_ = (p >= end || StartsTagEnd(p, end) || p == cursor_) ? nullptr : p;
  if (cursor_ == nullptr) cursor_end_ = nullptr;
  return true;
}

int HtmlTag::GetAttrInfoWithLen(const char* name, int len) {
  const absl::string_view wanted(name, len < 0 ? 0 : len);
  for (size_t i = 0; i < attrs_.size(); ++i) {
    if (NameEquals(attrs_[i].name(), name, len)) {
      VLOG(5) << "Found HTML-tag attr: '" << wanted << "'";
      return static_cast<int>(i);
    }
  }
  while (cursor_ != nullptr && attrs_.size() < kMaxAttrs) {
    ReadNextAttribute();
    if (NameEquals(attrs_.back().name(), name, len)) {
      VLOG(5) << "Found HTML-tag attr: '" << wanted << "'";
      return static_cast<int>(attrs_.size() - 1);
    }
  }
  if (attrs_.size() >= kMaxAttrs) {
    VLOG(1) << "Filled up attr array, for tag at start of: "
            << absl::string_view(tag_text_ == nullptr ? "" : tag_text_,
                                 tag_len_ < 0 ? 0 : tag_len_);
    cursor_ = nullptr;
    cursor_end_ = nullptr;
  } else {
    VLOG(5) << "Failed to find HTML-tag attr: '" << wanted << "'";
  }
  return -1;
}

const HtmlTagAttrValue* HtmlTag::GetAttrInfo(const char* name) {
  FinishLazyRead();
  const int index = GetAttrInfoWithLen(name, static_cast<int>(strlen(name)));
  return index < 0 ? attrs_.data() + attrs_.size() : &attrs_[index];
}

const char* HtmlTag::GetAttr(const char* name) {
  const int index = GetAttrInfoWithLen(name, static_cast<int>(strlen(name)));
  if (index < 0) return nullptr;
  int len;
  const char* value = attrs_[index].GetValueWithGivenTermination(true, &len);
  return value == nullptr ? "" : value;
}

const char* HtmlTag::GetAttrFastWithLen(const char* name, int len,
                                        int* value_len) {
  const int index = GetAttrInfoWithLen(name, len);
  if (index < 0) {
    *value_len = 0;
    return nullptr;
  }
  const char* value =
      attrs_[index].GetValueWithGivenTermination(false, value_len);
  return value == nullptr ? "" : value;
}

const char* HtmlTag::GetAttrFast(const char* name, int* value_len) {
  return GetAttrFastWithLen(name, static_cast<int>(strlen(name)), value_len);
}

absl::string_view HtmlTag::GetAttr(absl::string_view name) {
  int len = 0;
  const char* value =
      GetAttrFastWithLen(name.data(), static_cast<int>(name.size()), &len);
  return value == nullptr ? absl::string_view() : absl::string_view(value, len);
}

bool HtmlTag::SetAttrValue(const char* name, int name_len, const char* value,
                           int value_len, HowToSet how_to_set) {
  if (how_to_set != kNoOverwrite && how_to_set != kOverwrite) {
    LOG(FATAL) << "Unknown how_to_set value " << static_cast<int>(how_to_set);
  }
  if (name_len < 0) name_len = 0;
  if (value_len < 0) value_len = 0;
  const absl::string_view attr_name(name, name_len);
  const int index = GetAttrInfoWithLen(name, name_len);
  if (index >= 0) {
    if (how_to_set == kNoOverwrite) {
      VLOG(5) << "Didn't replace HTML-tag attr -- overwrite flag wasn't set";
      return false;
    }
    attrs_[index] = CopyAttr(attr_name, value, value_len);
    VLOG(5) << "Replaced HTML-tag attr -- overwrite flag was set";
    return true;
  }
  if (attrs_.size() >= kMaxAttrs) return false;
  attrs_.push_back(CopyAttr(attr_name, value, value_len));
  if (attrs_.size() == kMaxAttrs) {
    VLOG(1) << "Attr array full, trying to set " << attr_name;
  }
  return true;
}

bool HtmlTag::ClearAttrWithLen(const char* name, int len) {
  FinishLazyRead();
  bool removed = false;
  for (size_t i = 0; i < attrs_.size();) {
    if (NameEquals(attrs_[i].name(), name, len)) {
      attrs_[i] = attrs_.back();
      attrs_.pop_back();
      removed = true;
    } else {
      ++i;
    }
  }
  if (!removed) {
    VLOG(5) << "Couldn't find HTML-tag attr, not erasing: '"
            << absl::string_view(name, len < 0 ? 0 : len) << "'";
  }
  return removed;
}

int HtmlTag::ClearAttrsWithPrefix(const char* prefix, int len) {
  FinishLazyRead();
  const absl::string_view wanted(prefix, len < 0 ? 0 : len);
  int removed = 0;
  for (size_t i = 0; i < attrs_.size();) {
    if (absl::StartsWithIgnoreCase(attrs_[i].name(), wanted)) {
      attrs_[i] = attrs_.back();
      attrs_.pop_back();
      ++removed;
    } else {
      ++i;
    }
  }
  return removed;
}

void HtmlTag::FinishLazyRead() {
  while (cursor_ != nullptr && attrs_.size() < kMaxAttrs) ReadNextAttribute();
}

namespace {

enum class Quote { kNone, kDouble, kSingle, kDoubleEscaped };

Quote QuoteFor(absl::string_view value) {
  if (value.empty()) return Quote::kDouble;
  bool special = false, double_quote = false, single_quote = false;
  bool breaks_unquoted = false;  // white space, ">" or a control byte
  for (char ch : value) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == '>' || c == 0x7F) breaks_unquoted = true;
    if (c < 0x20 || c == ' ' || c == '"' || c == '\'' || c == '>' ||
        c == '`' || c >= 0x7F) {
      special = true;
    }
    double_quote |= c == '"';
    single_quote |= c == '\'';
  }
  if (!special) return Quote::kNone;
  if (double_quote && single_quote) {
    // Unquoted, such a value would read back as several attributes, end the
    // tag, or (starting with a quote) open a quoted value that never ends;
    // &quot; decodes back to the same value.
    const bool opens_quote = value[0] == '"' || value[0] == '\'';
    return breaks_unquoted || opens_quote ? Quote::kDoubleEscaped
                                          : Quote::kNone;
  }
  return double_quote ? Quote::kSingle : Quote::kDouble;
}

}  // namespace

void HtmlTag::AppendTagToString(std::string* out) {
  if (type_ == kComment) {
    if (tag_text_ != nullptr && tag_len_ > 0) out->append(tag_text_, tag_len_);
    return;
  }
  FinishLazyRead();
  out->push_back('<');
  if (tagname_ != nullptr && tagname_len_ > 0) {
    out->append(tagname_, tagname_len_);
  }
  for (const HtmlTagAttrValue& attr : attrs_) {
    out->push_back(' ');
    out->append(attr.name().data(), attr.name().size());
    if (!attr.has_value()) continue;
    const absl::string_view value = attr.raw_value();
    // A name of equals signs only ("=", read from "<a = =b>") would run into
    // its value's "=": a blank keeps them apart, as in the text read.
    if (!attr.name().empty() && attr.name().back() == '=') out->push_back(' ');
    out->push_back('=');
    switch (QuoteFor(value)) {
      case Quote::kNone:
        out->append(value.data(), value.size());
        break;
      case Quote::kSingle:
        out->push_back('\'');
        out->append(value.data(), value.size());
        out->push_back('\'');
        break;
      case Quote::kDouble:
        out->push_back('"');
        out->append(value.data(), value.size());
        out->push_back('"');
        break;
      case Quote::kDoubleEscaped:
        out->push_back('"');
        for (char c : value) {
          if (c == '"') {
            out->append("&quot;");
          } else {
            out->push_back(c);
          }
        }
        out->push_back('"');
        break;
    }
  }
  out->append(type_ == kSelfClosing ? " />" : ">");
}

namespace webutil {
namespace html {
namespace {

const char* NameOrHttpEquiv(HtmlTag* tag) {
  const char* name = tag->GetAttr("name");
  return name != nullptr ? name : tag->GetAttr("http-equiv");
}

// strtod of the "C" locale, whatever the process locale.
double StrtodC(const char* text, char** end) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text, end, c_locale);
}

}  // namespace

const char* GetMeta(HtmlTag* tag, const char* name) {
  const char* tag_name = NameOrHttpEquiv(tag);
  if (tag_name == nullptr || !absl::EqualsIgnoreCase(tag_name, name)) {
    return nullptr;
  }
  return tag->GetAttr("content");
}

const char* GetMetaRobots(HtmlTag* tag, bool* is_crawler_specific) {
  const char* name = NameOrHttpEquiv(tag);
  if (name == nullptr) return nullptr;
  const bool crawler = absl::StartsWithIgnoreCase(name, "quillonbot");
  if (!crawler && !absl::StartsWithIgnoreCase(name, "robot")) return nullptr;
  if (is_crawler_specific != nullptr) *is_crawler_specific = crawler;
  const char* content = tag->GetAttr("content");
  return content != nullptr ? content : tag->GetAttr("value");
}

bool MetaHasRobotsValue(HtmlTag* tag, const char* value) {
  const char* content = GetMetaRobots(tag, nullptr);
  if (content == nullptr) return false;
  for (absl::string_view piece : absl::StrSplit(content, ',')) {
    VANTRx_strings::RemoveWhitespaceContext(&piece);
    if (absl::EqualsIgnoreCase(piece, value) ||
        absl::EqualsIgnoreCase(piece, "none")) {
      return true;
    }
  }
  return false;
}

namespace {

// The refresh delay and URL of a refresh meta tag, or false.
bool ParseRefresh(HtmlTag* tag, int* delay, absl::string_view* url) {
  const char* http_equiv = tag->GetAttr("http-equiv");
  if (http_equiv == nullptr || !absl::EqualsIgnoreCase(http_equiv, "refresh")) {
    return false;
  }
  const char* content = tag->GetAttr("content");
  if (content == nullptr) return false;
  const char* p = content;
  while (IsSpace(*p)) ++p;
  char* after = nullptr;
  const double number = StrtodC(p, &after);
  const bool has_number = after != p;
  int seconds = 0;
  if (has_number) {
    if (std::isnan(number) || std::isinf(number) || number < 0) return false;
    const double rounded = std::floor(number + 0.5);
    seconds = rounded >= 2147483647.0 ? 2147483647 : static_cast<int>(rounded);
  }
  p = after;
  const char* q = p;
  while (IsSpace(*q)) ++q;
  const bool semicolon = *q == ';';
  if (semicolon) ++q;
  if (!semicolon && q == p) {
    if (!has_number || *p != '\0') return false;
    *delay = seconds;
    *url = absl::string_view();
    return true;
  }
  while (IsSpace(*q)) ++q;
  if (absl::StartsWithIgnoreCase(q, "url")) {
    q += 3;
    while (IsSpace(*q)) ++q;
    if (*q != '=') return false;
    ++q;
    while (IsSpace(*q)) ++q;
  }
  absl::string_view target;
  if (*q == '"' || *q == '\'') {
    const char* close = std::strchr(q + 1, *q);
    target = close == nullptr ? absl::string_view(q + 1)
                              : absl::string_view(q + 1, close - q - 1);
  } else {
    const char* close = std::strchr(q, ';');
    target = close == nullptr ? absl::string_view(q)
                              : absl::string_view(q, close - q);
  }
  VANTRx_strings::RemoveWhitespaceContext(&target);
  if (!has_number && target.empty()) return false;
  *delay = seconds;
  *url = target;
  return true;
}

}  // namespace

bool MetaIsRefresh(HtmlTag* tag, int* delay, std::string* url) {
  int seconds;
  absl::string_view target;
  if (!ParseRefresh(tag, &seconds, &target)) return false;
  *delay = seconds;
  url->assign(target.data(), target.size());
  return true;
}

bool MetaIsRefresh(HtmlTag* tag, int* delay, char* buf, int buf_len) {
  int seconds;
  absl::string_view target;
  if (!ParseRefresh(tag, &seconds, &target)) return false;
  *delay = seconds;
  if (buf != nullptr && buf_len > 0) {
    const size_t n = std::min(target.size(), static_cast<size_t>(buf_len - 1));
    std::memcpy(buf, target.data(), n);
    buf[n] = '\0';
  }
  return true;
}

bool MetaIsFragment(HtmlTag* tag) {
  const char* name = tag->GetAttr("name");
  if (name == nullptr || !absl::EqualsIgnoreCase(name, "fragment")) {
    return false;
  }
  const char* content = tag->GetAttr("content");
  if (content == nullptr) return false;
  absl::string_view trimmed(content);
  VANTRx_strings::RemoveWhitespaceContext(&trimmed);
  return trimmed == "!";
}

}  // namespace html
}  // namespace webutil
