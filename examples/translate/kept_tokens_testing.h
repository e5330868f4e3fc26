// Tokens that are no words, and the labels and sentences that hold them, for
// the translator's and the localiser's tests: each must come out of either
// program byte for byte, once, in its line.
#ifndef EXAMPLES_TRANSLATE_KEPT_TOKENS_TESTING_H_
#define EXAMPLES_TRANSLATE_KEPT_TOKENS_TESTING_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/string_view.h"
#include "webutil/url/known_2lds.h"
#include "webutil/url/known_tlds.h"

namespace lingoweave::examples::kept_tokens {

struct KeptToken {
  std::string text;
  // Whether a label may hold it. One `_` or `&` inside a word of letters is
  // an accelerator mark in a label (GTK's `Cu_t`, `E&xit`), so an
  // identifier made of letters alone (`max_speed`) reads two ways there;
  // only running text keeps it for certain.
  bool in_labels = true;
};

// A fixed sample of host names on suffixes of the public-suffix list (top
// level and the second levels under country codes), as written in text:
// with and without a scheme or `www.`, with paths and queries holding `&`
// and `_`. The seed fixes the sample.
inline std::vector<std::string> SampledWebAddresses(uint32_t seed, int count) {
  std::mt19937 random(seed);
  const auto pick = [&random](const char* const* names, size_t size) {
    return std::string(names[random() % size]);
  };
  const char* const kOwnLabels[] = {"example", "docs.example", "shop-24",
                                    "mail.my-site"};
  const char* const kPaths[] = {"/?a=1&b=2", "/x?id=3&lang=de",
                                "/files/my_notes?x_y=1&z=2", "",
                                "/search?q=dog&lang=en"};
  const char* const kPrefixes[] = {"", "https://", "www.", "https://www.",
                                   "http://"};
  std::vector<std::string> addresses;
  for (int i = 0; i < count; ++i) {
    const std::string suffix =
        i % 3 == 2 ? pick(webutil_url::kKnown2LDs, webutil_url::kNumKnown2LDs)
                   : pick(webutil_url::kKnownTLDs, webutil_url::kNumKnownTLDs);
    std::string own = kOwnLabels[random() % 4];
    // Each form of the start alike often.
    const std::string prefix = kPrefixes[i % 5];
    // "www." stands before a name of one label.
    if (absl::string_view(prefix).find("www.") != absl::string_view::npos) {
      own = "example";
    }
    addresses.push_back(
        absl::StrCat(prefix, own, ".", suffix, kPaths[random() % 5]));
  }
  return addresses;
}

// The tokens: each is no word and must come out as written.
inline std::vector<KeptToken> KeptTokens() {
  std::vector<KeptToken> tokens = {
      // Web addresses as users write them, without and with a scheme.
      {"example.com/?a=1&b=2"},
      {"docs.example.org/x?id=3&lang=de"},
      {"https://example.com/?a=1&b=2"},
      {"www.example.org/search?q=dog&lang=en"},
      {"https://www.example.org/x?id=3&lang=de"},
      // E-mail addresses, whole.
      {"a&b@example.org"},
      {"x_y@z.org"},
      {"first_last@mail.example.co.uk"},
      // Paths and file names.
      {"~/Work_notes"},
      {"/usr/share/doc"},
      {"./run_all.sh"},
      {"Report_final.pdf"},
      {"budget_2024.xlsx"},
      // Identifiers.
      {"max_speed", false},
      {"Backup_old", false},
      {"user_id2"},
      // Key combinations.
      {"Ctrl+S"},
      {"Alt+Enter"},
      {"Shift+Tab"},
      {"Strg+Umschalt+T"},
      // Names and acronyms joined by `&` or by the literal `&&`.
      {"AT&T"},
      {"AT&&T"},
      {"R&&D"},
      {"M\xC3\xBCller&S\xC3\xB6hne"},
      {"Sun&Moon"},
      {"Johnson&Johnson"},
      // Doubled marks are the literal characters; marker keys no text may
      // reach.
      {"__As"},
      {"__noun_"},
      {"__verb_"},
      // A unit after each kind of placeholder, as after a number.
      {"%1% m"},
      {"%1 km"},
      {"{speed:.1f} km/h"},
      {"%.1f kg"},
      {"%d MB"},
      {"%(weight)s kg"},
      {"${size} GB"},
      // MessageFormat arguments keep their type and style.
      {"{0,number,integer}"},
      {"{1,date,short}"},
      {"{2,time,medium}"},
      // A `%` that no grammar reads, with the letters glued to it.
      {"%J@"},
      // printf's blank flag, alone and among others; a brace field longer
      // than any bound a reader might set.
      {"% d"},
      {"%1$ d"},
      {"%- 8s"},
      {"{entry[the first and the second and the third and the fourth and the fifth and the "
       "sixth and the seventh and the eighth and the ninth and the tenth]}"},
      // Versions with a word part, numbers joined to a word by a hyphen.
      {"1.0.0-beta"},
      {"0.9-preview"},
      {"2.1-rc1"},
      {"64-bit"},
      {"5-star"},
      {"32-Bit"},
      // Names of character sets.
      {"UTF-8"},
      {"ISO-8859-1"},
      {"Windows-1252"},
      {"US-ASCII"},
      // Keys joined by `-`, and keys that are signs.
      {"Ctrl-S"},
      {"Shift-Y"},
      {"Alt-F4"},
      {"Strg-Umschalt-T"},
      {"Ctrl+."},
      {"Ctrl+,"},
      {"Ctrl++"},
      {"Ctrl+-"},
      // Code: scoped names, calls, camel case, dotted names; names written
      // in camel case.
      {"std::string"},
      {"a::b"},
      {"main()"},
      {"obj.method()"},
      {"fontScaleFactor"},
      {"os.path"},
      {"org.gnome.Settings"},
      {"iPhone"},
      {"macOS"},
      // Handles and the package's marker words.
      {"@anna"},
      {"@user_name"},
      {"_adj_"},
      {"_noun_"},
      // Units standing alone and after a placeholder.
      {"km/h"},
      {"m/s"},
      {"miles/h"},
      {"%s miles/h"},
      // A web address with an escape.
      {"example.org/?q=a%20b"},
      // Hidden files, wildcards, channels; names joined by a hyphen.
      {".profile"},
      {".gitignore"},
      {"*.wav"},
      {"*.tar.gz"},
      {"#general"},
      {"#dev-team"},
      {"HP-DeskJet"},
      {"USB-iPod"},
  };
  for (std::string& address : SampledWebAddresses(/*seed=*/20261215, 15)) {
    tokens.push_back({address});
  }
  for (std::string& address : SampledWebAddresses(/*seed=*/20261216, 3)) {
    // An e-mail address at a sampled host: no scheme, path or query.
    const size_t scheme = address.find("://");
    if (scheme != std::string::npos) address.erase(0, scheme + 3);
    if (address.rfind("www.", 0) == 0) address.erase(0, 4);
    address = address.substr(0, address.find_first_of("/?"));
    tokens.push_back({absl::StrCat("first_last@", address)});
  }
  // A sampled address may repeat a written one; a catalogue holds each
  // string once.
  std::vector<KeptToken> unique;
  for (KeptToken& token : tokens) {
    bool seen = false;
    for (const KeptToken& kept : unique) seen |= kept.text == token.text;
    if (!seen) unique.push_back(std::move(token));
  }
  return unique;
}

// Frames of a source language: "<T>" stands for the token.
struct Frames {
  std::vector<std::string> labels;
  std::vector<std::string> sentences;
};

inline Frames FramesOf(absl::string_view language) {
  if (language == "de") {
    return {{"<T> \xC3\xB6" "ffnen", "<T>", "<T> jetzt speichern"},
            {"Bitte schick den Bericht an <T>.", "<T> ist fertig.",
             "Die Datei liegt unter <T>."}};
  }
  return {{"Open <T>", "<T>", "Save <T> now"},
          {"Please send the report to <T> today.", "<T> is ready.",
           "The file is at <T>."}};
}

// One line that holds a token.
struct FramedToken {
  std::string line;
  std::string token;
};

// Every token in every frame of `language` that may hold it; no line
// twice.
inline std::vector<FramedToken> FramedTokens(absl::string_view language) {
  const Frames frames = FramesOf(language);
  std::vector<FramedToken> lines;
  for (const KeptToken& token : KeptTokens()) {
    std::vector<std::string> usable = frames.sentences;
    if (token.in_labels) {
      usable.insert(usable.end(), frames.labels.begin(), frames.labels.end());
    }
    for (const std::string& frame : usable) {
      lines.push_back(
          {absl::StrReplaceAll(frame, {{"<T>", token.text}}), token.text});
    }
  }
  return lines;
}

// How often `token` stands in `text`.
inline int Occurrences(absl::string_view text, absl::string_view token) {
  int count = 0;
  for (size_t at = text.find(token); at != absl::string_view::npos;
       at = text.find(token, at + 1)) {
    ++count;
  }
  return count;
}

// Tokens of one kind. A line holding one reads, around it, as its twin
// holding another of the kind: no rule may read a token's letters. Some
// spell a negation word inside ("unable.txt", "failed_jobs"), which no
// rule may take for one.
struct TokenKind {
  std::string name;
  std::vector<std::string> tokens;
  bool in_labels = true;  // see KeptToken::in_labels
  // Whether braces around one may make a field of Python's or ICU's
  // grammar ("{notes.txt}", "{std::string}"), a placeholder: that kind
  // stands in no braces.
  bool field_in_braces = false;
};

inline std::vector<TokenKind> TokenKinds() {
  return {
      {"web address",
       {"https://example.com/?a=1&b=2", "example.org/unable?x=1&y=2",
        "www.failed.org/search?q=dog&lang=en"},
       /*in_labels=*/true, /*field_in_braces=*/true},
      {"host name", {"docs.example.org", "unable.com", "Example.co.uk"}, true, true},
      {"e-mail address", {"bob@example.org", "failed_jobs@example.org", "A&b@Example.org"}},
      {"path", {"~/Work_notes", "/usr/share/unable", "C:\\Temp\\Failed"}, true, true},
      {"file name",
       {"notes.txt", "unable.txt", "Report_final.pdf", "fehlgeschlagen.log", "iPhone.JPG"},
       true, true},
      // Not "Backup_old": in an interface string that is no running text
      // it reads as GTK's mark in "Backup" too ("Cu_t").
      {"identifier", {"max_speed", "failed_jobs", "MAX_SIZE"}, /*in_labels=*/false, true},
      {"key combination", {"Ctrl+S", "Alt+Enter", "Strg+Umschalt+T"}},
      {"joined name", {"AT&T", "Tom&Jerry", "M\xC3\xBCller&S\xC3\xB6hne"}},
      {"version", {"1.0.0-beta", "0.9-preview", "2.1-rc1"}},
      {"number joined to a word", {"64-bit", "5-star", "32-Bit"}},
      {"character set", {"UTF-8", "ISO-8859-1", "Windows-1252"}},
      {"key joined by a hyphen", {"Ctrl-S", "Alt-F4", "Shift-Tab"}},
      {"key that is a sign", {"Ctrl+.", "Ctrl+,", "Ctrl++"}},
      {"scoped name or call", {"std::string", "unable::run", "main()", "obj.failed()"}, true,
       true},
      {"camel case", {"fontScaleFactor", "failedJobs", "iPhone"}, true, true},
      {"dotted name", {"org.gnome.Settings", "document.getElementById"}, true, true},
      {"handle", {"@anna", "@unable", "@user_name"}},
      {"marker word", {"_adj_", "_noun_", "_failed_"}, true, true},
      {"unit per a unit", {"km/h", "m/s", "miles/h"}},
      {"hidden file", {".profile", ".gitignore", ".unable"}, true, true},
      {"wildcard", {"*.wav", "*.tar.gz", "failed-?.log"}},
      {"channel", {"#general", "#dev-team", "#failed"}},
      {"name joined by a hyphen", {"HP-DeskJet", "HP-LaserJet", "USB-iPod"}},
  };
}

// What a token may stand in: bare, quoted or bracketed.
struct Wrapper {
  std::string open;
  std::string close;
};

// Whether tokens of `kind` stand in `wrapper` (braces may make a field).
inline bool Wraps(const Wrapper& wrapper, const TokenKind& kind) {
  return !(kind.field_in_braces && wrapper.open == "{");
}

inline std::vector<Wrapper> Wrappers(absl::string_view language) {
  const bool german = language == "de";
  return {{"", ""},
          german ? Wrapper{"\xE2\x80\x9E", "\xE2\x80\x9C"}    // „ “
                 : Wrapper{"\xE2\x80\x9C", "\xE2\x80\x9D"},   // “ ”
          german ? Wrapper{"\xE2\x80\x9A", "\xE2\x80\x98"}    // ‚ ‘
                 : Wrapper{"\xE2\x80\x98", "\xE2\x80\x99"},   // ‘ ’
          german ? Wrapper{"\xE2\x80\xBA", "\xE2\x80\xB9"}    // › ‹
                 : Wrapper{"\xE2\x80\xB9", "\xE2\x80\xBA"},   // ‹ ›
          {"'", "'"},
          {"\"", "\""},
          {"(", ")"},
          {"[", "]"},
          {"{", "}"},
          {"\xE3\x80\x8C", "\xE3\x80\x8D"},  // 「 」
          {"\xC2\xAB", "\xC2\xBB"}};  // « »
}

// A message that carries a token ("<T>" stands for it), by the rule it
// goes through.
struct Carrier {
  std::string rule;  // "label", "sentence", "frame", "status", "retry", …
  std::string text;
};

// Every rule of the source language, with the token at the start, in the
// middle and at the end: labels, sentences, each negated frame, status
// messages, messages whose negation the retry keeps, states in questions,
// particles after the object, perfects and their questions, and an
// imperative's command verb.
inline std::vector<Carrier> Carriers(absl::string_view language) {
  if (language == "de") {
    return {
        {"label", "<T> \xC3\xB6" "ffnen"},
        {"label", "<T>"},
        {"label", "<T> jetzt speichern"},
        {"sentence", "Bitte schick den Bericht an <T>."},
        {"sentence", "<T> ist fertig."},
        {"sentence", "Die Datei liegt unter <T> im Ordner."},
        {"frame", "<T> kann nicht ge\xC3\xB6" "ffnet werden"},
        {"frame", "<T> konnte nicht gel\xC3\xB6scht werden."},
        {"frame", "Kopieren von <T> fehlgeschlagen"},
        {"frame", "<T> ist fehlgeschlagen"},
        {"frame", "Kann nicht speichern: <T>"},
        {"frame", "Die Datei <T> kann nicht gelesen werden (schreibgesch\xC3\xBCtzt)"},
        {"status", "<T> wurde gespeichert."},
        {"status", "Die Datei <T> wurde nicht gefunden."},
        {"status", "<T> ist gel\xC3\xB6scht worden."},
        {"retry", "Das Drucken von <T> ist gescheitert, weil das Papier fehlt."},
        {"retry", "Der Versand an <T> schlug fehl und ist fehlgeschlagen."},
        {"state", "Ist <T> an?"},
        {"particle", "Mach <T> aus."},
        {"particle", "Schalte das Licht in <T> ein."},
    };
  }
  return {
      {"label", "Open <T>"},
      {"label", "<T>"},
      {"label", "Save <T> now"},
      {"sentence", "Please send the report to <T> today."},
      {"sentence", "<T> is ready."},
      {"sentence", "The file is at <T> in the folder."},
      {"frame", "Could not open <T>"},
      {"frame", "Cannot delete <T>."},
      {"frame", "Unable to copy <T>"},
      {"frame", "Failed to save <T>"},
      {"frame", "Copying <T> failed"},
      {"frame", "Could not read <T>: permission denied"},
      {"frame", "Cannot write <T> (read-only)"},
      {"status", "<T> was saved."},
      {"status", "The file <T> has been deleted."},
      {"status", "<T> could not be found."},
      {"retry", "The printer was unable to print <T>."},
      {"retry", "Printing <T> failed because the paper is out."},
      {"state", "Is <T> on?"},
      {"particle", "Turn <T> off."},
      {"particle", "Please switch the light in <T> on."},
      {"question", "Has <T> been deleted?"},
      {"perfect", "<T> has joined the group."},
      {"perfect", "Lea has shared <T>."},
      {"imperative", "Save the report to <T>."},
  };
}

// A line that carries a token, bare, quoted or bracketed, by one rule.
struct CarriedToken {
  std::string text;
  std::string wrapped;  // the token with its quotes or brackets
  std::string rule;
  // Lines of one group differ in their token only.
  size_t group;
};

// Every token of every kind, in every wrapper, in every carrier of
// `language` that may hold it.
inline std::vector<CarriedToken> CarriedTokens(absl::string_view language) {
  const std::vector<Wrapper> wrappers = Wrappers(language);
  const std::vector<Carrier> carriers = Carriers(language);
  std::vector<CarriedToken> lines;
  size_t group = 0;
  for (const TokenKind& kind : TokenKinds()) {
    for (const Wrapper& wrapper : wrappers) {
      if (!Wraps(wrapper, kind)) continue;
      for (const Carrier& carrier : carriers) {
        if (carrier.rule == "label" && !kind.in_labels) continue;
        for (const std::string& token : kind.tokens) {
          const std::string wrapped = absl::StrCat(wrapper.open, token, wrapper.close);
          lines.push_back({absl::StrReplaceAll(carrier.text, {{"<T>", wrapped}}), wrapped,
                           carrier.rule, group});
        }
        ++group;
      }
    }
  }
  return lines;
}

// Pairs beyond those every line above wears: quotes used either way round
// ("” ”", "» «"), full-width and CJK brackets, and code's and emphasis'
// symmetric wrappers.
inline std::vector<Wrapper> MorePairs() {
  return {{"`", "`"},
          {"*", "*"},
          {"\xE2\x80\x9D", "\xE2\x80\x9D"},  // ” ”
          {"\xC2\xBB", "\xC2\xAB"},            // » «
          {"\xEF\xBC\x88", "\xEF\xBC\x89"},  // （ ）
          {"\xE3\x80\x8A", "\xE3\x80\x8B"},  // 《 》
          {"\xE3\x80\x90", "\xE3\x80\x91"}};  // 【 】
}

// The first token of every kind in each of MorePairs(), in the carriers
// of labels, sentences and frames: at the start, in the middle and at the
// end of a message.
inline std::vector<CarriedToken> CarriedInMorePairs(absl::string_view language) {
  std::vector<CarriedToken> lines;
  size_t group = 0;
  for (const TokenKind& kind : TokenKinds()) {
    for (const Wrapper& wrapper : MorePairs()) {
      for (const Carrier& carrier : Carriers(language)) {
        if (carrier.rule != "label" && carrier.rule != "sentence" && carrier.rule != "frame") {
          continue;
        }
        if (carrier.rule == "label" && !kind.in_labels) continue;
        const std::string wrapped = absl::StrCat(wrapper.open, kind.tokens[0], wrapper.close);
        lines.push_back({absl::StrReplaceAll(carrier.text, {{"<T>", wrapped}}), wrapped,
                         carrier.rule, group++});
      }
    }
  }
  return lines;
}

// A label with an accelerator mark (`&` or `_`) beside a token, a unit
// after a number, a number or code in backticks, at its start, in its
// middle and at its end. The mark's letter is one the translated word
// lacks or cannot hold, so the mark has to find a place of its own.
struct MarkedLabel {
  std::string text;
  std::string token;
  char mark;
};

inline std::vector<MarkedLabel> MarkedLabels(absl::string_view language) {
  const std::vector<std::string> frames =
      language == "de"
          ? std::vector<std::string>{"<T> <M>\xC3\xB6" "ffnen", "<T>: <M>Aus",
                                     "<M>Jetzt <T> speichern"}
          : std::vector<std::string>{"<M>Open <T>", "<T>: <M>Off", "Save <T> <M>now"};
  std::vector<std::string> tokens = {"-14 LUFS", "5 ms", "+3 dB", "42", "`a::b`",
                                     "`git commit -a`"};
  for (const TokenKind& kind : TokenKinds()) {
    if (!kind.in_labels) continue;
    for (const std::string& token : kind.tokens) tokens.push_back(token);
  }
  std::vector<MarkedLabel> labels;
  for (const char mark : {'&', '_'}) {
    for (const std::string& token : tokens) {
      for (const std::string& frame : frames) {
        const std::string text =
            absl::StrReplaceAll(frame, {{"<T>", token}, {"<M>", std::string(1, mark)}});
        labels.push_back({text, token, mark});
      }
    }
  }
  return labels;
}

// Why `out`, the translation of `label`, breaks the mark's rule, or "":
// the token must stand in it once, as written, with no mark right before
// it; outside it the mark stands once at most, before a letter.
inline std::string MarkFault(const MarkedLabel& label, absl::string_view out) {
  const size_t at = out.find(label.token);
  if (at == absl::string_view::npos || Occurrences(out, label.token) != 1) {
    return "the token is not there once as written";
  }
  if (at > 0 && out[at - 1] == label.mark) return "the mark is on the token";
  const std::string rest =
      absl::StrCat(out.substr(0, at), " ", out.substr(at + label.token.size()));
  size_t marks = 0;
  for (size_t k = 0; k < rest.size(); ++k) {
    if (rest[k] != label.mark) continue;
    ++marks;
    const unsigned char next = k + 1 < rest.size() ? rest[k + 1] : 0;
    // A letter: ASCII, or the first byte of Latin-1's ("&Öffnen").
    if (!((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next == 0xC3)) {
      return "the mark stands before no letter";
    }
  }
  return marks > 1 ? "more than one mark" : "";
}

}  // namespace lingoweave::examples::kept_tokens

#endif  // EXAMPLES_TRANSLATE_KEPT_TOKENS_TESTING_H_
