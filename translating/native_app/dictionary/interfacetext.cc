#include "translating/native_app/dictionary/interfacetext.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/strings/strip.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/interfacetext_internal.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "unicode/locid.h"
#include "unicode/uchar.h"

namespace translating::native_app::mergeddict {
namespace interface_text {

// A label's trailing ellipsis or colon.
absl::string_view LabelEnding(absl::string_view core) {
  for (const absl::string_view ending : {"\xE2\x80\xA6", "...", ":"}) {
    if (core.size() > ending.size() &&
        core.substr(core.size() - ending.size()) == ending &&
        HoldsLetterOrDigit(core.substr(0, core.size() - ending.size()))) {
      return core.substr(core.size() - ending.size());
    }
  }
  return {};
}

// A stretch of the text between protected spans, tabs and line breaks.
struct Piece {
  size_t begin;
  size_t end;
  size_t line;
  bool opens_line_or_cell;  // nothing but blanks before it on its line or cell
  const TextSpan* before;   // the span right before it, if any
  const TextSpan* after;    // the span right after it, if any
  size_t cell = 0;          // of the text's stretches between tabs and line breaks
  // The piece is its cell's whole text: no other piece of the cell holds a
  // letter or digit, and no placeholder or kept text cuts the cell (tags
  // around it may).
  bool whole_text = false;
};

// What a text is cut into: its pieces, in order, and its lines' pieces.
struct Layout {
  std::vector<Piece> pieces;
  size_t lines = 1;
};

Layout LayoutOf(absl::string_view text, const std::vector<TextSpan>& spans) {
  Layout layout;
  bool opens = true;
  const TextSpan* before = nullptr;
  size_t cell = 0;
  // Per cell: its pieces holding a letter or digit, and whether a span
  // other than a tag cuts it.
  std::vector<size_t> worded_pieces(1, 0);
  std::vector<char> cut(1, 0);
  for (size_t k = 0; k <= spans.size(); ++k) {
    const size_t gap_end = k == spans.size() ? text.size() : spans[k].begin;
    size_t at = k == 0 ? 0 : spans[k - 1].end;
    while (at <= gap_end) {
      size_t end = at;
      while (end < gap_end && !IsPieceBreak(text[end])) ++end;
      const bool ends_at_break = end < gap_end;
      if (end > at) {
        Piece piece{at, end, layout.lines - 1, opens, before,
                    ends_at_break || k == spans.size() ? nullptr : &spans[k]};
        piece.cell = cell;
        layout.pieces.push_back(piece);
        before = nullptr;
        const bool worded = HoldsLetterOrDigit(text.substr(at, end - at));
        opens = opens && !worded;
        if (worded) ++worded_pieces[cell];
      }
      if (!ends_at_break) break;
      if (IsLineBreak(text[end]) &&
          !(text[end] == '\n' && end > 0 && text[end - 1] == '\r')) {
        ++layout.lines;
      }
      ++cell;
      worded_pieces.push_back(0);
      cut.push_back(0);
      opens = true;
      before = nullptr;
      at = end + 1;
    }
    if (k < spans.size()) {
      before = &spans[k];
      // Markup does not open a line's text; a placeholder or kept word does.
      opens = opens && spans[k].kind == SpanKind::kTag;
      if (spans[k].kind != SpanKind::kTag) cut[cell] = 1;
    }
  }
  for (Piece& piece : layout.pieces) {
    piece.whole_text = worded_pieces[piece.cell] == 1 && cut[piece.cell] == 0;
  }
  return layout;
}

// Whether the text's words are kept words (keptwords.h), words holding
// digits ("v2", "MP3") and numbers, one of the former two at least.
bool OnlyKeptWords(absl::string_view text) {
  bool any = false;
  for (size_t at = BlanksEnd(text, 0, text.size()); at < text.size();
       at = BlanksEnd(text, at, text.size())) {
    const size_t end = WordEnd(text, at, text.size());
    const absl::string_view word = text.substr(at, end - at);
    at = end;
    if (KeptWordIn(word).has_value()) {
      any = true;
      continue;
    }
    const CoreShape shape = ShapeOf(word);
    if (shape.has_letter && !shape.has_digit) return false;
    any = any || (shape.has_letter && shape.has_digit);
  }
  return any;
}

// The end of the piece run[begin, end) without the quotes or brackets at
// its end that close around more than the piece ("(%d files)", "[%s
// items]."), and the marks that end a sentence after them: the piece
// opens none of them, so they belong to the text around it and its words
// read as they would without them.
size_t BeforeClosersOpenedEarlier(absl::string_view run, size_t begin, size_t end) {
  size_t at = end;
  while (at > begin && IsOneOf(run[at - 1], ".,;:!?")) --at;
  const size_t closers_end = at;
  while (at > begin) {
    const size_t length = PairCloserBefore(run, at);
    if (length == 0) break;
    at -= length;
  }
  if (at == closers_end) return end;
  for (size_t k = begin; k < at; ++k) {
    if (PairOpenerAt(run, k) != 0) return end;
  }
  while (at > begin && IsBlank(run[at - 1])) --at;
  return at;
}

// A word the engine copied through comes out as the source wrote it, not
// in the case it was looked up in: a title-case label's name
// ("Is Bluetooth on?" looks up "bluetooth", which stays "Bluetooth").
// `look_up` and `core` differ only in the case of their words, so their
// words pair up in order.
void KeepCopiedWordsAsWritten(absl::string_view look_up, absl::string_view core,
                              const std::vector<std::string>& untranslated,
                              size_t reported_before, std::string* translation) {
  if (untranslated.size() <= reported_before) return;
  const std::vector<absl::string_view> sent_words =
      absl::StrSplit(look_up, ' ', absl::SkipEmpty());
  const std::vector<absl::string_view> written_words =
      absl::StrSplit(core, ' ', absl::SkipEmpty());
  if (sent_words.size() != written_words.size()) return;
  std::map<std::string, std::string> as_written;
  for (size_t i = 0; i < sent_words.size(); ++i) {
    const absl::string_view sent_core = WordCore(sent_words[i]);
    const absl::string_view written_core = WordCore(written_words[i]);
    if (sent_core == written_core || sent_core.size() != written_core.size()) continue;
    const bool copied = std::any_of(untranslated.begin() + reported_before, untranslated.end(),
                                    [&](const std::string& word) { return word == sent_core; });
    if (copied) as_written.emplace(std::string(sent_core), std::string(written_core));
  }
  if (as_written.empty()) return;
  std::string out;
  size_t at = 0;
  while (at < translation->size()) {
    const size_t begin = at;
    while (at < translation->size() && !IsBlank((*translation)[at])) ++at;
    const absl::string_view word = absl::string_view(*translation).substr(begin, at - begin);
    const absl::string_view word_core = WordCore(word);
    const auto found = as_written.find(std::string(word_core));
    if (!word_core.empty() && found != as_written.end()) {
      const size_t core_at = word_core.data() - word.data();
      out.append(word.data(), core_at);
      out += found->second;
      out.append(word.data() + core_at + word_core.size(), word.size() - core_at - word_core.size());
    } else {
      out.append(word.data(), word.size());
    }
    const size_t blanks = at;
    while (at < translation->size() && IsBlank((*translation)[at])) ++at;
    out.append(translation->data() + blanks, at - blanks);
  }
  *translation = std::move(out);
}

// Translates one piece into `out`; false when the engine failed. Blanks
// at its edges, a label's ending and, in a piece that follows a span, the
// quotes or brackets that close around it stay as written. `sent` says
// whether it went to the engine.
bool TranslatePiece(absl::string_view run, bool whole_text, bool follows_span, bool* first_run,
                    const TextPlan& plan, RunTranslator& engine, std::string* out,
                    std::vector<std::string>* untranslated, WordForms* forms, bool* sent) {
  size_t begin = 0;
  while (begin < run.size() && IsBlank(run[begin])) ++begin;
  if (follows_span) {
    // A quote or bracket that closes around the placeholder before the run
    // ("“%s” into …") is the placeholder's: the run's words do not open a
    // sentence after it.
    size_t closed = begin;
    while (const size_t length = PairCloserAt(run, closed)) closed += length;
    if (closed > begin) {
      begin = closed;
      while (begin < run.size() && IsBlank(run[begin])) ++begin;
    }
  }
  size_t end = run.size();
  while (end > begin && IsBlank(run[end - 1])) --end;
  end = BeforeClosersOpenedEarlier(run, begin, end);
  absl::string_view core = run.substr(begin, end - begin);
  out->append(run.data(), begin);
  *sent = false;
  if (!HoldsLetterOrDigit(core)) {
    out->append(core.data(), core.size());
  } else {
    const absl::string_view ending = LabelEnding(core);
    core.remove_suffix(ending.size());
    if (OnlyKeptWords(core)) {
      // "v2", "MP3 x64", "Ctrl+S" alone are no words to look up: as
      // written.
      out->append(run.data() + begin, run.size() - begin);
      return true;
    }
    const std::string look_up = RunForLookUp(core, *first_run, !follows_span, plan, engine, forms);
    *first_run = false;
    // A piece that reads a placeholder on its own ("48%Md" after kept text
    // ending in "48") is no run of words: it stays as written.
    if ((look_up.find('%') != std::string::npos || FlagsDecide(*plan.options)) &&
        HoldsPlaceholder(look_up, *plan.options)) {
      out->append(run.data() + begin, run.size() - begin);
      return true;
    }
    *sent = true;
    std::string translation;
    const size_t reported_before = untranslated->size();
    if (!engine.TranslateTextRun(look_up, whole_text, &translation, untranslated)) return false;
    if (!plan.capitals && look_up != core) {
      KeepCopiedWordsAsWritten(look_up, core, *untranslated, reported_before, &translation);
    }
    if (absl::StripAsciiWhitespace(translation).empty()) {
      // Joined as nothing the run would vanish from the text.
      translation = std::string(core);
      untranslated->push_back(translation);
    } else if (translation == look_up) {
      translation = std::string(core);  // copied through: as written
    } else if (plan.capitals) {
      translation = UpperCase(translation, *plan.target_locale);
    }
    if (look_up != core) forms->Note(look_up, core);
    *out += translation;
    out->append(ending.data(), ending.size());
  }
  out->append(run.data() + end, run.size() - end);
  return true;
}

// A piece's translation between the spans beside it, as the checks read
// it: `lead` is the digit of the translated text before the span before
// the piece, which may make its "%" text ("5%d" before a word).
struct PieceWindow {
  absl::string_view lead;
  absl::string_view before;
  absl::string_view after;
  const Piece* piece;

  // The spans beside a piece of `length` bytes in a window of them.
  std::vector<TextSpan> Edges(size_t length, bool with_before, bool with_after) const {
    std::vector<TextSpan> spans;
    const size_t lead_length = with_before ? lead.size() : 0;
    if (with_before && piece->before != nullptr) {
      spans.push_back({lead_length, lead_length + before.size(), piece->before->kind});
    }
    if (with_after && piece->after != nullptr) {
      const size_t begin = lead_length + (with_before ? before.size() : 0) + length;
      spans.push_back({begin, begin + after.size(), piece->after->kind});
    }
    return spans;
  }
};

PieceWindow WindowOf(absl::string_view text, const Piece& piece, absl::string_view translated) {
  PieceWindow window;
  window.piece = &piece;
  if (piece.before != nullptr) {
    window.before = text.substr(piece.before->begin, piece.before->end - piece.before->begin);
    // `translated` ends with the span before the piece.
    if (translated.size() > window.before.size() &&
        IsDigit(translated[translated.size() - window.before.size() - 1])) {
      window.lead = translated.substr(translated.size() - window.before.size() - 1, 1);
    }
  }
  if (piece.after != nullptr) {
    window.after = text.substr(piece.after->begin, piece.after->end - piece.after->begin);
  }
  return window;
}

bool ReadsAsExpected(absl::string_view window, const std::vector<TextSpan>& expected,
                     const InterfaceTextOptions& options) {
  return SamePlaceholders(window, expected, window, PlaceholderSpans(window, options));
}

// Whether a translation that opens no placeholder of its own, between the
// spans beside its piece, leaves them the placeholders they were: it joins
// none ("%1" + "die" is no "%1d") and makes none text. A long one can
// change its ends only: each end is read with the span beside it.
bool KeepsThePlaceholdersBeside(const PieceWindow& w, absl::string_view translation,
                                const InterfaceTextOptions& options) {
  if (translation.size() <= 2 * kMaxTagLength) {
    return ReadsAsExpected(absl::StrCat(w.lead, w.before, translation, w.after),
                           w.Edges(translation.size(), true, true), options);
  }
  const absl::string_view head = translation.substr(0, kMaxTagLength + 1);
  const absl::string_view tail = translation.substr(translation.size() - kMaxTagLength - 1);
  return ReadsAsExpected(absl::StrCat(w.lead, w.before, head), w.Edges(head.size(), true, false),
                         options) &&
         ReadsAsExpected(absl::StrCat(tail, w.after), w.Edges(tail.size(), false, true),
                         options);
}

// Whether the translation reads more accelerator marks than its piece.
// Marks are counted outside the spans beside the piece; a kept word of
// the translation's own counts too, which errs on the side of keeping.
bool AddsMarks(const PieceWindow& w, absl::string_view source, absl::string_view translation,
               const InterfaceTextOptions& options) {
  if (translation.find_first_of("&_") == absl::string_view::npos) return false;
  return MarkCandidates(absl::StrCat(w.lead, w.before, translation, w.after),
                        w.Edges(translation.size(), true, true), options, 2)
             .size() >
         MarkCandidates(absl::StrCat(w.lead, w.before, source, w.after),
                        w.Edges(source.size(), true, true), options, 2)
             .size();
}

void Report(const std::string& word, std::vector<std::string>* reported) {
  if (std::find(reported->begin(), reported->end(), word) == reported->end()) {
    reported->push_back(word);
  }
}


}  // namespace interface_text

bool IsPlainText(absl::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if ((c >= 'A' && c <= 'Z') || interface_text::IsOneOf(static_cast<char>(c), "%{$<&_\t\n\r")) {
        return false;
      }
      ++at;
      continue;
    }
    size_t length;
    const UChar32 code_point = interface_text::CodePointAt(text, at, &length);
    if (code_point >= 0 && (u_isUUppercase(code_point) || u_istitle(code_point))) {
      return false;
    }
    at += length;
  }
  return true;
}

bool NeedsInterfacePass(absl::string_view text, absl::string_view source_language,
                        const InterfaceTextOptions& options) {
  using namespace interface_text;
  // Directives of a flagged language may open with any character ("~a").
  if (LanguagesOf(options).empty() && IsPlainText(text)) return false;
  const std::vector<TextSpan> hard = HardSpans(text, options, /*first_only=*/true);
  if (!hard.empty()) return true;
  const std::vector<TextSpan> kept = KeptTextBetween(text, hard, options, /*first_only=*/true);
  if (!kept.empty()) return true;
  if (FindAcceleratorMark(text, {}, options).has_value()) return true;
  const absl::string_view trimmed = absl::StripAsciiWhitespace(text);
  if (std::any_of(trimmed.begin(), trimmed.end(), IsPieceBreak)) return true;
  if (!LabelEnding(trimmed).empty()) return true;
  if (IsWrittenInCapitals(text)) return true;
  return IsEnglish(source_language) && IsTitleCaseLabel({text});
}

namespace interface_text {
namespace {

enum class PassResult { kDone, kFailed, kKeptWordChanged };

// Whether each kept word inside the piece's run comes out in its
// translation as written, in order.
bool HoldsKeptWords(absl::string_view work, const Piece& piece,
                    const std::vector<TextSpan>& spans, size_t* next_span,
                    absl::string_view translation) {
  size_t from = 0;
  for (; *next_span < spans.size() && spans[*next_span].begin < piece.end; ++*next_span) {
    const TextSpan& span = spans[*next_span];
    if (!span.inside_run || span.begin < piece.begin) continue;
    const size_t found =
        translation.find(work.substr(span.begin, span.end - span.begin), from);
    if (found == absl::string_view::npos) return false;
    from = found + (span.end - span.begin);
  }
  return true;
}

// A mark the source put on a word that comes out as written (a name it
// keeps, "&QZX"; an acronym; a word copied through) stays where the source
// put it, where the translation holds that word once; none otherwise. A
// word of kept text is found only in the same kept text of the
// translation, any other word only outside the translation's spans.
absl::optional<std::string> WithMarkOnWordAsWritten(absl::string_view work,
                                                    const std::vector<TextSpan>& work_spans,
                                                    const AcceleratorMark& mark,
                                                    absl::string_view translation,
                                                    const InterfaceTextOptions& options) {
  const size_t word_begin = WordBegin(work, 0, mark.position);
  const size_t word_end = WordEnd(work, mark.position, work.size());
  const absl::string_view word = work.substr(word_begin, word_end - word_begin);
  const auto [core_begin, core_end] = ::translating::native_app::mergeddict::WordCore(word);
  const absl::string_view core = word.substr(core_begin, core_end - core_begin);
  const size_t offset = mark.position - word_begin;
  if (core.size() < 2 || offset < core_begin || offset >= core_end) return absl::nullopt;
  absl::string_view kept;  // the kept text that holds the marked word
  for (const TextSpan& span : work_spans) {
    if (span.begin <= mark.position && mark.position < span.end) {
      if (span.kind != SpanKind::kKeptText) return absl::nullopt;
      kept = work.substr(span.begin, span.end - span.begin);
    }
  }
  const std::vector<TextSpan> spans = FindProtectedSpans(translation, options);
  size_t found = absl::string_view::npos;
  for (size_t at = translation.find(core); at != absl::string_view::npos;
       at = translation.find(core, at + 1)) {
    const size_t end = at + core.size();
    if ((at > 0 && IsLetterOrDigitAt(translation, at - 1)) ||
        (end < translation.size() && IsLetterOrDigitAt(translation, end))) {
      continue;
    }
    bool fits = kept.empty();
    for (const TextSpan& span : spans) {
      if (span.end <= at || end <= span.begin) continue;
      fits = !kept.empty() && span.begin <= at && end <= span.end &&
             translation.substr(span.begin, span.end - span.begin) == kept;
      break;
    }
    if (!fits) continue;
    if (found != absl::string_view::npos) return absl::nullopt;
    found = at;
  }
  if (found == absl::string_view::npos) return absl::nullopt;
  const size_t at = found + (offset - core_begin);
  return absl::StrCat(translation.substr(0, at), absl::string_view(&mark.mark, 1),
                      translation.substr(at));
}

// The interface pass with kept words inside their runs, or (with
// `cut_at_kept_words`) cutting the text at them as at placeholders.
PassResult TranslateOnce(absl::string_view text, absl::string_view source_language,
                         absl::string_view target_language, RunTranslator& engine,
                         InterfaceTextTranslation* out, const InterfaceTextOptions& options,
                         bool cut_at_kept_words) {
  out->text.clear();
  out->untranslated.clear();
  out->nothing_to_translate = false;
  std::vector<TextSpan> spans = FindProtectedSpans(text, options);
  const absl::optional<AcceleratorMark> mark = FindAcceleratorMark(text, spans, options);
  std::string unmarked;
  absl::string_view work = text;
  if (mark.has_value()) {
    unmarked = absl::StrCat(text.substr(0, mark->position), text.substr(mark->position + 1));
    work = unmarked;
    spans = FindProtectedSpans(work, options);
  }
  // The spans that cut the text into runs.
  std::vector<TextSpan> cutting;
  cutting.reserve(spans.size());
  for (const TextSpan& span : spans) {
    if (cut_at_kept_words || !span.inside_run) cutting.push_back(span);
  }
  const Layout layout = LayoutOf(work, cutting);

  const icu::Locale source_locale(std::string(source_language).c_str());
  const icu::Locale target_locale(std::string(target_language).c_str());
  // Each line has its own case: one in capitals, an English title-case
  // label.
  std::vector<TextPlan> plans(layout.lines);
  {
    std::vector<std::vector<absl::string_view>> line_runs(layout.lines);
    for (const Piece& piece : layout.pieces) {
      line_runs[piece.line].push_back(work.substr(piece.begin, piece.end - piece.begin));
    }
    for (size_t line = 0; line < layout.lines; ++line) {
      TextPlan& plan = plans[line];
      plan.source_locale = &source_locale;
      plan.target_locale = &target_locale;
      plan.options = &options;
      plan.capitals = IsWrittenInCapitals(absl::StrJoin(line_runs[line], " "));
      plan.title_case =
          !plan.capitals && IsEnglish(source_language) && IsTitleCaseLabel(line_runs[line]);
    }
  }

  WordForms forms;
  if (mark.has_value()) {
    // The word that held the mark is reported as written.
    size_t begin = mark->position;
    while (begin > 0 && !IsBlank(text[begin - 1])) --begin;
    size_t end = mark->position;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    forms.Note(work.substr(begin, end - begin - 1), text.substr(begin, end - begin));
  }
  std::vector<char> first_run(layout.lines, 1);
  bool sent_any = false;
  // Each piece as it goes into the translation, with the words it reports.
  struct Outcome {
    std::string text;
    std::vector<std::string> untranslated;
    bool opens_placeholder = false;  // its translation opens one
  };
  std::vector<Outcome> outcomes(layout.pieces.size());
  const auto keep_as_written = [&](size_t k) {
    const Piece& piece = layout.pieces[k];
    const absl::string_view run = work.substr(piece.begin, piece.end - piece.begin);
    const absl::string_view core = absl::StripAsciiWhitespace(run);
    outcomes[k].text = std::string(run);
    outcomes[k].untranslated.clear();
    if (HoldsLetterOrDigit(core)) outcomes[k].untranslated.emplace_back(core);
    outcomes[k].opens_placeholder = false;
  };
  const auto assemble = [&]() {
    std::string assembled;
    size_t copied_to = 0;  // of `work`
    for (size_t k = 0; k < layout.pieces.size(); ++k) {
      assembled.append(work.data() + copied_to, layout.pieces[k].begin - copied_to);
      assembled += outcomes[k].text;
      copied_to = layout.pieces[k].end;
    }
    assembled.append(work.data() + copied_to, work.size() - copied_to);
    return assembled;
  };
  bool any_opener = false;
  std::string translation;
  size_t copied_to = 0;  // of `work`
  for (size_t k = 0; k < layout.pieces.size(); ++k) {
    const Piece& piece = layout.pieces[k];
    translation.append(work.data() + copied_to, piece.begin - copied_to);
    const absl::string_view run = work.substr(piece.begin, piece.end - piece.begin);
    Outcome& outcome = outcomes[k];
    bool sent = false;
    bool first = first_run[piece.line] != 0;
    if (!TranslatePiece(run, piece.whole_text, piece.before != nullptr, &first,
                        plans[piece.line], engine,
                        &outcome.text, &outcome.untranslated, &forms, &sent)) {
      return PassResult::kFailed;
    }
    first_run[piece.line] = first ? 1 : 0;
    sent_any = sent_any || sent;
    if (sent && piece.opens_line_or_cell && !plans[piece.line].capitals) {
      KeepOpeningCapital(run, target_locale, &outcome.text);
    }
    if (sent && outcome.text != run) {
      // A translation that would change the placeholders around it or add
      // a mark leaves its piece as written, and untranslated. One that
      // opens a placeholder is read with the whole below.
      const PieceWindow window = WindowOf(work, piece, translation);
      outcome.opens_placeholder = FlagsDecide(options) || OpensPlaceholder(outcome.text);
      if (AddsMarks(window, run, outcome.text, options) ||
          (!outcome.opens_placeholder &&
           !KeepsThePlaceholdersBeside(window, outcome.text, options))) {
        keep_as_written(k);
      }
      any_opener = any_opener || outcome.opens_placeholder;
    }
    translation += outcomes[k].text;
    copied_to = piece.end;
  }
  translation.append(work.data() + copied_to, work.size() - copied_to);
  out->nothing_to_translate = !sent_any;
  if (!cut_at_kept_words) {
    size_t next_span = 0;
    for (size_t k = 0; k < layout.pieces.size(); ++k) {
      if (!HoldsKeptWords(work, layout.pieces[k], spans, &next_span, outcomes[k].text)) {
        return PassResult::kKeptWordChanged;
      }
    }
  }
  // The whole reads with the source's placeholders, or it is kept as
  // written: a translation never changes what the program fills in.
  const auto reads_as_work = [&]() {
    return SamePlaceholders(translation, PlaceholderSpans(translation, options), work, cutting);
  };
  if (any_opener && !reads_as_work()) {
    for (size_t k = 0; k < outcomes.size(); ++k) {
      if (outcomes[k].opens_placeholder) keep_as_written(k);
    }
    translation = assemble();
    if (!reads_as_work()) {
      for (size_t k = 0; k < outcomes.size(); ++k) keep_as_written(k);
      translation = std::string(work);
    }
  }
  std::vector<std::string> reported;
  for (const Outcome& outcome : outcomes) {
    for (const std::string& word : outcome.untranslated) {
      Report(forms.AsWritten(word), &reported);
    }
  }
  out->untranslated = std::move(reported);
  if (!mark.has_value()) {
    out->text = std::move(translation);
  } else if (translation == work) {
    out->text = std::string(text);  // copied through: "file_name", "AT&T"
  } else if (const absl::optional<std::string> on_word =
                 WithMarkOnWordAsWritten(work, spans, *mark, translation, options)) {
    out->text = *on_word;
  } else {
    size_t length;
    CodePointAt(text, mark->position + 1, &length);
    out->text = PlaceAcceleratorMark(translation, mark->mark,
                                     text.substr(mark->position + 1, length), options);
  }
  return PassResult::kDone;
}

}  // namespace
}  // namespace interface_text

bool TranslateInterfaceText(absl::string_view text, absl::string_view source_language,
                            absl::string_view target_language, RunTranslator& engine,
                            InterfaceTextTranslation* out,
                            const InterfaceTextOptions& options) {
  using interface_text::PassResult;
  // Kept words stay inside their sentence, which the engine translates
  // whole; where it would not give one back as written, the text is cut
  // at them.
  PassResult result = interface_text::TranslateOnce(text, source_language, target_language,
                                                    engine, out, options,
                                                    /*cut_at_kept_words=*/false);
  if (result == PassResult::kKeptWordChanged) {
    result = interface_text::TranslateOnce(text, source_language, target_language, engine, out,
                                           options, /*cut_at_kept_words=*/true);
  }
  return result == PassResult::kDone;
}

}  // namespace translating::native_app::mergeddict
