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
          // More than the source holds keeps each.
          {"Copy %s", "%s kopieren (%s)", {}, {"%s"}},
          // Not inside a longer word; as the source glues it, so may the
          // answer.
          {"Open the USB menu", "USBMENÜ öffnen", {"\"USB\" lost"}},
          {"Copy %1the folder", "%1the Ordner kopieren", {}, {"%1"}},
      });
}

}  // namespace
}  // namespace translating::native_app::mergeddict
