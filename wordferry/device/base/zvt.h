// The zvt trace runtime: timestamped events recorded per thread (or per
// task) into chunked in-memory buffers and saved as a binary trace file of
// chunks and parts. Nothing in the engine enables a thread, so by default
// nothing is recorded.

#ifndef WORDFERRY_DEVICE_BASE_ZVT_H_
#define WORDFERRY_DEVICE_BASE_ZVT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <ios>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zvt {

class EventBuffer;

namespace internal {
// Steady-clock nanoseconds at initialisation; 0 until then.
extern std::atomic<uint64_t> base_timestamp_nanos;
// Microseconds since the base, low 32 bits.
uint32_t TraceTimeNow();
}  // namespace internal

void PlatformInitialize();
// Runs PlatformInitialize once per process.
void PlatformInitializeThreading();
// The calling thread's buffer (not owned), or null.
EventBuffer* PlatformGetThreadLocalEventBuffer();
void PlatformSetThreadLocalEventBuffer(EventBuffer* buffer);
// Decimal text of the standard hash of the calling thread's id.
std::string PlatformGetThreadName();

class OutputBuffer {
 public:
  struct ChunkHeader {
    uint32_t id;
    uint32_t type;
    uint32_t start_time;
    uint32_t end_time;
  };
  struct PartHeader {
    uint32_t type = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
  };

  explicit OutputBuffer(std::ostream* out) : out_(out) {}

  void Write(const void* data, size_t length);
  void WriteWord(uint32_t word) { Write(&word, sizeof(word)); }
  // Fills in the parts' offsets and writes the chunk header and part table.
  void StartChunk(ChunkHeader header, PartHeader* parts, size_t count);
  // Zero bytes up to a multiple of 4 of the bytes written.
  void Align();
  uint64_t bytes_written() const { return bytes_written_; }

 private:
  uint64_t bytes_written_ = 0;
  std::ostream* out_;
};

// Text arguments of one buffer's events, stored once each.
class StringTable {
 public:
  // -1 for an empty text.
  int32_t GetStringId(const std::string& s);
  void PopulateHeader(OutputBuffer::PartHeader* header);
  // Whole strings with their zero bytes, up to header->length, padded.
  bool WriteTo(OutputBuffer::PartHeader* header, OutputBuffer* out);
  void Clear();

 private:
  std::mutex mutex_;
  std::vector<std::string> strings_;
  std::unordered_map<std::string, int32_t> ids_;
};

// One writer appends records to the tail chunk and publishes them with
// release stores; saves read published slots only.
class EventBuffer {
 public:
  // Chunks of max(chunk_bytes, 1024) / 4 slots.
  explicit EventBuffer(size_t chunk_bytes);
  ~EventBuffer();
  EventBuffer(const EventBuffer&) = delete;
  EventBuffer& operator=(const EventBuffer&) = delete;

  StringTable* string_table() { return &string_table_; }
  size_t chunk_capacity() const { return chunk_capacity_; }
  const std::vector<uint32_t>& prefix_slots() const { return prefix_slots_; }

  // Room for n slots at the tail, not yet published.
  uint32_t* AddSlots(size_t n);
  // Publishes every slot written so far.
  void Commit();
  // Publishes the tail and starts a new chunk holding the n slots.
  uint32_t* ExpandAndAddSlots(size_t n);
  // The tail's slots become the prefix that every save starts with.
  void FreezePrefixSlots();
  void PopulateHeader(OutputBuffer::PartHeader* header);
  // Exactly header->length / 4 slots; `out` may be null (drain only).
  bool WriteTo(OutputBuffer::PartHeader* header, OutputBuffer* out,
               bool clear);

 private:
  struct Chunk {
    explicit Chunk(size_t capacity);
    size_t capacity;
    size_t used = 0;
    std::unique_ptr<uint32_t[]> slots;
    std::atomic<size_t> committed{0};
    std::atomic<Chunk*> next{nullptr};
    size_t consumed = 0;
  };

  StringTable string_table_;
  size_t chunk_capacity_;
  std::vector<uint32_t> prefix_slots_;
  Chunk* head_;
  Chunk* tail_;
};

struct EventDefinition {
  // Appends the typed argument list for the argument-name text (null: none).
  using ArgumentZipperFn = void (*)(std::string* out, const char* names);

  template <typename... Args>
  struct ArgumentZipper {
    static void Zip(std::string* out, const char* names);
  };

  // "a::b::c:x,y" gives "a#b#c".
  void AppendName(std::string* out) const;
  void AppendArguments(std::string* out) const;
  static void ZipArgument(std::string* out, size_t index,
                          const char* type_name, const char** cursor);

  int32_t wire_id = 0;
  uint16_t event_class = 0;
  uint32_t flags = 0;
  const char* text = nullptr;
  ArgumentZipperFn zipper = nullptr;

  // Wire ids 1 and 2 are fixed.
  static std::atomic<int32_t> next_event_id_;
};

class EventRegistry {
 public:
  static EventRegistry* GetInstance();
  void AddEventDefinition(EventDefinition definition);
  std::vector<EventDefinition> GetEventDefinitions(size_t from);

 private:
  std::mutex mutex_;
  std::deque<EventDefinition> definitions_;
};

class ZoneRegistry {
 public:
  struct ZoneDefinition {
    int32_t zone_id;
    std::string name;
    std::string type;
    std::string location;
  };

  static ZoneRegistry* GetInstance();
  int32_t CreateZone(const char* name, const char* type, const char* location);
  // Create-zone records for every zone from index `from`; the zone count.
  size_t EmitZones(EventBuffer* buffer, size_t from);

 private:
  std::mutex mutex_;
  std::atomic<int32_t> next_zone_id_{1};
  std::deque<ZoneDefinition> zones_;
};

namespace types {
template <typename T>
struct ArgTypeDef;
template <>
struct ArgTypeDef<uint16_t> {
  static constexpr const char* kName = "uint16";
  static uint32_t Emit(EventBuffer*, uint16_t v) { return v; }
};
template <>
struct ArgTypeDef<uint32_t> {
  static constexpr const char* kName = "uint32";
  static uint32_t Emit(EventBuffer*, uint32_t v) { return v; }
};
template <>
struct ArgTypeDef<int32_t> {
  static constexpr const char* kName = "int32";
  static uint32_t Emit(EventBuffer*, int32_t v) {
    return static_cast<uint32_t>(v);
  }
};
template <>
struct ArgTypeDef<const char*> {
  static constexpr const char* kName = "ascii";
  // The text's id in the buffer's string table; 0xFFFFFFFF for none.
  static uint32_t Emit(EventBuffer* buffer, const char* text);
};
}  // namespace types

template <typename... Args>
void EmitArguments(EventBuffer* buffer, uint32_t* slots, Args... args) {
  size_t i = 0;
  ((slots[i++] = types::ArgTypeDef<Args>::Emit(buffer, args)), ...);
  (void)buffer;
  (void)slots;
  (void)i;
}

template <typename... Args>
void EventDefinition::ArgumentZipper<Args...>::Zip(std::string* out,
                                                   const char* names) {
  const char* cursor = names;
  size_t index = 0;
  (ZipArgument(out, index++, types::ArgTypeDef<Args>::kName, &cursor), ...);
}

template <bool kEnabled, typename... Args>
class EventIf;

// An event with its wire id; each call emits one published record.
template <typename... Args>
class EventIf<true, Args...> {
 public:
  // Registers the definition; wire_id 0 takes the next id.
  EventIf(const char* text, uint16_t event_class, uint32_t flags,
          int32_t wire_id = 0) {
    EventDefinition definition;
    definition.wire_id =
        wire_id != 0 ? wire_id : EventDefinition::next_event_id_++;
    definition.event_class = event_class;
    definition.flags = flags;
    definition.text = text;
    if constexpr (sizeof...(Args) > 0) {
      definition.zipper = &EventDefinition::ArgumentZipper<Args...>::Zip;
    }
    wire_id_ = definition.wire_id;
    EventRegistry::GetInstance()->AddEventDefinition(definition);
  }

  int32_t wire_id() const { return wire_id_; }

  void InvokeSpecific(EventBuffer* buffer, Args... args) const {
    constexpr size_t kSlots = 2 + sizeof...(Args);
    uint32_t* slots = buffer->AddSlots(kSlots);
    slots[0] = static_cast<uint32_t>(wire_id_);
    slots[1] = internal::TraceTimeNow();
    EmitArguments<Args...>(buffer, slots + 2, args...);
    buffer->Commit();
  }

 private:
  int32_t wire_id_;
};

class StandardEvents {
 public:
  static const EventIf<true>& GetScopeLeaveEvent();
  static const EventIf<true, uint16_t, const char*, const char*, const char*>&
  GetCreateZoneEvent();

  static void ScopeLeave(EventBuffer* buffer);
  static void CreateZone(EventBuffer* buffer, int zone_id, const char* name,
                         const char* type, const char* location);
  static void SetZone(EventBuffer* buffer, int zone_id);
  static void FrameStart(EventBuffer* buffer, uint32_t number);
  static void FrameEnd(EventBuffer* buffer, uint32_t number);
  static void DefineEvent(EventBuffer* buffer, uint16_t wire_id,
                          uint16_t event_class, uint32_t flags,
                          const char* name, const char* args);
};

class Runtime {
 public:
  struct SaveCheckpoint {
    bool write_header = true;
    uint64_t definitions_saved = 0;
    int64_t zones_saved = 0;
  };
  struct SaveOptions {
    SaveCheckpoint* checkpoint = nullptr;
    bool clear_thread_data = false;
    std::ios_base::openmode open_mode =
        std::ios_base::trunc | std::ios_base::binary;

    static const SaveOptions kDefault;
  };

  // Made on first use, never destroyed.
  static Runtime* GetInstance();

  // Gives the calling thread a buffer of its own unless it has one.
  void EnableCurrentThread(const char* name, const char* type,
                           const char* location);
  EventBuffer* RegisterExternalThread(const char* name, const char* type,
                                      const char* location);
  // The buffer stays with the runtime and is still saved.
  void DisableCurrentThread();
  EventBuffer* PopTaskEventBuffer(const std::string& task);
  void PushTaskEventBuffer(const std::string& task, EventBuffer* buffer);

  bool SaveToFile(const std::string& path, const SaveOptions& options);
  bool Save(std::ostream* out, const SaveOptions& options);
  // Drains every published record; prefix slots stay.
  void ClearThreadData();
  void ResetForTesting();

 private:
  struct TaskDefinition {
    int32_t instance_count = 0;
    std::deque<EventBuffer*> free_buffers;
  };

  Runtime();
  EventBuffer* CreateThreadEventBuffer();  // mutex_ held

  std::mutex mutex_;
  std::vector<std::unique_ptr<EventBuffer>> buffers_;
  std::unordered_map<std::string, TaskDefinition> tasks_;
  int32_t thread_counter_ = 0;
};

}  // namespace zvt

#endif  // WORDFERRY_DEVICE_BASE_ZVT_H_
