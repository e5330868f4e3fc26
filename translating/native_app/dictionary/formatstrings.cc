#include "translating/native_app/dictionary/formatstrings.h"

#include <gettext-po.h>

#include <utility>

#include "absl/base/const_init.h"
#include "absl/debugging/leak_check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/strip.h"
#include "absl/synchronization/mutex.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"

namespace translating::native_app::mergeddict {
namespace format_common {

// In gettext's order, as FormatLanguage lists them.
constexpr absl::string_view kNames[kFormatLanguageCount] = {
    "c",     "objc",          "python",    "python-brace", "java",
    "java-printf", "csharp",  "javascript", "scheme",      "lisp",
    "elisp", "librep",        "ruby",      "sh",           "awk",
    "lua",   "object-pascal", "smalltalk", "qt",           "qt-plural",
    "kde",   "kde-kuit",      "boost",     "tcl",          "perl",
    "perl-brace", "php",      "gcc-internal", "gfc-internal", "ycp"};

// The language a flag turns on or off, and which.
struct FlagMeaning {
  FormatLanguage language;
  bool on;
};
absl::optional<FlagMeaning> MeaningOfFlag(absl::string_view flag) {
  if (!absl::ConsumeSuffix(&flag, "-format")) return absl::nullopt;
  bool on = true;
  if (absl::ConsumePrefix(&flag, "no-") || absl::ConsumePrefix(&flag, "impossible-")) {
    on = false;
  } else {
    absl::ConsumePrefix(&flag, "possible-");
  }
  const absl::optional<FormatLanguage> language = FormatLanguageNamed(flag);
  if (!language.has_value()) return absl::nullopt;
  return FlagMeaning{*language, on};
}

// gettext's checker reports through a handler without a context of its
// own, and keeps the handler in globals while it runs: one check at a time.
absl::Mutex checker_mutex(absl::kConstInit);
std::vector<std::string>* checker_reasons = nullptr;

void CollectReason(int /*severity*/, po_message_t /*message*/, const char* /*file*/,
                   size_t /*line*/, size_t /*column*/, int /*multiline*/, const char* text) {
  if (checker_reasons != nullptr && text != nullptr) {
    checker_reasons->emplace_back(absl::StripTrailingAsciiWhitespace(text));
  }
}

void CollectReasons(int severity, po_message_t message1, const char* file1, size_t line1,
                    size_t column1, int multiline1, const char* text1, po_message_t message2,
                    const char* file2, size_t line2, size_t column2, int multiline2,
                    const char* text2) {
  CollectReason(severity, message1, file1, line1, column1, multiline1, text1);
  CollectReason(severity, message2, file2, line2, column2, multiline2, text2);
}

// gettext's verdict, as msgfmt gives it for the entry: strictly, an entry
// without plural forms; loosely, a plural entry whose forms both read the
// translation (msgfmt checks the form of one number so).
std::vector<std::string> GettextFormatCheck(absl::string_view source,
                                            absl::string_view translation,
                                            FormatLanguage language, bool strict) {
  const std::string source_text = format_internal::TextForGettextLibrary(language, source);
  const std::string translation_text =
      format_internal::TextForGettextLibrary(language, translation);
  const std::string flag = absl::StrCat(FormatLanguageName(language), "-format");
  static const po_xerror_handler handler = {CollectReason, CollectReasons};
  std::vector<std::string> reasons;
  absl::MutexLock lock(&checker_mutex);
  // A message belongs to a file, which frees it.
  po_file_t file = po_file_create();
  po_message_iterator_t iterator = po_message_iterator(file, nullptr);
  po_message_t message = po_message_create();
  po_message_set_msgid(message, source_text.c_str());
  if (strict) {
    po_message_set_msgstr(message, translation_text.c_str());
  } else {
    po_message_set_msgid_plural(message, source_text.c_str());
    po_message_set_msgstr_plural(message, 0, translation_text.c_str());
    po_message_set_msgstr_plural(message, 1, translation_text.c_str());
  }
  po_message_set_format(message, flag.c_str(), 1);
  po_message_insert(iterator, message);
  checker_reasons = &reasons;
  {
    // gettext 0.21 loses the argument names it has read when a string with
    // named arguments (python-format, ...) turns out invalid: a few bytes
    // per check, its own, which the leak checker is not to report.
    const absl::LeakCheckDisabler gettext_loses_names;
    po_message_check_format(message, &handler);
  }
  checker_reasons = nullptr;
  po_message_iterator_free(iterator);
  po_file_free(file);
  return reasons;
}

// msgfmt's check of every entry, whatever its format: a translation
// begins and ends with a line break where its source does.
absl::optional<std::string> LineBreakMismatch(absl::string_view source,
                                              absl::string_view translation,
                                              absl::string_view source_name,
                                              absl::string_view translation_name) {
  const auto entries = [&](absl::string_view where) {
    return absl::StrCat("'", source_name, "' and '", translation_name,
                        "' entries do not both ", where, " with '\\n'");
  };
  if (absl::StartsWith(source, "\n") != absl::StartsWith(translation, "\n")) {
    return entries("begin");
  }
  if (absl::EndsWith(source, "\n") != absl::EndsWith(translation, "\n")) return entries("end");
  return absl::nullopt;
}

// The directives of a format string, each as written, in text order.
std::vector<absl::string_view> DirectivesAsWritten(absl::string_view text,
                                                   FormatLanguage language) {
  std::vector<absl::string_view> written;
  for (const FormatDirective& directive : FormatDirectives(text, language)) {
    written.push_back(text.substr(directive.begin, directive.end - directive.begin));
  }
  return written;
}

}  // namespace format_common

absl::string_view FormatLanguageName(FormatLanguage language) {
  return format_common::kNames[static_cast<int>(language)];
}

absl::optional<FormatLanguage> FormatLanguageNamed(absl::string_view name) {
  for (int i = 0; i < kFormatLanguageCount; ++i) {
    if (format_common::kNames[i] == name) return static_cast<FormatLanguage>(i);
  }
  return absl::nullopt;
}

std::vector<FormatLanguage> FormatLanguagesOfFlags(const std::vector<std::string>& flags) {
  bool on[kFormatLanguageCount] = {};
  for (const std::string& flag : flags) {
    if (const auto meaning = format_common::MeaningOfFlag(flag)) {
      on[static_cast<int>(meaning->language)] = meaning->on;
    }
  }
  std::vector<FormatLanguage> languages;
  for (int i = 0; i < kFormatLanguageCount; ++i) {
    if (on[i]) languages.push_back(static_cast<FormatLanguage>(i));
  }
  return languages;
}

bool FlagsDecideFormat(const std::vector<std::string>& flags) {
  for (const std::string& flag : flags) {
    if (format_common::MeaningOfFlag(flag).has_value()) return true;
  }
  return false;
}

std::vector<FormatDirective> FormatDirectives(absl::string_view text, FormatLanguage language) {
  std::vector<FormatDirective> directives;
  if (!format_internal::FindPrintfFamilyDirectives(language, text, &directives)) {
    format_internal::FindPositionalFamilyDirectives(language, text, &directives);
  }
  return directives;
}

absl::optional<std::string> FormatStringMismatch(absl::string_view source,
                                                 absl::string_view translation,
                                                 FormatLanguage language, bool strict,
                                                 absl::string_view source_name,
                                                 absl::string_view translation_name) {
  // gettext's strings end at a NUL, which no catalogue string holds.
  if (source.find('\0') != absl::string_view::npos ||
      translation.find('\0') != absl::string_view::npos) {
    return std::string("a format string holds a NUL byte");
  }
  if (auto mismatch = format_common::LineBreakMismatch(source, translation, source_name,
                                                       translation_name)) {
    return mismatch;
  }
  // Where gettext's checker is unsound (msgfmt's with it), a translation
  // must keep the source's directives as written, in their order: msgfmt
  // reads both alike then, whatever it reads.
  if (!format_internal::GettextCheckerIsSound(language)) {
    if (format_common::DirectivesAsWritten(source, language) ==
        format_common::DirectivesAsWritten(translation, language)) {
      return absl::nullopt;
    }
    return absl::StrCat("'", translation_name, "' does not keep the directives of '",
                        source_name, "' as written, in their order (gettext cannot check ",
                        FormatLanguageName(language), " format strings safely)");
  }
  const std::vector<std::string> reasons =
      format_common::GettextFormatCheck(source, translation, language, strict);
  if (reasons.empty()) return absl::nullopt;
  // gettext names the strings of the entry it was given.
  std::string reason = reasons.front();
  for (const absl::string_view written :
       {"'msgid_plural'", "'msgstr[0]'", "'msgstr[1]'", "'msgid'", "'msgstr'"}) {
    const bool names_source = absl::StartsWith(written, "'msgid");
    absl::StrReplaceAll(
        {{written, absl::StrCat("'", names_source ? source_name : translation_name, "'")}},
        &reason);
  }
  return reason;
}

}  // namespace translating::native_app::mergeddict
