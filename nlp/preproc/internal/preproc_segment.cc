#include "nlp/preproc/internal/preproc_segment.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_split.h"

namespace nlp {
namespace {

using TokenType = TokenAnnotation_AnnotationTypes;
using SegmentType = SegmentAnnotation_AnnotationTypes;

int FindTokenAnnotation(const Token& token, TokenType type) {
  for (int i = 0; i < token.annotations_size(); ++i) {
    if (token.annotations(i).type() == type) return i;
  }
  return -1;
}

int FindSegmentAnnotation(const Segment& segment, SegmentType type) {
  for (int i = 0; i < segment.annotations_size(); ++i) {
    if (segment.annotations(i).type() == type) return i;
  }
  return -1;
}

TokenAnnotation* FindOrAddTokenAnnotation(Token* token, TokenType type) {
  const int index = FindTokenAnnotation(*token, type);
  if (index >= 0) return token->mutable_annotations(index);
  TokenAnnotation* annotation = token->add_annotations();
  annotation->set_type(type);
  return annotation;
}

SegmentAnnotation* FindOrAddSegmentAnnotation(Segment* segment,
                                              SegmentType type) {
  const int index = FindSegmentAnnotation(*segment, type);
  if (index >= 0) return segment->mutable_annotations(index);
  SegmentAnnotation* annotation = segment->add_annotations();
  annotation->set_type(type);
  return annotation;
}

const TokenAnnotation& GetTokenAnnotationOrDie(const Token& token,
                                               TokenType type) {
  const int index = FindTokenAnnotation(token, type);
  CHECK_GE(index, 0) << "Segment does not have an annotation of type: "
                     << TokenAnnotation_AnnotationTypes_Name(type);
  return token.annotations(index);
}

const SegmentAnnotation& GetSegmentAnnotationOrDie(const Segment& segment,
                                                   SegmentType type) {
  const int index = FindSegmentAnnotation(segment, type);
  CHECK_GE(index, 0) << "Segment does not have an annotation of type: "
                     << SegmentAnnotation_AnnotationTypes_Name(type);
  return segment.annotations(index);
}

bool HasAnyType(const Token& token, std::initializer_list<TokenType> types) {
  for (const TokenAnnotation& annotation : token.annotations()) {
    if (std::find(types.begin(), types.end(), annotation.type()) !=
        types.end()) {
      return true;
    }
  }
  return false;
}

void SetByteRange(Token* token, int32_t begin, int32_t end) {
  TokenAnnotation* bytes =
      FindOrAddTokenAnnotation(token, TokenAnnotation::BEGIN_AND_END_BYTES);
  bytes->clear_labels();
  bytes->add_labels()->set_int_value(begin);
  bytes->add_labels()->set_int_value(end);
}

Token* AddToken(Segment* segment, absl::string_view raw,
                absl::string_view surface) {
  Token* token = segment->add_tokens();
  token->set_raw(std::string(raw));
  token->set_surface(std::string(surface));
  return token;
}

void WriteUserInput(Segment* segment, absl::string_view text) {
  SegmentAnnotation* annotation =
      FindOrAddSegmentAnnotation(segment, SegmentAnnotation::USER_INPUT);
  annotation->clear_labels();
  SegmentAnnotation_Label_Span* span = annotation->add_labels()->add_spans();
  span->set_data(std::string(text));
  span->set_start(0);
  span->set_end(segment->tokens_size());
}

// Whether `piece` lies within `text` in memory.
bool IsViewInto(absl::string_view piece, absl::string_view text) {
  const auto piece_begin = reinterpret_cast<uintptr_t>(piece.data());
  const auto text_begin = reinterpret_cast<uintptr_t>(text.data());
  return piece_begin >= text_begin &&
         piece_begin + piece.size() <= text_begin + text.size();
}

// Moves the last `count` elements to `position`, keeping their order.
void MoveLastTo(google::protobuf::RepeatedPtrField<Token>* tokens, int position,
                int count) {
  std::rotate(tokens->pointer_begin() + position, tokens->pointer_end() - count,
              tokens->pointer_end());
}

}  // namespace

// ---- SplittableSegment ------------------------------------------------------

SplittableSegment::SplittableSegment(absl::string_view text)
    : text_(text), pieces_{absl::string_view(text_)} {}

std::string SplittableSegment::GetText(const Iterator& it) const {
  return GetText(ConstIterator(it));
}

std::string SplittableSegment::GetText(const ConstIterator& it) const {
  if (it == end()) return "";
  return std::string(*it);
}

SplittableSegment::Iterator SplittableSegment::Split(
    const Iterator& it, const std::list<int>& offsets) {
  if (offsets.empty()) return it;
  CHECK(it != end());
  const absl::string_view segment_text = *it;
  Pieces new_pieces;
  int start = 0;
  for (const int offset : offsets) {
    CHECK_GT(offset, 0);
    CHECK_LE(offset, segment_text.length());
    CHECK_LE(start, offset);
    if (offset != start) {
      new_pieces.push_back(segment_text.substr(start, offset - start));
    }
    start = offset;
  }
  if (start < segment_text.length()) {
    new_pieces.push_back(segment_text.substr(start));
  }
  const Pieces::iterator next = pieces_.erase(it.it_);
  pieces_.splice(next, new_pieces);
  return Iterator(next);
}

void SplittableSegment::Join(const Iterator& first, const Iterator& last) {
  if (pieces_.empty() || first == end() || first == last) return;
  const size_t start = first->data() - text_.data();
  const size_t end =
      last == this->end() ? text_.size() : last->data() - text_.data();
  VLOG(5) << "Start: " << start;
  VLOG(5) << "End: " << end;
  CHECK_GE(end, start);
  const absl::string_view joined =
      absl::string_view(text_).substr(start, end - start);
  VLOG(5) << "Joined text: '" << joined << "'";
  pieces_.insert(pieces_.erase(first.it_, last.it_), joined);
}

// ---- TokenizableSegment -----------------------------------------------------

TokenizableSegment::TokenizableSegment(Segment* segment) : segment_(segment) {}

TokenizableSegment::~TokenizableSegment() { delete segment_; }

Segment* TokenizableSegment::Release() {
  CHECK(segment_);
  return std::exchange(segment_, nullptr);
}

void TokenizableSegment::SetText(absl::string_view text) {
  if (segment_ == nullptr) return;
  CHECK(!HasUserInputAnnotation())
      << "Calling SetText() is not allowed after the original-user input "
      << "has been added as an annotation.";
  std::vector<absl::string_view> pieces;
  for (absl::string_view part : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    size_t start = 0;
    while (true) {
      const size_t tab = part.find('\t', start);
      const absl::string_view sub = part.substr(
          start, tab == absl::string_view::npos ? tab : tab - start);
      if (!sub.empty()) pieces.push_back(sub);
      if (tab == absl::string_view::npos) break;
      pieces.push_back(part.substr(tab, 1));
      start = tab + 1;
    }
  }
  SetText(pieces, text);
}

void TokenizableSegment::SetText(const std::vector<absl::string_view>& pieces,
                                 absl::string_view source_text) {
  if (segment_ == nullptr) return;
  CHECK(!HasUserInputAnnotation())
      << "Calling SetText() is not allowed after the original-user input "
      << "has been added as an annotation.";
  segment_->clear_tokens();
  for (const absl::string_view piece : pieces) {
    Token* token = AddToken(segment_, piece, piece);
    if (!source_text.empty()) {
      // Offsets come from the pieces' positions inside the source text.
      CHECK(IsViewInto(piece, source_text))
          << "Piece '" << piece << "' is not a view into the source text";
      const int32_t begin =
          static_cast<int32_t>(piece.data() - source_text.data());
      SetByteRange(token, begin, begin + static_cast<int32_t>(piece.size()));
    }
  }
  if (!source_text.empty()) WriteUserInput(segment_, source_text);
}

void TokenizableSegment::SetText(
    const std::vector<universal_preprocessor::Token>& tokens,
    absl::string_view source_text, bool add_user_input) {
  if (segment_ == nullptr) return;
  CHECK(!HasUserInputAnnotation())
      << "Calling SetText() is not allowed after the original-user input "
      << "has been added as an annotation.";
  segment_->clear_tokens();
  AppendTokens(tokens);
  if (add_user_input) WriteUserInput(segment_, source_text);
}

int TokenizableSegment::AppendTokens(
    const std::vector<universal_preprocessor::Token>& tokens) {
  CHECK(segment_);
  CHECK(!HasUserInputAnnotation())
      << "Calling AppendTokens() is not allowed after the original-user input "
      << "has been added as an annotation.";
  const int old_size = segment_->tokens_size();
  const int32_t base = old_size == 0 ? 0 : EndByte(old_size - 1);
  for (const universal_preprocessor::Token& token : tokens) {
    SetByteRange(AddToken(segment_, token.text, token.text),
                 base + token.GetBegin(), base + token.GetEnd());
  }
  return old_size;
}

void TokenizableSegment::ClearTokens() {
  if (segment_ != nullptr) segment_->clear_tokens();
}

void TokenizableSegment::AddTokenText(absl::string_view text) {
  if (segment_ != nullptr) AddToken(segment_, text, text);
}

void TokenizableSegment::SetTokenText(int index, absl::string_view text) {
  Token* token = segment_->mutable_tokens(index);
  token->set_raw(std::string(text));
  token->set_surface(std::string(text));
}

int TokenizableSegment::tokens_size() const {
  return segment_ == nullptr ? 0 : segment_->tokens_size();
}

int TokenizableSegment::SplitToken(int i,
                                   const std::vector<std::string>& text) {
  CHECK(!text.empty()) << "text must not be empty";
  CHECK_GE(i, 0);
  CHECK_LT(i, tokens_size());
  const int n = static_cast<int>(text.size());
  google::protobuf::RepeatedPtrField<Token>* tokens =
      segment_->mutable_tokens();
  for (int k = 1; k < n; ++k) tokens->Add();
  MoveLastTo(tokens, i + 1, n - 1);
  const Token& original = tokens->Get(i);
  for (int k = 0; k < n; ++k) {
    Token* token = tokens->Mutable(i + k);
    token->set_raw(text[k]);
    token->set_surface(text[k]);
    if (k > 0) {
      for (const TokenAnnotation& annotation : original.annotations()) {
        *token->add_annotations() = annotation;
      }
    }
    if (HasAnyType(*token, {TokenAnnotation::CONTEXT_TOKEN,
                            TokenAnnotation::META_TOKEN})) {
      token->set_raw("");
    }
  }
  return i + n;
}

void TokenizableSegment::SplitTokens(
    const std::vector<std::vector<std::string>>& tokens) {
  CHECK(segment_);
  CHECK_EQ(tokens.size(), segment_->tokens_size());
  google::protobuf::RepeatedPtrField<Token>* old_tokens =
      segment_->mutable_tokens();
  const int old_size = old_tokens->size();
  // The new tokens are built behind the old ones, which then go.
  for (int i = 0; i < old_size; ++i) {
    const std::vector<std::string>& split_tokens = tokens[i];
    CHECK(!split_tokens.empty());
    for (const std::string& token_text : split_tokens) {
      CHECK(!token_text.empty());
      Token* token = AddToken(segment_, token_text, token_text);
      *token->mutable_annotations() = old_tokens->Get(i).annotations();
    }
  }
  old_tokens->DeleteSubrange(0, old_size);
}

void TokenizableSegment::MergeTokens(int i, int n, absl::string_view text) {
  CHECK(segment_);
  CHECK(!text.empty());
  CHECK_GE(i, 0);
  CHECK_GE(n, 1);
  CHECK_LE(i + n, tokens_size());
  int num_ctxt_tokens = 0;
  int num_meta_tokens = 0;
  int32_t begin = std::numeric_limits<int32_t>::max();
  int32_t end = std::numeric_limits<int32_t>::min();
  for (int k = i; k < i + n; ++k) {
    if (HasAnyType(tokens(k), {TokenAnnotation::CONTEXT_TOKEN})) {
      ++num_ctxt_tokens;
    }
    if (HasAnyType(tokens(k), {TokenAnnotation::META_TOKEN})) {
      ++num_meta_tokens;
    }
    const TokenAnnotation& bytes_annotation =
        GetTokenAnnotation(k, TokenAnnotation::BEGIN_AND_END_BYTES);
    CHECK_EQ(2, bytes_annotation.labels_size());
    begin = std::min(begin, bytes_annotation.labels(0).int_value());
    end = std::max(end, bytes_annotation.labels(1).int_value());
  }
  CHECK(num_ctxt_tokens == 0 || num_ctxt_tokens == n)
      << "Merged other tokens with context tokens";
  CHECK(num_meta_tokens == 0 || num_meta_tokens == n)
      << "Merged other tokens with meta tokens";
  SetTokenText(i, text);
  SetByteRange(segment_->mutable_tokens(i), begin, end);
  DeleteSubrange(i + 1, n - 1);
}

void TokenizableSegment::InsertToken(int i, absl::string_view text,
                                     TokenType type) {
  CHECK(segment_);
  CHECK_GE(i, 0);
  CHECK_LE(i, segment_->tokens_size());
  const int32_t offset = i == 0 ? 0 : EndByte(i - 1);
  Token* token = AddToken(segment_, "", text);
  SetByteRange(token, offset, offset);
  token->add_annotations()->set_type(type);
  MoveLastTo(segment_->mutable_tokens(), i, 1);
}

void TokenizableSegment::InsertMetaToken(int i, absl::string_view text) {
  InsertToken(i, text, TokenAnnotation::META_TOKEN);
}

void TokenizableSegment::InsertContextToken(int i, absl::string_view text) {
  InsertToken(i, text, TokenAnnotation::CONTEXT_TOKEN);
}

void TokenizableSegment::AppendMetaToken(absl::string_view text) {
  InsertMetaToken(tokens_size(), text);
}

void TokenizableSegment::AppendContextToken(absl::string_view text) {
  InsertContextToken(tokens_size(), text);
}

void TokenizableSegment::DeleteSubrange(int start, int n) {
  if (segment_ == nullptr || n <= 0) return;
  if (n == 1 && start == segment_->tokens_size() - 1) {
    RemoveLast();
    return;
  }
  segment_->mutable_tokens()->DeleteSubrange(start, n);
}

void TokenizableSegment::RemoveLast() {
  // The cleared token stays allocated for reuse.
  if (segment_ != nullptr && segment_->tokens_size() > 0) {
    segment_->mutable_tokens()->RemoveLast();
  }
}

void TokenizableSegment::RemoveEmptyTokens() {
  if (segment_ == nullptr) return;
  google::protobuf::RepeatedPtrField<Token>* tokens =
      segment_->mutable_tokens();
  int kept = 0;
  for (int k = 0; k < tokens->size(); ++k) {
    if (tokens->Get(k).raw().empty()) continue;
    if (k != kept) tokens->SwapElements(k, kept);
    ++kept;
  }
  while (tokens->size() > kept) tokens->RemoveLast();
}

TokenAnnotation* TokenizableSegment::AddTokenAnnotation(int index,
                                                        TokenType type) {
  return FindOrAddTokenAnnotation(segment_->mutable_tokens(index), type);
}

const TokenAnnotation& TokenizableSegment::GetTokenAnnotation(
    int index, TokenType type) const {
  CHECK(segment_);
  return GetTokenAnnotationOrDie(segment_->tokens(index), type);
}

int TokenizableSegment::GetTokenAnnotationIndex(const Token& token,
                                                TokenType type) const {
  return segment_ == nullptr ? -1 : FindTokenAnnotation(token, type);
}

bool TokenizableSegment::HasAnnotation(int index,
                                       const std::set<TokenType>& types) const {
  if (segment_ == nullptr) return false;
  for (const TokenAnnotation& annotation : tokens(index).annotations()) {
    if (types.count(annotation.type()) > 0) return true;
  }
  return false;
}

SegmentAnnotation* TokenizableSegment::AddSegmentAnnotation(SegmentType type) {
  return segment_ == nullptr ? nullptr
                             : FindOrAddSegmentAnnotation(segment_, type);
}

const SegmentAnnotation& TokenizableSegment::GetSegmentAnnotation(
    SegmentType type) const {
  CHECK(segment_);
  return GetSegmentAnnotationOrDie(*segment_, type);
}

int TokenizableSegment::GetSegmentAnnotationIndex(SegmentType type) const {
  return segment_ == nullptr ? -1 : FindSegmentAnnotation(*segment_, type);
}

bool TokenizableSegment::HasSegmentAnnotation(SegmentType type) const {
  return GetSegmentAnnotationIndex(type) >= 0;
}

bool TokenizableSegment::HasUserInputAnnotation(std::string* text) const {
  const int index = GetSegmentAnnotationIndex(SegmentAnnotation::USER_INPUT);
  if (index < 0) return false;
  if (text != nullptr) {
    const SegmentAnnotation& annotation = segment_->annotations(index);
    CHECK_EQ(1, annotation.labels_size());
    CHECK_EQ(1, annotation.labels(0).spans_size());
    CHECK(annotation.labels(0).spans(0).has_data());
    *text = annotation.labels(0).spans(0).data();
  }
  return true;
}

bool TokenizableSegment::SetUserInputAnnotation(absl::string_view text) {
  CHECK(segment_);
  std::string this_text;
  if (HasUserInputAnnotation(&this_text)) {
    CHECK(this_text == text)
        << "Calling SetUserInputAnnotation() with a different text is "
        << "not allowed after the original-user input "
        << "has been added as an annotation.";
    return false;
  }
  WriteUserInput(segment_, text);
  return true;
}

void TokenizableSegment::Swap(TokenizableSegment* other) {
  CHECK(other != nullptr);
  if (segment_ == nullptr) return;
  std::string this_user_input;
  if (HasUserInputAnnotation(&this_user_input)) {
    std::string user_input;
    other->HasUserInputAnnotation(&user_input);
    CHECK(this_user_input == user_input)
        << "Calling Swap() is not allowed after the original-user input "
        << "has been added as an annotation and the swappable segment has a "
        << "different annotation.";
  }
  std::swap(segment_, other->segment_);
}

int TokenizableSegment::EndByte(int index) const {
  const TokenAnnotation& bytes_annotation =
      GetTokenAnnotation(index, TokenAnnotation::BEGIN_AND_END_BYTES);
  CHECK_EQ(2, bytes_annotation.labels_size());
  return bytes_annotation.labels(1).int_value();
}

// ---- AnnotatableSegment -----------------------------------------------------

AnnotatableSegment::AnnotatableSegment(Segment* segment) : segment_(segment) {
  CHECK(segment_);
}

TokenAnnotation* AnnotatableSegment::AddTokenAnnotation(int index,
                                                        TokenType type) {
  return FindOrAddTokenAnnotation(segment_->mutable_tokens(index), type);
}

TokenAnnotation* AnnotatableSegment::FindAnnotation(int index, TokenType type) {
  return AddTokenAnnotation(index, type);
}

int AnnotatableSegment::GetTokenAnnotationIndex(const Token& token,
                                                TokenType type) const {
  return FindTokenAnnotation(token, type);
}

bool AnnotatableSegment::HasTokenAnnotation(int index, TokenType type) const {
  if (index < 0 || index >= tokens_size()) return false;
  return FindTokenAnnotation(tokens(index), type) >= 0;
}

SegmentAnnotation* AnnotatableSegment::AddSegmentAnnotation(SegmentType type) {
  return FindOrAddSegmentAnnotation(segment_, type);
}

const SegmentAnnotation& AnnotatableSegment::GetSegmentAnnotation(
    SegmentType type) const {
  return GetSegmentAnnotationOrDie(*segment_, type);
}

int AnnotatableSegment::GetSegmentAnnotationIndex(SegmentType type) const {
  return FindSegmentAnnotation(*segment_, type);
}

bool AnnotatableSegment::HasSegmentAnnotation(SegmentType type) const {
  return GetSegmentAnnotationIndex(type) >= 0;
}

void AnnotatableSegment::AddSurfaceLabel(int index, TokenType type,
                                         absl::string_view text) {
  AddTokenAnnotation(index, type)->add_labels()->set_data(std::string(text));
}

void AnnotatableSegment::InsertTokenSurfaceToLeft(int index,
                                                  absl::string_view text) {
  AddSurfaceLabel(index, TokenAnnotation::SURFACE_INSERTION_LEFT, text);
}

void AnnotatableSegment::InsertTokenSurfaceToRight(int index,
                                                   absl::string_view text) {
  AddSurfaceLabel(index, TokenAnnotation::SURFACE_INSERTION_RIGHT, text);
}

void AnnotatableSegment::AnnotateTokenSurface(int index,
                                              absl::string_view text) {
  AddSurfaceLabel(index, TokenAnnotation::SURFACE_ANNOTATION, text);
}

void AnnotatableSegment::ReplaceTokenSurface(int index,
                                             absl::string_view text) {
  AddSurfaceLabel(index, TokenAnnotation::SURFACE_REPLACEMENT, text);
}

void AnnotatableSegment::ReplaceTokenUserOutput(int index,
                                                absl::string_view text) {
  AddSurfaceLabel(index, TokenAnnotation::POSTPROC_USER_OUTPUT, text);
}

void AnnotatableSegment::RemoveTokenSurface(int index) {
  ReplaceTokenSurface(index, "");
  ClearTokenAnnotationsForSurface(index);
}

void AnnotatableSegment::ClearTokenAnnotationsForSurface(int index) {
  for (TokenAnnotation& annotation :
       *segment_->mutable_tokens(index)->mutable_annotations()) {
    switch (annotation.type()) {
      case TokenAnnotation::SURFACE_INSERTION_LEFT:
      case TokenAnnotation::SURFACE_INSERTION_RIGHT:
      case TokenAnnotation::SURFACE_ANNOTATION:
        annotation.clear_labels();
        break;
      default:
        break;
    }
  }
}

}  // namespace nlp
