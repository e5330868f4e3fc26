#include "base/trace_context.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "base/tracer.h"
#include "gtest/gtest.h"

namespace base {

// A tracer that counts its stops and notifications; it is deleted after its
// last reference went, so tracers attached to contexts live on the heap.
class CountingTracer : public Tracer {
 public:
  explicit CountingTracer(int* destroyed = nullptr) : destroyed_(destroyed) {}
  explicit CountingTracer(const TraceContext& context) : Tracer(context) {}
  ~CountingTracer() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }

  void Attach(TraceEntrySource*) override {}
  void Detach(TraceEntrySource*, bool) override {}
  void SetMaxBytesToKeep(int) override {}
  void SetMaxBytesToKeepPerEntry(int) override {}
  std::string ToString() const override { return "counting"; }
  void EmitTraceEntrySources(TraceEntrySink*) const override {}
  std::string name() const override { return "counting"; }
  TraceAnnotationMap* GetAnnotationMap() override { return nullptr; }
  void AttachTraceConsumer(TraceConsumer*) override {}
  void ChannelPrintFormattedString(
      int, absl::FunctionRef<absl::string_view(char*, size_t)>) override {}
  void NotifyTraceConsumers() override {
    ++notifies;
    if (on_notify) on_notify();
  }
  void ChannelPrintLiteral(int, const char*) override {}
  void ChannelPrintStringView(int, absl::string_view) override {}
  void ChannelPrintProto(int, const google::protobuf::MessageLite&) override {}
  void StopUnreferenced() override {
    ++stops;
    stop_record_ = this;
  }

  void set_inverse_sampling_probability(uint64_t p) {
    inverse_sampling_probability_ = p;
  }

  int stops = 0;
  int notifies = 0;
  std::function<void()> on_notify;

 private:
  int* destroyed_ = nullptr;
};

namespace {

TEST(TraceContextTest, CopyMovesOneReferenceBetweenTracers) {
  int destroyed = 0;
  CountingTracer* first = new CountingTracer(&destroyed);
  CountingTracer* second = new CountingTracer(&destroyed);
  TraceContext keep;  // keeps `second` alive through the copy
  keep.ReplaceTracer(second);
  TraceContext a;
  TraceContext b;
  a.ReplaceTracer(first);
  b.ReplaceTracer(second);
  EXPECT_EQ(first->ref_count(), 1);
  EXPECT_EQ(second->ref_count(), 2);

  a.CopyTo(&b);
  EXPECT_EQ(b.tracer(), first);
  EXPECT_EQ(first->ref_count(), 2);
  EXPECT_EQ(second->ref_count(), 1);

  a.CopyTo(&b);  // same tracer: no change
  EXPECT_EQ(first->ref_count(), 2);

  a.Reset();
  b.Reset();
  keep.Reset();
  EXPECT_EQ(destroyed, 2);
}

TEST(TraceContextTest, CopyCopiesValues) {
  static const char kStatus[] = "busy";
  TraceContext a;
  a.set_rpc_id(1);
  a.set_parent_rpc_id(2);
  a.set_global_id(3);
  a.set_thread_status(kStatus);
  a.UpdateMask(0x10, 0);
  TraceContext b(a);
  EXPECT_EQ(b.rpc_id(), 1u);
  EXPECT_EQ(b.parent_rpc_id(), 2u);
  EXPECT_EQ(b.global_id(), 3u);
  EXPECT_EQ(b.thread_status(), kStatus);
  EXPECT_EQ(b.mask(), 0x10u);
}

TEST(TraceContextTest, ChangingAnIdDetachesTheTracerAndKeepsItsMask) {
  CountingTracer* tracer = new CountingTracer;
  TraceContext keep;
  keep.ReplaceTracer(tracer);
  TraceContext context;
  context.ReplaceTracer(tracer);
  tracer->UpdateMask(0x801, 0);
  context.set_rpc_id(7);
  EXPECT_EQ(context.tracer(), nullptr);
  EXPECT_EQ(context.mask(), 0x801u);
  EXPECT_EQ(context.rpc_id(), 7u);
  EXPECT_EQ(tracer->ref_count(), 1);
}

TEST(TraceContextTest, SetTraceLevel) {
  struct Case {
    uint32_t mask;
    int level;
    uint32_t expected;
  };
  for (const Case& c : {Case{0x1, 1, 0x800}, Case{0x1, 2, 0x801},
                        Case{0x0, 2, 0x801}, Case{0x8801, 0, 0x8000},
                        Case{0x801, -3, 0x0}, Case{0x0, 5, 0x800}}) {
    TraceContext context;
    context.UpdateMask(c.mask, ~0u);
    context.SetTraceLevel(c.level);
    EXPECT_EQ(context.mask(), c.expected) << c.mask << " " << c.level;
  }
}

TEST(TraceContextTest, UpdateMaskReachesTheTracer) {
  TraceContext context;
  context.ReplaceTracer(new CountingTracer);
  context.UpdateMask(0x11, 0);
  context.UpdateMask(0, 0x10);
  EXPECT_EQ(context.TracerMask(), 0x1u);
  EXPECT_EQ(context.mask(), 0x1u);
}

TEST(TraceContextTest, InitiatorIdAndSamplingNeedAnInterestingTracer) {
  TraceContext context;
  EXPECT_FALSE(context.initiator_id().has_value());
  EXPECT_FALSE(context.inverse_sampling_probability().has_value());

  CountingTracer* tracer = new CountingTracer;
  tracer->set_inherited_initiator_id(0x1234);
  tracer->set_inverse_sampling_probability(10);
  context.ReplaceTracer(tracer);
  EXPECT_FALSE(context.initiator_id().has_value());  // mask lacks 0x8001
  EXPECT_FALSE(context.inverse_sampling_probability().has_value());

  tracer->UpdateMask(0x8000, 0);
  EXPECT_EQ(context.initiator_id(), 0x1234u);
  EXPECT_EQ(context.inverse_sampling_probability(), 10u);

  tracer->set_invalid_inherited_initiator_id();
  EXPECT_FALSE(context.initiator_id().has_value());
}

TEST(TraceContextTest, TracerFromContextInheritsIdsMaskAndInitiator) {
  CountingTracer* parent = new CountingTracer;
  parent->UpdateMask(0x801, 0);
  parent->set_inherited_initiator_id(0x3000000AB);  // bit 33 is cleared
  EXPECT_EQ(parent->inherited_initiator_id(), 0x1000000ABu);
  TraceContext context;
  context.set_rpc_id(5);
  context.set_global_id(6);
  context.ReplaceTracer(parent);

  CountingTracer child(context);
  EXPECT_EQ(child.rpc_id(), 5u);
  EXPECT_EQ(child.global_id(), 6u);
  EXPECT_EQ(child.mask(), 0x801u);
  EXPECT_EQ(child.inherited_initiator_id(), 0x1000000ABu);

  TraceContext without_tracer;
  without_tracer.UpdateMask(0x1, 0);
  EXPECT_EQ(CountingTracer(without_tracer).inherited_initiator_id(), 1u);
  EXPECT_EQ(CountingTracer(TraceContext()).inherited_initiator_id(), 0u);
}

TEST(TraceContextTest, AdoptTracerGivesItTheContextsIdsAndMask) {
  CountingTracer* tracer = new CountingTracer;
  TraceContext context;
  context.set_rpc_id(11);
  context.set_parent_rpc_id(12);
  context.set_global_id(13);
  context.UpdateMask(0x801, 0);
  context.AdoptTracer(tracer);
  EXPECT_EQ(context.tracer(), tracer);
  EXPECT_EQ(tracer->rpc_id(), 11u);
  EXPECT_EQ(tracer->parent_rpc_id(), 12u);
  EXPECT_EQ(tracer->global_id(), 13u);
  EXPECT_EQ(tracer->mask(), 0x801u);
  EXPECT_EQ(tracer->ref_count(), 1);
}

TEST(TraceContextTest, SwapExchangesWithoutCounting) {
  CountingTracer* tracer = new CountingTracer;
  TraceContext a;
  TraceContext b;
  a.set_rpc_id(1);
  a.ReplaceTracer(tracer);
  a.Swap(&b);
  EXPECT_EQ(a.tracer(), nullptr);
  EXPECT_EQ(b.tracer(), tracer);
  EXPECT_EQ(b.rpc_id(), 1u);
  EXPECT_EQ(a.rpc_id(), 0u);
  EXPECT_EQ(tracer->ref_count(), 1);
}

TEST(TraceContextTest, ResetZeroesEverything) {
  int destroyed = 0;
  static const char kStatus[] = "s";
  TraceContext context;
  context.set_rpc_id(1);
  context.set_thread_status(kStatus);
  context.ReplaceTracer(new CountingTracer(&destroyed));
  context.UpdateMask(0x1, 0);
  context.Reset();
  EXPECT_EQ(context.tracer(), nullptr);
  EXPECT_EQ(context.mask(), 0u);
  EXPECT_EQ(context.rpc_id(), 0u);
  EXPECT_EQ(context.thread_status(), nullptr);
  EXPECT_EQ(destroyed, 1);
}

TEST(TracerTest, LastReferenceStopsThenDeletes) {
  int destroyed = 0;
  CountingTracer* tracer = new CountingTracer(&destroyed);
  {
    TraceContext context;
    context.ReplaceTracer(tracer);
    TraceContext copy(context);
    EXPECT_EQ(tracer->ref_count(), 2);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(TracerTest, ConsumerTakingAReferenceKeepsTheTracerAlive) {
  int destroyed = 0;
  CountingTracer* tracer = new CountingTracer(&destroyed);
  TraceContext revived;
  tracer->on_notify = [&] { revived.ReplaceTracer(tracer); };
  {
    TraceContext context;
    context.ReplaceTracer(tracer);
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(tracer->stops, 1);
  EXPECT_EQ(tracer->ref_count(), 1);
  tracer->on_notify = nullptr;
  revived.Reset();  // already stopped: deleted without stopping again
  EXPECT_EQ(destroyed, 1);
}

TEST(TracerDeathTest, DeletingAReferencedTracerDies) {
  EXPECT_DEATH(
      {
        CountingTracer* tracer = new CountingTracer;
        tracer->Ref();
        delete tracer;
      },
      "Check 0 == ref_count_.load\\(std::memory_order_relaxed\\) failed: "
      "Deleting a Tracer with a non-zero refcount");
}

TEST(TracerTest, StopCycleTimeKeepsTheFirst) {
  CountingTracer tracer;
  EXPECT_GE(tracer.ElapsedSeconds(), 0.0);
  tracer.set_stop_cycletime(5);
  tracer.set_stop_cycletime(9);
  EXPECT_EQ(tracer.stop_cycletime(), 5);
}

TEST(TracerTest, NoopTracerIsSharedAndNeverReleased) {
  Tracer* noop = TraceContext::GetNoopTracer();
  EXPECT_EQ(noop, GetNoopTracer());
  EXPECT_EQ(noop->name(), "");
  EXPECT_EQ(noop->ToString(), "");
  EXPECT_EQ(noop->GetAnnotationMap(), nullptr);
  {
    TraceContext context;
    context.ReplaceTracer(noop);
    TraceContext copy(context);
  }
  EXPECT_EQ(noop->ref_count(), 1);
}

TEST(TracerDeathTest, InitiatorIdUsesTheUserIdOverride) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the id is read once
  EXPECT_EXIT(
      {
        setenv("DROVEL_USER_PROD_UID", "4294967298", 1);
        CountingTracer tracer;
        tracer.set_initiator_id();
        std::exit(tracer.inherited_initiator_id() == 0x300000002 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        setenv("DROVEL_USER_PROD_UID", "12x", 1);
        CountingTracer tracer;
        tracer.set_initiator_id();
        std::exit(tracer.inherited_initiator_id() == 0x300000000 + geteuid()
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TraceContextTest, DebugStrings) {
  TraceContext context;
  context.set_rpc_id(0xABC);
  context.set_parent_rpc_id(1);
  context.set_global_id(2);
  context.UpdateMask(0x801, 0);
  EXPECT_EQ(context.DebugString(),
            "[rpc_id: 0x0000000000000abc, parent_rpc_id: 0x0000000000000001, "
            "global_id: 0x0000000000000002, mask: 0x00000801]");
  char buffer[16];
  memset(buffer, 'x', sizeof(buffer));
  context.SignalSafeDebugString(buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "[rpc_id: 0x0000");

  CountingTracer* tracer = new CountingTracer;
  tracer->UpdateMask(0x1, 0);
  context.ReplaceTracer(tracer);
  EXPECT_NE(context.DebugString().find("mask: 0x00000001]"), std::string::npos);
}

TEST(TraceEntrySinkTest, EmitLazyFormatsThenEmits) {
  struct Sink : TraceEntrySink {
    void Emit(int channel, absl::Time, absl::string_view text) override {
      emitted = std::to_string(channel) + ":" + std::string(text);
    }
    std::string emitted;
  } sink;
  sink.EmitLazy(
      3, absl::UnixEpoch(),
      [](void* arg, std::string* text) { *text = static_cast<char*>(arg); },
      const_cast<char*>("entry"));
  EXPECT_EQ(sink.emitted, "3:entry");
}

}  // namespace
}  // namespace base
