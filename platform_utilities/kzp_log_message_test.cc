#include "platform_utilities/kzp_log_message.h"

#include <pthread.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/base/optimization.h"
#include "base/stack_dump.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/dispatch/dispatch.h"
#include "platform_utilities/kzp_log_multiplexer.h"

namespace {

using ::testing::HasSubstr;

ABSL_ATTRIBUTE_NOINLINE VANTRx_KZPLogMessage::Ptr LogFromNamedCaller(
    uint64_t level, VANTRx_KZPLogMetadata::Ptr metadata) {
  auto message = VANTRx_KZPLogInternal(level, "file.cc", "Caller", 12,
                                       std::move(metadata), "text");
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return message;
}

void AppendFrameText(const char* text, void* arg) {
  static_cast<std::string*>(arg)->append(text);
}

std::string SymbolOf(const void* pc) {
  std::string text;
  base::DumpPCAndSymbol(AppendFrameText, &text, const_cast<void*>(pc));
  return text;
}

TEST(KZPLogInternalTest, CapturesStacksOnlyForErrors) {
  EXPECT_EQ(LogFromNamedCaller(kKZPLogLevelInfo, nullptr)->callstack(),
            nullptr);

  auto message = LogFromNamedCaller(kKZPLogLevelError, nullptr);
  auto stack = std::dynamic_pointer_cast<const VANTRx_KZPLogAddressCallstack>(
      message->callstack());
  ASSERT_NE(stack, nullptr);
  ASSERT_GT(stack->frameCount(), 0u);
  EXPECT_THAT(SymbolOf(stack->filteredAddresses()[0]),
              HasSubstr("LogFromNamedCaller"));

  // A stack in the metadata wins: none is captured.
  auto given = std::make_shared<const VANTRx_KZPLogSymbolCallstack>(
      std::vector<std::string>{"frame"});
  auto with_stack = LogFromNamedCaller(
      kKZPLogLevelFatal, VANTRx_KZPLogMetadata::metadataWithCallstack(given));
  EXPECT_EQ(with_stack->callstack(), nullptr);
  EXPECT_EQ(with_stack->logMetadata()->callstack(), given);
}

TEST(KZPLogInternalTest, CapturesSymbolLinesWhenAsked) {
  auto multiplexer = VANTRx_KZPLogMultiplexer::sharedInstance();
  multiplexer->setCaptureCallStackAddresses(false);
  auto message = LogFromNamedCaller(kKZPLogLevelError, nullptr);
  multiplexer->setCaptureCallStackAddresses(true);
  auto stack = std::dynamic_pointer_cast<const VANTRx_KZPLogSymbolCallstack>(
      message->callstack());
  ASSERT_NE(stack, nullptr);
  ASSERT_FALSE(stack->symbols().empty());
  EXPECT_THAT(stack->symbols()[0], HasSubstr("LogFromNamedCaller"));

  multiplexer->setCaptureCallStack(false);
  EXPECT_EQ(LogFromNamedCaller(kKZPLogLevelError, nullptr)->callstack(),
            nullptr);
  multiplexer->setCaptureCallStack(true);
}

TEST(KZPLogInternalTest, FillsTheMessageFields) {
  auto message = VANTRx_KZPLogInternal(2, nullptr, nullptr, 7, nullptr,
                                       "%d items in %s", {3, "box"});
  EXPECT_EQ(message->level(), 2u);
  EXPECT_EQ(message->file(), "(invalid file)");
  EXPECT_EQ(message->function(), "(invalid function)");
  EXPECT_EQ(message->line(), 7u);
  EXPECT_EQ(message->format(), "%d items in %s");
  EXPECT_EQ(message->formattedString(), "3 items in box");
  EXPECT_FALSE(message->safeParameters().has_value());
  char name[64] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  EXPECT_EQ(message->threadName(), std::string(name));
  EXPECT_FALSE(message->dispatchQueueLabel().has_value());

  auto bad_utf8 =
      VANTRx_KZPLogInternal(2, "\xff\xfe", "fn", 1, nullptr, absl::nullopt);
  EXPECT_EQ(bad_utf8->file(), "(invalid file)");
  EXPECT_EQ(bad_utf8->function(), "fn");
  EXPECT_FALSE(bad_utf8->formattedString().has_value());
  EXPECT_FALSE(bad_utf8->format().has_value());

  VANTRx_KZPLogMessage::Ptr on_queue;
  platform::dispatch::CreateSerialQueue("test.log.queue")->Sync([&on_queue] {
    on_queue = VANTRx_KZPGenerateLogMessage(1, std::string("f"),
                                            std::string("g"), 1, nullptr,
                                            nullptr, "x");
  });
  EXPECT_EQ(on_queue->dispatchQueueLabel(), "test.log.queue");
}

TEST(KZPLogInternalTest, RecordsSafeParametersByIndex) {
  auto safe = VANTRx_KZPSafeStringParameter::parameterWithString("domain", 1);
  auto number = VANTRx_KZPSafeNumberParameter::parameterWithNumber(-4, 1);
  auto first = VANTRx_KZPGenerateLogMessage(3, std::string("f"), std::string("g"),
                                            1, nullptr, nullptr, "%@ %@",
                                            {safe, "plain"});
  ASSERT_TRUE(first->safeParameters().has_value());
  ASSERT_EQ(first->safeParameters()->size(), 1u);
  EXPECT_EQ(first->safeParameters()->at(0), safe);
  EXPECT_EQ(first->formattedString(), "domain plain");

  auto second = VANTRx_KZPGenerateLogMessage(3, std::string("f"),
                                             std::string("g"), 1, nullptr,
                                             nullptr, "%s %@ %lu",
                                             {"text", number, 5UL});
  ASSERT_TRUE(second->safeParameters().has_value());
  ASSERT_EQ(second->safeParameters()->size(), 1u);
  EXPECT_EQ(second->safeParameters()->at(1), number);
  EXPECT_EQ(second->formattedString(), "text -4 5");

  auto missing = VANTRx_KZPGenerateLogMessage(
      3, std::string("f"), std::string("g"), 1, nullptr, nullptr,
      "%@ and %@ and %d", {safe});
  EXPECT_EQ(missing->formattedString(), "domain and (null) and (null)");
}

TEST(KZPSafeParameterTest, TypesEqualityAndDescriptions) {
  for (uint64_t type = 0; type <= 6; ++type) {
    EXPECT_EQ(VANTRx_KZPSafeStringParameter("x", type).isUploadSafeType(),
              type >= 1 && type <= 4)
        << type;
  }
  VANTRx_KZPSafeStringParameter a("v", 1), b("v", 1), c("v", 2), d("w", 1);
  EXPECT_TRUE(a.isEqual(&b));
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_FALSE(a.isEqual(&c));
  EXPECT_FALSE(a.isEqual(&d));
  VANTRx_KZPSafeNumberParameter n(7, 1), m(7, 1);
  EXPECT_TRUE(n.isEqual(&m));
  EXPECT_FALSE(n.isEqual(&a));
  EXPECT_FALSE(a.isEqual(&n));
  EXPECT_EQ(n.description(), "7");
  EXPECT_EQ(a.description(), "v");
}

TEST(KZPLogCallstackTest, AddressStacksCompareAndDescribe) {
  void* frames[] = {reinterpret_cast<void*>(0x10), reinterpret_cast<void*>(0x20),
                    reinterpret_cast<void*>(0x30)};
  VANTRx_KZPLogAddressCallstack first({frames[0], frames[1], frames[2]}, 1);
  VANTRx_KZPLogAddressCallstack same({frames[1], frames[2]});
  VANTRx_KZPLogAddressCallstack other({frames[1]});
  EXPECT_EQ(first.frameCount(), 2u);
  EXPECT_EQ(first.addressCount(), 3u);
  EXPECT_TRUE(first.isEqual(&same));
  EXPECT_EQ(first.hash(), same.hash());
  EXPECT_FALSE(first.isEqual(&other));
  VANTRx_KZPLogSymbolCallstack symbols({"a", "b"});
  EXPECT_FALSE(first.isEqual(&symbols));
  EXPECT_FALSE(symbols.isEqual(&first));
  EXPECT_TRUE(symbols.isEqual(
      std::make_shared<VANTRx_KZPLogSymbolCallstack>(
          std::vector<std::string>{"a", "b"})
          .get()));

  char expected[160];
  std::snprintf(expected, sizeof(expected),
                "<VANTRx_KZPLogAddressCallstack %p> { %p, %p }",
                static_cast<const void*>(&first), frames[1], frames[2]);
  EXPECT_EQ(first.description(), expected);

  std::vector<const void*> seen;
  first.enumerateAddressesWithBlock(
      [&seen](const void* address, size_t index, bool* stop) {
        seen.push_back(address);
        *stop = index == 0;
      });
  EXPECT_EQ(seen, std::vector<const void*>{frames[1]});
}

TEST(KZPLogCallstackTest, CapturedStacksDropTheirOwnFrames) {
  auto deep = VANTRx_KZPLogAddressCallstack::addressCallstackIgnoringFrameCount(0);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(VANTRx_KZPLogAddressCallstack::addressCallstackIgnoringFrameCount(
                100000),
            nullptr);
  EXPECT_EQ(
      VANTRx_KZPLogSymbolCallstack::symbolCallstackIgnoringFrameCount(100000),
      nullptr);
}

TEST(KZPLogMetadataTest, ConstructorsAndDerivation) {
  auto only_account =
      VANTRx_KZPLogMetadata::metadataWithObfuscatedVessaIDComponent(
          std::string("acct"), absl::nullopt);
  ASSERT_EQ(only_account->properties().size(), 1u);
  EXPECT_EQ(only_account->obfuscatedVessaID(), "acct");
  EXPECT_FALSE(only_account->component().has_value());

  auto with_component = only_account->metadataByAddingComponent("comp");
  EXPECT_EQ(only_account->properties().size(), 1u);
  EXPECT_EQ(with_component->component(), "comp");
  EXPECT_EQ(with_component->obfuscatedVessaID(), "acct");
  EXPECT_FALSE(with_component->isEqual(only_account.get()));

  auto cause = platform::Error::Make("d", 3, {});
  auto full =
      VANTRx_KZPLogMetadata::metadataWithObfuscatedVessaIDComponentCause(
          std::string("acct"), std::string("comp"), cause);
  EXPECT_EQ(full->cause(), cause);
  EXPECT_EQ(full->callstack(), nullptr);
  auto rebuilt = with_component->metadataByAddingCause(
      platform::Error::Make("d", 3, {}));
  EXPECT_TRUE(full->isEqual(rebuilt.get()));
  EXPECT_EQ(full->hash(), rebuilt->hash());
  EXPECT_FALSE(full->isEqual(nullptr));
  EXPECT_TRUE(VANTRx_KZPLogMetadata().properties().empty());
  EXPECT_EQ(VANTRx_KZPLogMetadata().propertyForKey("missing"), nullptr);
}

TEST(KZPLogMessageTest, EqualityComparesEveryField) {
  auto make = [](uint64_t line, absl::optional<std::string> label) {
    return std::make_shared<const VANTRx_KZPLogMessage>(
        3, std::string("f"), std::string("t"), std::string("file"),
        std::string("fn"), line, std::string("thread"), label, nullptr,
        absl::nullopt,
        VANTRx_KZPLogMetadata::metadataWithComponent(std::string("c")));
  };
  EXPECT_TRUE(make(1, absl::nullopt)->isEqual(make(1, absl::nullopt).get()));
  EXPECT_EQ(make(1, absl::nullopt)->hash(), make(1, absl::nullopt)->hash());
  EXPECT_FALSE(make(1, absl::nullopt)->isEqual(make(2, absl::nullopt).get()));
  EXPECT_FALSE(make(1, absl::nullopt)->isEqual(make(1, "q").get()));
}

TEST(KZPLogInternalTest, AssertionHandlerDoesNothing) {
  VANTRx_KZPHandleAssertionFailure(nullptr, nullptr, nullptr, 0);
}

}  // namespace
