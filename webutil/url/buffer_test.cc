#include "webutil/url/buffer.h"

#include <cstring>

#include "gtest/gtest.h"

namespace webutil_url {
namespace {

Buffer EmptyBufferOf(const Arena& arena) {
  return Buffer{arena.empty_string(), 0, 1};
}

TEST(UrlArena, SharedEmptyStringIsNeverGrownInPlace) {
  Arena arena(256);
  Buffer buffer = EmptyBufferOf(arena);
  EXPECT_STREQ(arena.empty_string(), "");
  char* data = arena.Alloc(10, &buffer);
  EXPECT_NE(data, arena.empty_string());
  EXPECT_EQ(buffer.capacity, 10u);
  EXPECT_EQ(*arena.empty_string(), '\0');
}

TEST(UrlArena, LatestBufferResizesInPlace) {
  Arena arena(256);
  Buffer buffer = EmptyBufferOf(arena);
  char* data = arena.CopyString("hello", &buffer);
  EXPECT_STREQ(data, "hello");
  EXPECT_EQ(buffer.capacity, 6u);
  EXPECT_EQ(arena.Alloc(40, &buffer), data);
  EXPECT_EQ(buffer.capacity, 40u);
  EXPECT_TRUE(arena.Shrink(6, &buffer));
  EXPECT_EQ(buffer.capacity, 6u);
  EXPECT_TRUE(arena.Shrink(6, &buffer));
  // Growing through Shrink is a caller's error, though done when possible.
  EXPECT_TRUE(arena.Shrink(8, &buffer));
  EXPECT_EQ(buffer.capacity, 8u);
  EXPECT_STREQ(buffer.data, "hello");
}

TEST(UrlArena, OlderBufferMovesWithoutItsText) {
  Arena arena(256);
  Buffer first = EmptyBufferOf(arena);
  Buffer second = EmptyBufferOf(arena);
  char* old_data = arena.CopyString("abc", &first);
  arena.CopyString("xyz", &second);
  // Shrinking an older buffer keeps its capacity.
  arena.Alloc(2, &first);
  EXPECT_EQ(first.capacity, 4u);
  EXPECT_FALSE(arena.Shrink(2, &first));
  EXPECT_EQ(first.capacity, 4u);
  EXPECT_FALSE(arena.Shrink(9, &first));
  char* moved = arena.Alloc(64, &first);
  EXPECT_NE(moved, old_data);
  EXPECT_EQ(first.capacity, 64u);
  EXPECT_STREQ(old_data, "abc");  // the old bytes stay where they were
  EXPECT_STREQ(second.data, "xyz");
}

TEST(UrlArena, ClearAndCopyString) {
  Arena arena(64);
  Buffer first = EmptyBufferOf(arena);
  Buffer second = EmptyBufferOf(arena);
  arena.CopyString("abc", &first);
  arena.CopyString("defg", &second);
  // The latest allocation goes back to the arena.
  arena.Clear(&second);
  EXPECT_EQ(second.data, arena.empty_string());
  EXPECT_EQ(second.capacity, 1u);
  EXPECT_EQ(second.size, 0u);
  // An older one only becomes an empty text.
  char* first_data = first.data;
  arena.Clear(&first);
  EXPECT_EQ(first.data, first_data);
  EXPECT_EQ(first.capacity, 4u);
  EXPECT_STREQ(first.data, "");

  arena.CopyString("hello", &first);
  const size_t size = first.size;
  // Own text: nothing changes, even for a shorter view.
  arena.CopyString(absl::string_view(first.data, 2), &first);
  EXPECT_EQ(first.size, size);
  EXPECT_STREQ(first.data, "hello");
  // A tail of its own text is copied down correctly.
  arena.CopyString(absl::string_view(first.data + 2, 3), &first);
  EXPECT_STREQ(first.data, "llo");
  EXPECT_EQ(first.size, 3u);
  arena.CopyString("", &first);
  EXPECT_EQ(first.size, 0u);
  EXPECT_STREQ(first.data, "");
}

TEST(UrlArena, BeyondTheFirstBlock) {
  Arena arena(16);
  Buffer buffer = EmptyBufferOf(arena);
  const std::string text(1000, 'q');
  arena.CopyString(text, &buffer);
  EXPECT_EQ(std::string(buffer.data, buffer.size), text);
  EXPECT_EQ(buffer.data[1000], '\0');
}

}  // namespace
}  // namespace webutil_url
