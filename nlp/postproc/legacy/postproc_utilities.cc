#include "nlp/postproc/legacy/postproc_utilities.h"

#include <cctype>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "i18n/utf8/encodingutils.h"
#include "i18n/utf8/letter.h"
#include "nlp/postproc/legacy/char_classes.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"

namespace nlp {

const char kDefaultSeparator[] = " ";

namespace {

using TokenType = TokenAnnotation::AnnotationTypes;
using SegmentType = SegmentAnnotation::AnnotationTypes;

TokenAnnotation* AddTokenAnnotation(TokenType type, nlp::Token* token) {
  CHECK(token != nullptr);
  for (TokenAnnotation& annotation : *token->mutable_annotations()) {
    if (annotation.type() == type) return &annotation;
  }
  TokenAnnotation* annotation = token->add_annotations();
  annotation->set_type(type);
  return annotation;
}

void RemoveTokenAnnotation(TokenType type, nlp::Token* token) {
  CHECK(token != nullptr);
  auto* annotations = token->mutable_annotations();
  for (int i = 0; i < annotations->size(); ++i) {
    if (annotations->Get(i).type() == type) {
      annotations->erase(annotations->begin() + i);
      return;
    }
  }
}

bool HasSegmentAnnotation(SegmentType type, const nlp::Segment& segment) {
  for (const SegmentAnnotation& annotation : segment.annotations()) {
    if (annotation.type() == type) return true;
  }
  return false;
}

void AddSegmentAnnotation(SegmentType type, nlp::Segment* segment) {
  CHECK(segment != nullptr);
  if (HasSegmentAnnotation(type, *segment)) return;
  segment->add_annotations()->set_type(type);
}

void RemoveSegmentAnnotation(SegmentType type, nlp::Segment* segment) {
  CHECK(segment != nullptr);
  auto* annotations = segment->mutable_annotations();
  for (int i = 0; i < annotations->size(); ++i) {
    if (annotations->Get(i).type() == type) {
      annotations->erase(annotations->begin() + i);
      return;
    }
  }
}

void SetSegmentFlag(SegmentType type, bool flag, nlp::Segment* segment) {
  if (flag) {
    AddSegmentAnnotation(type, segment);
  } else {
    RemoveSegmentAnnotation(type, segment);
  }
}

bool IsOneOf(absl::string_view s,
             std::initializer_list<absl::string_view> list) {
  for (absl::string_view item : list) {
    if (s == item) return true;
  }
  return false;
}

}  // namespace

UserOutputToken::UserOutputToken(const ::Token* legacy_token,
                                 const nlp::Token& token, int index)
    : index(index), output(token.surface()) {
  if (legacy_token != nullptr) {
    space_before = legacy_token->space_before;
    attach_to_next = legacy_token->AttachToNextToken();
    output = legacy_token->raw;
  }
  for (const TokenAnnotation& annotation : token.annotations()) {
    switch (annotation.type()) {
      case TokenAnnotation::RIFT_GROUPS:
        if (annotation.labels_size() == 0) {
          LOG(WARNING) << "TokenAnnotation::RIFT_GROUP is defined, "
                       << "but no value is specified";
        } else {
          rift_group = annotation.labels(0).int_value();
        }
        break;
      case TokenAnnotation::POSTPROC_ATTACH_TO_NEXT_TOKEN:
        attach_annotated = true;
        break;
      case TokenAnnotation::POSTPROC_HAS_PRECEDING_SPACE:
        space_annotated = true;
        if (annotation.labels_size() > 0) {
          separator = annotation.labels(0).data();
        }
        break;
      case TokenAnnotation::POSTPROC_USER_OUTPUT: {
        if (annotation.labels_size() == 0) {
          LOG(WARNING) << "TokenAnnotation::POSTPROC_USER_OUTPUT is defined, "
                       << "but no data is specified";
          break;
        }
        const std::string& value = annotation.labels(0).data();
        // Truncated and head-compound forms are not for output.
        if ((value.size() > 10 && absl::EndsWith(value, "~~POS=TRUNC")) ||
            (value.size() > 13 && absl::EndsWith(value, "~~POS=HEADCOMP"))) {
          break;
        }
        output = value;
        break;
      }
      default:
        break;
    }
  }
}

bool PostprocUtilities::IsPunctuation(absl::string_view s) {
  if (IsOneOf(s,
              {"!",        ",",        "-",       ".",      "/",      ":",
               ";",        "=",        "?",       "\u060C", " - ",    " , ",
               " ; ",      "\uFF0C",   "\u3001",  "\uFF01", "\uFF1F", "\u3002",
               " \u060C ", " \uFF0C ", " \u3001 "})) {
    return true;
  }
  return CharClasses::IsOpenQuote(s) || CharClasses::IsCloseQuote(s) ||
         CharClasses::IsStartSentencePunctuation(s) ||
         CharClasses::IsEndSentencePunctuation(s) ||
         CharClasses::IsOpenExpressionPunctuation(s) ||
         CharClasses::IsCloseExpressionPunctuation(s) ||
         CharClasses::IsOpenPunctuation(s) ||
         CharClasses::IsClosePunctuation(s) ||
         CharClasses::IsLeadingSentencePunctuation(s) ||
         CharClasses::IsTrailingSentencePunctuation(s);
}

bool PostprocUtilities::IsGeorgian(absl::string_view s) {
  if (s.empty()) return false;
  int c;
  EncodingUtils::DecodeUTF8Char(s.data(), s.size(), &c);
  return (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x2D00 && c <= 0x2D2F);
}

bool PostprocUtilities::StartsWithLowerCase(absl::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = s[i];
    if (c >= 0x80 || !(std::isspace(c) || std::ispunct(c))) break;
    ++i;
  }
  if (i == s.size()) return false;
  const absl::string_view rest = s.substr(i);
  if (IsGeorgian(rest)) return false;
  return UTF8IsFirstCharLower(rest.data(), rest.size());
}

std::string PostprocUtilities::GetDefaultSeparator() {
  return kDefaultSeparator;
}

bool PostprocUtilities::IsDefaultSeparator(absl::string_view s) {
  return s == kDefaultSeparator;
}

std::string PostprocUtilities::GetSeparator(const UserOutputToken& left,
                                            const UserOutputToken& right) {
  if (left.rift_group != -1 && left.rift_group != right.rift_group) {
    return kDefaultSeparator;
  }
  if (right.space_annotated) {
    return right.separator.empty() ? kDefaultSeparator : right.separator;
  }
  if (left.attach_annotated) return "";
  return right.space_before ? kDefaultSeparator : "";
}

std::string PostprocUtilities::GetSeparator(const nlp::Token& left,
                                            const nlp::Token& right) {
  return GetSeparator(UserOutputToken(nullptr, left, 0),
                      UserOutputToken(nullptr, right, 0));
}

void PostprocUtilities::SetSeparator(const std::string& separator,
                                     nlp::Token* left_token,
                                     nlp::Token* right_token) {
  CHECK(left_token != nullptr);
  CHECK(right_token != nullptr);
  RemoveTokenAnnotation(TokenAnnotation::POSTPROC_ATTACH_TO_NEXT_TOKEN,
                        left_token);
  RemoveTokenAnnotation(TokenAnnotation::POSTPROC_HAS_PRECEDING_SPACE,
                        right_token);
  if (separator.empty()) {
    AddTokenAnnotation(TokenAnnotation::POSTPROC_ATTACH_TO_NEXT_TOKEN,
                       left_token);
    return;
  }
  TokenAnnotation* space = AddTokenAnnotation(
      TokenAnnotation::POSTPROC_HAS_PRECEDING_SPACE, right_token);
  if (separator == kDefaultSeparator) return;
  space->clear_labels();
  space->add_labels()->set_data(separator);
}

bool PostprocUtilities::IsTitleOrHeadline(const nlp::Segment& segment) {
  return HasSegmentAnnotation(SegmentAnnotation::POSTPROC_TITLE_OR_HEADLINE,
                              segment);
}

void PostprocUtilities::SetTitleOrHeadline(bool flag, nlp::Segment* segment) {
  SetSegmentFlag(SegmentAnnotation::POSTPROC_TITLE_OR_HEADLINE, flag, segment);
}

bool PostprocUtilities::IsPartialSentence(const nlp::Segment& segment) {
  return HasSegmentAnnotation(SegmentAnnotation::POSTPROC_PARTIAL_SENTENCE,
                              segment);
}

void PostprocUtilities::SetPartialSentence(bool flag, nlp::Segment* segment) {
  SetSegmentFlag(SegmentAnnotation::POSTPROC_PARTIAL_SENTENCE, flag, segment);
}

}  // namespace nlp

namespace velkicu {

std::string Fold(absl::string_view text) {
  icu::UnicodeString folded = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  std::string out;
  folded.toUTF8String(out);
  return out;
}

}  // namespace velkicu
