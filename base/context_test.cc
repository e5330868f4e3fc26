#include "base/context.h"

#include <string>
#include <thread>
#include <utility>

#include "base/tracer.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// A tracer deleted after its last reference went.
class TestTracer : public Tracer {
 public:
  explicit TestTracer(int* destroyed) : destroyed_(destroyed) {}
  ~TestTracer() override { ++*destroyed_; }
  void Attach(TraceEntrySource*) override {}
  void Detach(TraceEntrySource*, bool) override {}
  void SetMaxBytesToKeep(int) override {}
  void SetMaxBytesToKeepPerEntry(int) override {}
  std::string ToString() const override { return ""; }
  void EmitTraceEntrySources(TraceEntrySink*) const override {}
  std::string name() const override { return ""; }
  TraceAnnotationMap* GetAnnotationMap() override { return nullptr; }
  void AttachTraceConsumer(TraceConsumer*) override {}
  void ChannelPrintFormattedString(
      int, absl::FunctionRef<absl::string_view(char*, size_t)>) override {}
  void NotifyTraceConsumers() override {}
  void ChannelPrintLiteral(int, const char*) override {}
  void ChannelPrintStringView(int, absl::string_view) override {}
  void ChannelPrintProto(int, const google::protobuf::MessageLite&) override {}
  void StopUnreferenced() override { stop_record_ = this; }

 private:
  int* destroyed_;
};

class TestSecurity : public security::context::SecurityContext {
 public:
  explicit TestSecurity(int* destroyed) : destroyed_(destroyed) {}
  ~TestSecurity() override { ++*destroyed_; }
  security::context::SecurityContext* ShareSecurityContext() override {
    return this;
  }

 private:
  int* destroyed_;
};

class TestCensus : public VANTRx_CensusData {
 public:
  explicit TestCensus(int* destroyed) : destroyed_(destroyed) {}
  ~TestCensus() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// Counts of everything a context can hold references to.
struct Held {
  int tracers_destroyed = 0;
  int security_destroyed = 0;
  int census_destroyed = 0;
  TestTracer* tracer = new TestTracer(&tracers_destroyed);
  RefcountedSecurity* security =
      SecurityAccess::RefSecurity(new TestSecurity(&security_destroyed));
  VANTRx_CensusHandle census{new TestCensus(&census_destroyed)};

  // A context holding one reference to each.
  Context MakeContext() {
    TraceContext trace;
    trace.set_rpc_id(42);
    trace.ReplaceTracer(tracer);
    *trace.mutable_census_handle() = census;
    return Context(&trace, SecurityAccess::RefIfNotNull(security),
                   absl::UnixEpoch() + absl::Seconds(100));
  }
};

template <typename F>
void RunInThread(F f) {
  std::thread(f).join();
}

TEST(ContextTest, FreshThreadHasNoContextUntilFirstUse) {
  RunInThread([] {
    EXPECT_EQ(CurrentThreadStatus(), nullptr);
    EXPECT_EQ(CurrentTraceContextNoAlloc(), nullptr);
    EXPECT_EQ(GetCensusRootIdentifierSignalSafe(), nullptr);
    EXPECT_EQ(CurrentTraceContextNoAlloc(), nullptr);
    const Context& context = CurrentContext();
    EXPECT_EQ(context.trace_context().rpc_id(), 0u);
    EXPECT_EQ(context.trace_context().tracer(), nullptr);
    EXPECT_EQ(context.security(), nullptr);
    EXPECT_EQ(context.deadline(), absl::InfiniteFuture());
    EXPECT_EQ(CurrentTraceContextNoAlloc(), &context);
  });
}

TEST(ContextTest, NestedDeadlinesRestoreEachAndLaterOnesChangeNothing) {
  RunInThread([] {
    const absl::Time t1 = absl::UnixEpoch() + absl::Seconds(30);
    const absl::Time t2 = absl::UnixEpoch() + absl::Seconds(20);
    {
      WithDeadline outer(t1);
      EXPECT_EQ(CurrentContext().deadline(), t1);
      {
        WithDeadline later(t1 + absl::Seconds(5));
        EXPECT_EQ(CurrentContext().deadline(), t1);
        {
          WithDeadline inner(t2);
          EXPECT_EQ(CurrentContext().deadline(), t2);
          WithDeadline equal(t2);
          EXPECT_EQ(CurrentContext().deadline(), t2);
        }
        EXPECT_EQ(CurrentContext().deadline(), t1);
      }
      EXPECT_EQ(CurrentContext().deadline(), t1);
    }
    EXPECT_EQ(CurrentContext().deadline(), absl::InfiniteFuture());
  });
}

TEST(ContextTest, ThreadStatusScopesNest) {
  RunInThread([] {
    static const char kOuter[] = "outer";
    static const char kInner[] = "inner";
    {
      WithThreadStatus outer(kOuter);
      EXPECT_EQ(CurrentThreadStatus(), kOuter);
      {
        WithThreadStatus inner(kInner);
        EXPECT_EQ(CurrentContext().thread_status(), kInner);
      }
      EXPECT_EQ(CurrentThreadStatus(), kOuter);
    }
    EXPECT_EQ(CurrentThreadStatus(), nullptr);
  });
}

TEST(ContextTest, CopyAssignmentMovesOneReferenceBetweenTracers) {
  int destroyed = 0;
  TestTracer* first = new TestTracer(&destroyed);
  TestTracer* second = new TestTracer(&destroyed);
  TraceContext keep;  // keeps `second` alive
  keep.ReplaceTracer(second);
  TraceContext trace;
  trace.ReplaceTracer(first);
  Context a(&trace, nullptr, absl::InfiniteFuture());
  trace.ReplaceTracer(second);
  Context b(&trace, nullptr, absl::InfiniteFuture());
  trace.Reset();
  ASSERT_EQ(first->ref_count(), 1);
  ASSERT_EQ(second->ref_count(), 2);

  b = a;
  EXPECT_EQ(first->ref_count(), 2);
  EXPECT_EQ(second->ref_count(), 1);
  EXPECT_EQ(b.trace_context().tracer(), first);
  keep.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(ContextTest, CopiesTakeAndReleaseEveryReference) {
  Held held;
  {
    Context a = held.MakeContext();
    EXPECT_EQ(held.tracer->ref_count(), 1);
    EXPECT_EQ(held.security->ref_count(), 2);
    EXPECT_EQ(held.census.data()->refcount.load(), 2);
    Context b(a);
    EXPECT_EQ(held.tracer->ref_count(), 2);
    EXPECT_EQ(held.security->ref_count(), 3);
    EXPECT_EQ(held.census.data()->refcount.load(), 3);
    EXPECT_EQ(b.security(), held.security->security());
    EXPECT_EQ(b.deadline(), a.deadline());

    Context& same = a;
    a = same;  // self-assignment changes nothing
    a = std::move(same);
    EXPECT_EQ(held.tracer->ref_count(), 2);
    EXPECT_EQ(held.security->ref_count(), 3);
    EXPECT_EQ(held.census.data()->refcount.load(), 3);
    EXPECT_EQ(a.trace_context().rpc_id(), 42u);
  }
  EXPECT_EQ(held.tracers_destroyed, 1);
  EXPECT_EQ(held.security->ref_count(), 1);
  EXPECT_EQ(held.census.data()->refcount.load(), 1);
  SecurityAccess::UnrefSecurity(held.security);
  EXPECT_EQ(held.security_destroyed, 1);
}

TEST(ContextTest, MovedFromContextKeepsIdsAndDeadlineOnly) {
  Held held;
  Context a = held.MakeContext();
  Context b(std::move(a));
  EXPECT_EQ(a.trace_context().rpc_id(), 42u);  // NOLINT: use after move
  EXPECT_EQ(a.deadline(), b.deadline());
  EXPECT_EQ(a.trace_context().tracer(), nullptr);
  EXPECT_TRUE(a.trace_context().census_handle().empty());
  EXPECT_EQ(a.security(), nullptr);
  EXPECT_EQ(b.trace_context().tracer(), held.tracer);
  EXPECT_EQ(held.tracer->ref_count(), 1);
  EXPECT_EQ(held.security->ref_count(), 2);

  Context c(Context::kDefaultInit);
  c = std::move(b);
  EXPECT_EQ(c.trace_context().tracer(), held.tracer);
  EXPECT_EQ(b.trace_context().tracer(), nullptr);  // NOLINT: use after move
  EXPECT_EQ(held.tracer->ref_count(), 1);
  EXPECT_EQ(held.census.data()->refcount.load(), 2);
  SecurityAccess::UnrefSecurity(held.security);
}

TEST(ContextTest, WithContextInstallsACopyAndRestoresThePrevious) {
  RunInThread([] {
    static const char kMine[] = "mine";
    SetCurrentThreadStatus(kMine);
    Held held;
    {
      Context work = held.MakeContext();
      static const char kWork[] = "work";
      work.set_thread_status(kWork);
      {
        WithContext scope(work);
        EXPECT_EQ(CurrentThreadStatus(), kWork);
        EXPECT_EQ(CurrentContext().trace_context().tracer(), held.tracer);
        EXPECT_EQ(CurrentContext().deadline(), work.deadline());
        EXPECT_EQ(held.tracer->ref_count(), 2);
        EXPECT_EQ(held.security->ref_count(), 3);
      }
      EXPECT_EQ(CurrentThreadStatus(), kMine);
      EXPECT_EQ(CurrentContext().trace_context().tracer(), nullptr);
      EXPECT_EQ(CurrentContext().deadline(), absl::InfiniteFuture());
      EXPECT_EQ(CurrentContext().security(), nullptr);
      EXPECT_EQ(held.tracer->ref_count(), 1);
      EXPECT_EQ(held.security->ref_count(), 2);
      EXPECT_EQ(held.census.data()->refcount.load(), 2);
    }
    EXPECT_EQ(held.tracers_destroyed, 1);
    SecurityAccess::UnrefSecurity(held.security);
  });
}

TEST(ContextTest, WorkCarriesItsCreatorsContextToAnotherThread) {
  RunInThread([] {
    WithDeadline deadline(absl::UnixEpoch() + absl::Seconds(5));
    Context captured(Context::kThreadInit);
    Context from_initializer(Context::kInitFromThread);
    EXPECT_EQ(from_initializer.deadline(), captured.deadline());
    EXPECT_EQ(Context(Context::kInitDefault).deadline(), absl::InfiniteFuture());

    RunInThread([&captured] {
      static const char kWorker[] = "worker";
      SetCurrentThreadStatus(kWorker);
      SwapCurrentContext(&captured);
      EXPECT_EQ(CurrentContext().deadline(),
                absl::UnixEpoch() + absl::Seconds(5));
      EXPECT_EQ(CurrentThreadStatus(), nullptr);
      RestoreCurrentContext(&captured);
      EXPECT_EQ(CurrentThreadStatus(), kWorker);
      EXPECT_EQ(CurrentContext().deadline(), absl::InfiniteFuture());
    });
  });
}

TEST(ContextTest, ThreadExitReleasesTheCurrentContextsReferences) {
  Held held;
  RunInThread([&held] {
    internal::MutableCurrentContext::MutableCurrentTrace()->ReplaceTracer(
        held.tracer);
    RefcountedSecurity* security = SecurityAccess::RefIfNotNull(held.security);
    SecurityAccess::SwapCurrentSecurity(&security);
    EXPECT_EQ(security, nullptr);
    EXPECT_EQ(held.tracer->ref_count(), 1);
  });
  EXPECT_EQ(held.tracers_destroyed, 1);
  EXPECT_EQ(held.security->ref_count(), 1);
  SecurityAccess::UnrefSecurity(held.security);
}

TEST(ContextTest, CensusCountingCanBeSwitchedOff) {
  int destroyed = 0;
  TestCensus* census = new TestCensus(&destroyed);
  VANTRx_CensusHandle::g_census_use_reference_counting_ = false;
  {
    VANTRx_CensusHandle handle(census);
    VANTRx_CensusHandle copy(handle);
    VANTRx_CensusHandle assigned;
    assigned = copy;
    EXPECT_EQ(assigned.data(), census);
    EXPECT_EQ(census->refcount.load(), 1);
  }
  EXPECT_EQ(destroyed, 0);
  VANTRx_CensusHandle::g_census_use_reference_counting_ = true;
  VANTRx_CensusHandle last(census);
  EXPECT_EQ(census->refcount.load(), 1);
}

TEST(ContextTest, CensusScopeSwapsTheHandleAndReleasesIt) {
  RunInThread([] {
    int destroyed = 0;
    {
      VANTRx_CensusHandle handle(new TestCensus(&destroyed));
      {
        WithCensusHandle scope(handle);
        EXPECT_EQ(CensusAccess::GetCurrentHandle().data(), handle.data());
        EXPECT_EQ(handle.data()->refcount.load(), 2);
      }
      EXPECT_TRUE(CensusAccess::GetCurrentHandle().empty());
      EXPECT_EQ(handle.data()->refcount.load(), 1);
    }
    EXPECT_EQ(destroyed, 1);
  });
}

TEST(ContextBuilderTest, BuildsFromTheBaseWithPartsReplaced) {
  Held held;
  Context base_context = held.MakeContext();
  {
    ContextBuilder builder(base_context);
    const absl::Time deadline = absl::UnixEpoch() + absl::Seconds(1);
    builder.set_deadline(deadline);
    Context built = builder.BuildValue();
    EXPECT_EQ(built.deadline(), deadline);
    EXPECT_EQ(built.security(), base_context.security());
    EXPECT_EQ(held.security->ref_count(), 3);
    EXPECT_EQ(built.trace_context().rpc_id(), 42u);

    TraceContext trace;
    trace.set_rpc_id(7);
    builder.set_trace_context(trace);
    int destroyed = 0;
    TestSecurity* security = new TestSecurity(&destroyed);
    builder.adopt_security_context(security);
    std::unique_ptr<Context> owned = builder.Build();
    EXPECT_EQ(owned->trace_context().rpc_id(), 7u);
    EXPECT_EQ(owned->security(), security);
    owned.reset();
    EXPECT_EQ(destroyed, 1);
  }
  SecurityAccess::UnrefSecurity(held.security);
}

TEST(ContextBuilderTest, UnbuiltAdoptedSecurityIsDeleted) {
  int destroyed = 0;
  {
    ContextBuilder builder(BackgroundContext());
    builder.adopt_security_context(new TestSecurity(&destroyed));
    builder.adopt_security_context(new TestSecurity(&destroyed));
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(ContextTest, BackgroundContextIsOneDefaultContext) {
  EXPECT_EQ(&BackgroundContext(), &BackgroundContext());
  EXPECT_EQ(BackgroundContext().deadline(), absl::InfiniteFuture());
  EXPECT_EQ(BackgroundContext().security(), nullptr);
}

TEST(ContextTest, TraceContextFromThreadCopiesTheCurrentOne) {
  RunInThread([] {
    internal::MutableCurrentContext::MutableCurrentTrace()->set_rpc_id(9);
    TraceContext copy;
    copy.FromThread();
    EXPECT_EQ(copy.rpc_id(), 9u);
    TraceContext mine;
    mine.set_rpc_id(3);
    SwapCurrentTraceContext(&mine);
    EXPECT_EQ(CurrentContext().trace_context().rpc_id(), 3u);
    RestoreCurrentTraceContextFrom(&mine);
    EXPECT_EQ(CurrentContext().trace_context().rpc_id(), 9u);
  });
}

TEST(ContextTest, DefaultCensusHooksAnswerNothing) {
  stats_census::weak::RootInfo info = {1, 2, 3};
  EXPECT_FALSE(stats_census::weak::GetRootInfoSignalSafe(&info));
  EXPECT_EQ(info.root_id, 1u);
}

}  // namespace
}  // namespace base
