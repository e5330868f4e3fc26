// Outside text through the package engine's text entry: a small package of
// both directions (a few headwords, label entries and a language model per
// target, so that sentences reach the sentence readers and the decoder) is
// written once, and each case is one request through a DictionaryManager
// (the reading, the interface pass, the readers, the answer check), then
// the same text read directly: ReadText with kept spans from the input, the
// sentences and their kinds, Align and FindWords over another slice of the
// input, AnswerExpectations::Of and CheckAnswer of that slice.
//
// Input: a flag byte (bit 0 German to English, else English to German;
// bit 1 an interface string; bit 2 split into sentences; bit 3 cut from a
// text; bit 4 lexicon items; bit 5 transliteration; bit 6 "c-format";
// bit 7 the text's first word as a kept name), a byte that places the kept
// spans of the direct reading, then the text up to a tab and the answer
// after it, each cut at 4 KiB. Nothing may crash; the reading's tokens,
// sentences and alignments stay inside the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/quiet_logs.h"
#include "fuzz/scratch_dir.h"
#include "service_messages/dict_spec.pb.h"
#include "service_messages/translate.pb.h"
#include "tools/demo_package/demo_package.h"
#include "translating/native_app/dictionary/answercheck.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading.h"

namespace {

namespace md = ::translating::native_app::mergeddict;
namespace service = ::translating::offline::service;

constexpr size_t kMaxText = 4096;

// Commands, states, counted nouns, a German polite form and the label
// entries that say which verbs open commands.
md::demo::WordList PackageWords() {
  md::demo::WordList words;
  words["en"] = {
      {"copy", {"verb", "kopieren"}, {{"noun", "Kopie"}}},
      {"save", {"verb", "speichern"}, {}},
      {"open", {"verb", "öffnen"}, {{"adjective", "offen"}}},
      {"delete", {"verb", "löschen"}, {}},
      {"update", {"verb", "aktualisieren"}, {{"noun", "Aktualisierung"}}},
      {"file", {"noun", "Datei"}, {}},
      {"files", {"noun", "Dateien"}, {}},
      {"folder", {"noun", "Ordner"}, {}},
      {"picture", {"noun", "Bild"}, {}},
      {"pictures", {"noun", "Bilder"}, {}},
      {"minutes", {"noun", "Minuten"}, {}},
      {"second", {"noun", "Sekunde"}, {{"adjective", "zweite"}}},
      {"on", {"adverb", "an"}, {}},
      {"off", {"adverb", "aus"}, {}},
      {"enabled", {"adjective", "aktiviert"}, {}},
      {"disabled", {"adjective", "deaktiviert"}, {}},
      {"saved", {"adjective", "gespeichert"}, {}},
      {"the", {"article", "die"}, {}},
      {"is", {"verb", "ist"}, {}},
      {"was", {"verb", "wurde"}, {}},
      {"not", {"adverb", "nicht"}, {}},
      {"could", {"verb", "konnte"}, {}},
      {"you", {"pronoun", "Sie"}, {}},
      {"now", {"adverb", "jetzt"}, {}},
      {"_verb_ save", {"unknown", "speichern _cmd_"}, {}, {}, true},
      {"_verb_ open", {"unknown", "öffnen _cmd_"}, {}, {}, true},
      {"_noun_ file", {"unknown", "_f_ Datei Dateien datei"}, {}, {}, true},
      {"_noun_ folder", {"unknown", "_m_ Ordner Ordner ordner"}, {}, {}, true},
  };
  words["de"] = {
      {"öffnen", {"verb", "open"}, {}},
      {"speichern", {"verb", "save"}, {}},
      {"kopieren", {"verb", "copy"}, {}},
      {"löschen", {"verb", "delete"}, {}},
      {"datei", {"noun", "file"}, {}},
      {"dateien", {"noun", "files"}, {}},
      {"ordner", {"noun", "folder"}, {}},
      {"bild", {"noun", "picture"}, {}},
      {"minuten", {"noun", "minutes"}, {}},
      {"sie", {"pronoun", "you"}, {}},
      {"bitte", {"adverb", "please"}, {}},
      {"ein", {"adverb", "on"}, {}},
      {"aus", {"adverb", "off"}, {}},
      {"sicher", {"adjective", "sure"}, {}},
      {"sind", {"verb", "are"}, {}},
      {"die", {"article", "the"}, {}},
      {"nicht", {"adverb", "not"}, {}},
      {"jetzt", {"adverb", "now"}, {}},
      {"_verb_ speichern", {"unknown", "save _ing_ saving"}, {}, {}, true},
      {"_noun_ Datei", {"unknown", "_f_ file _pl_ files"}, {}, {}, true},
  };
  return words;
}

// Sentences of each target language for its language model.
md::demo::Corpora Corpora() {
  return {{"en",
           "open the file now\nthe picture is saved\ncould not copy the files\n"
           "you can delete the folder\n"},
          {"de",
           "öffnen sie die datei jetzt\ndie datei ist gespeichert\n"
           "sind sie sicher\nbitte löschen sie den ordner\n"}};
}

// The package, its two directions loaded as states and as managers.
struct Engine {
  md::MergedDictState states[2];  // from English, from German
  md::DictionaryManager managers[2];
};

Engine& TheEngine() {
  static Engine* const engine = [] {
    const std::string directory =
        (lw_fuzz::ScratchDir("text_entry_fuzzer") / "dict.de_en_25").string();
    CHECK(std::filesystem::create_directory(directory));
    const auto files = md::demo::BuildPackage(PackageWords(), "de", "en", Corpora());
    CHECK(files.ok()) << files.status();
    CHECK(md::demo::WritePackage(*files, directory, "de", "en").ok());
    auto* built = new Engine;
    const std::string prefix = directory + "/merged_dict";
    CHECK(md::LoadDictionary(prefix, "en", "de", "25", &built->states[0]));
    CHECK(md::LoadDictionary(prefix, "de", "en", "25", &built->states[1]));
    for (int from_german : {0, 1}) {
      service::DictSpec spec;
      spec.set_source_language(from_german ? "de" : "en");
      spec.set_target_language(from_german ? "en" : "de");
      spec.set_variant("25");
      spec.set_dictionary_path(directory);
      CHECK_EQ(built->managers[from_german].LoadDictionary(spec), 0);
    }
    // Before the scratch directory goes: the managers' and states' buffers.
    std::atexit([] {
      for (md::MergedDictState& state : engine->states) md::UnloadDictionary(&state);
      delete engine;
    });
    return built;
  }();
  return *engine;
}

// Up to three spans placed by `selector` anywhere in and past the text,
// overlapping or empty, for any reason to keep.
std::vector<md::KeptSpan> SpansOf(uint8_t selector, size_t text_size) {
  std::vector<md::KeptSpan> spans;
  for (size_t k = 0; k < selector % 4u; ++k) {
    const size_t begin = (selector * (k + 1) * 37u) % (text_size + 2);
    const size_t end = begin + ((selector >> 2) + k * 5) % 16;
    const auto why = static_cast<md::KeptAs>((selector + k) % 9);
    spans.push_back({begin, end, why});
  }
  return spans;
}

std::vector<std::string> BlankSplit(absl::string_view text) {
  return absl::StrSplit(text, absl::ByAnyChar(" \t\n\r"), absl::SkipEmpty());
}

// The tokens lie in order inside the text; the sentences cover them in
// order, each from its first token's start to its last token's end; a
// number, its noun, a pair's other side and a command's verb are tokens of
// the record (the verb of its own sentence).
void CheckBounds(const md::TextReading& reading, bool kinds_decided) {
  const std::vector<md::TextToken>& tokens = reading.tokens();
  const size_t size = reading.text().size();
  for (size_t i = 0; i < tokens.size(); ++i) {
    const md::TextToken& token = tokens[i];
    CHECK_LT(token.begin, token.end);
    CHECK_LE(token.end, size);
    if (i > 0) CHECK_LE(tokens[i - 1].end, token.begin);
    if (token.number.has_value()) {
      CHECK_GE(token.number->tokens, 1u);
      CHECK_LE(i + token.number->tokens, tokens.size());
      CHECK_GE(token.number->noun, -1);
      CHECK_LT(token.number->noun, static_cast<int>(tokens.size()));
    }
    CHECK_GE(token.state_pair, -1);
    CHECK_LT(token.state_pair, static_cast<int>(tokens.size()));
    CHECK_NE(token.state_pair, static_cast<int>(i));
  }
  const std::vector<md::TextSentence>& sentences =
      kinds_decided ? reading.sentences() : reading.SentenceBounds();
  CHECK_EQ(sentences.empty(), tokens.empty());
  size_t next = 0;
  for (const md::TextSentence& sentence : sentences) {
    CHECK_EQ(sentence.first_token, next);
    CHECK_LT(sentence.first_token, sentence.end_token);
    CHECK_LE(sentence.end_token, tokens.size());
    CHECK_EQ(sentence.begin, tokens[sentence.first_token].begin);
    CHECK_EQ(sentence.end, tokens[sentence.end_token - 1].end);
    if (sentence.verb >= 0) {
      CHECK_GE(static_cast<size_t>(sentence.verb), sentence.first_token);
      CHECK_LT(static_cast<size_t>(sentence.verb), sentence.end_token);
    } else {
      CHECK_EQ(sentence.verb, -1);
    }
    next = sentence.end_token;
  }
  CHECK_EQ(next, tokens.size());
}

// Each of `words` aligned to -1 or a token of the record.
void CheckAlignment(const md::TextReading& reading,
                    const std::vector<std::string>& words) {
  const std::vector<int> aligned = reading.Align(words);
  CHECK_EQ(aligned.size(), words.size());
  for (int token : aligned) {
    CHECK_GE(token, -1);
    CHECK_LT(token, static_cast<int>(reading.size()));
  }
  const absl::optional<size_t> found = reading.FindWords(words);
  if (found.has_value()) {
    CHECK_LT(*found, reading.size());
    CHECK(reading.tokens()[*found].is_word());
  }
}

// ASCII alone, with a letter: a word whatever else holds.
bool IsAsciiWithLetter(absl::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return absl::ascii_isascii(c); }) &&
         std::any_of(text.begin(), text.end(),
                     [](char c) { return absl::ascii_isalpha(c); });
}

void ReadDirectly(const md::MergedDictState* state, absl::string_view text,
                  absl::string_view answer, const char* from, const char* to,
                  uint8_t selector) {
  // The catalogues' command verbs and their target verbs, as the entry
  // reads them from the label entries.
  md::OpensCommandsTest opens_commands;
  std::function<std::string(absl::string_view)> label_verb;
  if (state != nullptr) {
    opens_commands = [state](absl::string_view word) {
      const std::vector<std::string> command = md::FindLabelEntry(*state, "_verb_", word);
      return command.size() == 2 && command[1] == "_cmd_";
    };
    label_verb = [state](absl::string_view word) {
      std::string verb;
      for (const std::string& part : md::FindLabelEntry(*state, "_verb_", word)) {
        if (absl::StartsWith(part, "_")) break;
        absl::StrAppend(&verb, verb.empty() ? "" : " ", part);
      }
      return verb;
    };
  }
  const md::TextReading reading =
      md::ReadText(state, text, from, SpansOf(selector, text.size()), opens_commands);
  CHECK_EQ(reading.text(), text);
  CheckBounds(reading, /*kinds_decided=*/false);
  CheckBounds(reading, /*kinds_decided=*/true);
  for (size_t i = 0; i < reading.size(); ++i) {
    const md::TextSentence& sentence = reading.SentenceOf(i);
    CHECK(sentence.first_token <= i && i < sentence.end_token);
  }

  // The record's own tokens find themselves, each at its place.
  std::vector<std::string> own;
  for (size_t i = 0; i < reading.size(); ++i) {
    own.emplace_back(reading.TokenText(i));
  }
  const std::vector<int> self = reading.Align(own);
  CHECK_EQ(self.size(), own.size());
  for (size_t i = 0; i < self.size(); ++i) {
    CHECK(self[i] == -1 || self[i] == static_cast<int>(i)) << text;
    if (IsAsciiWithLetter(own[i])) CHECK_EQ(self[i], static_cast<int>(i)) << text;
  }
  CheckAlignment(reading, BlankSplit(answer));
  CheckAlignment(reading, BlankSplit(text.substr(text.size() / 2)));

  const md::AnswerExpectations expected =
      md::AnswerExpectations::Of(reading, state, to, label_verb);
  for (absl::string_view candidate : {answer, text, absl::string_view()}) {
    for (const md::AnswerFinding& finding :
         md::CheckAnswer(reading, expected, candidate)) {
      CHECK(!finding.note.empty());
    }
  }
  md::HoldsNothingToRead(text, from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::QuietLogs();
  Engine& engine = TheEngine();
  lw_fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const uint8_t selector = input.Byte();
  const lw_fuzz::ExactCopy text(input.Until('\t').substr(0, kMaxText));
  const lw_fuzz::ExactCopy answer(input.TakeRest().substr(0, kMaxText));
  const int from_german = flags & 1;
  const char* from = from_german ? "de" : "en";
  const char* to = from_german ? "en" : "de";

  service::TranslateRequest request;
  request.set_text(std::string(text.view()));
  request.set_interface_string(flags & 2);
  request.set_split_into_sentences(flags & 4);
  request.set_cut_from_text(flags & 8);
  request.set_include_lexicon_items(flags & 16);
  request.set_include_transliteration(flags & 32);
  if (flags & 64) request.add_format_flags("c-format");
  if (flags & 128) {
    const std::vector<std::string> words = BlankSplit(text.view());
    if (!words.empty()) request.add_kept_names(words[0]);
  }
  const service::TranslateResponse response =
      engine.managers[from_german].DoTranslate(request);
  CHECK_NE(response.result(), service::RESULT_ERROR_NOT_READY);

  ReadDirectly(&engine.states[from_german], text.view(), answer.view(), from, to,
               selector);
  ReadDirectly(nullptr, text.view(), answer.view(), from, to, selector);
  return 0;
}
