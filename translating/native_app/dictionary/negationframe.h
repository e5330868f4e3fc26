// Negation in messages: whether a text holds a negation word, and the
// frames in which catalogues word a failed action ("Could not open %s":
// "%s konnte nicht geöffnet werden"; "Öffnen von %s fehlgeschlagen":
// "Failed to open %s"). The package's generator learns each frame's
// wording and each verb's forms from the build catalogues
// (tools/negation.py, whose word lists these are) and writes them as label
// entries of the marker "_neg_"; the engine composes a message whose whole
// text opens or closes such a frame from them, its object translated on
// its own.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NEGATIONFRAME_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NEGATIONFRAME_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace translating::native_app::mergeddict {

// The marker of the frames' entries.
inline constexpr absl::string_view kNegationMarker = "_neg_";

// Whether the text ("en" or "de"; other languages hold none) holds a
// negation word: English not, no, none, never, cannot, unable, failed,
// without and words ending in "n't"; German nicht, kein-, nie, niemals,
// ohne, fehlgeschlagen, gescheitert, nein. Letter case is ignored.
bool IsNegated(absl::string_view text, absl::string_view language);

// A message that is a frame: its frame's key ("cannot", "could not",
// "unable to", "failed to"; German "kann", "konnte", "fehlgeschlagen"),
// the key of its verb (English: the verb; German: the participle, or the
// infinitive of "Kann nicht öffnen" and "Öffnen von ... fehlgeschlagen"),
// its object (may be empty) and the ending kept as written (".", ":", "…").
struct NegatedFrame {
  std::string frame;
  std::string verb;
  std::string object;
  std::string ending;
};

// The frame of a whole text, or none. The object is at most six words
// beside placeholders and holds no sentence punctuation, line break or
// tab; an English object opens with no preposition or conjunction ("Cannot
// change to folder" is no frame).
absl::optional<NegatedFrame> ParseNegatedFrame(absl::string_view text,
                                               absl::string_view language);

// The translation of a frame from its entries: `frame_answer` the frame's
// entry (German: one of "kann", "konnte", "fehlgeschlagen"; English: "cannot",
// "could not", "unable to" or "failed to"), `verb_answer` the verb's
// (German: participle and infinitive; English: the verb), `object` the
// object's translation. None where an entry has another shape.
absl::optional<std::string> ComposeNegatedFrame(
    const NegatedFrame& frame, absl::string_view source_language,
    const std::vector<std::string>& frame_answer,
    const std::vector<std::string>& verb_answer, absl::string_view object);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NEGATIONFRAME_H_
