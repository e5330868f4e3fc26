#include "webutil/url/url_tables.h"

#include "strings/charmap.h"

namespace webutil_url {
namespace {

// Tables are written as the bytes of each code over a default.
struct TableBuilder {
  ByteTable table{};

  constexpr explicit TableBuilder(uint8_t fill) {
    for (int c = 0; c < 256; ++c) table[c] = fill;
  }
  constexpr TableBuilder& Range(int lo, int hi, uint8_t value) {
    for (int c = lo; c <= hi; ++c) table[c] = value;
    return *this;
  }
  constexpr TableBuilder& Chars(const char* chars, uint8_t value) {
    for (; *chars != '\0'; ++chars) table[static_cast<uint8_t>(*chars)] = value;
    return *this;
  }
  constexpr TableBuilder& Alnum(uint8_t value) {
    return Range('A', 'Z', value).Range('a', 'z', value).Range('0', '9', value);
  }
  // Host maps: the byte itself, upper case lowered.
  constexpr TableBuilder& Accept(const char* chars) {
    for (; *chars != '\0'; ++chars) {
      const uint8_t c = static_cast<uint8_t>(*chars);
      table[c] = c;
    }
    return *this;
  }
  constexpr TableBuilder& AcceptAlnum() {
    for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = c;
    for (int c = '0'; c <= '9'; ++c) table[c] = c;
    return *this;
  }
};

// The path maps differ only in which punctuation is unreserved.
constexpr ByteTable PathParamsMap(const char* unreserved_punctuation) {
  return TableBuilder(kActionKeep)
      .Range(0x01, 0x20, kActionEscape)
      .Chars("\"<>^`{|}", kActionEscape)
      .Range(0x7F, 0xFF, kActionEscape)
      .Chars(";", kActionParams)
      .Chars("?", kActionQuery)
      .Chars("#", kActionFragment)
      .Range(0x00, 0x00, kActionEscapeInvalid)
      .Chars("%", kActionPercent)
      .Alnum(kActionUnreserved)
      .Chars(unreserved_punctuation, kActionUnreserved)
      .Chars("\\", kActionBackslash)
      .table;
}

constexpr ByteTable NewQueryMap() {
  return TableBuilder(kActionKeep)
      .Range(0x00, 0x20, kActionEscape)
      .Chars("\"<>", kActionEscape)
      .Range(0x7F, 0xFF, kActionEscape)
      .Chars("#", kActionFragment)
      .Chars("%", kActionPercent)
      .Alnum(kActionUnreserved)
      .table;
}

constexpr ByteTable BrovelQueryMap() {
  return TableBuilder(kActionKeep)
      .Range(0x00, 0x20, kActionEscape)
      .Chars("\"'<>", kActionEscape)
      .Range(0x7F, 0xFF, kActionEscape)
      .Chars("#", kActionFragment)
      .Chars("%", kActionPercent)
      .table;
}

constexpr ByteTable OldQueryMap() {
  return TableBuilder(kActionKeep)
      .Range(0x00, 0x20, kActionEscape)
      .Chars("\"<>[\\]^`{|}", kActionEscape)
      .Range(0x7F, 0xFF, kActionEscape)
      .Chars("#", kActionFragment)
      .Chars("%", kActionPercent)
      .Alnum(kActionUnreserved)
      .Chars("!'()*-._~", kActionUnreserved)
      .table;
}

constexpr ByteTable FragmentMap0() {
  return TableBuilder(kActionKeep)
      .Range(0x01, 0x1F, kActionEscape)
      .Range(0x00, 0x00, kActionDrop)
      .Chars("%", kActionPercent)
      .table;
}

constexpr ByteTable FragmentMap1() {
  return TableBuilder(kActionKeep)
      .Range(0x01, 0x20, kActionEscape)
      .Chars("\"<>`", kActionEscape)
      .Range(0x80, 0xFF, kActionEscape)
      .Range(0x00, 0x00, kActionDrop)
      .Chars("%", kActionPercent)
      .table;
}

constexpr ByteTable LoginMap() {
  return TableBuilder(kActionKeep)
      .Range(0x00, 0x20, kActionEscape)
      .Chars("\"';<=>@[]^`{|}", kActionEscape)
      .Range(0x7F, 0xFF, kActionEscape)
      .Chars("?", kActionQuery)
      .Chars("#", kActionFragment)
      .Chars("%", kActionPercent)
      .Chars(":", kActionUserInfoColon)
      .table;
}

constexpr ByteTable NewHostCharMap() {
  return TableBuilder(0xB0)
      .AcceptAlnum()
      .Accept("-._")
      .Range(0x80, 0xFF, 0x90)
      .Chars("!$'()*+,=~", 0xA0)
      .Chars("#/?\\", 0xF0)
      .table;
}

constexpr ByteTable OldHostCharMap() {
  return TableBuilder(0xB0)
      .AcceptAlnum()
      .Accept("-._!$'()*+,=~")
      .Chars(" \":<>@[]^`{|}", 0x90)
      .Range(0x7F, 0xFF, 0x90)
      .Range(0x00, 0x1F, 0xB0)
      .Chars("%&;", 0xB0)
      .Chars("#?", 0xD0)
      .Chars("/\\", 0xF0)
      .table;
}

constexpr ztl::Charmap CharmapOf(const char* chars, int lo = 1, int hi = 0,
                                 int lo2 = 1, int hi2 = 0) {
  ztl::Charmap map(chars);
  for (int c = lo; c <= hi; ++c) map.Add(static_cast<unsigned char>(c));
  for (int c = lo2; c <= hi2; ++c) map.Add(static_cast<unsigned char>(c));
  return map;
}

constexpr ztl::Charmap AllBut(const ztl::Charmap& excluded) {
  ztl::Charmap map;
  for (int c = 0; c < 256; ++c) {
    if (!excluded.contains(static_cast<unsigned char>(c))) {
      map.Add(static_cast<unsigned char>(c));
    }
  }
  return map;
}

constexpr char kAlnum[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

constexpr ByteTable new_path_params_map = PathParamsMap("-._~");
constexpr ByteTable brovel_path_map = PathParamsMap("-._~");
constexpr ByteTable old_path_params_map = PathParamsMap("!$'()*,-.@_~");
constexpr ByteTable new_query_map = NewQueryMap();
constexpr ByteTable brovel_query_map = BrovelQueryMap();
constexpr ByteTable old_query_map = OldQueryMap();
constexpr std::array<ByteTable, 2> fragment_maps = {FragmentMap0(),
                                                    FragmentMap1()};
constexpr ByteTable login_map = LoginMap();
constexpr ByteTable new_host_char_map = NewHostCharMap();
constexpr ByteTable old_host_char_map = OldHostCharMap();

constexpr ztl::Charmap kNothingCharmap;
constexpr ztl::Charmap kEverythingCharmap = AllBut(ztl::Charmap());
// The NUL byte is added through the range: "" texts cannot hold it.
constexpr ztl::Charmap kIsTabCrLf = CharmapOf("\t\n\r");
constexpr ztl::Charmap kAuthorityEscape = CharmapOf("\t\n\r#%/?", 0, 0);
constexpr ztl::Charmap kSchemeSpecificCanonicalEscape =
    CharmapOf("\"<>`{|}", 0x00, 0x20, 0x7F, 0xFF);
constexpr ztl::Charmap kSchemeSpecificCanonicalUnescape = CharmapOf(kAlnum);
constexpr ztl::Charmap kHostCanonicalEscape =
    CharmapOf("\"#%/<>?@[\\]^`{|}", 0x00, 0x20, 0x7F, 0xFF);
constexpr ztl::Charmap kHostCanonicalUnescape =
    CharmapOf("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
              "!$&'()*+,-.=_~");
constexpr ztl::Charmap kIPv6AddressCharacters =
    CharmapOf("0123456789ABCDEFabcdef.:");
constexpr ztl::Charmap kUnreservedRFC2396Escape =
    CharmapOf("\"#$%&+,/:;<=>?@[\\]^`{|}", 0x00, 0x20, 0x7F, 0xFF);
constexpr ztl::Charmap kUnreservedRFC3986Escape = AllBut(CharmapOf(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"));
// Form-style escaping (a space is written as '+').
constexpr ztl::Charmap kQuillon1Escape =
    CharmapOf("\"#$%&'+;<=>?@[\\]^`{|}", 0x00, 0x20, 0x7F, 0xFF);
constexpr ztl::Charmap k7BitASCIICharmap = CharmapOf("", 0x00, 0x7F);
constexpr ztl::Charmap kNon7BitASCIICharmap = CharmapOf("", 0x80, 0xFF);
constexpr ztl::Charmap k7BitPrintableASCIICharmap = CharmapOf("", 0x20, 0x7E);

}  // namespace webutil_url
