// The grammar of the texts that configure preprocessing, and the functions
// that read, rewrite and check them. All positions are byte counts; nothing
// is decoded as UTF-8 and no white space is trimmed.
//
//   option string   elements separated by one byte (':' unless said
//                   otherwise); an element is "key" or "key=value"
//   value           may be quoted ("a:b", "" stands for one quote) and may
//                   hold binary values
//   binary value    "#BINDATA#" <decimal length> ":" <length bytes of any
//                   kind>, never split or unquoted
//   specification   <type>[/<short name>][:<option string>]
//   spec list       specifications separated by ','
//   todo            short names separated by ':' (empty items ignored)
//   override todo   "short1/replace1:short2/replace2:..."
//   variable        "${name}" in a value, name matching
//                   [a-zA-Z][a-zA-Z_\-0-9]*
//
// Malformed texts (an empty key, an unterminated quote, a bad or overlong
// binary value, a todo naming an operation without a specification, ...)
// give an InvalidArgument status and no result. Rewriting functions keep
// the text of values they do not change and encode new values so that
// they read back unchanged.
#ifndef NLP_COMPONENTS_COMPONENT_UTILITIES_H_
#define NLP_COMPONENTS_COMPONENT_UTILITIES_H_

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

class ComponentUtilities {
 public:
  // Ordered (key, value) pairs, duplicates kept; a bare key has value "".
  using OptionList = std::vector<std::pair<std::string, std::string>>;

  static constexpr absl::string_view kBinDataPrefix = "#BINDATA#";

  // ---- Option strings ----

  static absl::StatusOr<OptionList> ParseOptions(absl::string_view options,
                                                 char separator);
  // Replaces `*option_list` with ParseOptions(options, ':'); left unchanged
  // on error.
  static absl::Status ParseOptionsString(absl::string_view options,
                                         OptionList* option_list);
  static absl::StatusOr<OptionList> ParseOptionsStringWithComma(
      absl::string_view options);
  // The value of the first pair with `key`, else `default_value`.
  static const std::string& FindOptionValue(absl::string_view key,
                                            const OptionList& options,
                                            const std::string& default_value);

  // The elements whose key is not in `drop` and, when `keep` is not empty,
  // is in `keep`.
  static absl::StatusOr<std::string> ReduceOptionsString(
      absl::string_view options, char separator,
      const absl::flat_hash_set<std::string>& keep,
      const absl::flat_hash_set<std::string>& drop);
  // New values for the elements whose key is in `values`; absent keys are
  // not added.
  static absl::StatusOr<std::string> SetValuesInOptionsString(
      absl::string_view options, char separator,
      const absl::flat_hash_map<std::string, std::string>& values);
  // Replaces substrings of the values (not of keys, nor of values holding
  // binary data) in one left-to-right pass; with the list form the first
  // pair for a "from" text wins.
  static absl::StatusOr<std::string> ReplaceStringsInValues(
      absl::string_view options, char separator,
      std::initializer_list<std::pair<absl::string_view, absl::string_view>>
          replacements);
  static absl::StatusOr<std::string> ReplaceStringsInValues(
      absl::string_view options, char separator,
      const std::map<std::string, std::string>& replacements);
  // The option text that reads back as `value`: as it stands, between
  // double quotes when it holds a separator, ',' or '=', or as a binary
  // value when it holds a quote or the binary-value prefix.
  static std::string EncodeOptionValue(absl::string_view value,
                                       char separator);
  // Whether `value` must be written between double quotes.
  static bool NeedsEscaping(absl::string_view value, char separator);

  // ---- Specifications ----

  static std::string GetComponentName(absl::string_view spec,
                                      char separator = ':');
  // Fails when the head's first '/' is its last byte.
  static absl::StatusOr<std::string> GetComponentShortName(
      absl::string_view spec, char separator = ':');
  // "<type>/<short name>"; a head without '/' gives "<head>/<head>".
  static std::string GetComponentId(absl::string_view spec,
                                    char separator = ':');
  static std::string GetComponentOptions(absl::string_view spec,
                                         char separator = ':');

  // ---- Specification lists and todos ----

  // Appends the items of a list (quotes and binary values respected, empty
  // items dropped, quotes kept); `*items` is unchanged on error.
  static absl::Status SplitArguments(absl::string_view text, char separator,
                                     std::vector<std::string>* items);
  static absl::Status GetComponentListFromString(
      absl::string_view spec_list, std::vector<std::string>* specs);
  // The items, sorted byte-wise without duplicates.
  static absl::StatusOr<std::set<std::string>> GetComponentSpecs(
      absl::string_view spec_list);
  // The specifications that the todo uses, in list order.
  static absl::StatusOr<std::string> ReduceComponentList(
      absl::string_view spec_list, absl::string_view todo);
  // Merges two sets by short name; false, logged and `*merged` unchanged
  // when a short name stands for two different specifications.
  static bool MergeComponentSets(const std::set<std::string>& component_set1,
                                 const std::set<std::string>& component_set2,
                                 std::set<std::string>* merged);
  // Well-formed specifications, unambiguous short names and one
  // specification per operation of the todo; every problem is logged.
  static bool HasValidComponentSpecs(
      const std::set<std::string>& component_specs, absl::string_view todo);
  // The todo with operations replaced as the override todo says.
  static absl::StatusOr<std::string> GetOverrideTodo(
      absl::string_view todo, absl::string_view override_todo);

  // A copy for logs with every binary value's length and payload elided as
  // "<...>".
  static absl::StatusOr<std::string> BinEscapedSpec(absl::string_view spec);

  // ---- Variables ----

  // The names of the variables referenced in the values; also inserted into
  // `*variables` when given.
  static absl::StatusOr<std::set<std::string>> GetVariables(
      absl::string_view options, std::set<std::string>* variables = nullptr);
  static absl::StatusOr<bool> HasVariables(absl::string_view options);

  // ---- Quote-aware splitting ----

  // Appends the pieces of `text` cut at any byte of `delimiters` outside
  // double quotes. Optionally "" becomes " and a piece of at least 3 bytes
  // enclosed in quotes loses them. An unclosed quote is logged.
  static void SplitEscapedStringUsing(absl::string_view text,
                                      absl::string_view delimiters,
                                      std::vector<std::string>* pieces,
                                      bool skip_empty, bool unescape_quotes,
                                      bool strip_quotes);
  static std::vector<std::string> SplitEscapedStringUsing(
      absl::string_view text, absl::string_view delimiters, bool skip_empty,
      bool unescape_quotes, bool strip_quotes);
};

#endif  // NLP_COMPONENTS_COMPONENT_UTILITIES_H_
