// HTML text from untrusted bytes: the character-reference decoders, the tag
// reader with attribute access and write-back, and the refresh-content
// parse never crash or read past the length; escaped text holds no "<",
// ">" or double quote, and a tag read never ends past its text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "webutil/html/escape.h"
#include "webutil/html/tagutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a sanitizer sees any read past the end.
  std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  const absl::string_view text(bytes.get(), size);
  const int len = static_cast<int>(size);

  const std::string escaped = webutil::html::EscapeString(text);
  CHECK(escaped.find_first_of("<>\"") == std::string::npos);
  webutil::html::UnescapeString(text);
  webutil::html::UnescapeData(text);
  webutil::html::UnescapeAttribute(text);

  HtmlTag tag;
  const char* end = tag.ReadTag(bytes.get(), len, /*copy=*/false);
  if (end != nullptr) {
    CHECK(end > bytes.get() && end <= bytes.get() + size);
    CHECK(end[-1] == '>');
    tag.GetAttr("href");
    tag.FinishLazyRead();
    for (const HtmlTagAttrValue& attr : tag.attributes()) {
      int value_len;
      attr.GetValueWithGivenTermination(true, &value_len);
    }
    std::string written;
    tag.AppendTagToString(&written);
    HtmlTag again;
    if (tag.type() != HtmlTag::kComment) {
      CHECK(again.ReadTag(written, true) != nullptr) << written;
    }
  }
  HtmlTag::PerDocState state;
  HtmlTag::ReadToEndOfTagInternal(bytes.get(), len, nullptr, nullptr, &state);

  HtmlTag meta;
  meta.set_tagname("meta");
  meta.SetAttrValue("http-equiv", 10, "refresh", 7, HtmlTag::kOverwrite);
  meta.SetAttrValue("content", 7, bytes.get(), len, HtmlTag::kOverwrite);
  int delay;
  std::string url;
  if (webutil::html::MetaIsRefresh(&meta, &delay, &url)) CHECK(delay >= 0);
  std::string rewritten;
  meta.AppendTagToString(&rewritten);
  HtmlTag reread;
  CHECK(reread.ReadTag(rewritten, true) != nullptr) << rewritten;
  return 0;
}
