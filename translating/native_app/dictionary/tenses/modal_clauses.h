// German clauses whose finite modal (or "werden" of the future) stands
// before what it governs and whose infinitive closes the clause ("Kann ich
// das Album drucken?", "Ich kann das Album jetzt drucken.", "Jetzt können
// Sie das Album drucken."): English says the infinitive right after the
// subject, or right after the modal where the subject opens the clause
// ("Can I print the album?", "I can print the album now."). The reader of
// the tenses room writes them so; the kinds' check asks it of an answer.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TENSES_MODAL_CLAUSES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TENSES_MODAL_CLAUSES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

// How a modal clause orders its subject and its modal.
enum class ModalOrder : unsigned char {
  kAsked,         // the modal first, or after a question word: "Kann ich …?"
  kSubjectFirst,  // "Ich kann …", "Das Programm kann …"
  kFronted,       // another phrase, then the modal and a pronoun: "Jetzt kann ich …"
};

// The English of a German modal form: the auxiliary ("can"), what goes
// before the infinitive ("like to" of "möchte", "want to" of "will"), and
// whether English asks and negates it with "do".
struct EnglishModal {
  absl::string_view auxiliary;
  absl::string_view before_verb;
  bool with_do = false;
  bool past = false;
};

// The English of German modal form `form` (any letter case), or none: a
// form English says otherwise ("musste", "mag") has none.
absl::optional<EnglishModal> EnglishOfGermanModal(absl::string_view form);

// One modal clause of a record: its tokens.
struct ModalClause {
  ModalOrder order = ModalOrder::kAsked;
  size_t modal = 0;
  // The subject's first and last tokens; a pronoun is one token.
  size_t subject_first = 0;
  size_t subject_last = 0;
  bool pronoun = false;
  // The closing infinitive, "werden" of a passive ("gedruckt werden": its
  // participle at `participle`), and a "nicht" right before them.
  size_t verb = 0;
  absl::optional<size_t> participle;
  absl::optional<size_t> negation;
  // Whether an object, a count or a kept token stands between the subject
  // and the infinitive, which English says after the verb.
  bool object_between = false;
  // Where asked `joined_too`: whether two verbs close the clause joined.
  bool joined = false;
};

// The modal clause whose modal is record token `modal`, or none: the
// modal is the clause's first word (a question, "?" ending it), after a
// question word, after its subject (a personal pronoun, or a determiner
// and its noun), or after another phrase before a personal pronoun; the
// clause ends at the sentence's or clause's mark with an infinitive in
// small letters that is no modal or auxiliary ("werden" after a participle
// aside), and words stand between the subject and it. Two verbs joined
// ("öffnen und drucken") or paired ("ein-/ausblenden") are none, but
// where `joined_too`: the check asks the order of such clauses too.
absl::optional<ModalClause> GermanModalClauseAt(const TextReading& reading, size_t modal,
                                                bool joined_too = false);

// Whether a run of the record's words (a sentence as the decoder gets it,
// its tokens `words`) holds the subject of a modal clause and not its
// infinitive, which a placeholder cut off ("Kann ich" of "Kann ich %s
// jetzt öffnen?"): the run's subject says the verb, so no answer of the
// whole run ("can I") stands for it.
bool HoldsModalSubjectWithoutVerb(const TextReading* reading,
                                  const std::vector<std::string>& words);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TENSES_MODAL_CLAUSES_H_
