#include "wordferry/device/base/intrusive_list.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace wordferry {
namespace device {
namespace {

using ::testing::ElementsAre;

struct Item {
  Item(std::string name, std::vector<std::string>* deleted)
      : name(std::move(name)), deleted(deleted) {}
  ~Item() { deleted->push_back(name); }

  IntrusiveListLink link;
  std::string name;
  std::vector<std::string>* deleted;
};

// Records the hooks it sees.
class RecordingList : public IntrusiveList<std::unique_ptr<Item>> {
 public:
  ~RecordingList() override { clear(); }
  std::vector<std::string> added;

 protected:
  void OnAdd(Item* item) override { added.push_back(item->name); }
};

std::vector<std::string> Names(const IntrusiveListBase<Item, 0>& list) {
  std::vector<std::string> names;
  for (Item* item = list.front(); item != nullptr; item = list.next(item)) {
    names.push_back(item->name);
  }
  return names;
}

TEST(IntrusiveListTest, OwningListPushTakeAndClear) {
  std::vector<std::string> deleted;
  {
    RecordingList list;
    EXPECT_TRUE(list.empty());
    for (const char* name : {"a", "b", "c", "d"}) {
      list.push_back(std::make_unique<Item>(name, &deleted));
    }
    EXPECT_THAT(list.added, ElementsAre("a", "b", "c", "d"));
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list.back()->name, "d");

    // Taking from the middle, the front and the back hands ownership out.
    std::unique_ptr<Item> b = list.take(list.next(list.front()));
    EXPECT_EQ(b->link.prev, nullptr);
    EXPECT_EQ(b->link.next, nullptr);
    std::unique_ptr<Item> a = list.take(list.front());
    EXPECT_THAT(Names(list), ElementsAre("c", "d"));
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(list.size(), 2);
    // A taken element can be pushed again.
    list.push_back(std::move(b));
    EXPECT_THAT(Names(list), ElementsAre("c", "d", "b"));

    list.clear();
    EXPECT_THAT(deleted, ElementsAre("c", "d", "b"));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.front(), nullptr);
    EXPECT_EQ(list.back(), nullptr);
    list.push_back(std::move(a));
    list.push_back(std::make_unique<Item>("e", &deleted));
  }
  // Destroying the list deletes what it still holds, first to last.
  EXPECT_THAT(deleted, ElementsAre("c", "d", "b", "a", "e"));
}

TEST(IntrusiveListTest, NonOwningListOnlyUnlinks) {
  std::vector<std::string> deleted;
  Item x("x", &deleted), y("y", &deleted);
  {
    IntrusiveList<Item> list;
    list.push_back(&x);
    list.push_back(&y);
    EXPECT_THAT(Names(list), ElementsAre("x", "y"));
    EXPECT_EQ(list.take(&y), &y);
    EXPECT_THAT(Names(list), ElementsAre("x"));
  }
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(x.link.next, nullptr);
  EXPECT_EQ(x.link.prev, nullptr);
}

}  // namespace
}  // namespace device
}  // namespace wordferry
