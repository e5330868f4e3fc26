#include "wordferry/device/base/intrusive_list.h"

#include <cstddef>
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

// An element whose link sits after other members, as in commands.
struct Node {
  explicit Node(int id) : id(id) {}
  int id;
  IntrusiveListLink link;
};
using NodeList = IntrusiveList<Node, offsetof(Node, link)>;

std::vector<int> Ids(const NodeList& list) {
  std::vector<int> ids;
  for (Node* node : list) ids.push_back(node->id);
  return ids;
}

TEST(IntrusiveListTest, InsertEraseMergeAndIterate) {
  Node n0(0), n1(1), n2(2), n3(3), n4(4);
  NodeList list;
  list.insert(nullptr, &n2);  // a null position appends
  list.insert(&n2, &n1);
  list.push_front(&n0);
  list.insert(nullptr, &n3);
  EXPECT_THAT(Ids(list), ElementsAre(0, 1, 2, 3));
  EXPECT_EQ(list.previous(&n1), &n0);
  std::vector<int> reversed;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    reversed.push_back((*it)->id);
  }
  EXPECT_THAT(reversed, ElementsAre(3, 2, 1, 0));

  EXPECT_EQ(list.erase(&n1), &n2);
  EXPECT_EQ(list.erase(&n3), nullptr);
  list.pop_front();
  EXPECT_THAT(Ids(list), ElementsAre(2));
  EXPECT_EQ(list.size(), 1);
  EXPECT_EQ(n0.link.next, nullptr);

  NodeList other;
  other.push_back(&n3);
  other.push_back(&n4);
  list.merge_from(&other);
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(other.front(), nullptr);
  EXPECT_THAT(Ids(list), ElementsAre(2, 3, 4));
  EXPECT_EQ(list.size(), 3);
  // Merging into an empty list takes the other list whole.
  other.merge_from(&list);
  EXPECT_THAT(Ids(other), ElementsAre(2, 3, 4));
  EXPECT_EQ(other.back(), &n4);
  other.push_back(&n0);
  EXPECT_THAT(Ids(other), ElementsAre(2, 3, 4, 0));
}

TEST(IntrusiveListTest, OwningEraseAndPopFrontDelete) {
  std::vector<std::string> deleted;
  IntrusiveList<std::unique_ptr<Item>> list;
  list.push_back(std::make_unique<Item>("b", &deleted));
  list.push_front(std::make_unique<Item>("a", &deleted));
  list.insert(list.back(), std::make_unique<Item>("m", &deleted));
  EXPECT_THAT(Names(list), ElementsAre("a", "m", "b"));
  list.pop_front();
  EXPECT_EQ(list.erase(list.front())->name, "b");
  EXPECT_THAT(deleted, ElementsAre("a", "m"));
}

// Elements that begin with their link use the at-start position.
TEST(IntrusiveListTest, LinkAtStartPosition) {
  std::vector<std::string> deleted;
  Item a("a", &deleted), b("b", &deleted);
  IntrusiveList<Item, kIntrusiveListLinkAtStart> list;
  list.push_back(&b);
  list.push_front(&a);
  std::vector<std::string> names;
  for (Item* item : list) names.push_back(item->name);
  EXPECT_THAT(names, ElementsAre("a", "b"));
}

}  // namespace
}  // namespace device
}  // namespace wordferry
