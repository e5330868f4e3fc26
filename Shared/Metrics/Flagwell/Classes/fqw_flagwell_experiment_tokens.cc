#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_experiment_tokens.h"

#include <set>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_value_hash.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "proto2/util/message_equality.h"

using experiments::tidemark::ExperimentIds;

namespace {

std::set<std::string> TokenSet(const FQWTokenList* list) {
  if (list == nullptr) return {};
  return std::set<std::string>(list->begin(), list->end());
}

const FQWTokenList* ListOfKind(const absl::optional<FQWCrossTokens>& cross,
                               int64_t kind) {
  if (!cross) return nullptr;
  auto it = cross->find(kind);
  return it == cross->end() ? nullptr : &it->second;
}

// Order- and repetition-free, as the equality is.
size_t TokenSetHash(const FQWTokenList* list) {
  size_t h = 0;
  for (const std::string& token : TokenSet(list)) {
    h += std::hash<std::string>()(token);
  }
  return h;
}

bool ClearBlobPresent(const ExperimentIds* ids) {
  return ids != nullptr && !(ids->has_clear_blob() && ids->clear_blob().empty());
}

std::string HexTokens(const FQWTokenList& list) {
  return absl::StrCat("[",
                      absl::StrJoin(list, ", ",
                                    [](std::string* out, const std::string& t) {
                                      out->append(absl::BytesToHexString(t));
                                    }),
                      "]");
}

}  // namespace

VANTRx_FQWFlagwellExperimentTokens::VANTRx_FQWFlagwellExperimentTokens(
    absl::optional<std::string> user, absl::optional<FQWTokenList> tokens,
    absl::optional<FQWCrossTokens> crossTokens,
    const ExperimentIds* externalExperimentIDs)
    : user_(std::move(user)),
      tokens_(std::move(tokens)),
      cross_tokens_(std::move(crossTokens)) {
  if (externalExperimentIDs != nullptr) {
    external_ids_ = std::make_shared<const ExperimentIds>(*externalExperimentIDs);
  }
}

VANTRx_FQWFlagwellExperimentTokens::~VANTRx_FQWFlagwellExperimentTokens() =
    default;

VANTRx_FQWFlagwellExperimentTokens::Ptr
VANTRx_FQWFlagwellExperimentTokens::initWithUser(
    absl::optional<std::string> user, absl::optional<FQWTokenList> tokens,
    absl::optional<FQWCrossTokens> crossTokens,
    const ExperimentIds* externalExperimentIDs) {
  return std::make_shared<const VANTRx_FQWFlagwellExperimentTokens>(
      std::move(user), std::move(tokens), std::move(crossTokens),
      externalExperimentIDs);
}

std::unique_ptr<ExperimentIds>
VANTRx_FQWFlagwellExperimentTokens::externalExperimentIDs() const {
  if (external_ids_ == nullptr) return nullptr;
  return std::make_unique<ExperimentIds>(*external_ids_);
}

bool VANTRx_FQWFlagwellExternalExperimentIDsEqual(const ExperimentIds* a,
                                                  const ExperimentIds* b) {
  bool a_present = ClearBlobPresent(a);
  bool b_present = ClearBlobPresent(b);
  if (!a_present || !b_present) return a_present == b_present;
  return proto2::util::MessagesEqual(*a, *b);
}

bool VANTRx_FQWFlagwellExperimentTokens::isEqual(
    const VANTRx_FQWFlagwellExperimentTokens& other) const {
  if (&other == this) return true;
  if (user_ != other.user_) return false;
  if (TokenSet(tokens_ ? &*tokens_ : nullptr) !=
      TokenSet(other.tokens_ ? &*other.tokens_ : nullptr)) {
    return false;
  }
  size_t kinds = cross_tokens_ ? cross_tokens_->size() : 0;
  size_t other_kinds = other.cross_tokens_ ? other.cross_tokens_->size() : 0;
  if (kinds != other_kinds) return false;
  if (!VANTRx_FQWFlagwellExternalExperimentIDsEqual(external_ids_.get(),
                                                    other.external_ids_.get())) {
    return false;
  }
  if (cross_tokens_) {
    for (const auto& [kind, list] : *cross_tokens_) {
      if (TokenSet(&list) != TokenSet(ListOfKind(other.cross_tokens_, kind))) {
        return false;
      }
    }
  }
  return true;
}

size_t VANTRx_FQWFlagwellExperimentTokens::hash() const {
  size_t cross = 0;
  if (cross_tokens_) {
    for (const auto& [kind, list] : *cross_tokens_) {
      // A kind with no tokens equals a missing kind, so it adds nothing.
      size_t set_hash = TokenSetHash(&list);
      if (set_hash != 0) cross += FQWHashStep(static_cast<size_t>(kind), set_hash);
    }
  }
  size_t h = 0;
  h = FQWHashStep(h, FQWOptionalStringHash(user_));
  h = FQWHashStep(h, TokenSetHash(tokens_ ? &*tokens_ : nullptr));
  h = FQWHashStep(h, cross);
  return h;
}

std::string VANTRx_FQWFlagwellExperimentTokens::description() const {
  std::string cross = "(none)";
  if (cross_tokens_) {
    cross = absl::StrCat(
        "{",
        absl::StrJoin(*cross_tokens_, ", ",
                      [](std::string* out, const auto& entry) {
                        absl::StrAppend(out, entry.first, ": ",
                                        HexTokens(entry.second));
                      }),
        "}");
  }
  return absl::StrCat(
      "ExperimentToken: user=", user_.value_or("(none)"),
      " tokens=", tokens_ ? HexTokens(*tokens_) : "(none)",
      " crossTokens=", cross, " externalExperimentIDs=",
      external_ids_ ? external_ids_->ShortDebugString() : "(none)");
}

std::unique_ptr<ExperimentIds>
VANTRx_FQWFlagwellExperimentTokens::experimentIDsWithTokensArray(
    const std::vector<Ptr>& tokensArray, absl::string_view userID) {
  auto ids = std::make_unique<ExperimentIds>();
  ids->set_users_match(true);
  std::string clear_bytes;
  for (const Ptr& set : tokensArray) {
    if (set == nullptr) continue;
    if (set->tokens_) {
      for (const std::string& token : *set->tokens_) ids->add_encrypted_blob(token);
    }
    bool matches = set->user_ && *set->user_ == userID;
    ids->set_users_match(ids->users_match() && matches);
    static constexpr int64_t kOrder[] = {
        kFQWCrossTokenAccountDiverted, kFQWCrossTokenPseudonymous,
        kFQWCrossTokenAlways, kFQWCrossTokenOther};
    for (int64_t kind : kOrder) {
      if (kind == kFQWCrossTokenAccountDiverted && !matches) continue;
      if (const FQWTokenList* list = ListOfKind(set->cross_tokens_, kind)) {
        for (const std::string& token : *list) ids->add_encrypted_blob(token);
      }
    }
    if (set->external_ids_ != nullptr && set->external_ids_->has_clear_blob()) {
      clear_bytes += set->external_ids_->clear_blob();
    }
  }
  if (!clear_bytes.empty()) ids->set_clear_blob(std::move(clear_bytes));
  if (ids->clear_blob().empty() && ids->encrypted_blob_size() == 0) {
    return nullptr;
  }
  return ids;
}

absl::optional<std::string>
VANTRx_FQWFlagwellExperimentTokens::experimentIDsStringWithTokensArray(
    const std::vector<Ptr>& tokensArray, absl::string_view userID) {
  std::unique_ptr<ExperimentIds> ids =
      experimentIDsWithTokensArray(tokensArray, userID);
  if (ids == nullptr) return absl::nullopt;
  return absl::Base64Escape(ids->SerializeAsString());
}
