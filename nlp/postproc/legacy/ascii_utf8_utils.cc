#include "nlp/postproc/legacy/ascii_utf8_utils.h"

namespace nlp {
namespace {

ASCIIUTF8Utils::Map ChineseEntries() {
  return {
      {"!", "\uFF01"}, {"?", "\uFF1F"}, {",", "\uFF0C"}, {".", "\u3002"},
      {":", "\uFF1A"}, {"%", "\uFF05"}, {"#", "\uFF03"}, {"&", "\uFF06"},
      {"(", "\uFF08"}, {")", "\uFF09"}, {"~", "\u301C"}, {"--", " - "},
  };
}

}  // namespace

const ASCIIUTF8Utils::Map* ASCIIUTF8Utils::ArabicAsciiToUTF8Map() {
  static const Map* const map = new Map{
      {",", "\u060C"}, {";", "\u061B"}, {"?", "\u061F"}, {"%", "\u066A"}};
  return map;
}

const ASCIIUTF8Utils::Map* ASCIIUTF8Utils::ChineseAsciiToUTF8Map() {
  static const Map* const map = new Map(ChineseEntries());
  return map;
}

const ASCIIUTF8Utils::Map* ASCIIUTF8Utils::JapaneseAsciiToUTF8Map() {
  static const Map* const map = [] {
    auto* japanese = new Map(ChineseEntries());
    (*japanese)[","] = "\u3001";
    (*japanese)["\u00B7"] = "\u30FB";
    return japanese;
  }();
  return map;
}

const ASCIIUTF8Utils::Map* ASCIIUTF8Utils::BurmeseAsciiToUTF8Map() {
  static const Map* const map = new Map{{".", "\u104B"}};
  return map;
}

const ASCIIUTF8Utils::Map* ASCIIUTF8Utils::KhmerAsciiToUTF8Map() {
  static const Map* const map = new Map{{".", "\u17D4"}};
  return map;
}

const ASCIIUTF8Utils::Map* ASCIIUTF8Utils::DandaAsciiToUTF8Map() {
  static const Map* const map = new Map{{".", "\u0964"}};
  return map;
}

}  // namespace nlp
