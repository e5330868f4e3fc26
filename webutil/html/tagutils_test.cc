#include "webutil/html/tagutils.h"

#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace {

// A copy of text in a buffer of exactly its size, so that the address
// sanitizer catches any read past the length.
std::unique_ptr<char[]> ExactCopyOfTag(absl::string_view text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.data(), text.size());
  return copy;
}

TEST(HtmlTagTest, ReadingTable) {
  struct Case {
    const char* text;
    int end;  // bytes the tag spans, -1 for null
    int type;
    const char* name;
    int attrs;
  } cases[] = {
      {"<a href=x>", 10, 1, "a", 1},
      {"<a href='x>", -1, 0, "", 0},
      {"< a>", -1, 0, "", 0},
      {"<1>", -1, 0, "", 0},
      {"<", -1, 0, "", 0},
      {"<>", -1, 0, "", 0},
      {"<img alt=\"a>b\" src=c>", 21, 1, "img", 2},
      {"<!-- a -- b -->x", 15, 5, "!--", 1},
      {"<!-- a > b", 8, 5, "!--", 1},
      {"<!DOCTYPE html>", 15, 1, "!DOCTYPE", 1},
      {"<?xml version='1.0'?>", 21, 1, "?xml", 2},  // version and "?"
      {"</div>", 6, 2, "/div", 0},
      {"<br/>", 5, 3, "br", 0},
      {"<br />", 6, 3, "br", 0},
      {"<a href=\"x\"/>", 13, 3, "a", 1},
      {"<a href=x/>", 11, 1, "a", 1},
      {"<p =x>", 6, 1, "p", 1},
      {"<a b = 'c d' e>", 15, 1, "a", 2},
      {"<a\n>", 4, 1, "a", 0},
  };
  for (const Case& c : cases) {
    HtmlTag tag;
    const auto buf = ExactCopyOfTag(c.text);
    const int len = static_cast<int>(std::strlen(c.text));
    const char* end = tag.ReadTag(buf.get(), len, false);
    if (c.end < 0) {
      EXPECT_EQ(end, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(end, nullptr) << c.text;
    EXPECT_EQ(end - buf.get(), c.end) << c.text;
    EXPECT_EQ(tag.type(), c.type) << c.text;
    EXPECT_EQ(absl::string_view(tag.tagname(), tag.tagname_len()), c.name)
        << c.text;
    tag.FinishLazyRead();
    EXPECT_EQ(static_cast<int>(tag.attributes().size()), c.attrs) << c.text;
  }
}

TEST(HtmlTagTest, AttributesOfReadTags) {
  HtmlTag tag;
  ASSERT_NE(tag.ReadTag("<!DOCTYPE html>", true), nullptr);
  EXPECT_STREQ(tag.GetAttr("html"), "");
  ASSERT_NE(tag.ReadTag("<?xml version='1.0'?>", true), nullptr);
  EXPECT_STREQ(tag.GetAttr("version"), "1.0");
  ASSERT_NE(tag.ReadTag("<a HREF=x/>", true), nullptr);
  EXPECT_STREQ(tag.GetAttr("href"), "x/");
  EXPECT_EQ(tag.GetAttr("nohref"), nullptr);
  ASSERT_NE(tag.ReadTag("<p =x>", true), nullptr);
  int len = -1;
  EXPECT_STREQ(tag.GetAttrFast("=x", &len), "");
  EXPECT_EQ(len, 0);
  ASSERT_NE(tag.ReadTag("<!-- body -->", true), nullptr);
  EXPECT_STREQ(tag.GetAttr(""), " body ");
  for (const char* comment : {"<!-->", "<!--->", "<!---->"}) {
    ASSERT_NE(tag.ReadTag(comment, true), nullptr) << comment;
    EXPECT_STREQ(tag.GetAttr(""), "") << comment;
  }

  const std::string text = "<a href=\"a&amp;b\nc\" alt=\"x\ny\" t='&lt'>";
  ASSERT_NE(tag.ReadTag(text, false), nullptr);
  EXPECT_STREQ(tag.GetAttr("href"), "a&bc");
  EXPECT_STREQ(tag.GetAttr("alt"), "x\ny");
  EXPECT_EQ(tag.GetAttr(absl::string_view("t")), "<");
  // Values without references point into the text.
  EXPECT_EQ(tag.GetAttrFast("alt", &len), text.data() + 25);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(tag.GetAttr(absl::string_view("none")).data(), nullptr);
}

TEST(HtmlTagTest, AtMost32Attributes) {
  std::string text = "<p";
  for (int i = 0; i < 40; ++i) absl::StrAppend(&text, " a", i, "=", i);
  text += ">";
  HtmlTag tag;
  ASSERT_NE(tag.ReadTag(text, true), nullptr);
  EXPECT_STREQ(tag.GetAttr("a31"), "31");
  EXPECT_EQ(tag.GetAttr("a32"), nullptr);
  EXPECT_EQ(tag.GetAttr("a39"), nullptr);
  EXPECT_EQ(tag.attributes().size(), 32u);
  EXPECT_FALSE(tag.SetAttrValue("b", 1, "1", 1, HtmlTag::kOverwrite));
}

TEST(HtmlTagTest, SharedDocumentStateForComments) {
  const std::string document = "<!-- a > b <!-- c > d";
  HtmlTag::PerDocState state;
  const char* first = HtmlTag::ReadToEndOfTagInternal(
      document.data(), static_cast<int>(document.size()), nullptr, nullptr,
      &state);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first - document.data(), 8);
  EXPECT_TRUE(state.unterminated_comment_seen);
  // Later comments end at their first ">" even when "-->" follows.
  const std::string later = "<!-- x > y -->";
  const char* name = nullptr;
  int name_len = 0;
  const char* end = HtmlTag::ReadToEndOfTagInternal(
      later.data(), static_cast<int>(later.size()), &name, &name_len, &state);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end - later.data(), 8);
  EXPECT_EQ(absl::string_view(name, name_len), "!--");
  HtmlTag::PerDocState fresh;
  EXPECT_EQ(HtmlTag::ReadToEndOfTagInternal(later.data(),
                                            static_cast<int>(later.size()),
                                            nullptr, nullptr, &fresh) -
                later.data(),
            14);
}

TEST(HtmlTagTest, SettingClearingAndWritingBack) {
  HtmlTag tag;
  ASSERT_NE(tag.ReadTag("<img src=a alt=\"x y\" data-a=1 DATA-b>", true),
            nullptr);
  EXPECT_FALSE(tag.SetAttrValue("SRC", 3, "b", 1, HtmlTag::kNoOverwrite));
  EXPECT_STREQ(tag.GetAttr("src"), "a");
  EXPECT_TRUE(tag.SetAttrValue("src", 3, "b", 1, HtmlTag::kOverwrite));
  EXPECT_STREQ(tag.GetAttr("src"), "b");
  EXPECT_TRUE(tag.SetAttrValue("q", 1, "a\"b", 3, HtmlTag::kNoOverwrite));
  EXPECT_TRUE(tag.SetAttrValue("both", 4, "a\"b' c>d", 8, HtmlTag::kOverwrite));
  EXPECT_TRUE(tag.SetAttrValue("mix", 3, "a\"b'c", 5, HtmlTag::kOverwrite));
  EXPECT_TRUE(tag.SetAttrValue("e", 1, "", 0, HtmlTag::kOverwrite));
  EXPECT_TRUE(tag.SetAttrValue("lead", 4, "'a\"", 3, HtmlTag::kOverwrite));
  EXPECT_TRUE(tag.SetAttrValue("bare", 4, nullptr, 0, HtmlTag::kOverwrite));
  EXPECT_EQ(tag.ClearAttrsWithPrefix("data-", 5), 2);
  EXPECT_TRUE(tag.ClearAttrWithLen("ALT", 3));
  EXPECT_FALSE(tag.ClearAttrWithLen("alt", 3));

  std::string out;
  tag.AppendTagToString(&out);
  // Removal moves the last attribute into the freed slot.
  EXPECT_EQ(out,
            "<img src=b e=\"\" bare lead=\"'a&quot;\" q='a\"b' "
            "both=\"a&quot;b' c>d\" mix=a\"b'c>");

  // What is written reads back to the same values.
  HtmlTag again;
  ASSERT_NE(again.ReadTag(out, true), nullptr);
  EXPECT_STREQ(again.GetAttr("both"), "a\"b' c>d");
  EXPECT_STREQ(again.GetAttr("q"), "a\"b");
  EXPECT_STREQ(again.GetAttr("lead"), "'a\"");
  EXPECT_STREQ(again.GetAttr("bare"), "");
  again.FinishLazyRead();
  EXPECT_EQ(again.attributes().size(), 7u);

  HtmlTag closing;
  ASSERT_NE(closing.ReadTag("<br />", true), nullptr);
  out.clear();
  closing.AppendTagToString(&out);
  EXPECT_EQ(out, "<br />");
  ASSERT_NE(closing.ReadTag("<!-- c -->", true), nullptr);
  out.clear();
  closing.AppendTagToString(&out);
  EXPECT_EQ(out, "<!-- c -->");
}

// Names the reader takes from stray equals signs are written so that they
// read back with the same value.
TEST(HtmlTagTest, AttributesNamedWithEqualsSignsReadBack) {
  const struct {
    const char* text;
    const char* written;
  } kCases[] = {
      {"<a = =\"b =\">", "<a = =\"b =\">"},
      {"<a ==  =x>", "<a == =x>"},
      {"<a =n=v =>", "<a =n=v =>"},
  };
  for (const auto& c : kCases) {
    HtmlTag tag;
    ASSERT_NE(tag.ReadTag(c.text, true), nullptr) << c.text;
    std::string written;
    tag.AppendTagToString(&written);
    EXPECT_EQ(written, c.written) << c.text;
    HtmlTag again;
    ASSERT_NE(again.ReadTag(written, true), nullptr) << written;
    tag.FinishLazyRead();
    again.FinishLazyRead();
    ASSERT_EQ(again.attributes().size(), tag.attributes().size()) << written;
    for (size_t i = 0; i < tag.attributes().size(); ++i) {
      const HtmlTagAttrValue& read = tag.attributes()[i];
      const HtmlTagAttrValue& reread = again.attributes()[i];
      EXPECT_EQ(reread.name(), read.name()) << written;
      EXPECT_EQ(reread.has_value(), read.has_value()) << written;
      EXPECT_EQ(reread.raw_value(), read.raw_value()) << written;
    }
  }
}

TEST(HtmlTagTest, CopySwapAndSetters) {
  std::string text = "<a href=x title=\"t\">";
  HtmlTag source;
  ASSERT_NE(source.ReadTag(text, false), nullptr);
  EXPECT_STREQ(source.GetAttr("href"), "x");  // one read, one lazy
  source.SetAttrValue("n", 1, "v", 1, HtmlTag::kOverwrite);
  HtmlTag copy;
  copy.CopyFrom(&source);
  text.assign(text.size(), '#');  // the copy owns its text
  EXPECT_STREQ(copy.GetAttr("title"), "t");
  EXPECT_STREQ(copy.GetAttr("href"), "x");
  EXPECT_STREQ(copy.GetAttr("n"), "v");
  EXPECT_EQ(absl::string_view(copy.tagname(), copy.tagname_len()), "a");

  HtmlTag empty;
  copy.CopyFrom(&empty);
  EXPECT_EQ(copy.tagname_len(), -1);
  EXPECT_EQ(copy.tag_text(), nullptr);
  EXPECT_EQ(copy.type(), 0);

  HtmlTag other;
  ASSERT_NE(other.ReadTag("</p>", true), nullptr);
  copy.Swap(&other);
  EXPECT_EQ(copy.type(), HtmlTag::kClosing);
  EXPECT_EQ(other.type(), 0);

  HtmlTag named;
  named.set_tagname("/x");
  EXPECT_EQ(named.type(), HtmlTag::kClosing);
  named.set_tagname_withlen("!--", 3);
  EXPECT_EQ(named.type(), HtmlTag::kComment);
  named.set_tagname_without_setting_type("b", 1);
  EXPECT_EQ(named.type(), HtmlTag::kComment);
  named.set_tagname("");
  EXPECT_EQ(named.type(), HtmlTag::kOpening);
  named.set_tagname("input");
  const std::string attrs = "  type=text checked />rest";
  const char* after = named.ReadAttributes(attrs.data(),
                                           static_cast<int>(attrs.size()), "");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(absl::string_view(after), "rest");
  EXPECT_STREQ(named.GetAttr("type"), "text");
  EXPECT_STREQ(named.GetAttr("checked"), "");
  EXPECT_EQ(named.ReadAttributes(" a='b", 5, ""), nullptr);
  HtmlTag bare;
  EXPECT_EQ(absl::string_view(bare.ReadAttributes(" >x", 3, "")), "x");
}

TEST(HtmlTagDeathTest, UnknownHowToSetIsFatal) {
  HtmlTag tag;
  EXPECT_DEATH(tag.SetAttrValue("a", 1, "b", 1, static_cast<HtmlTag::HowToSet>(3)),
               "Unknown how_to_set value 3");
}

TEST(HtmlTagTest, EveryPrefixStaysInside) {
  const char* texts[] = {
      "<a href=\"x&amp;y\" title='q\"r' data=v>",
      "<!-- c -- d -->",
      "<img src=a alt=b c d=e f=\"g>\" h='i' j k l m n o p q r s t u v w>",
      "<p =x = y=>",
      "<br/>",
      "<?xml v='1'?>",
  };
  for (const char* text : texts) {
    const int full = static_cast<int>(std::strlen(text));
    for (int len = 0; len <= full; ++len) {
      const auto buf = ExactCopyOfTag(absl::string_view(text, len));
      HtmlTag tag;
      const char* end = tag.ReadTag(buf.get(), len, false);
      if (end == nullptr) continue;
      ASSERT_LE(end, buf.get() + len);
      EXPECT_EQ(end[-1], '>') << text << " / " << len;
      tag.FinishLazyRead();
      std::string out;
      tag.AppendTagToString(&out);
      for (const HtmlTagAttrValue& attr : tag.attributes()) {
        int value_len;
        attr.GetValueWithGivenTermination(false, &value_len);
      }
    }
  }
}

HtmlTag* MetaTag(HtmlTag* tag, absl::string_view text) {
  EXPECT_NE(tag->ReadTag(text, true), nullptr) << text;
  return tag;
}

TEST(MetaTagTest, Refresh) {
  struct Case {
    const char* content;
    bool result;
    int delay;
    const char* url;
  } cases[] = {
      {"5; URL=/next.html", true, 5, "/next.html"},
      {"0;url='a b'", true, 0, "a b"},
      {"2.6", true, 3, ""},
      {";url=x", true, 0, "x"},
      {"5", true, 5, ""},
      {"5x", false, 0, ""},
      {"-1", false, 0, ""},
      {"5 url x", false, 0, ""},
      {"nan", false, 0, ""},
      {"inf", false, 0, ""},
      {"1e300", true, 2147483647, ""},
      {"", false, 0, ""},
      {"3 /p", true, 3, "/p"},
  };
  for (const Case& c : cases) {
    HtmlTag tag;
    MetaTag(&tag, absl::StrCat("<meta http-equiv=REFRESH content=\"",
                               c.content, "\">"));
    int delay = -7;
    std::string url = "untouched";
    EXPECT_EQ(webutil::html::MetaIsRefresh(&tag, &delay, &url), c.result)
        << c.content;
    if (!c.result) {
      EXPECT_EQ(delay, -7) << c.content;
      continue;
    }
    EXPECT_EQ(delay, c.delay) << c.content;
    EXPECT_EQ(url, c.url) << c.content;
  }
  HtmlTag tag;
  MetaTag(&tag, "<meta http-equiv=refresh content='1;url=abcdef'>");
  char buf[4];
  int delay;
  EXPECT_TRUE(webutil::html::MetaIsRefresh(&tag, &delay, buf, sizeof(buf)));
  EXPECT_STREQ(buf, "abc");
  MetaTag(&tag, "<meta name=refresh content=1>");
  EXPECT_FALSE(webutil::html::MetaIsRefresh(&tag, &delay, buf, sizeof(buf)));
}

TEST(MetaTagTest, RefreshIgnoresTheProcessLocale) {
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  HtmlTag tag;
  MetaTag(&tag, "<meta http-equiv=refresh content=2.6>");
  int delay = 0;
  std::string url;
  EXPECT_TRUE(webutil::html::MetaIsRefresh(&tag, &delay, &url));
  EXPECT_EQ(delay, 3);
  std::setlocale(LC_NUMERIC, "C");
  if (german == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
}

TEST(MetaTagTest, RobotsFragmentAndGetMeta) {
  HtmlTag tag;
  bool specific = false;
  MetaTag(&tag, "<meta name=QuillonBot-News content='noindex, nofollow'>");
  EXPECT_STREQ(webutil::html::GetMetaRobots(&tag, &specific),
               "noindex, nofollow");
  EXPECT_TRUE(specific);
  EXPECT_TRUE(webutil::html::MetaHasRobotsValue(&tag, "NOFOLLOW"));
  EXPECT_FALSE(webutil::html::MetaHasRobotsValue(&tag, "noarchive"));

  MetaTag(&tag, "<meta name=robots value=' None '>");
  EXPECT_STREQ(webutil::html::GetMetaRobots(&tag, &specific), " None ");
  EXPECT_FALSE(specific);
  EXPECT_TRUE(webutil::html::MetaHasRobotsValue(&tag, "anything"));

  MetaTag(&tag, "<meta name=description content=d>");
  EXPECT_EQ(webutil::html::GetMetaRobots(&tag, nullptr), nullptr);
  EXPECT_STREQ(webutil::html::GetMeta(&tag, "DESCRIPTION"), "d");
  EXPECT_EQ(webutil::html::GetMeta(&tag, "keywords"), nullptr);
  MetaTag(&tag, "<meta http-equiv=content-type content=t>");
  EXPECT_STREQ(webutil::html::GetMeta(&tag, "Content-Type"), "t");

  MetaTag(&tag, "<meta name=Fragment content=' ! '>");
  EXPECT_TRUE(webutil::html::MetaIsFragment(&tag));
  MetaTag(&tag, "<meta name=fragment content='!!'>");
  EXPECT_FALSE(webutil::html::MetaIsFragment(&tag));
}

class Fighter : public Gladiator {
 public:
  explicit Fighter(int* destroyed) : destroyed_(destroyed) {}
  ~Fighter() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(GladiatorTest, HeapFlag) {
  int destroyed = 0;
  Fighter* heap = new Fighter(&destroyed);
  EXPECT_TRUE(heap->on_heap());
  delete heap;
  EXPECT_EQ(destroyed, 1);
  alignas(Fighter) char place[sizeof(Fighter)];
  Fighter* placed = new (place) Fighter(&destroyed);
  EXPECT_FALSE(placed->on_heap());
  placed->~Fighter();
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
