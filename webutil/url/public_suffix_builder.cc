#include "webutil/url/public_suffix_builder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/once.h"
#include "file/util/filetoc.h"
#include "tools/darts_clone/unit_array_writer.h"
#include "unicode/bytestream.h"
#include "unicode/idna.h"
#include "unicode/stringpiece.h"
#include "unicode/utypes.h"
#include "webutil/url/public_suffix.h"

namespace webutil_url {
namespace {

// The UTS #46 converter (non-transitional), or null when ICU could not
// create it. Created once, never freed.
std::atomic<uint32_t> idna_once{0};
const icu::IDNA* idna = nullptr;

void CreateIdna() {
  UErrorCode status = U_ZERO_ERROR;
  icu::IDNA* created =
      icu::IDNA::createUTS46Instance(UIDNA_NONTRANSITIONAL_TO_ASCII, status);
  if (U_FAILURE(status)) {
    LOG(ERROR) << "Cannot create IDNA instance: " << u_errorName(status);
    delete created;
    return;
  }
  idna = created;
}

const icu::IDNA* Idna() {
  if (idna_once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&idna_once, &CreateIdna);
  }
  return idna;
}

bool IsTokenEnd(unsigned char c) {
  return c == ' ' || c == '/' || c < 0x20 || c == 0x7F;
}

// Sorts a rule after its plain form: "*.rest" as rest + "1", "!first.rest"
// as rest + "2" + first.
std::string SortKey(const std::string& rule) {
  if (rule.size() >= 2 && rule[0] == '*' && rule[1] == '.') {
    return rule.substr(2) + "1";
  }
  if (!rule.empty() && rule[0] == '!') {
    const size_t dot = rule.find('.');
    if (dot == std::string::npos) return rule.substr(1);
    return rule.substr(dot + 1) + "2" + rule.substr(1, dot - 1);
  }
  return rule;
}

std::vector<std::string> SortRuleSet(const PublicSuffixBuilder::RuleSet& set) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(set.size());
  for (const std::string& rule : set) keyed.emplace_back(SortKey(rule), rule);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> sorted;
  sorted.reserve(keyed.size());
  for (auto& entry : keyed) sorted.push_back(std::move(entry.second));
  return sorted;
}

}  // namespace

std::string NormalizePublicSuffixRule(absl::string_view rule) {
  if (rule.empty()) return std::string();
  std::string result;
  if (rule[0] == '!') {
    result = "!";
    rule.remove_prefix(1);
  }
  const icu::IDNA* converter = Idna();
  if (converter == nullptr) {
    LOG_EVERY_N_SEC(ERROR, 60) << "IDNA instance not created";
    return std::string();
  }
  // ICU counts in 32 bits.
  if (rule.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return std::string();
  }
  std::string ascii;
  icu::StringByteSink<std::string> sink(&ascii);
  icu::IDNAInfo info;
  UErrorCode status = U_ZERO_ERROR;
  converter->nameToASCII_UTF8(
      icu::StringPiece(rule.data(), static_cast<int32_t>(rule.size())), sink,
      info, status);
  if (U_FAILURE(status) || info.getErrors() != 0) {
    LOG(WARNING) << "ToASCII error: " << u_errorName(status)
                 << ", error bits: "
                 << absl::StrFormat("0x%X", info.getErrors())
                 << ", input: " << rule;
    return std::string();
  }
  if (!ascii.empty() && ascii.back() == '.') ascii.pop_back();
  // "!" alone, or a name that converts to nothing, is no rule.
  if (ascii.empty()) return std::string();
  // Some mappings give a blank or a slash (U+02D8 maps to a blank and a
  // combining breve), which would end the rule early in its text line.
  if (std::any_of(ascii.begin(), ascii.end(), [](char c) {
        return IsTokenEnd(static_cast<unsigned char>(c));
      })) {
    LOG(WARNING) << "rule maps to a blank, slash or control character: "
                 << rule;
    return std::string();
  }
  result += ascii;
  return result;
}

void PublicSuffixBuilder::ProcessFiles(const FileToc* toc,
                                       absl::string_view prefix,
                                       absl::string_view list_file,
                                       absl::string_view changes_file) {
  const std::string list_name = absl::StrCat(prefix, list_file);
  const std::string changes_name = absl::StrCat(prefix, changes_file);
  for (const FileToc* entry = toc; entry->name != nullptr; ++entry) {
    const absl::string_view data(entry->data, entry->size);
    if (entry->name == list_name) {
      ProcessRulesOrChanges(data, kRuleList);
    } else if (entry->name == changes_name) {
      ProcessRulesOrChanges(data, kChangeList);
    }
  }
}

void PublicSuffixBuilder::AddRules(absl::string_view text) {
  ProcessRulesOrChanges(text, kRuleList);
}

void PublicSuffixBuilder::ProcessChanges(absl::string_view text) {
  ProcessRulesOrChanges(text, kChangeList);
}

void PublicSuffixBuilder::ProcessChangesAppendOnly(absl::string_view text) {
  ProcessRulesOrChanges(text, kAppendOnlyChangeList);
}

void PublicSuffixBuilder::ProcessRulesOrChanges(absl::string_view text,
                                                RuleType type) {
  DomainType section = kIcannDomain;
  for (absl::string_view line :
       absl::StrSplit(text, absl::ByAnyChar("\r\n"), absl::SkipEmpty())) {
    size_t token_end = 0;
    while (token_end < line.size() &&
           !IsTokenEnd(static_cast<unsigned char>(line[token_end]))) {
      ++token_end;
    }
    const absl::string_view token = line.substr(0, token_end);
    if (!token.empty()) {
      switch (type) {
        case kRuleList:
          AddRule(token, section);
          break;
        case kChangeList:
        case kAppendOnlyChangeList:
          if (token[0] == '+') {
            AddRule(token.substr(1), section);
          } else if (token[0] == '-' && type == kChangeList) {
            RemoveRule(token.substr(1), section);
          }
          break;
      }
    }
    if (absl::StrContains(line, "BEGIN PRIVATE DOMAINS")) {
      section = kPrivateDomain;
    } else if (absl::StrContains(line, "END PRIVATE DOMAINS")) {
      section = kIcannDomain;
    }
  }
}

void PublicSuffixBuilder::AddRule(absl::string_view rule, DomainType section) {
  std::string normalized = NormalizePublicSuffixRule(rule);
  if (normalized.empty()) {
    LOG(WARNING) << "bad rule " << rule;
    return;
  }
  if (section == kIcannDomain) {
    private_rules_.erase(normalized);
    icann_rules_.insert(std::move(normalized));
    return;
  }
  if (normalized.find('.') == std::string::npos) {
    LOG(WARNING) << "must have dot in PRIVATE domain " << normalized;
  }
  if (icann_rules_.contains(normalized)) return;
  private_rules_.insert(std::move(normalized));
}

void PublicSuffixBuilder::RemoveRule(absl::string_view rule,
                                     DomainType section) {
  const std::string normalized = NormalizePublicSuffixRule(rule);
  if (normalized.empty()) {
    LOG(WARNING) << "bad rule " << rule;
    return;
  }
  (section == kIcannDomain ? icann_rules_ : private_rules_).erase(normalized);
}

absl::Status PublicSuffixBuilder::ProcessRules(const RuleSet& rules,
                                               DomainType section) {
  for (const std::string& rule : rules) {
    absl::string_view stripped = rule;
    uint32_t flags = kNormal;
    if (absl::ConsumePrefix(&stripped, "*.")) {
      flags = kWildcard;
    } else if (absl::ConsumePrefix(&stripped, "!")) {
      flags = kException;
    }
    if (section == kPrivateDomain) flags |= kPrivate;
    if (stripped.empty()) {
      // Normalisation never lets such a rule in; one added some other way
      // has no key.
      return absl::InvalidArgumentError(
          absl::StrCat("empty rule: '", rule, "'"));
    }
    std::vector<absl::string_view> labels = absl::StrSplit(stripped, '.');
    std::reverse(labels.begin(), labels.end());
    const auto inserted = keys_.emplace(absl::StrJoin(labels, "."), flags);
    uint32_t& stored = inserted.first->second;
    if ((stored ^ flags) & kException) {
      return absl::InvalidArgumentError(
          absl::StrCat("inconsistent exception for rule: '", stripped, "'"));
    }
    if ((stored ^ flags) & kPrivate) {
      return absl::InvalidArgumentError(
          absl::StrCat("ICANN/PRIVATE conflict for rule: '", stripped, "'"));
    }
    stored |= flags & (kNormal | kWildcard);
  }
  return absl::OkStatus();
}

absl::Status PublicSuffixBuilder::Build() {
  absl::Status status = ProcessRules(icann_rules_, kIcannDomain);
  if (status.ok()) status = ProcessRules(private_rules_, kPrivateDomain);
  if (!status.ok()) {
    LOG(ERROR) << status.message();
    return status;
  }
  std::vector<darts_clone::KeyValue> entries;
  entries.reserve(keys_.size());
  for (const auto& key : keys_) {
    entries.push_back({key.first, static_cast<int32_t>(key.second)});
  }
  absl::StatusOr<std::vector<uint32_t>> units =
      darts_clone::BuildUnitArray(std::move(entries));
  if (!units.ok()) return units.status();
  units_ = *std::move(units);
  trie_.set_array(units_.data(), units_.size());
  return absl::OkStatus();
}

absl::Status PublicSuffixBuilder::WriteFile(const std::string& path) {
  absl::Status status = Build();
  if (!status.ok()) return status;
  if (units_.empty()) return absl::FailedPreconditionError("empty trie");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return absl::UnavailableError(
        absl::StrCat("cannot open ", path, ": ", std::strerror(errno)));
  }
  const bool written =
      std::fseek(file, 0, SEEK_SET) == 0 &&
      std::fwrite(units_.data(), sizeof(uint32_t), units_.size(), file) ==
          units_.size();
  const int saved_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    return absl::UnavailableError(absl::StrCat(
        "cannot write ", path, ": ", std::strerror(written ? errno : saved_errno)));
  }
  return absl::OkStatus();
}

absl::string_view PublicSuffixBuilder::trie_data() const {
  return absl::string_view(reinterpret_cast<const char*>(units_.data()),
                           units_.size() * sizeof(uint32_t));
}

std::string PublicSuffixBuilder::TextRules() const {
  std::vector<std::string> lines;
  lines.push_back("// ===BEGIN ICANN DOMAINS===");
  for (std::string& rule : SortRuleSet(icann_rules_)) {
    lines.push_back(std::move(rule));
  }
  lines.push_back("// ===END ICANN DOMAINS===");
  lines.push_back("// ===BEGIN PRIVATE DOMAINS===");
  for (std::string& rule : SortRuleSet(private_rules_)) {
    lines.push_back(std::move(rule));
  }
  lines.push_back("// ===END PRIVATE DOMAINS===\n");
  return absl::StrJoin(lines, "\n");
}

}  // namespace webutil_url
