#include "nlp/components/component_utilities.h"

#include <algorithm>
#include <cstdint>

#include "absl/functional/function_ref.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "strings/split.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "util/tuple/dump_vars.h"

namespace {

constexpr absl::string_view kPrefix = ComponentUtilities::kBinDataPrefix;

bool StartsWithBinData(absl::string_view text, size_t pos) {
  return text.size() - pos >= kPrefix.size() &&
         text.substr(pos, kPrefix.size()) == kPrefix;
}

// The payload length of a binary value: a non-negative decimal number. A
// sign is refused, so that a length can never point backwards.
absl::StatusOr<int32_t> ParseBinDataLength(absl::string_view number_text) {
  int32_t length;
  if (!absl::SimpleAtoi(number_text, &length) ||
      number_text.find_first_of("+-") != absl::string_view::npos) {
    return util::InvalidArgumentErrorBuilder()
           << "Could not parse length in '" << number_text << "'";
  }
  return length;
}

// The byte length of the binary value that starts at `pos` of `text`: the
// prefix, the number, ':' and the payload, which must end within `text`.
absl::StatusOr<size_t> GetBinDataLength(absl::string_view text, size_t pos) {
  const size_t number_begin = pos + kPrefix.size();
  const size_t colon = text.find(':', number_begin);
  const absl::string_view number_text =
      colon == absl::string_view::npos
          ? text.substr(number_begin)
          : text.substr(number_begin, colon - number_begin);
  ASSIGN_OR_RETURN(const int32_t payload_length,
                   ParseBinDataLength(number_text));
  const uint64_t len = kPrefix.size() + number_text.size() + 1 +
                       static_cast<uint64_t>(payload_length);
  const uint64_t orig_len = text.size() - pos;
  if (len > orig_len) {
    return util::InvalidArgumentErrorBuilder()
           << "len <= orig_len (" << len << " vs. " << orig_len << ")";
  }
  return static_cast<size_t>(len);
}

// The length of the raw value that starts at `begin`: up to the first
// separator outside quotes, binary values skipped whole.
absl::StatusOr<size_t> ScanValue(absl::string_view text, size_t begin,
                                 char separator) {
  bool quoted = false;
  size_t i = begin;
  while (i < text.size()) {
    if (StartsWithBinData(text, i)) {
      ASSIGN_OR_RETURN(const size_t length, GetBinDataLength(text, i));
      i += length;
      continue;
    }
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      break;
    }
    ++i;
  }
  // Read to the end, an open quote would hide every later separator.
  if (quoted) {
    return util::InvalidArgumentErrorBuilder()
           << "Unterminated quote in '" << text.substr(begin) << "'";
  }
  return i - begin;
}

absl::StatusOr<std::string> DecodeValue(absl::string_view raw) {
  VLOG(1) << "Get value from '" << raw.substr(0, 100);
  std::string value;
  if (raw == "\"\"" || raw.empty()) {
    // Empty.
  } else if (StartsWithBinData(raw, 0)) {
    // The payload; whatever stands between it and the separator is ignored.
    ASSIGN_OR_RETURN(const size_t length, GetBinDataLength(raw, 0));
    const size_t payload_begin = raw.find(':', kPrefix.size()) + 1;
    value = std::string(raw.substr(payload_begin, length - payload_begin));
  } else if (absl::StartsWith(raw, "--")) {
    value = std::string(raw);
  } else {
    size_t i = 0;
    while (i < raw.size()) {
      if (StartsWithBinData(raw, i)) {
        ASSIGN_OR_RETURN(const size_t length, GetBinDataLength(raw, i));
        absl::StrAppend(&value, raw.substr(i, length));
        i += length;
      } else if (raw[i] == '"') {
        if (i + 1 < raw.size() && raw[i + 1] == '"') {
          value.push_back('"');
          i += 2;
        } else {
          ++i;
        }
      } else {
        value.push_back(raw[i++]);
      }
    }
  }
  VLOG(1) << "Value: " << absl::string_view(value).substr(0, 100);
  return value;
}

// One element found by the reader.
struct Element {
  absl::string_view key;
  std::string value;      // decoded
  absl::string_view raw;  // as it stands in the text
};

// Reads an option string and hands each element to `step`.
absl::Status ProcessOptions(absl::string_view text, char separator,
                            absl::FunctionRef<void(const Element&)> step) {
  const char stops[] = {'=', separator, '\0'};
  size_t pos = 0;
  while (pos < text.size()) {
    VLOG(1) << "str: " << text.substr(pos);
    const size_t found = text.find_first_of(absl::string_view(stops, 2), pos);
    if (found == absl::string_view::npos) {
      step(Element{text.substr(pos), "", ""});
      break;
    }
    if (text[found] == separator) {
      if (found > pos) step(Element{text.substr(pos, found - pos), "", ""});
      pos = found + 1;
      continue;
    }
    if (found == pos) {
      return util::InvalidArgumentErrorBuilder()
             << "Found empty key in '" << text.substr(pos) << "'";
    }
    ASSIGN_OR_RETURN(const size_t raw_length,
                     ScanValue(text, found + 1, separator));
    const absl::string_view raw = text.substr(found + 1, raw_length);
    ASSIGN_OR_RETURN(std::string value, DecodeValue(raw));
    step(Element{text.substr(pos, found - pos), std::move(value), raw});
    pos = found + 1 + raw_length + 1;
  }
  return absl::OkStatus();
}

// Builds a rewritten option string.
class OptionsWriter {
 public:
  explicit OptionsWriter(char separator) : sep_str_(1, separator) {}

  void Add(absl::string_view key) { Add(key, false, "", false); }
  // `encode`: `value` is a plain value to encode; otherwise it is already
  // option text (a raw value read from an option string with this
  // separator) and is written as it stands.
  void Add(absl::string_view key, bool with_value, absl::string_view value,
           bool encode) {
    CHECK_EQ(sep_str_.size(), 1);
    if (!first_) out_ += sep_str_;
    first_ = false;
    absl::StrAppend(&out_, key);
    if (!with_value) return;
    out_ += '=';
    if (encode) {
      out_ += ComponentUtilities::EncodeOptionValue(value, sep_str_[0]);
    } else {
      absl::StrAppend(&out_, value);
    }
  }

  std::string Finish() { return std::move(out_); }

 private:
  const std::string sep_str_;
  std::string out_;
  bool first_ = true;
};

std::vector<std::string> SplitTodo(absl::string_view todo) {
  return absl::StrSplit(todo, ':', absl::SkipEmpty());
}

// The head of a specification: the text before the first separator.
absl::string_view Head(absl::string_view spec, char separator) {
  return spec.substr(0, spec.find(separator));
}

bool IsVariableName(absl::string_view name) {
  if (name.empty() || !absl::ascii_isalpha(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) {
    return absl::ascii_isalnum(c) || c == '_' || c == '-';
  });
}

}  // namespace

// ---- Option strings ---------------------------------------------------------

absl::StatusOr<ComponentUtilities::OptionList> ComponentUtilities::ParseOptions(
    absl::string_view options, char separator) {
  OptionList list;
  auto step = [&](const Element& e) {
    list.emplace_back(std::string(e.key), e.value);
  };
  RETURN_IF_ERROR(ProcessOptions(options, separator, step));
  if (VLOG_IS_ON(1)) {
    std::string text;
    for (const auto& [key, value] : list) {
      absl::StrAppend(&text, text.empty() ? "" : ", ", key, "=", value);
    }
    VLOG(1) << "Options: " << text;
  }
  return list;
}

absl::Status ComponentUtilities::ParseOptionsString(absl::string_view options,
                                                    OptionList* option_list) {
  ASSIGN_OR_RETURN(*option_list, ParseOptions(options, ':'));
  return absl::OkStatus();
}

absl::StatusOr<ComponentUtilities::OptionList>
ComponentUtilities::ParseOptionsStringWithComma(absl::string_view options) {
  return ParseOptions(options, ',');
}

const std::string& ComponentUtilities::FindOptionValue(
    absl::string_view key, const OptionList& options,
    const std::string& default_value) {
  for (const auto& option : options) {
    if (option.first == key) return option.second;
  }
  return default_value;
}

absl::StatusOr<std::string> ComponentUtilities::ReduceOptionsString(
    absl::string_view options, char separator,
    const absl::flat_hash_set<std::string>& keep,
    const absl::flat_hash_set<std::string>& drop) {
  OptionsWriter writer(separator);
  auto step = [&](const Element& e) {
    const std::string key(e.key);
    if (drop.contains(key) || (!keep.empty() && !keep.contains(key))) return;
    // A raw value without quotes or binary data is its own value and gets
    // quoted when it holds a comma or '='; any other raw value already
    // reads back as its value and stays as it stands.
    const bool plain = !absl::StrContains(e.raw, '"') &&
                       !absl::StrContains(e.raw, kPrefix);
    writer.Add(e.key, !e.raw.empty(), e.raw, /*encode=*/plain);
  };
  RETURN_IF_ERROR(ProcessOptions(options, separator, step));
  return writer.Finish();
}

absl::StatusOr<std::string> ComponentUtilities::SetValuesInOptionsString(
    absl::string_view options, char separator,
    const absl::flat_hash_map<std::string, std::string>& values) {
  OptionsWriter writer(separator);
  auto step = [&](const Element& e) {
    const auto it = values.find(std::string(e.key));
    if (it != values.end()) {
      writer.Add(e.key, true, it->second, /*encode=*/true);
    } else {
      writer.Add(e.key, !e.raw.empty(), e.raw, /*encode=*/false);
    }
  };
  RETURN_IF_ERROR(ProcessOptions(options, separator, step));
  return writer.Finish();
}

namespace {

template <typename Replacements>
absl::StatusOr<std::string> ReplaceInValues(absl::string_view options,
                                            char separator,
                                            const Replacements& replacements) {
  OptionsWriter writer(separator);
  auto step = [&](const Element& e) {
    if (e.raw.empty()) {
      writer.Add(e.key);
    } else if (absl::StrContains(e.raw, kPrefix)) {
      writer.Add(e.key, true, e.raw, /*encode=*/false);
    } else {
      writer.Add(e.key, true, absl::StrReplaceAll(e.value, replacements),
                 /*encode=*/true);
    }
  };
  RETURN_IF_ERROR(ProcessOptions(options, separator, step));
  return writer.Finish();
}

}  // namespace

absl::StatusOr<std::string> ComponentUtilities::ReplaceStringsInValues(
    absl::string_view options, char separator,
    std::initializer_list<std::pair<absl::string_view, absl::string_view>>
        replacements) {
  // The first pair for a "from" text wins.
  std::vector<std::pair<absl::string_view, absl::string_view>> unique;
  for (const auto& replacement : replacements) {
    const bool seen =
        std::any_of(unique.begin(), unique.end(), [&](const auto& earlier) {
          return earlier.first == replacement.first;
        });
    if (!seen) unique.push_back(replacement);
  }
  return ReplaceInValues(options, separator, unique);
}

absl::StatusOr<std::string> ComponentUtilities::ReplaceStringsInValues(
    absl::string_view options, char separator,
    const std::map<std::string, std::string>& replacements) {
  return ReplaceInValues(options, separator, replacements);
}

std::string ComponentUtilities::EncodeOptionValue(absl::string_view value,
                                                  char separator) {
  // A quote cannot be carried by the quoting itself ("" always reads as one
  // quote, even where it would open and close), and the prefix inside a
  // value would be read as binary data.
  if (absl::StrContains(value, '"') || absl::StrContains(value, kPrefix)) {
    return absl::StrCat(kPrefix, value.size(), ":", value);
  }
  if (NeedsEscaping(value, separator)) return absl::StrCat("\"", value, "\"");
  return std::string(value);
}

bool ComponentUtilities::NeedsEscaping(absl::string_view value,
                                       char separator) {
  if (value.empty() || StartsWithBinData(value, 0)) return false;
  // Already quoted.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
      value[1] != '"') {
    return false;
  }
  // A comma always counts, so that the value stays inside its
  // specification when that is an item of a specification list.
  return std::any_of(value.begin(), value.end(), [separator](char c) {
    return c == ',' || c == '=' || c == separator;
  });
}

// ---- Specifications ---------------------------------------------------------

std::string ComponentUtilities::GetComponentName(absl::string_view spec,
                                                 char separator) {
  const absl::string_view head = Head(spec, separator);
  return std::string(head.substr(0, head.find('/')));
}

absl::StatusOr<std::string> ComponentUtilities::GetComponentShortName(
    absl::string_view spec, char separator) {
  const absl::string_view head = Head(spec, separator);
  const size_t slash = head.find('/');
  if (slash == absl::string_view::npos) return std::string(head);
  if (slash + 1 == head.size()) {
    return util::InvalidArgumentErrorBuilder()
           << "The separator '/' is not followed by a short name in " << spec;
  }
  return std::string(head.substr(slash + 1));
}

std::string ComponentUtilities::GetComponentId(absl::string_view spec,
                                               char separator) {
  const absl::string_view head = Head(spec, separator);
  if (absl::StrContains(head, '/')) return std::string(head);
  return absl::StrCat(head, "/", head);
}

std::string ComponentUtilities::GetComponentOptions(absl::string_view spec,
                                                    char separator) {
  const size_t pos = spec.find(separator);
  return pos == absl::string_view::npos ? ""
                                        : std::string(spec.substr(pos + 1));
}

// ---- Specification lists and todos ------------------------------------------

absl::Status ComponentUtilities::SplitArguments(
    absl::string_view text, char separator, std::vector<std::string>* items) {
  std::vector<std::string> found;
  std::string item;
  bool quoted = false;
  size_t i = 0;
  while (i < text.size()) {
    if (StartsWithBinData(text, i)) {
      const size_t number_begin = i + kPrefix.size();
      const size_t colon = text.find(':', number_begin);
      if (colon == absl::string_view::npos) {
        return util::InvalidArgumentErrorBuilder()
               << "Found invalid #BINDATA# escape in '" << text << "'";
      }
      ASSIGN_OR_RETURN(
          const int32_t payload_length,
          ParseBinDataLength(text.substr(number_begin, colon - number_begin)));
      const size_t end = colon + 1 + static_cast<size_t>(payload_length);
      if (end > text.size()) {
        return util::InvalidArgumentErrorBuilder()
               << "Length encoding exceeds actual string '" << text << "'";
      }
      absl::StrAppend(&item, text.substr(i, end - i));
      i = end;
      continue;
    }
    const char c = text[i++];
    if (c == separator && !quoted) {
      if (!item.empty()) found.push_back(std::move(item));
      item.clear();
      quoted = false;
      continue;
    }
    item.push_back(c);
    if (c == '"') quoted = !quoted;
  }
  if (quoted) {
    return util::InvalidArgumentErrorBuilder()
           << "Unterminated quote in '" << text << "'";
  }
  if (!item.empty()) found.push_back(std::move(item));
  items->insert(items->end(), std::make_move_iterator(found.begin()),
                std::make_move_iterator(found.end()));
  return absl::OkStatus();
}

absl::Status ComponentUtilities::GetComponentListFromString(
    absl::string_view spec_list, std::vector<std::string>* specs) {
  return SplitArguments(spec_list, ',', specs);
}

absl::StatusOr<std::set<std::string>> ComponentUtilities::GetComponentSpecs(
    absl::string_view spec_list) {
  std::vector<std::string> specs;
  RETURN_IF_ERROR(SplitArguments(spec_list, ',', &specs));
  return std::set<std::string>(specs.begin(), specs.end());
}

absl::StatusOr<std::string> ComponentUtilities::ReduceComponentList(
    absl::string_view spec_list, absl::string_view todo) {
  std::vector<std::string> specs;
  RETURN_IF_ERROR(SplitArguments(spec_list, ',', &specs));
  const std::vector<std::string> operations = SplitTodo(todo);
  std::set<std::string> wanted(operations.begin(), operations.end());
  std::string result;
  for (const std::string& spec : specs) {
    ASSIGN_OR_RETURN(const std::string short_name,
                     GetComponentShortName(spec, ':'));
    if (wanted.erase(short_name) > 0) {
      absl::StrAppend(&result, result.empty() ? "" : ",", spec);
    }
  }
  if (!wanted.empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "Could not find component specs for operations: '"
           << absl::StrJoin(wanted, ":") << "' while parsing "
           << "component specs: " << spec_list;
  }
  return result;
}

bool ComponentUtilities::MergeComponentSets(
    const std::set<std::string>& component_set1,
    const std::set<std::string>& component_set2,
    std::set<std::string>* merged) {
  std::map<std::string, std::string> by_short_name;
  for (const std::string& spec : component_set1) {
    const absl::StatusOr<std::string> short_name = GetComponentShortName(spec);
    if (!short_name.ok()) {
      LOG(ERROR) << short_name.status().message();
      return false;
    }
    VLOG(1) << *short_name << "\t" << spec;
    if (!by_short_name.emplace(*short_name, spec).second) {
      LOG(ERROR) << "Double inclusion of short_name: " << *short_name;
      LOG(ERROR) << "Offending component set: " << DUMP_VARS(component_set1);
      return false;
    }
  }
  for (const std::string& spec : component_set2) {
    const absl::StatusOr<std::string> short_name = GetComponentShortName(spec);
    if (!short_name.ok()) {
      LOG(ERROR) << short_name.status().message();
      return false;
    }
    const auto [it, inserted] = by_short_name.emplace(*short_name, spec);
    if (!inserted && it->second != spec) {
      LOG(ERROR) << "Reused short_name has different spec: " << *short_name;
      LOG(ERROR) << "Original spec: " << it->second;
      LOG(ERROR) << "Offending component set: " << DUMP_VARS(component_set2);
      return false;
    }
  }
  merged->clear();
  for (const auto& entry : by_short_name) merged->insert(entry.second);
  return true;
}

bool ComponentUtilities::HasValidComponentSpecs(
    const std::set<std::string>& component_specs, absl::string_view todo) {
  bool valid = true;
  std::map<std::string, std::string> by_short_name;
  for (const std::string& spec : component_specs) {
    const absl::string_view head = Head(spec, ':');
    const size_t slash = head.find('/');
    const absl::string_view type = head.substr(0, slash);
    const absl::string_view short_name =
        slash == absl::string_view::npos ? type : head.substr(slash + 1);
    if (type.empty() || short_name.empty()) {
      LOG(WARNING) << "Bad component spec: " << spec;
      valid = false;
      continue;
    }
    const auto [it, inserted] =
        by_short_name.emplace(std::string(short_name), spec);
    if (!inserted && it->second != spec) {
      LOG(WARNING) << "Could not insert: " << spec << "\n"
                   << "List of components: " << DUMP_VARS(component_specs);
      valid = false;
    }
  }
  for (const std::string& operation : SplitTodo(todo)) {
    if (by_short_name.count(operation) == 0) {
      LOG(WARNING) << "WARNING: Did not find component spec for operation '"
                   << operation << "'\n"
                   << "List of components: " << DUMP_VARS(component_specs);
      valid = false;
    }
  }
  return valid;
}

absl::StatusOr<std::string> ComponentUtilities::GetOverrideTodo(
    absl::string_view todo, absl::string_view override_todo) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const bool parsed = VANTRx_strings::SplitStringIntoKeyValuePairs(
      std::string(override_todo), "/", ":", &pairs);
  const bool has_empty_key =
      std::any_of(pairs.begin(), pairs.end(),
                  [](const auto& pair) { return pair.first.empty(); });
  if (!parsed || has_empty_key) {
    return util::InvalidArgumentErrorBuilder()
           << "Could not parse key-value list. Expected a string of form: "
              "'shortname1/replace1:shortname2/replace2:...' but got "
           << override_todo;
  }
  // The first pair for a short name wins.
  std::map<std::string, std::string> replacements;
  for (const auto& pair : pairs) replacements.emplace(pair);
  std::vector<std::string> operations = SplitTodo(todo);
  for (std::string& operation : operations) {
    const auto it = replacements.find(operation);
    if (it != replacements.end()) operation = it->second;
  }
  return absl::StrJoin(operations, ":");
}

absl::StatusOr<std::string> ComponentUtilities::BinEscapedSpec(
    absl::string_view spec) {
  std::string out;
  size_t pos = 0;
  size_t found;
  while ((found = spec.find(kPrefix, pos)) != absl::string_view::npos) {
    absl::StrAppend(&out, spec.substr(pos, found - pos), kPrefix, "<...>");
    const size_t number_begin = found + kPrefix.size();
    const size_t colon = spec.find(':', number_begin);
    if (colon == absl::string_view::npos) {
      return util::InvalidArgumentErrorBuilder()
             << "Found invalid #BINDATA# escape in '"
             << spec.substr(number_begin) << "'";
    }
    ASSIGN_OR_RETURN(
        const int32_t payload_length,
        ParseBinDataLength(spec.substr(number_begin, colon - number_begin)));
    const size_t end = colon + 1 + static_cast<size_t>(payload_length);
    if (end > spec.size()) {
      return util::InvalidArgumentErrorBuilder()
             << "Length encoding exceeds actual string '" << spec.substr(found)
             << "'";
    }
    pos = end;
  }
  absl::StrAppend(&out, spec.substr(pos));
  return out;
}

// ---- Variables --------------------------------------------------------------

absl::StatusOr<std::set<std::string>> ComponentUtilities::GetVariables(
    absl::string_view options, std::set<std::string>* variables) {
  std::set<std::string> names;
  auto step = [&](const Element& e) {
    const absl::string_view value = e.value;
    size_t pos = 0;
    while (true) {
      const size_t open = value.find("${", pos);
      if (open == absl::string_view::npos) break;
      const size_t close = value.find('}', open + 2);
      if (close == absl::string_view::npos) break;
      const absl::string_view name = value.substr(open + 2, close - open - 2);
      if (IsVariableName(name)) names.emplace(name);
      pos = close;
    }
  };
  RETURN_IF_ERROR(ProcessOptions(options, ':', step));
  if (variables != nullptr) variables->insert(names.begin(), names.end());
  return names;
}

absl::StatusOr<bool> ComponentUtilities::HasVariables(
    absl::string_view options) {
  ASSIGN_OR_RETURN(const std::set<std::string> names, GetVariables(options));
  return !names.empty();
}

// ---- Quote-aware splitting --------------------------------------------------

void ComponentUtilities::SplitEscapedStringUsing(
    absl::string_view text, absl::string_view delimiters,
    std::vector<std::string>* pieces, bool skip_empty, bool unescape_quotes,
    bool strip_quotes) {
  if (text.empty()) return;
  std::vector<std::string> found;
  std::string piece;
  bool quoted = false;
  for (const char c : text) {
    if (quoted || delimiters.find(c) == absl::string_view::npos) {
      piece.push_back(c);
      if (c == '"') quoted = !quoted;
      continue;
    }
    if (!piece.empty() || !skip_empty) found.push_back(std::move(piece));
    piece.clear();
    quoted = false;
  }
  if (quoted) LOG(ERROR) << "Unclosed quotation in '" << text << "'";
  if (!piece.empty() || !skip_empty) found.push_back(std::move(piece));
  for (std::string& p : found) {
    if (unescape_quotes) absl::StrReplaceAll({{"\"\"", "\""}}, &p);
    if (strip_quotes && p.size() >= 3 && p.front() == '"' && p.back() == '"') {
      p = p.substr(1, p.size() - 2);
    }
    if (!p.empty() || !skip_empty) pieces->push_back(std::move(p));
  }
}

std::vector<std::string> ComponentUtilities::SplitEscapedStringUsing(
    absl::string_view text, absl::string_view delimiters, bool skip_empty,
    bool unescape_quotes, bool strip_quotes) {
  std::vector<std::string> pieces;
  SplitEscapedStringUsing(text, delimiters, &pieces, skip_empty,
                          unescape_quotes, strip_quotes);
  return pieces;
}
