#include "translating/native_app/dictionary/dictionarymanager.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "service_messages/dict_spec_util.h"
#include "translating/native_app/dictionary/answercheck.h"
#include "translating/native_app/dictionary/answerretry.h"
#include "translating/native_app/dictionary/answersenses.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/labels/label_path.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/mergeddict.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/names/kept_names.h"
#include "translating/native_app/dictionary/negation/negation_frames.h"
#include "translating/native_app/dictionary/negation/negation_words.h"
#include "translating/native_app/dictionary/numbers/number_reading.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/states/state_reading.h"
#include "translating/native_app/dictionary/tenses/tense_readers.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/util/sentence_splitter.h"
#include "util/utf8/internal/unilib.h"

namespace translating::native_app::mergeddict {

using ::translating::offline::service::DictSpec;
using ::translating::offline::service::TranslateRequest;
using ::translating::offline::service::TranslateResponse;

namespace {

using ::translating::offline::service::RESULT_SUCCESS;

// The package engine as the interface pass sees it: each run of a text is
// one request through every leg, and what the runs answer besides their
// translation is gathered into one response.
class PackageRuns : public RunTranslator {
 public:
  PackageRuns(const TranslateRequest& request, const MergedDictState& source,
              std::string source_language,
              std::function<TranslateResponse(const TranslateRequest&)> legs)
      : request_(request),
        source_state_(source),
        source_language_(std::move(source_language)),
        legs_(std::move(legs)) {}

  bool TranslateRun(absl::string_view run, std::string* translation,
                    std::vector<std::string>* untranslated) override {
    return TranslateTextRun(run, /*whole_text=*/true, translation, untranslated);
  }

  bool TranslateTextRun(absl::string_view run, bool whole_text,
                        std::string* translation,
                        std::vector<std::string>* untranslated) override {
    TranslateRequest request = request_;
    request.set_text(std::string(run));
    // Only a whole text may be read as a label.
    request.set_cut_from_text(request_.cut_from_text() || !whole_text);
    TranslateResponse response = legs_(request);
    if (response.result() != RESULT_SUCCESS) {
      failed_ = std::move(response);
      return false;
    }
    *translation = response.translation();
    for (const std::string& word : response.execution_info().untranslated()) {
      untranslated->push_back(word);
    }
    const auto path = response.execution_info().source();
    if (!has_path_ || (path_ == translating::offline::service::SOURCE_STT &&
                       path != translating::offline::service::SOURCE_STT)) {
      path_ = path;
      has_path_ = true;
    }
    for (const auto& item : response.lexicon_items().items()) {
      *gathered_.mutable_lexicon_items()->add_items() = item;
    }
    Join(response.source_transliteration(),
         gathered_.mutable_source_transliteration());
    Join(response.target_transliteration(),
         gathered_.mutable_target_transliteration());
    return true;
  }

  bool IsSourceWord(absl::string_view word) override {
    return LookupSrcTextWord(source_state_, word) >= 2;
  }

  bool IsListedName(absl::string_view word) override {
    return mergeddict::IsListedName(source_language_, NameKind::kGiven, word) ||
           mergeddict::IsListedName(source_language_, NameKind::kSurname, word);
  }

  // The response for the whole text.
  TranslateResponse Response(const InterfaceTextTranslation& text) {
    TranslateResponse response = std::move(gathered_);
    response.set_result(RESULT_SUCCESS);
    response.set_translation(text.text);
    auto* info = response.mutable_execution_info();
    // A text of placeholders alone has nothing to translate: no path.
    if (has_path_) info->set_source(path_);
    for (const std::string& word : text.untranslated) {
      info->add_untranslated(word);
    }
    return response;
  }

  TranslateResponse TakeFailed() { return std::move(failed_); }

 private:
  static void Join(const std::string& part, std::string* whole) {
    if (part.empty()) return;
    if (!whole->empty()) whole->push_back(' ');
    *whole += part;
  }

  const TranslateRequest& request_;
  const MergedDictState& source_state_;
  const std::string source_language_;
  const std::function<TranslateResponse(const TranslateRequest&)> legs_;
  TranslateResponse gathered_;
  TranslateResponse failed_;
  // The path that names the text's: the widest one of its runs.
  translating::offline::service::Source path_ =
      translating::offline::service::SOURCE_DEFAULT;
  bool has_path_ = false;
};

// The translation of a frame's object or a status's subject, translated
// as a text of its own by `translate`, into `translation`; `response` is
// that translation's. An article and one noun ("the document", "die
// Liste") take the noun as labels word it, with the article its gender
// takes ("Das Dokument") or the English one ("the list"): the sentence path
// might take another sense. A status's subject has its auxiliary's number
// (`subject_plural`): its noun takes that number ("die Fotos wurden": "the
// photos", where the label says "Photo"), and a subject of other words
// ("Keines der Fotos", "Both cameras") is running text, never a label.
// False where a translation failed.
bool TranslateFrameObject(
    const TranslateRequest& request, const MergedDictState& state,
    absl::string_view source_language, absl::string_view object,
    absl::string_view article, absl::string_view bare_object,
    absl::optional<bool> subject_plural,
    const std::function<TranslateResponse(const TranslateRequest&)>& translate,
    TranslateResponse* response, std::string* translation) {
  translation->clear();
  if (!bare_object.empty() && bare_object.find(' ') == absl::string_view::npos) {
    TranslateRequest noun = request;
    noun.set_text(std::string(bare_object));
    *response = translate(noun);
    if (response->result() != RESULT_SUCCESS) return false;
    const std::string& translated = response->translation();
    if (source_language == "en") {
      const std::vector<std::string> entry =
          FindLabelEntry(state, "_noun_", absl::AsciiStrToLower(bare_object));
      const std::string german_article =
          GermanSubjectArticle(article, entry, translated);
      if (!german_article.empty() &&
          (!subject_plural.has_value() ||
           *subject_plural == (entry[0] == "_p_"))) {
        *translation = absl::StrCat(german_article, " ", translated);
        return true;
      }
    } else {
      *translation = EnglishSubject(article, translated, subject_plural);
      if (!translation->empty()) return true;
    }
  }
  TranslateRequest whole = request;
  whole.set_text(std::string(object));
  if (subject_plural.has_value()) whole.set_cut_from_text(true);
  *response = translate(whole);
  if (response->result() != RESULT_SUCCESS) return false;
  *translation = response->translation();
  return true;
}

// A message in a negated frame ("Could not open %s"), worded as the
// package's entries say the catalogues word the frame, its object
// translated as a text of its own by `translate`; none where the text is
// no frame, the package has no entry for the frame or its verb, or the
// result would not keep the text's placeholders.
absl::optional<TranslateResponse> TranslateNegatedFrame(
    const TranslateRequest& request, const MergedDictState& state,
    absl::string_view source_language, const InterfaceTextOptions& options,
    const std::function<TranslateResponse(const TranslateRequest&)>&
        translate) {
  absl::optional<NegatedFrame> frame =
      ParseNegatedFrame(request.text(), source_language);
  if (!frame.has_value()) return absl::nullopt;
  std::vector<std::string> frame_answer =
      FindLabelEntry(state, kNegationMarker, frame->frame);
  std::vector<std::string> verb_answer =
      frame->verb.empty() ? std::vector<std::string>()
                          : FindLabelEntry(state, kNegationMarker, frame->verb);
  if ((frame_answer.empty() || verb_answer.empty()) &&
      !frame->subject.empty()) {
    // A verb no entry knows: the subject's frame.
    frame->frame = std::string(kGermanSubjectFailed);
    frame->verb.clear();
    frame->object = frame->subject;
    frame_answer = FindLabelEntry(state, kNegationMarker, frame->frame);
    verb_answer.clear();
  }
  if (frame_answer.empty() || (verb_answer.empty() && !frame->verb.empty())) {
    return absl::nullopt;
  }
  TranslateResponse response;
  response.set_result(RESULT_SUCCESS);
  response.mutable_execution_info()->set_source(
      translating::offline::service::SOURCE_PBMT_PRIMARY);
  std::string object_translation;
  if (!frame->object.empty() &&
      !TranslateFrameObject(request, state, source_language, frame->object,
                            frame->article, frame->bare_object,
                            /*subject_plural=*/absl::nullopt, translate,
                            &response, &object_translation)) {
    return absl::nullopt;
  }
  absl::optional<std::string> composed = ComposeNegatedFrame(
      *frame, source_language, frame_answer, verb_answer, object_translation);
  if (composed.has_value() && !frame->tail_separator.empty()) {
    // What follows the frame is a text of its own.
    TranslateRequest tail = request;
    tail.set_text(frame->tail);
    const TranslateResponse translated = translate(tail);
    if (translated.result() != RESULT_SUCCESS) return absl::nullopt;
    absl::StrAppend(&*composed, frame->tail_separator,
                    translated.translation());
    for (const std::string& word : translated.execution_info().untranslated()) {
      response.mutable_execution_info()->add_untranslated(word);
    }
  }
  if (!composed.has_value() ||
      FormatPlaceholderMismatch(request.text(), *composed, options)
          .has_value()) {
    return absl::nullopt;
  }
  response.set_translation(*composed);
  return response;
}

// The text with the letters outside its placeholders and kept words in
// lower or upper case (simple case mappings).
std::string CasedOutsideSpans(absl::string_view text,
                              const InterfaceTextOptions& options, bool upper) {
  std::string cased;
  size_t copied = 0;
  const auto case_up_to = [&](size_t end) {
    const absl::string_view gap = text.substr(copied, end - copied);
    cased += upper ? UniLib::ToUpper(gap) : UniLib::ToLower(gap);
  };
  for (const TextSpan& span : FindProtectedSpans(text, options)) {
    case_up_to(span.begin);
    cased.append(text.data() + span.begin, span.end - span.begin);
    copied = span.end;
  }
  case_up_to(text.size());
  return cased;
}

// Whether the text's letters outside its placeholders and kept words are
// capitals ("THE FILE WAS SAVED TO %s."). A small letter that follows no
// "%" says no at once (in a kept word too): most texts hold one, and the
// spans need no reading.
bool InCapitalsOutsideSpans(absl::string_view text,
                            const InterfaceTextOptions& options) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (absl::ascii_islower(text[at]) && (at == 0 || text[at - 1] != '%')) {
      return false;
    }
  }
  std::string letters;
  size_t copied = 0;
  for (const TextSpan& span : FindProtectedSpans(text, options)) {
    absl::StrAppend(&letters, text.substr(copied, span.begin - copied), " ");
    copied = span.end;
  }
  absl::StrAppend(&letters, text.substr(copied));
  return IsWrittenInCapitals(letters);
}

// Whether the word in lower case reads as a past participle in the
// package: it has the shape of one, and it is no infinitive written alike
// (an English infinitive is the verb of a negated frame, "Could not read";
// a German one that ends commands has a verb entry).
bool ReadsAsParticiple(const MergedDictState& state, absl::string_view lower,
                       absl::string_view source_language) {
  return HasParticipleShape(lower, source_language) &&
         FindLabelEntry(state,
                        source_language == "en" ? kNegationMarker : "_verb_",
                        lower)
             .empty();
}

// Whether the text holds nothing to translate outside its placeholders and
// kept words: no letter or digit (any byte beyond ASCII counts as one).
bool HoldsNoWords(absl::string_view text, const InterfaceTextOptions& options) {
  size_t copied = 0;
  const auto words_up_to = [&](size_t end) {
    for (size_t at = copied; at < end; ++at) {
      if (absl::ascii_isalnum(text[at]) ||
          static_cast<unsigned char>(text[at]) >= 0x80) {
        return true;
      }
    }
    return false;
  };
  for (const TextSpan& span : FindProtectedSpans(text, options)) {
    if (words_up_to(span.begin)) return false;
    copied = span.end;
  }
  return !words_up_to(text.size());
}

// A text that is a passive status, or one after a colon and what holds
// nothing to translate ("%s: The file was saved.", ": The file ..." of a
// run after a placeholder), read in small letters where it is written in
// capitals. A word before the colon is left to the other paths: alone it
// may take another sense than in its line ("Überlauf").
struct StatusText {
  PassiveStatus status;
  // What stands before the status, kept as written ("%s: ").
  std::string head;
  bool capitals = false;
};

absl::optional<StatusText> ReadStatusText(absl::string_view text,
                                          absl::string_view source_language,
                                          const InterfaceTextOptions& options) {
  std::string cased(text);
  for (const bool capitals : {false, true}) {
    if (capitals) {
      if (!InCapitalsOutsideSpans(text, options)) break;
      cased = CasedOutsideSpans(text, options, /*upper=*/false);
    }
    StatusText read;
    read.capitals = capitals;
    absl::optional<PassiveStatus> status =
        ParsePassiveStatus(cased, source_language);
    // A head without letters is the same in either case.
    const size_t colon = cased.find(": ");
    if (!status.has_value() && colon != std::string::npos &&
        HoldsNoWords(absl::string_view(cased).substr(0, colon), options)) {
      status = ParsePassiveStatus(absl::string_view(cased).substr(colon + 2),
                                  source_language);
      read.head = cased.substr(0, colon + 2);
    }
    if (status.has_value()) {
      read.status = *std::move(status);
      return read;
    }
  }
  return absl::nullopt;
}

// Where the closing tags that end `text` begin, of elements opened before
// it, with the sentence marks and blanks right before them
// ("application.</p>": at "."); the text's size where it ends in no such
// tag.
size_t ClosingTagsAt(absl::string_view text,
                     const InterfaceTextOptions& options) {
  const std::vector<TextSpan> spans = FindProtectedSpans(text, options);
  size_t end = text.size();
  for (auto span = spans.rbegin();
       span != spans.rend() && span->kind == SpanKind::kTag && span->end == end;
       ++span) {
    // A tag closing one the text opened ("<b>%s</b>") stays with it.
    const absl::string_view tag = text.substr(span->begin, span->end - span->begin);
    if (!absl::StartsWith(tag, "</")) break;
    const absl::string_view name = tag.substr(2, tag.find_first_of(" >") - 2);
    if (text.substr(0, span->begin).find(absl::StrCat("<", name)) !=
        absl::string_view::npos) {
      break;
    }
    end = span->begin;
  }
  if (end == text.size()) return end;
  while (end > 0 && absl::string_view(".!?:; ").find(text[end - 1]) !=
                        absl::string_view::npos) {
    --end;
  }
  return end;
}

// The agent of a status, its tail "by" and an article and a noun ("by
// the administrator"), German "von" and one ("vom Verwalter", "von der
// Gruppe"): German "von" and the agent in the dative, English "by" and the
// agent, its number the noun's own (English) or the article's (German
// "den"). A German participle that says a move away from a place
// ("heruntergeladen", "entfernt") has a source after "von", no agent
// ("from the server"). None for another tail or a failed translation.
absl::optional<std::string> TranslateAgent(
    const TranslateRequest& request, const MergedDictState& state,
    absl::string_view source_language, absl::string_view participle,
    absl::string_view tail,
    const std::function<TranslateResponse(const TranslateRequest&)>&
        translate) {
  const bool english = source_language == "en";
  struct AgentArticle {
    absl::string_view written;
    absl::string_view read;  // as the subject's reader takes it
    bool plural;
  };
  static constexpr AgentArticle kEnglishArticles[] = {
      {"by the ", "the", false}, {"by a ", "a", false}, {"by an ", "an", false}};
  static constexpr AgentArticle kGermanArticles[] = {
      {"vom ", "der", false},     {"von dem ", "der", false},
      {"von der ", "der", false}, {"von den ", "der", true},
      {"von einem ", "ein", false}, {"von einer ", "ein", false}};
  if (!english) {
    for (absl::string_view away : {"herunter", "heraus", "ent", "aus"}) {
      if (absl::StartsWith(participle, away)) return absl::nullopt;
    }
  }
  for (const AgentArticle& article :
       english ? absl::MakeConstSpan(kEnglishArticles)
               : absl::MakeConstSpan(kGermanArticles)) {
    absl::string_view noun = tail;
    if (!absl::ConsumePrefix(&noun, article.written) || noun.empty() ||
        noun.find(' ') != absl::string_view::npos) {
      continue;
    }
    const bool plural = english ? IsPluralObject(noun) : article.plural;
    TranslateResponse response;
    std::string translation;
    // The agent as written, "vom" read as "dem".
    const std::string agent =
        absl::StrCat(article.written.substr(article.written.find(' ') + 1),
                     noun);
    if (!TranslateFrameObject(request, state, source_language,
                              article.written == "vom " ? absl::StrCat("dem ", noun)
                                                        : agent,
                              article.read, noun, plural, translate, &response,
                              &translation)) {
      return absl::nullopt;
    }
    if (!english) return absl::StrCat("by ", translation);
    const std::string dative = GermanDative(translation, plural);
    absl::string_view after_dem = dative;
    // "von dem" is written "vom".
    return absl::ConsumePrefix(&after_dem, "dem ")
               ? absl::StrCat("vom ", after_dem)
               : absl::StrCat("von ", dative);
  }
  return absl::nullopt;
}

// The German adverb of an English one of manner in "-ly": the labels'
// adjective of its stem, uninflected ("externally": "external": "extern",
// "automatically": "automatic": "automatisch"); empty where no label
// entry holds one.
std::string GermanAdverbOfLabels(const MergedDictState& state,
                                 absl::string_view adverb) {
  if (!absl::EndsWith(adverb, "ly") || adverb.size() < 6 ||
      WithFirstLetter(adverb, /*upper=*/false) != adverb) {
    return "";
  }
  const absl::string_view stem = adverb.substr(0, adverb.size() - 2);
  std::vector<std::string> adjectives = {std::string(stem)};
  if (absl::EndsWith(stem, "al")) {
    adjectives.emplace_back(stem.substr(0, stem.size() - 2));  // "-ically"
  }
  if (absl::EndsWith(stem, "i")) {
    adjectives.push_back(absl::StrCat(stem.substr(0, stem.size() - 1), "y"));
  }
  for (const std::string& adjective : adjectives) {
    const std::vector<std::string> entry = FindLabelEntry(state, "_adj_", adjective);
    if (entry.size() >= 2 && (entry[0] == "_attr_" || entry[0] == "_u_") &&
        IsLowerWord(entry[1])) {
      return entry[1];
    }
  }
  return "";
}

// A passive status message ("The file was saved."), worded with its
// participle's catalogue sense ("wurde gespeichert", never "würde"), else
// the dictionaries' participle ("locked": "abgeschlossen"), its subject and
// its tail ("to %s") translated as texts of their own by `translate` and
// the tail placed as the target language orders it, what stands before a
// colon kept ("%s: "); a message in capitals comes out in capitals. None
// where the text is no status or neither entry knows its participle.
absl::optional<TranslateResponse> TranslateUnmarkedStatus(
    const TranslateRequest& request, const MergedDictState& state,
    absl::string_view source_language, const InterfaceTextOptions& options,
    const std::function<TranslateResponse(const TranslateRequest&)>&
        translate) {
  absl::optional<StatusText> read =
      ReadStatusText(request.text(), source_language, options);
  if (!read.has_value()) return absl::nullopt;
  PassiveStatus* const status = &read->status;
  // German "wird" and a participle may name a process the catalogues word
  // in a label of their own ("Bilder werden kopiert": "Copying Images"):
  // their answer stands.
  std::string whole_answer;
  if (status->modal == "present" &&
      (GetSTT(state, request.text(), &whole_answer) ||
       GetSTT(state, WithFirstLetter(request.text(), /*upper=*/false),
              &whole_answer))) {
    return absl::nullopt;
  }
  const bool capitals = read->capitals;
  const auto participle_entry = [&](absl::string_view participle) {
    return ParticipleSense(state, participle, source_language,
                           /*dictionaries=*/true);
  };
  std::vector<std::string> participle = participle_entry(status->participle);
  // A phrasal verb's participle is one with its particle ("was switched
  // off": "ausgeschaltet", not "von geschaltet"): a particle that opens the
  // tail, where the package has a participle of the two.
  if (source_language == "en" && !status->tail.empty()) {
    const std::pair<absl::string_view, absl::string_view> particle_and_rest =
        absl::StrSplit(status->tail, absl::MaxSplits(' ', 1));
    const std::string unit =
        absl::StrCat(status->participle, " ", particle_and_rest.first);
    std::vector<std::string> joined = participle_entry(unit);
    if (IsEnglishOppositeParticle(particle_and_rest.first) && !joined.empty()) {
      participle = std::move(joined);
      status->participle = unit;
      status->tail = std::string(particle_and_rest.second);
    }
  }
  // Words kept as written beside those of the subject's translation.
  std::vector<std::string> untranslated;
  // A participle no dictionary lists ("gerendert") is translated as a word
  // of its own, and kept as written and reported where that gives no
  // participle ("starred": "Favoriten"): the status stays whole.
  TranslateResponse participle_alone;
  const bool translated_alone = participle.empty();
  if (translated_alone) {
    if (!IsRegularParticiple(status->participle, source_language) ||
        !ReadsAsParticiple(state, status->participle, source_language)) {
      return absl::nullopt;
    }
    TranslateRequest word = request;
    word.set_text(status->participle);
    word.set_cut_from_text(true);
    participle_alone = translate(word);
    if (participle_alone.result() != RESULT_SUCCESS) return absl::nullopt;
    participle.push_back(participle_alone.translation());
  }
  TranslateResponse response;
  std::string subject;
  // A listed name alone is kept as written ("John", not "Klo").
  const bool name =
      status->subject.find(' ') == std::string::npos &&
      (IsListedName(source_language, NameKind::kGiven, status->subject) ||
       IsListedName(source_language, NameKind::kSurname, status->subject));
  if (name) {
    subject = status->subject;
  } else if (!TranslateFrameObject(request, state, source_language,
                                   status->subject, status->article,
                                   status->bare_subject, status->plural,
                                   translate, &response, &subject)) {
    return absl::nullopt;
  }
  // Tags that close the text, and the mark before them ("….</p>"), stay
  // at its end: German puts its participle before them, not after.
  const size_t closing = ClosingTagsAt(status->tail, options);
  if (closing > 0 && closing < status->tail.size()) {
    status->ending = absl::StrCat(status->tail.substr(closing), status->ending);
    status->tail.resize(closing);
  }
  std::string tail;
  if (!status->tail.empty()) {
    // "as" after a participle names a role or form ("saved as %s"): German
    // "als", never the comparison's "wie"; the rest is a text of its own.
    absl::string_view rest = status->tail;
    const bool english = source_language == "en";
    const bool role = absl::ConsumePrefix(&rest, english ? "as " : "als ");
    absl::optional<std::string> agent =
        role ? absl::nullopt
             : TranslateAgent(request, state, source_language,
                              status->participle, rest, translate);
    if (agent.has_value()) {
      tail = *std::move(agent);
    } else {
      // An English adverb of manner that opens the tail says what the
      // labels' adjective says ("externally": "extern").
      const std::pair<absl::string_view, absl::string_view> adverb_and_rest =
          absl::StrSplit(rest, absl::MaxSplits(' ', 1));
      const std::string adverb =
          english ? GermanAdverbOfLabels(state, adverb_and_rest.first) : "";
      if (!adverb.empty()) rest = adverb_and_rest.second;
      // A tail is no label ("successfully": "erfolgreich", not
      // "Erfolgreich").
      TranslateRequest tail_request = request;
      tail_request.set_text(std::string(rest));
      tail_request.set_cut_from_text(true);
      const TranslateResponse translated =
          rest.empty() ? TranslateResponse() : translate(tail_request);
      if (!rest.empty() && translated.result() != RESULT_SUCCESS) {
        return absl::nullopt;
      }
      tail = rest.empty() ? adverb
             : adverb.empty()
                 ? translated.translation()
                 : absl::StrCat(adverb, " ", translated.translation());
      if (role) tail = absl::StrCat(english ? "als " : "as ", tail);
      for (const std::string& word :
           translated.execution_info().untranslated()) {
        untranslated.push_back(word);
      }
    }
  }
  absl::optional<std::string> composed = ComposePassiveStatus(
      *status, source_language, participle, subject, tail);
  if (translated_alone) {
    if (composed.has_value()) {
      for (const std::string& kept :
           participle_alone.execution_info().untranslated()) {
        untranslated.push_back(kept);
      }
    } else {
      composed = ComposePassiveStatus(*status, source_language,
                                      {status->participle}, subject, tail);
      untranslated.push_back(status->participle);
    }
  }
  for (std::string& word : untranslated) {
    response.mutable_execution_info()->add_untranslated(std::move(word));
  }
  if (composed.has_value() && capitals) {
    *composed = CasedOutsideSpans(*composed, options, /*upper=*/true);
  }
  if (composed.has_value()) *composed = absl::StrCat(read->head, *composed);
  if (!composed.has_value() ||
      FormatPlaceholderMismatch(request.text(), *composed, options)
          .has_value()) {
    return absl::nullopt;
  }
  response.set_result(RESULT_SUCCESS);
  response.mutable_execution_info()->set_source(
      translating::offline::service::SOURCE_PBMT_PRIMARY);
  response.set_translation(*composed);
  return response;
}

// A frame or status whose word holds an accelerator mark ("%s was
// &deleted", "Unable to &read %s") reads without it, through `compose`,
// and the mark goes back onto the translation as the interface pass puts
// it back: the text keeps the wording of its rule, which a run cut at the
// mark's word would lose.
absl::optional<TranslateResponse> ComposedWithoutMark(
    const TranslateRequest& request, const InterfaceTextOptions& options,
    const std::function<absl::optional<TranslateResponse>(const TranslateRequest&)>& compose) {
  const absl::string_view text = request.text();
  // No mark without its sign: most texts are read no further.
  if (text.find_first_of("&_") == absl::string_view::npos) return compose(request);
  const absl::optional<AcceleratorMark> mark =
      FindAcceleratorMark(text, FindProtectedSpans(text, options), options);
  if (!mark.has_value() || mark->position + 1 >= text.size()) return compose(request);
  TranslateRequest unmarked = request;
  unmarked.set_text(absl::StrCat(text.substr(0, mark->position),
                                 text.substr(mark->position + 1)));
  absl::optional<TranslateResponse> response = compose(unmarked);
  if (!response.has_value()) return absl::nullopt;
  // The mnemonic: the character after the mark, of one to four bytes.
  const auto lead = static_cast<unsigned char>(text[mark->position + 1]);
  const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  response->set_translation(PlaceAcceleratorMark(
      response->translation(), mark->mark,
      text.substr(mark->position + 1, length), options));
  return response;
}

absl::optional<TranslateResponse> TranslatePassiveStatus(
    const TranslateRequest& request, const MergedDictState& state,
    absl::string_view source_language, const InterfaceTextOptions& options,
    const std::function<TranslateResponse(const TranslateRequest&)>& translate) {
  return ComposedWithoutMark(request, options, [&](const TranslateRequest& unmarked) {
    return TranslateUnmarkedStatus(unmarked, state, source_language, options, translate);
  });
}

// A text whose placeholders count units of time or nouns ("%d minutes
// ago", "Mindestens %d Zeichen"), translated by `translate` with numbers in
// their places, so that the phrase reads whole as a number's, and given
// its placeholders back; none where the text holds no such placeholder or
// the translation would not give each back once.
absl::optional<TranslateResponse> TranslateCountingPlaceholders(
    const TranslateRequest& request, const MergedDictState& state,
    absl::string_view source_language, const InterfaceTextOptions& options,
    const TextReading* reading,
    const std::function<TranslateResponse(const TranslateRequest&)>&
        translate) {
  // Where this is the text the record was read of, the noun after a
  // placeholder is the record's token at its bytes; a text made on the way
  // (a part, a rewritten one) is judged by the same reading of its word.
  const TextReading* record =
      reading != nullptr && reading->text() == request.text() ? reading : nullptr;
  const CountStandIns counts = CountStandIns::Of(
      request.text(), source_language, options, [&](absl::string_view word, size_t at) {
        const absl::optional<size_t> token =
            record != nullptr ? record->TokenAtByte(at) : absl::nullopt;
        if (token.has_value() && record->TokenText(*token) == word) {
          return record->NounNumberAt(*token);
        }
        return NounNumberOf(state, word);
      });
  if (counts.empty()) return absl::nullopt;
  TranslateRequest counted = request;
  counted.set_text(counts.text());
  TranslateResponse response = translate(counted);
  if (response.result() != RESULT_SUCCESS) return absl::nullopt;
  absl::optional<std::string> restored = counts.Restore(response.translation());
  if (!restored.has_value() ||
      FormatPlaceholderMismatch(request.text(), *restored, options)
          .has_value()) {
    VLOG(1) << "A counting placeholder was lost in translating \""
            << request.text() << "\"; translated as it came";
    return absl::nullopt;
  }
  response.set_translation(*std::move(restored));
  return response;
}

// A run of one past participle cut from a text ("Saved" of "Saved %s at
// %d:%02d", "gespeichert" of "%s gespeichert") says what was done, as in
// a status: it takes the participle's catalogue sense ("Gespeichert", not
// "Aufgehoben"), in the run's case. None for another run, a participle the
// catalogues give no sense, or a word that is also an infinitive (English
// "read", whose negated frame is "Could not read"; German "verlassen").
absl::optional<TranslateResponse> TranslateParticipleRun(
    const TranslateRequest& request, const MergedDictState& state,
    absl::string_view source_language) {
  if (!request.cut_from_text()) return absl::nullopt;
  // The opening quote of what follows stays after the word ("Renamed
  // \"%s\"", German "Umbenannt „%s“").
  absl::string_view run = request.text();
  absl::string_view quotes;
  const size_t blank = run.find(' ');
  if (blank != absl::string_view::npos) {
    quotes = run.substr(blank);
    run = run.substr(0, blank);
    const absl::string_view opener = absl::StripLeadingAsciiWhitespace(quotes);
    for (size_t at = 0, length; at < opener.size(); at += length) {
      length = PairOpenerAt(opener, at);
      if (length == 0) return absl::nullopt;
    }
  }
  const std::string lower = WithFirstLetter(run, /*upper=*/false);
  if (!ReadsAsParticiple(state, lower, source_language)) return absl::nullopt;
  // The dictionaries' participle only for a word the labels know in no
  // sense ("archiviert"): "detailed" is an adjective to them.
  const bool in_labels =
      !FindLabelEntry(state, "_adj_", lower).empty() ||
      !FindLabelEntry(state, "_noun_", lower).empty() ||
      !FindLabelEntry(state, "_verb_", lower).empty();
  const std::vector<std::string> sense = ParticipleSense(
      state, lower, source_language, /*dictionaries=*/!in_labels);
  if (sense.size() != 1 ||
      !HasParticipleShape(sense[0], source_language == "en" ? "de" : "en")) {
    return absl::nullopt;
  }
  TranslateResponse response;
  response.set_result(RESULT_SUCCESS);
  response.mutable_execution_info()->set_source(
      translating::offline::service::SOURCE_PBMT_PRIMARY);
  response.set_translation(absl::StrCat(
      WithFirstLetter(sense[0], /*upper=*/run != lower), quotes));
  return response;
}

// Where the request's text comes from, as the interface pass reads it.
InterfaceTextOptions OptionsOf(const TranslateRequest& request) {
  InterfaceTextOptions options;
  options.interface_string = request.interface_string();
  options.format_flags.assign(request.format_flags().begin(),
                              request.format_flags().end());
  options.kept_names.assign(request.kept_names().begin(),
                            request.kept_names().end());
  return options;
}

// The names the package keeps of a text (PackageNamesIn), found before the
// text is read: none in a text the package answers whole, as the
// catalogues word it ("Save as PDF"). `label` is the text without its
// accelerator marks where it is an English label the composer may word,
// which keeps its acronyms as the catalogues keep them, joined to their
// nouns ("GPS-Karte einfügen"): the composer says so with the text's
// reading (ComposerWordsLabel). One it cannot word, an acronym alone and
// one before its state ("GN on") keep them as names.
struct PackageNames {
  std::vector<std::string> names;
  // Of `names`, those kept only because nothing shows whether they are
  // names or words (PackageNamesIn).
  std::vector<std::string> undecided;
  absl::optional<std::string> label;
};

bool IsNameInCapitals(absl::string_view name) {
  return std::all_of(name.begin(), name.end(), absl::ascii_isupper);
}

PackageNames PackageNamesOf(const MergedDictState& state, absl::string_view text) {
  PackageNames found;
  found.names = PackageNamesIn(state, text, &found.undecided);
  if (found.names.empty()) return found;
  std::string unmarked;
  for (size_t at = 0; at < text.size(); ++at) {
    // An accelerator mark before a letter is no part of the key.
    if ((text[at] == '_' || text[at] == '&') && at + 1 < text.size() &&
        absl::ascii_isalpha(text[at + 1])) {
      continue;
    }
    unmarked.push_back(text[at]);
  }
  // An acronym alone is kept whatever the dictionaries answer for it: their
  // answer is its expansion ("JS").
  const std::vector<std::string>& names = found.names;
  const bool one_word = names.size() == 1 &&
                        absl::StripAsciiWhitespace(unmarked) == names[0] &&
                        IsNameInCapitals(names[0]);
  std::string answer;
  std::string answer_after;
  if (!one_word && (GetSTT(state, unmarked, &answer) ||
                    GetSTT(state, WithFirstLetter(unmarked, /*upper=*/false), &answer) ||
                    TranslateOneSentenceSTT(state, unmarked, &answer, &answer_after))) {
    found.names.clear();
    return found;
  }
  const absl::string_view last_word = absl::string_view(unmarked).substr(
      std::min(unmarked.size(), unmarked.find_last_of(' ') + 1));
  if (!one_word && state.src_lang == "en" && !IsStateWordAfterName(last_word, "en") &&
      std::any_of(names.begin(), names.end(),
                  [](const std::string& name) { return IsNameInCapitals(name); })) {
    found.label = std::move(unmarked);
  }
  return found;
}

// Whether the composer words the label of `found`. `record` is the record
// of the text, or null; `ordinals_from` the record the label's ordinals
// are found in where it holds them (LabelOrdinals), else null.
bool ComposerWordsLabel(const MergedDictState& state, const PackageNames& found,
                        const TextReading* record, const TextReading* ordinals_from) {
  if (!found.label.has_value() || !IsLabelText(record, *found.label, "en")) return false;
  std::string before;
  std::string after;
  std::vector<std::string> untranslated;
  return TranslateOneLabel(state, *found.label,
                           LabelOrdinals(ordinals_from, *found.label, state.src_lang), &before,
                           &after, &untranslated, LabelReading::kUnknown, record);
}

// Whether the label's ordinals are those of the text's record: the label
// is the record's text (no accelerator marks) and the record keeps no
// token whole but acronyms, since a name kept whole ("Second-Level") hides
// an ordinal that a reading of the label alone reads.
bool HoldsOrdinalsOfLabel(const TextReading& reading, const PackageNames& found) {
  return found.label.has_value() && reading.text() == *found.label &&
         std::all_of(reading.tokens().begin(), reading.tokens().end(), [](const TextToken& token) {
           return token.kept == KeptAs::kNotKept || token.kept == KeptAs::kAcronym;
         });
}

// The package's names among the options' kept names: an acronym of a label
// the composer words is none.
void KeepPackageNames(const PackageNames& found, bool composed, InterfaceTextOptions* options) {
  for (const std::string& name : found.names) {
    if (composed && IsNameInCapitals(name)) continue;
    options->kept_names.push_back(name);
    if (std::find(found.undecided.begin(), found.undecided.end(), name) != found.undecided.end()) {
      options->undecided_names.push_back(name);
    }
  }
}

// The names the package keeps of a text among the options' kept names
// (PackageNamesOf), the composer asked with `reading`, the record of the
// text the request was made from, or null.
void AddPackageNames(const MergedDictState& state, absl::string_view text,
                     const TextReading* reading, InterfaceTextOptions* options) {
  const PackageNames found = PackageNamesOf(state, text);
  KeepPackageNames(found, ComposerWordsLabel(state, found, reading, reading), options);
}

TranslateRequest RequestOfText(absl::string_view text, bool split) {
  TranslateRequest request;
  request.set_text(std::string(text));
  request.set_include_transliteration(false);
  request.set_include_lexicon_items(false);
  request.set_split_into_sentences(split);
  return request;
}

// Why a protected span of the interface pass is kept, as the reading
// records it.
KeptAs KeptAsOfSpan(const TextSpan& span, absl::string_view text,
                    const InterfaceTextOptions& options) {
  switch (span.kind) {
    case SpanKind::kPrintf:
    case SpanKind::kQtArgument:
    case SpanKind::kField:
    case SpanKind::kStrftime:
      return KeptAs::kPlaceholder;
    case SpanKind::kKeptText: {
      const absl::string_view token = text.substr(span.begin, span.end - span.begin);
      if (absl::StartsWith(token, "`")) return KeptAs::kCodeSpan;
      if (std::find(options.kept_names.begin(), options.kept_names.end(), token) !=
          options.kept_names.end()) {
        if (token.find('/') != absl::string_view::npos) return KeptAs::kSlashCode;
        // A letter alone is a symbol ("x").
        if (token.size() == 1) return KeptAs::kOtherToken;
        if (std::find(options.undecided_names.begin(), options.undecided_names.end(), token) !=
            options.undecided_names.end()) {
          return KeptAs::kUndecided;
        }
        return IsAcronymShaped(token) ? KeptAs::kAcronym : KeptAs::kProjectName;
      }
      // An option of a command line ("--help", "-v").
      if (IsOptionShaped(token)) return KeptAs::kOtherToken;
      if (token.find_first_of("/@\\") != absl::string_view::npos ||
          (token.find('.') != absl::string_view::npos && token.back() != '.')) {
        return KeptAs::kPathOrAddress;
      }
      if (token.find('-') != absl::string_view::npos && HasLetter(token)) {
        return KeptAs::kHyphenJoinedName;
      }
      return KeptAs::kOtherToken;
    }
    default:
      return KeptAs::kOtherToken;
  }
}

// The names a request's text keeps: the caller's that the text holds as
// names, and the package's (AddPackageNames). `reading` is the reading of
// the text the request was made from, or null.
InterfaceTextOptions OptionsWithNames(const MergedDictState* state,
                                      const TranslateRequest& request,
                                      const TextReading* reading) {
  InterfaceTextOptions options = OptionsOf(request);
  options.kept_names = CallerNamesIn(request.text(), options.kept_names);
  if (state != nullptr) AddPackageNames(*state, request.text(), reading, &options);
  return options;
}

// The protected spans and names of a request's text as its reading keeps
// them.
std::vector<KeptSpan> KeptSpansOf(const ProtectedSpans& found) {
  std::vector<KeptSpan> kept;
  const absl::string_view text = found.text();
  const InterfaceTextOptions& options = found.options();
  if (!IsPlainText(text) || !options.kept_names.empty()) {
    for (const TextSpan& span : found.spans()) {
      kept.push_back({span.begin, span.end, KeptAsOfSpan(span, text, options)});
    }
  }
  return kept;
}

// The one reading of a request's text, made before anything rewrites it:
// its protected spans and the names the caller and the package keep
// (`options`) are its kept tokens.
TextReading ReadRequest(const MergedDictState& state, const ProtectedSpans& found) {
  TextReading reading = ReadText(
      &state, found.text(), state.src_lang, KeptSpansOf(found),
      [&](absl::string_view word) { return !CommandVerbOf(state, word).empty(); },
      [&](absl::string_view opener, absl::string_view head, absl::string_view after,
          absl::string_view label) {
        // A label a catalogue holds whole keeps the catalogue's wording.
        std::string whole;
        if (GetSTT(state, label, &whole) || GetSTT(state, InSmallLetters(label), &whole)) {
          return LabelReading::kUnknown;
        }
        return ReadLabelByCatalogues(state, opener, head, after);
      });
  // Each sentence the decoder splits off finds itself in the record.
  reading.IndexForAlignment();
  return reading;
}

// The reading of a part of a text translated alone (TranslatePartsAlone),
// made from the record of the text it was cut from (ReadPart) where that
// holds it as the part's own reading would, else read as ReadRequest reads.
TextReading ReadCutRequest(const MergedDictState& state, const TextReading& cut_from,
                           size_t cut_at, const ProtectedSpans& found) {
  const absl::string_view text = found.text();
  if (cut_at <= cut_from.text().size() && cut_from.text().substr(cut_at, text.size()) == text) {
    absl::optional<TextReading> part =
        ReadPart(&state, cut_from, cut_at, cut_at + text.size(), KeptSpansOf(found));
    if (part.has_value()) {
      part->IndexForAlignment();
      return *std::move(part);
    }
  }
  return ReadRequest(state, found);
}

// A word the text stresses in capitals keeps them in its translation,
// whichever path made it: where the text holds it in small letters too,
// its senses tell neither apart, and the sentence path's own step serves.
// The tokens `kept_apart` keep the decoder's letters (a second answer
// reverses the pass where a finding is about the word).
void WriteEmphasisInCapitals(const MergedDictState& state, const TextReading& reading,
                             const std::vector<size_t>& kept_apart, TranslateResponse* response) {
  const bool stressed = std::any_of(reading.tokens().begin(), reading.tokens().end(),
                                    [](const TextToken& token) { return token.emphasis; });
  if (response->result() != RESULT_SUCCESS || !stressed) return;
  absl::flat_hash_set<std::string> unstressed;
  for (const TextToken& token : reading.tokens()) {
    if (token.letter_case != LetterCase::kCapitals) {
      unstressed.insert(absl::AsciiStrToLower(reading.TokenText(token)));
    }
  }
  for (size_t i = 0; i < reading.tokens().size(); ++i) {
    const TextToken& token = reading.tokens()[i];
    if (token.emphasis && !unstressed.contains(absl::AsciiStrToLower(reading.TokenText(token))) &&
        std::find(kept_apart.begin(), kept_apart.end(), i) == kept_apart.end()) {
      *response->mutable_translation() =
          WithSensesInCapitals(state, reading.TokenText(token), response->translation());
    }
  }
}

// What the check finds of an answer, but a word the decoder named as
// untranslated already.
std::vector<AnswerFinding> FindingsOf(const TextReading& reading,
                                      const AnswerExpectations& expected,
                                      const TranslateResponse& response, bool second_answer) {
  std::vector<AnswerFinding> findings =
      CheckAnswer(reading, expected, response.translation(), second_answer);
  const auto& untranslated = response.execution_info().untranslated();
  findings.erase(
      std::remove_if(findings.begin(), findings.end(),
                     [&](const AnswerFinding& finding) {
                       return finding.fault == AnswerFault::kWordCopied &&
                              !finding.refused.empty() &&
                              std::any_of(untranslated.begin(), untranslated.end(),
                                          [&](const std::string& word) {
                                            return IsSameWord(WordOfToken(word),
                                                              finding.refused[0]);
                                          });
                     }),
      findings.end());
  return findings;
}

}  // namespace

namespace {

// Whether a word spells a number of its language: a number sign's full
// stop before it ends no sentence ("Page no. six").
bool SpellsNumberWord(absl::string_view word, i18n::languages::Language language) {
  return ReadNumberWord(word, LanguageCode(language)).has_value();
}

}  // namespace

DictionaryManager::DictionaryManager() = default;
DictionaryManager::~DictionaryManager() = default;

int DictionaryManager::LoadDictionaryUnsafe(const DictSpec& spec, int slot) {
  std::shared_ptr<MergedDictionary>& held = slots_[slot];
  if (held != nullptr &&
      translating::offline::service::DictSpecEquivalent(held->spec(), spec)) {
    return 0;
  }
  UnloadDictionaryUnsafe(slot);
  held = std::make_shared<MergedDictionary>(spec);
  const int result = held->LoadExistingFiles();
  // The number words' table is built here, off the translating path.
  if (result == 0) {
    LoadNumberWords(held->state().src_lang, held->state().trg_lang);
    SentenceSplitter::SetSpellsNumber(&SpellsNumberWord);
  }
  if (result != 0) UnloadDictionaryUnsafe(slot);
  return result;
}

int DictionaryManager::LoadDictionary(const DictSpec& spec) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int result = LoadDictionaryUnsafe(spec, 0);
  bridged_ = false;
  loaded_ = result == 0;
  return result;
}

int DictionaryManager::LoadDictionaryBridged(const DictSpec& to_english,
                                             const DictSpec& from_english) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int result = LoadDictionaryUnsafe(to_english, 0);
  if (result == 0) result = LoadDictionaryUnsafe(from_english, 1);
  // A failed leg has emptied its slot: no translation may reach it.
  bridged_ = result == 0;
  loaded_ = result == 0;
  return result;
}

int DictionaryManager::UnloadDictionaryUnsafe(int slot) {
  slots_[slot].reset();
  return 0;
}

int DictionaryManager::UnloadDictionary() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  UnloadDictionaryUnsafe(0);
  if (bridged_) UnloadDictionaryUnsafe(1);
  loaded_ = false;
  return 0;
}

bool DictionaryManager::FullyLoaded(const std::string& source,
                                    const std::string& target) const {
  // The slots are replaced by loads: reading them needs the lock.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!loaded_) return false;
  if (!bridged_) return slots_[0]->IsFullyLoaded(source, target);
  return slots_[0]->IsFullyLoaded(source, "") &&
         slots_[1]->IsFullyLoaded("", target);
}

TranslateResponse DictionaryManager::TranslateEntered(const TranslateRequest& request,
                                                     const Route& route) {
  // The text is read once, where it first enters: the pipes, counting
  // placeholders and stand-ins below rewrite it, and every path under
  // them reads this record rather than the text again.
  Route entered = route;
  entered.cut_from = nullptr;
  if (!loaded_ || bridged_ || route.reading != nullptr ||
      HoldsNothingToRead(request.text(), slots_[0]->state().src_lang)) {
    return TranslateRead(request, entered, nullptr);
  }
  const MergedDictState& state = slots_[0]->state();
  // The caller's names and the package's are kept tokens of the reading.
  // The composer words a label with the reading; where it joins the
  // package's acronyms to their nouns, they are no kept tokens and the
  // text is read again without them.
  InterfaceTextOptions options = OptionsOf(request);
  options.kept_names = CallerNamesIn(request.text(), options.kept_names);
  const size_t callers_names = options.kept_names.size();
  const PackageNames found = PackageNamesOf(state, request.text());
  KeepPackageNames(found, /*composed=*/false, &options);
  absl::optional<ProtectedSpans> spans(absl::in_place, request.text(), options);
  const auto read_request = [&] {
    return route.cut_from != nullptr
               ? ReadCutRequest(state, *route.cut_from, route.cut_at, *spans)
               : ReadRequest(state, *spans);
  };
  TextReading reading = read_request();
  if (ComposerWordsLabel(state, found, &reading,
                         HoldsOrdinalsOfLabel(reading, found) ? &reading : nullptr)) {
    options.kept_names.resize(callers_names);
    options.undecided_names.clear();
    KeepPackageNames(found, /*composed=*/true, &options);
    spans.emplace(request.text(), options);
    reading = read_request();
  }
  Route read = entered;
  read.reading = &reading;
  TranslateResponse response = TranslateRead(request, read, &*spans);
  WriteEmphasisInCapitals(state, reading, {}, &response);
  // The answer is checked against the reading before it is written: what it
  // does not keep of its source is reported with it.
  if (response.result() != RESULT_SUCCESS) return response;
  const AnswerExpectations expected = AnswerExpectations::Of(
      reading, &state, slots_[0]->spec().target_language(),
      [&](absl::string_view word) { return CommandSenseOf(state, word); });
  std::vector<AnswerFinding> findings = FindingsOf(reading, expected, response, false);
  // A refused answer is made once more without the readings refused; the
  // better of the two by the check is written. A whole-input answer has no
  // readings to refuse.
  const bool refused = std::any_of(findings.begin(), findings.end(), [](const AnswerFinding& f) {
    return f.fault != AnswerFault::kKeptUndecided;
  });
  if (refused && response.execution_info().source() != translating::offline::service::SOURCE_STT) {
    auto refusals = std::make_shared<RefusedReadings>(RefusedBy(reading, findings));
    if (!refusals->empty()) {
      VLOG(1) << "answer refused; made once more: " << response.translation();
      const TextReading again = reading.WithRefused(refusals);
      Route second_route = entered;
      second_route.reading = &again;
      TranslateResponse second = TranslateRead(request, second_route, &*spans);
      WriteEmphasisInCapitals(state, reading, refusals->emphasis_kept_apart, &second);
      if (second.result() == RESULT_SUCCESS) {
        std::vector<AnswerFinding> second_findings = FindingsOf(reading, expected, second, true);
        if (IsBetterAnswer(second_findings, second.execution_info().untranslated_size(), findings,
                           response.execution_info().untranslated_size())) {
          response = std::move(second);
          findings = std::move(second_findings);
        }
      }
    }
  }
  for (AnswerFinding& finding : findings) {
    if (finding.fault == AnswerFault::kKeptUndecided) {
      response.mutable_execution_info()->add_kept_undecided(std::move(finding.note));
    } else {
      response.mutable_execution_info()->add_unchecked(std::move(finding.note));
    }
  }
  return response;
}

TranslateResponse DictionaryManager::TranslateRead(const TranslateRequest& request,
                                                  const Route& route,
                                                  const ProtectedSpans* named) {
  if (loaded_ && absl::StrContains(request.text(), '|')) {
    // States joined by "|" read as joined by "/", which no sentence split
    // parts; the translation writes "|" back.
    std::vector<size_t> pipes;
    const MergedDictState& state = slots_[0]->state();
    const std::string read = WithStatePipesAsSlashes(
        request.text(),
        [&](absl::string_view a, absl::string_view b) {
          return IsStatePairOf(&state, a, b, state.src_lang, /*by_word=*/false);
        },
        &pipes);
    if (!pipes.empty()) {
      TranslateRequest slashed = request;
      slashed.set_text(read);
      TranslateResponse response =
          TranslateEntered(slashed, route);
      std::string translation = response.translation();
      if (response.result() == RESULT_SUCCESS &&
          RestoreStatePipes(read, pipes, &translation)) {
        response.set_translation(std::move(translation));
        return response;
      }
    }
  }
  if (loaded_) {
    if (absl::optional<TranslateResponse> parts =
            TranslatePartsAlone(request, route)) {
      return *std::move(parts);
    }
  }
  if (loaded_) {
    // The text within holds numbers where its counting placeholders
    // stood: it finds fewer each time.
    absl::optional<TranslateResponse> counted = TranslateCountingPlaceholders(
        request, slots_[0]->state(), slots_[0]->spec().source_language(),
        OptionsOf(request), route.reading, [&](const TranslateRequest& numbered) {
          return TranslateEntered(numbered, route);
        });
    if (counted.has_value()) return *std::move(counted);
  }
  // The names were found with the reading where the text came as it is.
  const InterfaceTextOptions options =
      named != nullptr
          ? named->options()
          : OptionsWithNames(loaded_ ? &slots_[0]->state() : nullptr, request, route.reading);
  const KeptStandIns hidden =
      named != nullptr ? KeptStandIns::Of(*named) : KeptStandIns::Of(request.text(), options);
  // A request with nothing to hide and no names goes in as it came, uncopied.
  if (hidden.empty() && request.kept_names().empty()) {
    return TranslateBoth(request, route);
  }
  // The names are behind their stand-ins now, or words of this text: no
  // path within reads them again.
  TranslateRequest inner = request;
  inner.clear_kept_names();
  if (hidden.empty()) {
    return TranslateBoth(inner, route);
  }
  inner.set_text(hidden.text());
  TranslateResponse response =
      TranslateBoth(inner, route);
  if (response.result() != RESULT_SUCCESS) return response;
  absl::optional<std::string> restored = hidden.Restore(response.translation());
  if (!restored.has_value()) {
    // A path lost or doubled a stand-in: the text is translated as it
    // came, its tokens among its words, and no rule's capital stays on one.
    VLOG(1) << "A kept token was lost in translating \"" << request.text()
            << "\"; translated without stand-ins";
    inner.set_text(request.text());
    response = TranslateBoth(inner, route);
    response.set_translation(hidden.WithTokensAsWritten(response.translation()));
    return response;
  }
  response.set_translation(*std::move(restored));
  auto* info = response.mutable_execution_info();
  std::vector<std::string> untranslated;
  for (const std::string& word : info->untranslated()) {
    // A kept token is translated by being kept.
    if (!hidden.IsStandIn(word)) untranslated.push_back(hidden.RestoreFound(word));
  }
  info->clear_untranslated();
  for (std::string& word : untranslated) info->add_untranslated(std::move(word));
  if (!response.source_transliteration().empty()) {
    response.set_source_transliteration(
        hidden.RestoreFound(response.source_transliteration()));
  }
  if (!response.target_transliteration().empty()) {
    response.set_target_transliteration(
        hidden.RestoreFound(response.target_transliteration()));
  }
  return response;
}

absl::optional<TranslateResponse> DictionaryManager::TranslatePartsAlone(
    const TranslateRequest& request, const Route& route) {
  const std::vector<TextPiece> pieces =
      PartsTranslatedAlone(request.text(), slots_[0]->spec().source_language());
  if (pieces.empty()) return absl::nullopt;
  absl::optional<TranslateResponse> joined;
  std::string translation;
  std::vector<std::string> untranslated;
  bool first_part = true;
  for (const TextPiece& piece : pieces) {
    if (!piece.translated) {
      translation.append(piece.text.data(), piece.text.size());
      continue;
    }
    TranslateRequest part = request;
    part.set_text(std::string(piece.text));
    // Each part is a text of its own, read as it stands: no path reads it
    // as a word of the whole. Its reading is cut from the whole's record.
    Route own_reading = route;
    own_reading.reading = nullptr;
    if (route.reading != nullptr && route.reading->text() == request.text()) {
      own_reading.cut_from = route.reading;
      own_reading.cut_at = static_cast<size_t>(piece.text.data() - request.text().data());
    }
    TranslateResponse response = TranslateEntered(part, own_reading);
    if (response.result() != RESULT_SUCCESS) return absl::nullopt;
    absl::StrAppend(&translation,
                    ListWordInCase(piece, response.translation(), first_part,
                                   slots_[0]->spec().source_language()));
    first_part = false;
    for (const std::string& word : response.execution_info().untranslated()) {
      untranslated.push_back(word);
    }
    if (!joined.has_value()) joined = std::move(response);
  }
  if (!joined.has_value()) return absl::nullopt;
  joined->set_translation(std::move(translation));
  joined->clear_source_transliteration();
  joined->clear_target_transliteration();
  auto* info = joined->mutable_execution_info();
  info->clear_untranslated();
  for (std::string& word : untranslated) info->add_untranslated(std::move(word));
  return joined;
}

TranslateResponse DictionaryManager::TranslateBoth(const TranslateRequest& request,
                                                   const Route& route) {
  TranslateResponse response =
      TranslateWhole(request, route);
  if (response.result() != RESULT_SUCCESS || bridged_) return response;
  // A translation keeps a negation its source holds: where the senses of a
  // word lost it ("failed": "verließ"), the text said in plainer words
  // ("not successful") may keep it.
  const std::string& source_language = slots_[0]->spec().source_language();
  const std::string& target_language = slots_[0]->spec().target_language();
  if (!IsNegated(request.text(), source_language) ||
      IsNegated(response.translation(), target_language)) {
    return response;
  }
  const std::string plain = WithPlainNegations(request.text(), source_language);
  if (plain == request.text()) return response;
  // Plainer words replace words, never a placeholder's own ("{unable}").
  const InterfaceTextOptions options = OptionsOf(request);
  if (FormatPlaceholders(plain, options) != FormatPlaceholders(request.text(), options)) {
    return response;
  }
  TranslateRequest again = request;
  again.set_text(plain);
  TranslateResponse retried =
      TranslateWhole(again, route);
  if (retried.result() == RESULT_SUCCESS &&
      IsNegated(retried.translation(), target_language)) {
    return retried;
  }
  return response;
}

TranslateResponse DictionaryManager::TranslateWhole(const TranslateRequest& request,
                                                   const Route& route) {
  if (!loaded_) {
    TranslateResponse response;
    response.set_result(translating::offline::service::RESULT_ERROR_NOT_READY);
    return response;
  }
  const std::string& source_language = slots_[0]->spec().source_language();
  const InterfaceTextOptions options = OptionsOf(request);
  // A part of a composed text (an object, a subject, a tail) is a text of
  // its own.
  const auto translate_part = [&](const TranslateRequest& part) {
    return TranslateBoth(part, route);
  };
  // A negated frame keeps its negation as the catalogues word it: the text
  // is composed whole, since its object moves ("%s konnte nicht ...").
  if (!bridged_) {
    const MergedDictState& state = slots_[0]->state();
    absl::optional<TranslateResponse> framed =
        ComposedWithoutMark(request, options, [&](const TranslateRequest& unmarked) {
          return TranslateNegatedFrame(unmarked, state, source_language, options,
                                       translate_part);
        });
    if (framed.has_value()) return *std::move(framed);
    absl::optional<TranslateResponse> status =
        TranslatePassiveStatus(request, state, source_language, options, translate_part);
    if (status.has_value()) return *std::move(status);
  }
  if (!NeedsInterfacePass(request.text(), source_language, options)) {
    return TranslateLegs(request, route);
  }
  // Placeholders, markup and accelerator marks of interface strings keep
  // their form: the text between them is translated run by run.
  const std::string& target_language =
      slots_[bridged_ ? 1 : 0]->spec().target_language();
  // A run may be a status of its own ("The file was saved." between tags
  // or in capitals) or a participle cut from a label ("Saved %s").
  PackageRuns runs(
      request, slots_[0]->state(), source_language,
      [&](const TranslateRequest& run) {
        if (!bridged_) {
          absl::optional<TranslateResponse> composed =
              TranslatePassiveStatus(run, slots_[0]->state(), source_language,
                                     options, translate_part);
          if (!composed.has_value()) {
            composed = TranslateParticipleRun(run, slots_[0]->state(),
                                              source_language);
          }
          if (composed.has_value()) return *std::move(composed);
        }
        return TranslateLegs(run, route);
      });
  InterfaceTextTranslation text;
  if (!TranslateInterfaceText(request.text(), source_language,
                              target_language, runs, &text, options)) {
    return runs.TakeFailed();
  }
  return runs.Response(text);
}

TranslateResponse DictionaryManager::TranslateLegs(const TranslateRequest& request,
                                                   const Route& route) {
  TranslateResponse response;
  if (!bridged_) {
    return slots_[0]->DoTranslate(request, route.create_decoders, route.reading);
  }

  TranslateRequest first = request;
  first.set_include_lexicon_items(false);
  if (!route.keep_user_transliteration) first.set_include_transliteration(false);
  TranslateResponse to_english = slots_[0]->DoTranslate(first, route.create_decoders);
  if (to_english.result() != translating::offline::service::RESULT_SUCCESS) {
    return to_english;
  }
  TranslateRequest second = request;
  second.set_include_lexicon_items(false);
  second.set_text(to_english.translation());
  response = slots_[1]->DoTranslate(second, route.create_decoders);
  // Words the first leg copied through are untranslated in the end too;
  // the second leg lists them again when it meets them unchanged.
  const auto& first_copied = to_english.execution_info().untranslated();
  if (!first_copied.empty()) {
    auto* info = response.mutable_execution_info();
    std::vector<std::string> words(first_copied.begin(), first_copied.end());
    for (const std::string& word : info->untranslated()) {
      if (std::find(words.begin(), words.end(), word) == words.end()) {
        words.push_back(word);
      }
    }
    info->clear_untranslated();
    for (std::string& word : words) info->add_untranslated(std::move(word));
  }
  if (route.keep_user_transliteration && request.include_transliteration()) {
    *response.mutable_source_transliteration() =
        to_english.source_transliteration();
  }
  return response;
}

TranslateResponse DictionaryManager::DoTranslate(
    const TranslateRequest& request) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return TranslateEntered(request, {/*create_decoders=*/false,
                                    /*keep_user_transliteration=*/true});
}

TranslateResponse DictionaryManager::DoTranslateNoLock(
    const TranslateRequest& request) {
  return TranslateEntered(request, {/*create_decoders=*/true,
                                    /*keep_user_transliteration=*/false});
}

std::string DictionaryManager::DoTranslate(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!loaded_) return "";
  // A bare text is running text, as the request made of it says.
  if (NeedsInterfacePass(text, slots_[0]->spec().source_language(),
                         InterfaceTextOptions()) ||
      !KeptStandIns::Of(text).empty()) {
    return TranslateEntered(RequestOfText(text, /*split=*/false),
                            {/*create_decoders=*/false,
                             /*keep_user_transliteration=*/false})
        .translation();
  }
  std::string english = slots_[0]->DoTranslate(text);
  if (!bridged_) return english;
  return slots_[1]->DoTranslate(english);
}

bool DictionaryManager::DoTranslate(const std::vector<absl::string_view>& texts,
                                    ThreadPool* pool, int num_decoders,
                                    std::vector<std::string>* outputs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (texts.empty()) return true;
  CHECK(outputs != nullptr) << "outputs";
  if (!loaded_) return false;
  // Interface strings and texts holding kept tokens go one by one through
  // the interface pass; the rest as one batch.
  const std::string& source_language = slots_[0]->spec().source_language();
  // The texts of a batch are running text, as the requests made of them
  // say.
  const InterfaceTextOptions options;
  std::vector<absl::string_view> batch;
  std::vector<size_t> interface_texts;
  for (size_t t = 0; t < texts.size(); ++t) {
    if (NeedsInterfacePass(texts[t], source_language, options) ||
        !KeptStandIns::Of(texts[t], options).empty()) {
      interface_texts.push_back(t);
    } else {
      batch.push_back(texts[t]);
    }
  }
  if (interface_texts.empty()) {
    return TranslateBatch(texts, pool, num_decoders, outputs);
  }
  std::vector<std::string> translations;
  if (!TranslateBatch(batch, pool, num_decoders, &translations)) return false;
  outputs->assign(texts.size(), std::string());
  size_t next_interface = 0;
  size_t next_batch = 0;
  for (size_t t = 0; t < texts.size(); ++t) {
    if (next_interface < interface_texts.size() &&
        interface_texts[next_interface] == t) {
      ++next_interface;
      const TranslateResponse response = TranslateEntered(
          RequestOfText(texts[t], /*split=*/true),
          {/*create_decoders=*/false, /*keep_user_transliteration=*/false});
      if (response.result() != RESULT_SUCCESS) return false;
      (*outputs)[t] = response.translation();
    } else {
      (*outputs)[t] = std::move(translations[next_batch++]);
    }
  }
  return true;
}

bool DictionaryManager::TranslateBatch(
    const std::vector<absl::string_view>& texts, ThreadPool* pool,
    int num_decoders, std::vector<std::string>* outputs) {
  if (texts.empty()) {
    outputs->clear();
    return true;
  }
  const DecoderWorkerOption option(pool, false, num_decoders);
  if (!slots_[0]->DoTranslate(texts, option, outputs)) return false;
  if (!bridged_) return true;
  const std::vector<absl::string_view> english(outputs->begin(),
                                               outputs->end());
  std::vector<std::string> translations;
  if (!slots_[1]->DoTranslate(english, option, &translations)) return false;
  *outputs = std::move(translations);
  return true;
}

}  // namespace translating::native_app::mergeddict
