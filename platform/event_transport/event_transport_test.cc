#include "platform/event_transport/event_transport.h"

#include "gtest/gtest.h"

namespace platform {
namespace event_transport {
namespace {

class Bytes : public DataObject {
 public:
  explicit Bytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string transportBytes() const override { return bytes_; }

 private:
  std::string bytes_;
};

TEST(EventTransportTest, SendQueuesIdentifierTargetAndBytes) {
  TakeSentEvents();
  Transport transport("715", {}, 1000);
  auto event = transport.eventForTransport();
  EXPECT_EQ(event->mappingID(), "715");
  event->setDataObject(std::make_shared<Bytes>("abc"));
  transport.sendDataEvent(std::move(event));
  transport.sendDataEvent(transport.eventForTransport());  // no data: dropped
  auto sent = TakeSentEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].mappingID, "715");
  EXPECT_EQ(sent[0].target, 1000);
  EXPECT_EQ(sent[0].bytes, "abc");
  EXPECT_TRUE(TakeSentEvents().empty());
}

TEST(EventTransportTest, TransformersMayDropAndTheQueueIsBounded) {
  TakeSentEvents();
  Transport filtered("1", {[](Event* e) { return e->target() != 2; }}, 2);
  auto event = filtered.eventForTransport();
  event->setDataObject(std::make_shared<Bytes>("x"));
  filtered.sendDataEvent(std::move(event));
  EXPECT_TRUE(TakeSentEvents().empty());

  Transport transport("1", {}, 1);
  for (size_t i = 0; i < kSentQueueCapacity + 3; ++i) {
    auto e = transport.eventForTransport();
    e->setDataObject(std::make_shared<Bytes>(std::to_string(i)));
    transport.sendDataEvent(std::move(e));
  }
  auto sent = TakeSentEvents();
  ASSERT_EQ(sent.size(), kSentQueueCapacity);
  EXPECT_EQ(sent.front().bytes, "3");
}

}  // namespace
}  // namespace event_transport
}  // namespace platform
