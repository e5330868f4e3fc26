#include "wordferry/device/base/zvt.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <thread>

namespace zvt {
namespace internal {

std::atomic<uint64_t> base_timestamp_nanos{0};

namespace {
uint64_t SteadyNanos() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
}  // namespace

uint32_t TraceTimeNow() {
  return static_cast<uint32_t>((SteadyNanos() - base_timestamp_nanos.load()) /
                               1000);
}

}  // namespace internal

namespace {

std::once_flag initialize_once_;
thread_local EventBuffer* storage_ = nullptr;

constexpr uint32_t kEventPartType = 0x20002;
constexpr uint32_t kStringPartType = 0x30000;
constexpr uint32_t kFileHeaderPartType = 0x10000;
constexpr size_t kRuntimeChunkBytes = 16384;
constexpr char kFileHeaderJson[] =
    "{\"type\": \"file_header\",\"timebase\": 0,\"flags\": "
    "[\"has_high_resolution_times\"],\"contextInfo\": {\"contextType\": "
    "\"script\",\"title\": \"C++ Trace\"}}";

uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~3u; }

}  // namespace

void PlatformInitialize() {
  internal::base_timestamp_nanos = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void PlatformInitializeThreading() {
  std::call_once(initialize_once_, PlatformInitialize);
}

EventBuffer* PlatformGetThreadLocalEventBuffer() { return storage_; }

void PlatformSetThreadLocalEventBuffer(EventBuffer* buffer) {
  PlatformInitializeThreading();
  storage_ = buffer;
}

std::string PlatformGetThreadName() {
  return std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
}

// OutputBuffer.

void OutputBuffer::Write(const void* data, size_t length) {
  out_->write(static_cast<const char*>(data),
              static_cast<std::streamsize>(length));
  bytes_written_ += length;
}

void OutputBuffer::StartChunk(ChunkHeader header, PartHeader* parts,
                              size_t count) {
  uint32_t offset = 0;
  for (size_t i = 0; i < count; ++i) {
    parts[i].offset = offset;
    offset += RoundUp4(parts[i].length);
  }
  const uint32_t length = 24 + 12 * static_cast<uint32_t>(count) + offset;
  const uint32_t words[6] = {header.id,         header.type,
                             length,            header.start_time,
                             header.end_time,   static_cast<uint32_t>(count)};
  Write(words, sizeof(words));
  for (size_t i = 0; i < count; ++i) {
    WriteWord(parts[i].type);
    WriteWord(parts[i].offset);
    WriteWord(parts[i].length);
  }
}

void OutputBuffer::Align() {
  static const char kZeros[4] = {};
  const size_t pad = (4 - bytes_written_ % 4) % 4;
  if (pad != 0) Write(kZeros, pad);
}

// StringTable.

int32_t StringTable::GetStringId(const std::string& s) {
  if (s.empty()) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ids_.find(s);
  if (it != ids_.end()) return it->second;
  const int32_t id = static_cast<int32_t>(strings_.size());
  strings_.push_back(s);
  ids_.max_load_factor(1.0f);
  ids_.emplace(s, id);
  return id;
}

void StringTable::PopulateHeader(OutputBuffer::PartHeader* header) {
  std::lock_guard<std::mutex> lock(mutex_);
  header->type = kStringPartType;
  header->offset = 0;
  uint32_t length = 0;
  for (const std::string& s : strings_) {
    length += static_cast<uint32_t>(s.size() + 1);
  }
  header->length = length;
}

bool StringTable::WriteTo(OutputBuffer::PartHeader* header,
                          OutputBuffer* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t total = 0;
  for (const std::string& s : strings_) {
    if (total >= header->length) break;
    if (total + s.size() + 1 > header->length) return false;
    out->Write(s.c_str(), s.size() + 1);
    total += s.size() + 1;
  }
  out->Align();
  return true;
}

void StringTable::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  strings_.clear();
  ids_.clear();
}

// EventBuffer.

EventBuffer::Chunk::Chunk(size_t capacity)
    : capacity(capacity), slots(new uint32_t[capacity]) {}

EventBuffer::EventBuffer(size_t chunk_bytes)
    : chunk_capacity_(std::max<size_t>(chunk_bytes, 1024) / 4) {
  head_ = tail_ = new Chunk(chunk_capacity_);
}

EventBuffer::~EventBuffer() {
  Chunk* chunk = head_;
  while (chunk != nullptr) {
    Chunk* next = chunk->next.load(std::memory_order_acquire);
    delete chunk;
    chunk = next;
  }
}

uint32_t* EventBuffer::AddSlots(size_t n) {
  if (tail_->used + n > tail_->capacity) return ExpandAndAddSlots(n);
  uint32_t* slots = tail_->slots.get() + tail_->used;
  tail_->used += n;
  return slots;
}

void EventBuffer::Commit() {
  tail_->committed.store(tail_->used, std::memory_order_release);
}

uint32_t* EventBuffer::ExpandAndAddSlots(size_t n) {
  tail_->committed.store(tail_->used, std::memory_order_release);
  // A record never spans chunks, so a chunk holds at least one record.
  Chunk* chunk = new Chunk(std::max(chunk_capacity_, n));
  chunk->used = n;
  tail_->next.store(chunk, std::memory_order_release);
  tail_ = chunk;
  return chunk->slots.get();
}

void EventBuffer::FreezePrefixSlots() {
  prefix_slots_.assign(tail_->slots.get(), tail_->slots.get() + tail_->used);
  tail_->used = 0;
  tail_->committed.store(0, std::memory_order_release);
}

void EventBuffer::PopulateHeader(OutputBuffer::PartHeader* header) {
  header->type = kEventPartType;
  header->offset = 0;
  uint64_t slots = prefix_slots_.size();
  for (Chunk* chunk = head_; chunk != nullptr;
       chunk = chunk->next.load(std::memory_order_acquire)) {
    slots += chunk->committed.load(std::memory_order_acquire) - chunk->consumed;
  }
  header->length = static_cast<uint32_t>(4 * slots);
}

bool EventBuffer::WriteTo(OutputBuffer::PartHeader* header, OutputBuffer* out,
                          bool clear) {
  const size_t total = header->length / 4;
  if (prefix_slots_.size() > total) return false;
  if (out != nullptr && !prefix_slots_.empty()) {
    out->Write(prefix_slots_.data(), prefix_slots_.size() * 4);
  }
  size_t remaining = total - prefix_slots_.size();
  if (remaining == 0) return true;
  Chunk* chunk = head_;
  while (chunk != nullptr) {
    const size_t available =
        chunk->committed.load(std::memory_order_acquire) - chunk->consumed;
    const size_t n = std::min(remaining, available);
    if (out != nullptr && n > 0) {
      out->Write(chunk->slots.get() + chunk->consumed, n * 4);
    }
    remaining -= n;
    Chunk* next = chunk->next.load(std::memory_order_acquire);
    if (clear) {
      chunk->consumed += n;
      if (next != nullptr && remaining > 0 && chunk == head_) {
        delete chunk;
        head_ = next;
      }
    }
    if (remaining == 0) return true;
    chunk = next;
  }
  return false;
}

// EventDefinition.

std::atomic<int32_t> EventDefinition::next_event_id_{3};

void EventDefinition::AppendName(std::string* out) const {
  const char* p = text;
  if (p == nullptr) return;
  while (*p != '\0') {
    if (*p == ':') {
      if (p[1] == ':') {
        out->push_back('#');
        p += 2;
        continue;
      }
      return;
    }
    out->push_back(*p++);
  }
}

void EventDefinition::AppendArguments(std::string* out) const {
  if (zipper == nullptr) return;
  const char* names = nullptr;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    if (*p == ':') {
      if (p[1] == ':') {
        ++p;
        continue;
      }
      names = p + 1;
      break;
    }
  }
  zipper(out, names);
}

void EventDefinition::ZipArgument(std::string* out, size_t index,
                                  const char* type_name, const char** cursor) {
  if (!out->empty()) out->append(", ");
  out->append(type_name);
  out->push_back(' ');
  auto is_name_byte = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u != ',' && u >= 0x21;
  };
  const char* p = *cursor;
  if (p != nullptr) {
    while (*p != '\0' && !is_name_byte(*p)) ++p;
    if (*p == '\0') {
      *cursor = nullptr;
    } else {
      const char* start = p;
      while (*p != '\0' && is_name_byte(*p)) ++p;
      out->append(start, p);
      *cursor = p;
      return;
    }
  }
  char name[32];
  snprintf(name, sizeof(name), "a%zu", index);
  out->append(name);
}

// Registries.

EventRegistry* EventRegistry::GetInstance() {
  static EventRegistry registry;
  return &registry;
}

void EventRegistry::AddEventDefinition(EventDefinition definition) {
  std::lock_guard<std::mutex> lock(mutex_);
  definitions_.push_back(definition);
}

std::vector<EventDefinition> EventRegistry::GetEventDefinitions(size_t from) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (from >= definitions_.size()) return {};
  return std::vector<EventDefinition>(definitions_.begin() + from,
                                      definitions_.end());
}

ZoneRegistry* ZoneRegistry::GetInstance() {
  static ZoneRegistry registry;
  return &registry;
}

int32_t ZoneRegistry::CreateZone(const char* name, const char* type,
                                 const char* location) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t id = next_zone_id_.fetch_add(1);
  zones_.push_back(ZoneDefinition{id, name == nullptr ? "" : name,
                                  type == nullptr ? "" : type,
                                  location == nullptr ? "" : location});
  return id;
}

size_t ZoneRegistry::EmitZones(EventBuffer* buffer, size_t from) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = from; i < zones_.size(); ++i) {
    const ZoneDefinition& zone = zones_[i];
    StandardEvents::CreateZone(buffer, zone.zone_id, zone.name.c_str(),
                               zone.type.c_str(), zone.location.c_str());
  }
  return zones_.size();
}

uint32_t types::ArgTypeDef<const char*>::Emit(EventBuffer* buffer,
                                              const char* text) {
  if (text == nullptr) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(buffer->string_table()->GetStringId(text));
}

// Standard events.

namespace {
using DefineEventT =
    EventIf<true, uint16_t, uint16_t, uint32_t, const char*, const char*>;
using CreateZoneT = EventIf<true, uint16_t, const char*, const char*, const char*>;

const DefineEventT& GetDefineEvent() {
  static const DefineEventT event(
      "zvt.event#define:wireId,eventClass,flags,name,args", 0, 40, 1);
  return event;
}
const EventIf<true, uint16_t>& GetSetZoneEvent() {
  static const EventIf<true, uint16_t> event("zvt.zone#set:zoneId", 0, 40);
  return event;
}
const EventIf<true, uint32_t>& GetFrameStartEvent() {
  static const EventIf<true, uint32_t> event("zvt.timing#frameStart:number", 0,
                                             8);
  return event;
}
const EventIf<true, uint32_t>& GetFrameEndEvent() {
  static const EventIf<true, uint32_t> event("zvt.timing#frameEnd:number", 0,
                                             8);
  return event;
}
}  // namespace

const EventIf<true>& StandardEvents::GetScopeLeaveEvent() {
  static const EventIf<true> event("zvt.scope#leave", 0, 40, 2);
  return event;
}

const CreateZoneT& StandardEvents::GetCreateZoneEvent() {
  static const CreateZoneT event("zvt.zone#create:zoneId,name,type,location",
                                 0, 40);
  return event;
}

void StandardEvents::ScopeLeave(EventBuffer* buffer) {
  GetScopeLeaveEvent().InvokeSpecific(buffer);
}

void StandardEvents::CreateZone(EventBuffer* buffer, int zone_id,
                                const char* name, const char* type,
                                const char* location) {
  GetCreateZoneEvent().InvokeSpecific(buffer, static_cast<uint16_t>(zone_id),
                                      name, type, location);
}

void StandardEvents::SetZone(EventBuffer* buffer, int zone_id) {
  GetSetZoneEvent().InvokeSpecific(buffer, static_cast<uint16_t>(zone_id));
}

void StandardEvents::FrameStart(EventBuffer* buffer, uint32_t number) {
  GetFrameStartEvent().InvokeSpecific(buffer, number);
}

void StandardEvents::FrameEnd(EventBuffer* buffer, uint32_t number) {
  GetFrameEndEvent().InvokeSpecific(buffer, number);
}

void StandardEvents::DefineEvent(EventBuffer* buffer, uint16_t wire_id,
                                 uint16_t event_class, uint32_t flags,
                                 const char* name, const char* args) {
  GetDefineEvent().InvokeSpecific(buffer, wire_id, event_class, flags, name,
                                  args);
}

// Runtime.

const Runtime::SaveOptions Runtime::SaveOptions::kDefault = {};

namespace {

struct Snapshot {
  EventBuffer* buffer;
  OutputBuffer::PartHeader events;
  OutputBuffer::PartHeader strings;
};

Snapshot TakeSnapshot(EventBuffer* buffer) {
  Snapshot snapshot{buffer, {}, {}};
  buffer->PopulateHeader(&snapshot.events);
  buffer->string_table()->PopulateHeader(&snapshot.strings);
  return snapshot;
}

bool WriteEventChunk(OutputBuffer* out, Snapshot* snapshot, bool clear) {
  OutputBuffer::PartHeader parts[2] = {snapshot->strings, snapshot->events};
  out->StartChunk({2, 2, 0, internal::TraceTimeNow()}, parts, 2);
  if (!snapshot->buffer->string_table()->WriteTo(&parts[0], out)) return false;
  return snapshot->buffer->WriteTo(&parts[1], out, clear);
}

void WriteFileHeader(OutputBuffer* out) {
  out->WriteWord(0xDEADBEEFu);
  out->WriteWord(0xE8214400u);
  out->WriteWord(10);
  OutputBuffer::PartHeader part;
  part.type = kFileHeaderPartType;
  part.length = sizeof(kFileHeaderJson) - 1;
  out->StartChunk({1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu}, &part, 1);
  out->Write(kFileHeaderJson, part.length);
  out->Align();
}

}  // namespace

Runtime* Runtime::GetInstance() {
  static Runtime* runtime = new Runtime();
  return runtime;
}

Runtime::Runtime() {
  tasks_.max_load_factor(1.0f);
  PlatformInitializeThreading();
  StandardEvents::GetScopeLeaveEvent();
  StandardEvents::GetCreateZoneEvent();
}

EventBuffer* Runtime::CreateThreadEventBuffer() {
  buffers_.push_back(std::make_unique<EventBuffer>(kRuntimeChunkBytes));
  return buffers_.back().get();
}

EventBuffer* Runtime::RegisterExternalThread(const char* name,
                                             const char* type,
                                             const char* location) {
  EventBuffer* buffer;
  int32_t n;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer = CreateThreadEventBuffer();
    n = thread_counter_++;
  }
  const std::string zone_name =
      std::to_string(n) + ":" + (name == nullptr ? "" : name);
  const int32_t zone =
      ZoneRegistry::GetInstance()->CreateZone(zone_name.c_str(), type, location);
  StandardEvents::SetZone(buffer, zone);
  buffer->FreezePrefixSlots();
  return buffer;
}

void Runtime::EnableCurrentThread(const char* name, const char* type,
                                  const char* location) {
  if (PlatformGetThreadLocalEventBuffer() != nullptr) return;
  PlatformSetThreadLocalEventBuffer(
      RegisterExternalThread(name, type, location));
}

void Runtime::DisableCurrentThread() {
  PlatformSetThreadLocalEventBuffer(nullptr);
}

EventBuffer* Runtime::PopTaskEventBuffer(const std::string& task) {
  EventBuffer* buffer;
  int32_t n;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    TaskDefinition& definition = tasks_[task];
    if (!definition.free_buffers.empty()) {
      buffer = definition.free_buffers.front();
      definition.free_buffers.pop_front();
      return buffer;
    }
    n = definition.instance_count++;
    buffer = CreateThreadEventBuffer();
  }
  const std::string zone_name = task + ":" + std::to_string(n);
  const int32_t zone =
      ZoneRegistry::GetInstance()->CreateZone(zone_name.c_str(), "TASK", "");
  StandardEvents::SetZone(buffer, zone);
  buffer->FreezePrefixSlots();
  return buffer;
}

void Runtime::PushTaskEventBuffer(const std::string& task,
                                  EventBuffer* buffer) {
  if (buffer == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_[task].free_buffers.push_front(buffer);
}

bool Runtime::Save(std::ostream* stream, const SaveOptions& options) {
  bool header_due = true;
  if (options.checkpoint != nullptr) {
    header_due = options.checkpoint->write_header;
    options.checkpoint->write_header = false;
  }
  std::vector<EventBuffer*> buffers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& buffer : buffers_) buffers.push_back(buffer.get());
  }
  OutputBuffer out(stream);
  if (header_due) WriteFileHeader(&out);

  std::vector<Snapshot> snapshots;
  snapshots.reserve(buffers.size());
  for (EventBuffer* buffer : buffers) snapshots.push_back(TakeSnapshot(buffer));

  const uint64_t definitions_from =
      options.checkpoint == nullptr ? 0 : options.checkpoint->definitions_saved;
  const int64_t zones_from =
      options.checkpoint == nullptr ? 0 : options.checkpoint->zones_saved;
  EventBuffer definitions(kRuntimeChunkBytes);
  const std::vector<EventDefinition> new_definitions =
      EventRegistry::GetInstance()->GetEventDefinitions(definitions_from);
  for (const EventDefinition& definition : new_definitions) {
    std::string name;
    std::string args;
    definition.AppendName(&name);
    definition.AppendArguments(&args);
    StandardEvents::DefineEvent(
        &definitions, static_cast<uint16_t>(definition.wire_id),
        definition.event_class, definition.flags, name.c_str(), args.c_str());
  }
  const size_t zone_count = ZoneRegistry::GetInstance()->EmitZones(
      &definitions, static_cast<size_t>(std::max<int64_t>(zones_from, 0)));
  Snapshot definitions_snapshot = TakeSnapshot(&definitions);
  bool ok = WriteEventChunk(&out, &definitions_snapshot, false);

  for (Snapshot& snapshot : snapshots) {
    if (!ok) break;
    ok = WriteEventChunk(&out, &snapshot, options.clear_thread_data);
  }
  ok = ok && !stream->fail() && !stream->bad();
  if (ok && options.checkpoint != nullptr) {
    options.checkpoint->definitions_saved += new_definitions.size();
    options.checkpoint->zones_saved = static_cast<int64_t>(zone_count);
  }
  return ok;
}

bool Runtime::SaveToFile(const std::string& path, const SaveOptions& options) {
  std::ofstream stream(path, options.open_mode | std::ios_base::out |
                                 std::ios_base::binary);
  if (!stream.is_open()) return false;
  if ((options.open_mode & std::ios_base::app) && options.checkpoint != nullptr &&
      stream.good()) {
    // Appended writes go to the end whatever the position: ask the end.
    stream.seekp(0, std::ios_base::end);
    if (stream.good() && stream.tellp() == std::streampos(0)) {
      *options.checkpoint = SaveCheckpoint();
    }
  }
  const bool saved = GetInstance()->Save(&stream, options);
  stream.close();
  if (!saved) return false;
  return stream.good();
}

void Runtime::ClearThreadData() {
  std::vector<EventBuffer*> buffers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& buffer : buffers_) buffers.push_back(buffer.get());
  }
  for (EventBuffer* buffer : buffers) {
    OutputBuffer::PartHeader header;
    buffer->PopulateHeader(&header);
    buffer->WriteTo(&header, nullptr, true);
  }
}

void Runtime::ResetForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  buffers_.clear();
  tasks_.clear();
}

}  // namespace zvt
