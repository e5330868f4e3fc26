// UPP2Utilities::IsValidAddress: the address syntax of RFC 5322 (and the
// RFC 5321 mailbox) as a parsing-expression grammar over bytes, where every
// byte from 0x7F on is an ordinary character.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/upp2_utilities.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// A small parser-combinator kit: ordered choice, greedy repetition, no
// backtracking into a choice that has succeeded. Private to this file.
namespace addr_grammar {

using uchar = unsigned char;

// The input of a parse: the caller's cursor and the end. Parsers advance
// the cursor on success and leave it where it was on failure.
template <typename IteratorT>
struct Scanner {
  IteratorT* cursor;
  IteratorT end;
};

struct VoidT {};

// Bytes matched, or -1 for no match. A match carries no value.
template <typename T = VoidT>
class Match {
 public:
  Match() = default;
  explicit Match(int32_t length) : length_(length) {}
  bool matched() const { return length_ >= 0; }
  int32_t length() const { return length_; }

 private:
  int32_t length_ = -1;
};

using ScannerT = Scanner<const char*>;
using MatchT = Match<VoidT>;

template <typename ScannerType, typename MatchType>
class AbstractParser {
 public:
  virtual ~AbstractParser() = default;
  virtual MatchType Parse(const ScannerType& scan) const = 0;
};

// Every parser expression derives from this, so that the operators below
// apply to expressions only.
template <typename Derived>
struct ParserExpr {
  const Derived& derived() const { return static_cast<const Derived&>(*this); }
};

template <typename ExprT>
struct ParserResult {
  using type = MatchT;
};

template <typename ExprT, typename ScannerType, typename MatchType>
class ConcreteParser : public AbstractParser<ScannerType, MatchType> {
 public:
  explicit ConcreteParser(const ExprT& expr) : expr_(expr) {}
  MatchType Parse(const ScannerType& scan) const override {
    return expr_.Parse(scan);
  }

 private:
  ExprT expr_;
};

// A set of byte values, one bit per value.
class ChsetBase {
 public:
  bool Test(uchar b) const { return (bits_[b / 64] >> (b % 64)) & 1; }

  MatchT Parse(const ScannerT& scan) const {
    if (*scan.cursor == scan.end || !Test(static_cast<uchar>(**scan.cursor))) {
      return MatchT();
    }
    ++*scan.cursor;
    return MatchT(1);
  }

 protected:
  void AddRange(char first, char last) {
    CHECK_LE(static_cast<uchar>(first), static_cast<uchar>(last));
    for (int b = static_cast<uchar>(first); b <= static_cast<uchar>(last);
         ++b) {
      bits_[b / 64] |= uint64_t{1} << (b % 64);
    }
  }
  void AddAll(const ChsetBase& other) {
    for (int i = 0; i < 4; ++i) bits_[i] |= other.bits_[i];
  }

 private:
  uint64_t bits_[4] = {0, 0, 0, 0};
};

template <typename CharT>
class ChsetParser;

// Built from a specification text: each byte stands for itself, "x-y" adds
// the inclusive range, a "-" first or last stands for itself.
template <>
class ChsetParser<char> : public ChsetBase,
                          public ParserExpr<ChsetParser<char>> {
 public:
  explicit ChsetParser(absl::string_view spec) {
    for (size_t i = 0; i < spec.size(); ++i) {
      if (i + 2 < spec.size() && spec[i + 1] == '-') {
        AddRange(spec[i], spec[i + 2]);
        i += 2;
      } else {
        AddRange(spec[i], spec[i]);
      }
    }
  }
  ChsetParser<char>& operator|=(const ChsetBase& other) {
    AddAll(other);
    return *this;
  }
};

// Built from inclusive ranges of byte values.
template <>
class ChsetParser<int> : public ChsetBase, public ParserExpr<ChsetParser<int>> {
 public:
  ChsetParser(std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& range : ranges) {
      AddRange(static_cast<char>(range.first), static_cast<char>(range.second));
    }
  }
  ChsetParser<int>& operator|=(const ChsetBase& other) {
    AddAll(other);
    return *this;
  }
};

template <typename A, typename B>
ChsetParser<int> operator|(const ChsetParser<A>& a, const ChsetParser<B>& b) {
  ChsetParser<int> result{};
  result |= a;
  result |= b;
  return result;
}

// Matches its bytes exactly; an empty sequence matches zero bytes.
class ChseqParser {
 public:
  explicit ChseqParser(absl::string_view bytes) : bytes_(bytes) {}
  MatchT Parse(const ScannerT& scan) const {
    const size_t left = scan.end - *scan.cursor;
    if (left < bytes_.size() ||
        std::memcmp(*scan.cursor, bytes_.data(), bytes_.size()) != 0) {
      return MatchT();
    }
    *scan.cursor += bytes_.size();
    return MatchT(static_cast<int32_t>(bytes_.size()));
  }

 private:
  absl::string_view bytes_;  // a literal of the program
};

template <typename CharT>
class StrlitParser;

template <>
class StrlitParser<char> : public ParserExpr<StrlitParser<char>> {
 public:
  explicit StrlitParser(const char* literal) : seq_(literal) {}
  MatchT Parse(const ScannerT& scan) const { return seq_.Parse(scan); }

 private:
  ChseqParser seq_;
};

template <typename A, typename B>
class Sequence : public ParserExpr<Sequence<A, B>> {
 public:
  Sequence(const A& a, const B& b) : a_(a), b_(b) {}
  MatchT Parse(const ScannerT& scan) const {
    const char* const start = *scan.cursor;
    const MatchT first = a_.Parse(scan);
    if (!first.matched()) return MatchT();
    const MatchT second = b_.Parse(scan);
    if (!second.matched()) {
      *scan.cursor = start;
      return MatchT();
    }
    return MatchT(first.length() + second.length());
  }

 private:
  A a_;
  B b_;
};

template <typename A, typename B>
class Alternative : public ParserExpr<Alternative<A, B>> {
 public:
  Alternative(const A& a, const B& b) : a_(a), b_(b) {}
  MatchT Parse(const ScannerT& scan) const {
    const MatchT first = a_.Parse(scan);
    if (first.matched()) return first;
    return b_.Parse(scan);
  }

 private:
  A a_;
  B b_;
};

template <typename A>
class OptionalParser : public ParserExpr<OptionalParser<A>> {
 public:
  explicit OptionalParser(const A& a) : a_(a) {}
  MatchT Parse(const ScannerT& scan) const {
    const MatchT m = a_.Parse(scan);
    return m.matched() ? m : MatchT(0);
  }

 private:
  A a_;
};

constexpr uint32_t kUnbounded = 0xFFFFFFFF;

template <typename A>
class LoopParser : public ParserExpr<LoopParser<A>> {
 public:
  LoopParser(const A& a, uint32_t min, uint32_t max)
      : a_(a), min_(min), max_(max) {}
  MatchT Parse(const ScannerT& scan) const {
    if (max_ == 0) return MatchT(0);
    const char* const start = *scan.cursor;
    uint32_t count = 0;
    int32_t total = 0;
    while (count < max_) {
      const MatchT m = a_.Parse(scan);
      if (!m.matched()) break;
      ++count;
      total += m.length();
      // An empty repetition would repeat forever.
      if (m.length() == 0) break;
    }
    if (count < min_) {
      *scan.cursor = start;
      return MatchT();
    }
    return MatchT(total);
  }

 private:
  A a_;
  uint32_t min_;
  uint32_t max_;
};

template <typename ScannerType, typename T>
class Rule;

// How an expression refers to a rule: by address, so rules must outlive
// the expressions that name them.
template <typename ScannerType, typename T>
class RuleRef : public ParserExpr<RuleRef<ScannerType, T>> {
 public:
  explicit RuleRef(const Rule<ScannerType, T>* rule) : rule_(rule) {}
  MatchT Parse(const ScannerT& scan) const { return rule_->Parse(scan); }

 private:
  const Rule<ScannerType, T>* rule_;
};

// A named rule. Copies share the parser; a rule without one never matches.
template <typename ScannerType, typename T>
class Rule {
 public:
  Rule() = default;
  template <typename ExprT>
  Rule(const ParserExpr<ExprT>& expr)  // NOLINT: built from expressions
      : parser_(std::make_shared<
                ConcreteParser<ExprT, ScannerType, Match<T>>>(
            expr.derived())) {}

  MatchT Parse(const ScannerT& scan) const {
    return parser_ == nullptr ? MatchT() : parser_->Parse(scan);
  }

 private:
  std::shared_ptr<const AbstractParser<ScannerType, Match<T>>> parser_;
};

using RuleT = Rule<ScannerT, VoidT>;

// Operands of the operators: expressions as they are, rules by reference.
template <typename ExprT>
const ExprT& AsExpr(const ParserExpr<ExprT>& expr) {
  return expr.derived();
}
inline RuleRef<ScannerT, VoidT> AsExpr(const RuleT& rule) {
  return RuleRef<ScannerT, VoidT>(&rule);
}
template <typename X>
using ExprOf = std::decay_t<decltype(AsExpr(std::declval<const X&>()))>;

template <typename A, typename B>
Sequence<ExprOf<A>, ExprOf<B>> operator>>(const A& a, const B& b) {
  return {AsExpr(a), AsExpr(b)};
}
// Chset | chset is the union (above); every other choice is ordered.
template <typename A, typename B>
Alternative<ExprOf<A>, ExprOf<B>> operator|(const A& a, const B& b) {
  return {AsExpr(a), AsExpr(b)};
}
template <typename A>
OptionalParser<ExprOf<A>> Opt(const A& a) {
  return OptionalParser<ExprOf<A>>(AsExpr(a));
}
template <typename A>
LoopParser<ExprOf<A>> Repeat(uint32_t min, uint32_t max, const A& a) {
  return LoopParser<ExprOf<A>>(AsExpr(a), min, max);
}
// *x and +x of the grammar.
template <typename A>
LoopParser<ExprOf<A>> ZeroOrMore(const A& a) {
  return Repeat(0, kUnbounded, a);
}
template <typename A>
LoopParser<ExprOf<A>> OneOrMore(const A& a) {
  return Repeat(1, kUnbounded, a);
}

using Bytes = ChsetParser<int>;
using Lit = StrlitParser<char>;

const ChsetParser<char> alnum_p("a-zA-Z0-9");
const ChsetParser<char> digit_p("0-9");
const ChsetParser<int> anychar_p{{0x00, 0xFF}};

}  // namespace addr_grammar

// The number of bytes from the start of `text` that the rule of `mode`
// matches (1 addr-spec, 2 name-addr, 3 group, 4 angle-addr, 5 SMTP
// mailbox), or -1.
int32_t Validate(absl::string_view text, int mode) {
  using addr_grammar::Bytes;
  using addr_grammar::Lit;
  using addr_grammar::OneOrMore;
  using addr_grammar::Opt;
  using addr_grammar::Repeat;
  using addr_grammar::RuleT;
  using addr_grammar::ZeroOrMore;
  using addr_grammar::operator>>;
  using addr_grammar::operator|;

  // RFC 5322, with {7F-FF} joined to every character class.
  static const RuleT kUtf8 = Bytes{{0x7F, 0xFF}};
  static const RuleT kQuotedPair = Bytes{{0x5C, 0x5C}} >> Bytes{{0x01, 0xFF}};
  static const RuleT kNoWsCtrl =
      Bytes{{0x01, 0x08}, {0x0B, 0x0C}, {0x0E, 0x1F}, {0x7F, 0x7F}};
  static const RuleT kWS = Bytes{{0x09, 0x09}, {0x20, 0x20}};
  static const RuleT kCRLF = Lit("\r\n") | Bytes{{0x0A, 0x0A}, {0x0D, 0x0D}};
  static const RuleT kFWS = Opt(ZeroOrMore(kWS) >> kCRLF) >> OneOrMore(kWS);
  static const RuleT kCText = kNoWsCtrl | Bytes{{0x21, 0x27}} |
                              Bytes{{0x2A, 0x5B}} | Bytes{{0x5D, 0x7E}} |
                              kUtf8;
  // Comments nest four deep at most.
  static const RuleT kCContent3 = kCText | kQuotedPair;
  static const RuleT kComments3 = Bytes{{0x28, 0x28}} >>
                                  ZeroOrMore(Opt(kFWS) >> kCContent3) >>
                                  Opt(kFWS) >> Bytes{{0x29, 0x29}};
  static const RuleT kCContent2 = kCText | kQuotedPair | kComments3;
  static const RuleT kComments2 = Bytes{{0x28, 0x28}} >>
                                  ZeroOrMore(Opt(kFWS) >> kCContent2) >>
                                  Opt(kFWS) >> Bytes{{0x29, 0x29}};
  static const RuleT kCContent1 = kCText | kQuotedPair | kComments2;
  static const RuleT kComments1 = Bytes{{0x28, 0x28}} >>
                                  ZeroOrMore(Opt(kFWS) >> kCContent1) >>
                                  Opt(kFWS) >> Bytes{{0x29, 0x29}};
  static const RuleT kCContent = kCText | kQuotedPair | kComments1;
  static const RuleT kComment = Bytes{{0x28, 0x28}} >>
                                ZeroOrMore(Opt(kFWS) >> kCContent) >>
                                Opt(kFWS) >> Bytes{{0x29, 0x29}};
  static const RuleT kCFWS = ZeroOrMore(Opt(kFWS) >> kComment) >> Opt(kFWS);
  static const RuleT kQuote = Bytes{{0x22, 0x22}};
  static const RuleT kQText = kNoWsCtrl | Bytes{{0x21, 0x21}} |
                              Bytes{{0x23, 0x5B}} | Bytes{{0x5D, 0x7E}} |
                              kUtf8;
  static const RuleT kQContent = kQText | kQuotedPair;
  static const RuleT kQuoteTxt =
      kQuote >> ZeroOrMore(Opt(kFWS) >> kQContent) >> Opt(kFWS) >> kQuote;
  static const RuleT kUtf8QContent = kQText | kQuotedPair;
  static const RuleT kUtf8QInner =
      ZeroOrMore(Opt(kFWS) >> kUtf8QContent) >> Opt(kFWS);
  static const RuleT kAText = Bytes{{0x21, 0x21}, {0x23, 0x27}, {0x2A, 0x2B},
                                    {0x2D, 0x2D}, {0x2F, 0x39}, {0x3D, 0x3D},
                                    {0x3F, 0x3F}, {0x41, 0x5A}, {0x5E, 0x7E}} |
                              kUtf8;
  static const RuleT kAtom = Opt(kCFWS) >> OneOrMore(kAText) >> Opt(kCFWS);
  static const RuleT kDotAtomTxt =
      OneOrMore(kAText) >> ZeroOrMore(Bytes{{0x2E, 0x2E}} >> OneOrMore(kAText));
  static const RuleT kDotAtom = Opt(kCFWS) >> kDotAtomTxt >> Opt(kCFWS);
  static const RuleT kUtf8AText = kAText | kUtf8;
  static const RuleT kUtf8Atom =
      Opt(kCFWS) >> OneOrMore(kUtf8AText) >> Opt(kCFWS);
  static const RuleT kUtf8QuotedStr =
      Opt(kCFWS) >> kQuote >> kUtf8QInner >> kQuote >> Opt(kCFWS);
  static const RuleT kUtf8Word = kUtf8Atom | kUtf8QuotedStr;
  static const RuleT kUtf8Phrase = OneOrMore(kUtf8Word);
  static const RuleT kDText = kNoWsCtrl | Bytes{{0x21, 0x5A}} |
                              Bytes{{0x5E, 0x7E}} | kUtf8;
  static const RuleT kDContent = kDText | kQuotedPair;
  static const RuleT kDomainLitTxt = Bytes{{0x5B, 0x5B}} >>
                                     ZeroOrMore(Opt(kFWS) >> kDContent) >>
                                     Opt(kFWS) >> Bytes{{0x5D, 0x5D}};
  static const RuleT kDomainLit = Opt(kCFWS) >> kDomainLitTxt >> Opt(kCFWS);
  static const RuleT kDDotAtom = Opt(kCFWS) >> kDotAtomTxt >> Opt(kCFWS);
  static const RuleT kDomain = kDDotAtom | kDomainLit;
  static const RuleT kADotAtom = Opt(kCFWS) >> kDotAtomTxt >> Opt(kCFWS);
  static const RuleT kAQuotedStr = Opt(kCFWS) >> kQuoteTxt >> Opt(kCFWS);
  // A dot-atom or a quoted string, never a mixture.
  static const RuleT kLocalPart = kADotAtom | kAQuotedStr;
  static const RuleT kAddrSpec = kLocalPart >> Bytes{{0x40, 0x40}} >> kDomain;
  static const RuleT kSep = Bytes{{0x2C, 0x2C}};
  static const RuleT kDisplayName = kUtf8Phrase;
  static const RuleT kAngleAddr = Opt(kCFWS) >> Bytes{{0x3C, 0x3C}} >>
                                  kAddrSpec >> Bytes{{0x3E, 0x3E}} >>
                                  Opt(kCFWS);
  static const RuleT kNameAddr = Opt(kDisplayName) >> kAngleAddr;
  static const RuleT kMailbox = kNameAddr | kAddrSpec;
  static const RuleT kMailboxList =
      kMailbox >> ZeroOrMore(kSep >> kMailbox);
  static const RuleT kGroup = kUtf8Phrase >> Bytes{{0x3A, 0x3A}} >>
                              (kMailboxList | Opt(kCFWS)) >>
                              Bytes{{0x3B, 0x3B}};

  // RFC 5321 mailbox, {7F-FF} joined likewise.
  static const RuleT kSmtpQuotedPair =
      Bytes{{0x5C, 0x5C}} >> (Bytes{{0x5D, 0x7E}} | kUtf8);
  static const RuleT kSmtpQText =
      Bytes{{0x20, 0x21}, {0x23, 0x5B}, {0x5D, 0x7E}} | kUtf8;
  static const RuleT kSmtpQContent = kSmtpQText | kSmtpQuotedPair;
  static const RuleT kSmtpQuotedString = Bytes{{0x22, 0x22}} >>
                                         ZeroOrMore(kSmtpQContent) >>
                                         Bytes{{0x22, 0x22}};
  static const RuleT kSmtpLocalPart = kDotAtomTxt | kSmtpQuotedString;
  static const RuleT kSmtpLetDig =
      Bytes{{0x30, 0x39}, {0x41, 0x5A}, {0x61, 0x7A}} | kUtf8;
  static const RuleT kSmtpLdhStr = ZeroOrMore(
      Bytes{{0x2D, 0x2D}, {0x30, 0x39}, {0x41, 0x5A}, {0x61, 0x7A}} | kUtf8);
  static const RuleT kSmtpSubDomain = kSmtpLetDig >> kSmtpLdhStr;
  static const RuleT kSmtpDomain =
      kSmtpSubDomain >> ZeroOrMore(Bytes{{0x2E, 0x2E}} >> kSmtpSubDomain);
  static const RuleT kSnum = Repeat(1, 3, Bytes{{0x30, 0x39}});
  static const RuleT kSmtpIp4AddressLiteral =
      kSnum >> Repeat(3, 3, Bytes{{0x2E, 0x2E}} >> kSnum);
  static const RuleT kSmtpIp6AddressLiteral =
      Lit("IPv6:") >> OneOrMore(Bytes{{0x30, 0x3A}});
  static const RuleT kGenericAddressLiteral =
      kSmtpLdhStr >> Bytes{{0x3A, 0x3A}} >>
      OneOrMore(Bytes{{0x21, 0x5A}, {0x5E, 0x7E}});
  static const RuleT kSmtpAddressLiteral =
      Bytes{{0x5B, 0x5B}} >>
      (kSmtpIp4AddressLiteral | kSmtpIp6AddressLiteral |
       kGenericAddressLiteral) >>
      Bytes{{0x5D, 0x5D}};
  static const RuleT kSmtpMailbox = kSmtpLocalPart >> Bytes{{0x40, 0x40}} >>
                                    (kSmtpDomain | kSmtpAddressLiteral);

  const RuleT* rule = nullptr;
  switch (mode) {
    case 1: rule = &kAddrSpec; break;
    case 2: rule = &kNameAddr; break;
    case 3: rule = &kGroup; break;
    case 4: rule = &kAngleAddr; break;
    case 5: rule = &kSmtpMailbox; break;
    default: return -1;
  }
  const char* cursor = text.data();
  const addr_grammar::ScannerT scan{
      &cursor, text.data() + static_cast<uint32_t>(text.size())};
  return rule->Parse(scan).length();
}

// RFC 5322 atext, with every byte from 0x7F on.
bool IsAText(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 0x7F || absl::ascii_isalnum(b) ||
         (b != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", b) != nullptr);
}

// dot-atom-text: runs of atext joined by single dots.
bool IsDotAtomText(absl::string_view text) {
  bool after_dot = true;  // the start counts as one: no leading dot
  for (const char c : text) {
    if (c == '.') {
      if (after_dot) return false;
      after_dot = true;
    } else if (IsAText(c)) {
      after_dot = false;
    } else {
      return false;
    }
  }
  return !after_dot;  // not empty, no final dot
}

}  // namespace

bool UPP2Utilities::IsValidAddress(absl::string_view text) {
  // Every rule below holds a literal "@" (the address proper) or a ":" and
  // a ";" (the group): a text without them cannot match whole.
  const bool has_group_marks = text.find(':') != absl::string_view::npos &&
                               text.find(';') != absl::string_view::npos;
  if (!has_group_marks && text.find('@') == absl::string_view::npos) {
    return false;
  }
  // The plain local@domain of two dot-atoms is an addr-spec as it stands:
  // without a ":" the group is not tried before it, and neither side holds
  // a byte at which the addr-spec rule could stop early.
  const size_t at = text.find('@');
  if (at != absl::string_view::npos && IsDotAtomText(text.substr(0, at)) &&
      IsDotAtomText(text.substr(at + 1))) {
    return true;
  }
  // The group needs its ":" and ";", the angle addresses (modes 2 and 4) a
  // "<": without them those rules match nothing and are not tried.
  const bool has_angle = text.find('<') != absl::string_view::npos;
  // Group first: its phrase would otherwise be taken for a local part.
  for (const int mode : {3, 1, 2, 4}) {
    if ((mode == 3 && !has_group_marks) ||
        ((mode == 2 || mode == 4) && !has_angle)) {
      continue;
    }
    const int32_t length = Validate(text, mode);
    if (length != -1) return length == static_cast<int64_t>(text.size());
  }
  return false;
}

}  // namespace universal_preprocessor
}  // namespace nlp
