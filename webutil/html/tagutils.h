// HtmlTag: a forgiving reader of single HTML tags. It finds where a tag
// that starts at "<" ends (tolerating stray "=", unquoted values and
// unterminated comments as browsers do, never reading past the given
// length), keeps its text, name and type, and reads attributes lazily,
// decoding character references in their values. Also the meta-tag
// helpers (robots, refresh, fragment).
#ifndef WEBUTIL_HTML_TAGUTILS_H_
#define WEBUTIL_HTML_TAGUTILS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

class UnsafeArena;

// Base of objects that may live in an arena: deleting one frees it only
// when it was allocated on the heap.
class Gladiator {
 public:
  Gladiator();
  virtual ~Gladiator();
  virtual void UnusedKeyMethod();

  static void* operator new(size_t size);
  static void* operator new(size_t size, void* place) { return place; }
  static void operator delete(void* memory);
  static void operator delete(void*, void*) {}

  bool on_heap() const { return on_heap_; }

 private:
  bool on_heap_;
};

class HtmlTagAttrValue {
 public:
  HtmlTagAttrValue(UnsafeArena* arena, const char* base, int32_t name_offset,
                   int32_t name_len, int32_t value_offset, int32_t value_len)
      : arena_(arena),
        base_(base),
        name_offset_(name_offset),
        name_len_(name_len),
        value_offset_(value_offset),
        value_len_(value_len) {}

  // The name, not NUL-terminated.
  const char* attr(int* length) const {
    *length = name_len_;
    return base_ + name_offset_;
  }
  absl::string_view name() const {
    return absl::string_view(base_ + name_offset_, name_len_);
  }
  bool has_value() const { return value_offset_ >= 0; }
  // The value as stored (undecoded); empty without a value.
  absl::string_view raw_value() const {
    return has_value() ? absl::string_view(base_ + value_offset_, value_len_)
                       : absl::string_view();
  }

  // The decoded value: null with *len 0 without a value; the stored bytes
  // when nothing needs decoding (an arena copy with a NUL when asked); else
  // the value decoded into the arena, NUL-terminated. "src" and "href"
  // values also lose their tabs, line feeds and carriage returns.
  const char* GetValueWithGivenTermination(bool nul_terminate,
                                           int* len) const;

 private:
  friend class HtmlTag;

  UnsafeArena* arena_;
  const char* base_;
  int32_t name_offset_;
  int32_t name_len_;
  int32_t value_offset_;  // -1: no value
  int32_t value_len_;
};

class HtmlTag {
 public:
  // Set once a document has shown an unterminated comment: later comments
  // then end at their first ">".
  struct PerDocState {
    bool unterminated_comment_seen = false;
  };

  enum HowToSet { kNoOverwrite = 1, kOverwrite = 2 };

  enum Type {
    kNone = 0,
    kOpening = 1,
    kClosing = 2,
    kSelfClosing = 3,
    kComment = 5,
  };

  static constexpr int kMaxAttrs = 32;

  HtmlTag();
  ~HtmlTag();
  HtmlTag(const HtmlTag&) = delete;
  HtmlTag& operator=(const HtmlTag&) = delete;

  // Reads the one complete tag that text (starting at "<") holds within
  // len; returns the position after it, or null (the tag is then not
  // refilled). With copy the text is copied, else text must outlive the tag.
  const char* ReadTag(const char* text, int len, bool copy);
  const char* ReadTag(absl::string_view text, bool copy);

  // The position after the tag or comment at text, or null; reports the
  // name when both name and name_len are given ("!--" for a comment).
  static const char* ReadToEndOfTagInternal(const char* text, int len,
                                            const char** name, int* name_len,
                                            PerDocState* state);

  // Fills the tag from text[0, len), a whole tag, and its name within it.
  void ReadTagGivenEnd(const char* text, int len, const char* name,
                       int name_len, bool copy);

  // Reads attributes from a separate buffer into a tag named by a setter;
  // returns the position after the closing ">" or "/>", or null.
  const char* ReadAttributes(const char* text, int len, const char* unused);

  void Clear();
  void Swap(HtmlTag* other);
  // A tag without a name gives an empty tag.
  void CopyFrom(const HtmlTag* other);

  const char* tag_text() const { return tag_text_; }
  int tag_len() const { return tag_len_; }
  const char* tagname() const { return tagname_; }
  int tagname_len() const { return tagname_len_; }
  int type() const { return type_; }

  void set_tagname(absl::string_view name);
  void set_tagname_withlen(const char* name, int len);
  void set_tagname_withlen_nocopy(const char* name, int len);
  void set_tagname_without_setting_type(const char* name, int len);

  // Attribute names match ignoring ASCII case.
  int GetAttrInfoWithLen(const char* name, int len);
  const HtmlTagAttrValue* GetAttrInfo(const char* name);
  const std::vector<HtmlTagAttrValue>& attributes() const { return attrs_; }

  // Decoded values: "" for an attribute without value, null when absent.
  const char* GetAttr(const char* name);
  const char* GetAttrFastWithLen(const char* name, int len, int* value_len);
  const char* GetAttrFast(const char* name, int* value_len);
  absl::string_view GetAttr(absl::string_view name);

  // A null value makes an attribute without value.
  bool SetAttrValue(const char* name, int name_len, const char* value,
                    int value_len, HowToSet how_to_set);
  bool ClearAttrWithLen(const char* name, int len);
  int ClearAttrsWithPrefix(const char* prefix, int len);
  void FinishLazyRead();

  void AppendTagToString(std::string* out);

 private:
  void set_type_from_name();
  bool ReadNextAttribute();
  HtmlTagAttrValue CopyAttr(absl::string_view name, const char* value,
                            int value_len);

  const char* tag_text_ = nullptr;
  int32_t tag_len_ = -1;
  const char* tagname_ = nullptr;
  int32_t tagname_len_ = -1;
  int type_ = kNone;
  std::unique_ptr<UnsafeArena> arena_;
  // The next attribute not yet read and the end of the text it lies in.
  const char* cursor_ = nullptr;
  const char* cursor_end_ = nullptr;
  std::vector<HtmlTagAttrValue> attrs_;
};

namespace webutil {
namespace html {

// The "content" of a meta tag whose "name" (or "http-equiv") is name.
const char* GetMeta(HtmlTag* tag, const char* name);
// The "content" (or "value") of a robots meta tag: a name beginning
// "robot" or "quillonbot" (crawler-specific), ignoring case.
const char* GetMetaRobots(HtmlTag* tag, bool* is_crawler_specific);
bool MetaHasRobotsValue(HtmlTag* tag, const char* value);
// A refresh meta tag: its delay in seconds and target.
bool MetaIsRefresh(HtmlTag* tag, int* delay, std::string* url);
bool MetaIsRefresh(HtmlTag* tag, int* delay, char* buf, int buf_len);
bool MetaIsFragment(HtmlTag* tag);

}  // namespace html
}  // namespace webutil

#endif  // WEBUTIL_HTML_TAGUTILS_H_
