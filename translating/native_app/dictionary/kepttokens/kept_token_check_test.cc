#include "translating/native_app/dictionary/kepttokens/kept_token_check.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/answercheck_testing.h"

namespace translating::native_app::mergeddict {
namespace {

// Records read by shape alone: kept tokens, numbers and question marks.
TEST(CheckAnswerTest, KeptTokensByteForByte) {
  ExpectNotes(
      nullptr, "en", "de",
      {
          {"Open %s on the USB stick", "Öffnen Sie %s auf dem USB-Stick", {}, {"%s"}},
          {"Open %s on the USB stick", "Öffnen Sie auf dem USB-Stick", {"\"%s\" lost"}, {"%s"}},
          {"Open %s on the USB stick",
           "Öffnen Sie %S auf dem Usb-Stick",
           {"\"%s\" lost", "\"USB\" lost"},
           {"%s"}},
          {"Copy %s to %s", "%s kopieren", {"\"%s\" kept 1 of 2 times"}, {"%s"}},
          {"Copy %s to %s", "%s nach %s kopieren", {}, {"%s"}},
          // Exactly as often: a token written twice is a fault, but not
          // one inside a longer kept token.
          {"Copy %s", "%s kopieren (%s)", {"\"%s\" written 2 times, 1 in the source"}, {"%s"}},
          {"Copy %s", "%s %s kopieren", {"\"%s\" written 2 times, 1 in the source"}, {"%s"}},
          {"Plug USB-C into the USB port", "USB-C in den USB-Anschluss stecken", {}},
          {"Plug the USB port into USB-C", "Den USB-Anschluss in USB-C stecken", {}},
          {"Plug USB-C into the USB port", "USB-C-Stecker in den Anschluss stecken", {}},
          {"Plug USB-C into the USB port", "C in den Anschluss stecken", {"\"USB\" lost"}},
          {"Plug USB-C into the USB port",
           "USB-C in den USB-Anschluss (USB) stecken",
           {"\"USB\" written 3 times, 2 in the source"}},
          // Not inside a longer word; as the source glues it, so may the
          // answer.
          {"Open the USB menu", "USBMENÜ öffnen", {"\"USB\" lost"}},
          {"Copy %1the folder", "%1the Ordner kopieren", {}, {"%1"}},
      });
}

// A word kept only because nothing shows whether it is a name is named
// where the answer keeps it, and lost as any kept token where it does not.
TEST(CheckAnswerTest, UndecidedKeepsAreNamed) {
  const std::string source = "Sync your notes with Paper Moon.";
  const TextReading reading =
      ReadText(nullptr, source, "en", SpansOf(source, {"Paper Moon"}, KeptAs::kUndecided));
  const AnswerExpectations expected = AnswerExpectations::Of(reading, nullptr, "de");
  const std::vector<AnswerFinding> kept =
      CheckAnswer(reading, expected, "Synchronisiere deine Notizen mit Paper Moon.");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].fault, AnswerFault::kKeptUndecided);
  EXPECT_EQ(kept[0].note, "Paper Moon");
  EXPECT_THAT(NotesOf(CheckAnswer(reading, expected, "Synchronisiere deine Notizen mit Papiermond.")),
              ::testing::ElementsAre("\"Paper Moon\" lost"));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
