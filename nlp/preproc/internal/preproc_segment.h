// The three views through which preprocessing components change sentences:
//
//  - SplittableSegment (split pass): a text cut into pieces before any
//    tokens exist.
//  - TokenizableSegment (tokenize pass): an owning editor of one nlp.Segment
//    that may rebuild, split, merge and insert tokens.
//  - AnnotatableSegment (annotate pass): a borrowing editor that may add
//    annotations and record surface changes, never change the token list.
//
// The editors keep a segment consistent: tokens made from text have equal
// raw and surface texts, BEGIN_AND_END_BYTES offsets follow tokens through
// splits, merges and insertions, and once the user's text is recorded
// (USER_INPUT) the token list can no longer be replaced wholesale.
// Violations of these rules, and calls against a view's own contract, are
// fatal: they are errors in the calling component, not in the text.
//
// Annotations are find-or-add: writers reuse the first annotation of a type
// and add one only when there is none; readers take the first of a type.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_SEGMENT_H_
#define NLP_PREPROC_INTERNAL_PREPROC_SEGMENT_H_

#include <cstddef>
#include <iterator>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "google/protobuf/repeated_ptr_field.h"
#include "nlp/preproc/upp2/token.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

class SplittableSegment {
 public:
  using Pieces = std::list<absl::string_view>;

  class ConstIterator;

  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = absl::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const absl::string_view*;
    using reference = const absl::string_view&;

    Iterator() = default;

    const absl::string_view& operator*() const { return *it_; }
    const absl::string_view* operator->() const { return &*it_; }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(it_++); }
    Iterator& operator--() {
      --it_;
      return *this;
    }
    Iterator operator--(int) { return Iterator(it_--); }
    bool operator==(const Iterator& other) const { return it_ == other.it_; }
    bool operator!=(const Iterator& other) const { return it_ != other.it_; }

   private:
    friend class SplittableSegment;
    friend class ConstIterator;
    explicit Iterator(Pieces::iterator it) : it_(it) {}

    Pieces::iterator it_;
  };

  class ConstIterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = absl::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const absl::string_view*;
    using reference = const absl::string_view&;

    ConstIterator() = default;
    ConstIterator(const Iterator& it) : it_(it.it_) {}  // NOLINT: implicit

    const absl::string_view& operator*() const { return *it_; }
    const absl::string_view* operator->() const { return &*it_; }
    ConstIterator& operator++() {
      ++it_;
      return *this;
    }
    ConstIterator operator++(int) { return ConstIterator(it_++); }
    ConstIterator& operator--() {
      --it_;
      return *this;
    }
    ConstIterator operator--(int) { return ConstIterator(it_--); }
    bool operator==(const ConstIterator& other) const {
      return it_ == other.it_;
    }
    bool operator!=(const ConstIterator& other) const {
      return it_ != other.it_;
    }

   private:
    friend class SplittableSegment;
    explicit ConstIterator(Pieces::const_iterator it) : it_(it) {}

    Pieces::const_iterator it_;
  };

  // One piece: the whole text (also when it is empty).
  explicit SplittableSegment(absl::string_view text);
  // The pieces point into the segment's own copy of the text.
  SplittableSegment(const SplittableSegment&) = delete;
  SplittableSegment& operator=(const SplittableSegment&) = delete;

  std::string GetText() const { return text_; }
  // The piece's text; empty for end().
  std::string GetText(const Iterator& it) const;
  std::string GetText(const ConstIterator& it) const;

  // Cuts the piece at `it` at byte offsets from its start (each in
  // (0, length], non-decreasing; repeated offsets make no empty piece).
  // Returns the piece that followed the split one, so a walk goes on past
  // the new pieces.
  Iterator Split(const Iterator& it, const std::list<int>& offsets);
  // Merges the pieces from `first` up to, not including, `last` into one
  // piece; with last == end(), up to the end of the text.
  void Join(const Iterator& first, const Iterator& last);

  int NumSegments() const { return static_cast<int>(pieces_.size()); }

  Iterator begin() { return Iterator(pieces_.begin()); }
  Iterator end() { return Iterator(pieces_.end()); }
  ConstIterator begin() const { return ConstIterator(pieces_.begin()); }
  ConstIterator end() const { return ConstIterator(pieces_.end()); }

 private:
  const std::string text_;
  Pieces pieces_;
};

class TokenizableSegment {
 public:
  using TokenType = TokenAnnotation_AnnotationTypes;
  using SegmentType = SegmentAnnotation_AnnotationTypes;

  // Takes ownership of `segment` (which may be null: an empty view) and
  // deletes it unless it is released first: give it a heap segment, never
  // one on the stack or inside another object.
  explicit TokenizableSegment(Segment* segment);
  ~TokenizableSegment();
  TokenizableSegment(const TokenizableSegment&) = delete;
  TokenizableSegment& operator=(const TokenizableSegment&) = delete;

  Segment* segment() { return segment_; }
  const Segment* segment() const { return segment_; }
  // Hands the segment back; the view becomes empty.
  Segment* Release();

  // The operations that change the token list do nothing on an empty view
  // unless noted; the others need a segment. SetText and AppendTokens are
  // fatal once the segment has user input.

  // Tokens from the text cut at spaces (empty parts dropped); each part is
  // further cut at tabs, and every tab is a one-byte token of its own.
  // Records the text as user input when it is not empty.
  void SetText(absl::string_view text);
  // One token per piece, with byte offsets when `source_text` is not empty
  // (the pieces must then be views into it), and then `source_text` as user
  // input. With an empty source: no offsets, no user input.
  void SetText(const std::vector<absl::string_view>& pieces,
               absl::string_view source_text);
  // The tokens from offset 0, and `source_text` as user input when
  // `add_user_input` is set.
  void SetText(const std::vector<universal_preprocessor::Token>& tokens,
               absl::string_view source_text, bool add_user_input);
  // Appends tokens whose offsets are relative to the end of the last
  // token. Returns the token count before the call. Fatal on an empty view.
  int AppendTokens(const std::vector<universal_preprocessor::Token>& tokens);

  // Keeps the segment annotations.
  void ClearTokens();
  void AddTokenText(absl::string_view text);
  void SetTokenText(int index, absl::string_view text);

  int tokens_size() const;
  const google::protobuf::RepeatedPtrField<Token>& tokens() const {
    return segment_->tokens();
  }
  const Token& tokens(int index) const { return segment_->tokens(index); }
  const std::string& raw(int index) const { return tokens(index).raw(); }
  const std::string& surface(int index) const {
    return tokens(index).surface();
  }

  // Replaces token i by one token per text; all pieces carry the byte range
  // and annotations of token i, and pieces of a meta or context token keep
  // an empty raw text. Returns the index after the last piece.
  int SplitToken(int i, const std::vector<std::string>& text);
  // Replaces every token by the tokens of its list (one list per token).
  void SplitTokens(const std::vector<std::vector<std::string>>& tokens);
  // Replaces tokens [i, i + n) by one token covering their byte ranges.
  // Context or meta tokens cannot be merged with other tokens.
  void MergeTokens(int i, int n, absl::string_view text);
  // Inserts, at i, a token with an empty raw text, the text as surface, an
  // empty byte range at the end of the previous token, and an annotation of
  // `type`.
  void InsertToken(int i, absl::string_view text, TokenType type);
  void InsertMetaToken(int i, absl::string_view text);
  void InsertContextToken(int i, absl::string_view text);
  void AppendMetaToken(absl::string_view text);
  void AppendContextToken(absl::string_view text);
  void DeleteSubrange(int start, int n);
  void RemoveLast();
  // Removes every token whose raw text is empty (meta and context tokens
  // too).
  void RemoveEmptyTokens();

  TokenAnnotation* AddTokenAnnotation(int index, TokenType type);
  // Fatal when the token has no annotation of the type.
  const TokenAnnotation& GetTokenAnnotation(int index, TokenType type) const;
  // -1 when the token has no annotation of the type (or the view is empty).
  int GetTokenAnnotationIndex(const Token& token, TokenType type) const;
  bool HasAnnotation(int index, const std::set<TokenType>& types) const;

  // Null on an empty view.
  SegmentAnnotation* AddSegmentAnnotation(SegmentType type);
  const SegmentAnnotation& GetSegmentAnnotation(SegmentType type) const;
  int GetSegmentAnnotationIndex(SegmentType type) const;
  bool HasSegmentAnnotation(SegmentType type) const;

  // Whether the segment has user input; copies its text to `text` when
  // given.
  bool HasUserInputAnnotation(std::string* text = nullptr) const;
  // Records `text` as user input spanning all tokens. False when user input
  // was already there, which must then have the same text.
  bool SetUserInputAnnotation(absl::string_view text);

  // Exchanges the segments of the two views. When this one has user input,
  // the other must have the same user text.
  void Swap(TokenizableSegment* other);

 private:
  int EndByte(int index) const;

  Segment* segment_;
};

class AnnotatableSegment {
 public:
  using TokenType = TokenAnnotation_AnnotationTypes;
  using SegmentType = SegmentAnnotation_AnnotationTypes;

  // Borrows `segment`, which must not be null.
  explicit AnnotatableSegment(Segment* segment);
  AnnotatableSegment(const AnnotatableSegment&) = delete;
  AnnotatableSegment& operator=(const AnnotatableSegment&) = delete;

  Segment* segment() const { return segment_; }

  int tokens_size() const { return segment_->tokens_size(); }
  const google::protobuf::RepeatedPtrField<Token>& tokens() const {
    return segment_->tokens();
  }
  const Token& tokens(int index) const { return segment_->tokens(index); }
  const std::string& raw(int index) const { return tokens(index).raw(); }
  const std::string& surface(int index) const {
    return tokens(index).surface();
  }
  const google::protobuf::RepeatedPtrField<TokenAnnotation>& annotations(
      int index) const {
    return tokens(index).annotations();
  }

  // Find-or-add, under two names.
  TokenAnnotation* AddTokenAnnotation(int index, TokenType type);
  TokenAnnotation* FindAnnotation(int index, TokenType type);
  int GetTokenAnnotationIndex(const Token& token, TokenType type) const;
  // False also when the index is out of range.
  bool HasTokenAnnotation(int index, TokenType type) const;

  SegmentAnnotation* AddSegmentAnnotation(SegmentType type);
  // Fatal when there is none.
  const SegmentAnnotation& GetSegmentAnnotation(SegmentType type) const;
  int GetSegmentAnnotationIndex(SegmentType type) const;
  bool HasSegmentAnnotation(SegmentType type) const;

  // Surface changes are recorded as labels of token annotations; the token's
  // own surface is left alone. Each call appends one label.
  void InsertTokenSurfaceToLeft(int index, absl::string_view text);
  void InsertTokenSurfaceToRight(int index, absl::string_view text);
  void AnnotateTokenSurface(int index, absl::string_view text);
  void ReplaceTokenSurface(int index, absl::string_view text);
  void ReplaceTokenUserOutput(int index, absl::string_view text);
  // Replaces the surface by the empty text and clears the insertions and
  // annotations.
  void RemoveTokenSurface(int index);
  // Empties the labels of the token's SURFACE_INSERTION_LEFT,
  // SURFACE_INSERTION_RIGHT and SURFACE_ANNOTATION annotations.
  void ClearTokenAnnotationsForSurface(int index);

 private:
  void AddSurfaceLabel(int index, TokenType type, absl::string_view text);

  Segment* const segment_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_SEGMENT_H_
