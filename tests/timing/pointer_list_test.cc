/*
 * Checks a linked list of pointers in which the pointer to the first node is the list itself: a
 * push puts an item in front, a reversal makes new nodes, and a drop frees the node but not the
 * item. The replaced non-throwing operator new lets one test make an allocation fail through a
 * shared counter, which must go back to -1 afterwards. The tests free their nodes themselves,
 * since ListInit only forgets them.
 */
#include "timing/pointer_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "support/error_report.h"
#include "support/scoped_console.h"
#include "textio/console.h"
#include "textio/io_state.h"
#include "textio/text_write.h"

// Counts down the non-throwing allocations of this test binary; at 0 the
// next one fails (returns null). Negative: never fail. Shared with the frame
// table tests.
int nothrowAllocationsBeforeFailure = -1;

// Replaces the non-throwing operator new for the whole binary. With the counter at 2, two
// allocations go ahead and the third returns null. A bad_alloc from the ordinary operator new is
// turned into null, since an exception may not leave a noexcept function.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (nothrowAllocationsBeforeFailure == 0) return nullptr;
  if (nothrowAllocationsBeforeFailure > 0) --nothrowAllocationsBeforeFailure;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

// Takes the list by value, so the walk moves a copy and the caller's list stays at its first node.
std::vector<int*> Walk(PointerList<int> list) {
  std::vector<int*> items;
  for (; !ListIsEmpty(list); list = list->next) items.push_back(list->item);
  return items;
}

void FreeNodes(PointerList<int>& list) {
  while (!ListIsEmpty(list)) ListDropFirst(list);
}

TEST(PointerListTest, PushGivesNewestFirstAndReverseRestoresOrder) {
  int p = 1, q = 2, r = 3;
  PointerList<int> list;
  ListInit(list);
  EXPECT_TRUE(ListIsEmpty(list));
  ListPush(&p, list);
  ListPush(&q, list);
  ListPush(&r, list);
  EXPECT_FALSE(ListIsEmpty(list));
  EXPECT_EQ(ListFirst(list), &r);
  EXPECT_EQ(Walk(list), (std::vector<int*>{&r, &q, &p}));
  ListReverse(list);
  EXPECT_EQ(ListFirst(list), &p);
  EXPECT_EQ(Walk(list), (std::vector<int*>{&p, &q, &r}));
  ListDropFirst(list);
  EXPECT_EQ(Walk(list), (std::vector<int*>{&q, &r}));
  FreeNodes(list);
}

TEST(PointerListTest, ReverseOfShortLists) {
  ScopedConsole console("");
  PointerList<int> list;
  ListInit(list);
  ListReverse(list);
  EXPECT_TRUE(ListIsEmpty(list));

  int only = 7;
  ListPush(&only, list);
  // Kept for its address alone, which is compared after the reversal but not followed.
  PointerList<int> oldNode = list;
  ListReverse(list);
  EXPECT_EQ(Walk(list), std::vector<int*>{&only});
  // The old node still existed when the new one was made.
  EXPECT_NE(list, oldNode);
  EXPECT_EQ(console.Screen(), "");
  FreeNodes(list);
}

TEST(PointerListTest, EmptyListOperations) {
  ScopedConsole console("");
  PointerList<int> list;
  ListInit(list);
  ListDropFirst(list);
  EXPECT_TRUE(ListIsEmpty(list));
  EXPECT_EQ(console.Screen(), "");

  // Null here means an empty list and comes with a message; a stored null item, tested below,
  // gives null without one.
  EXPECT_EQ(ListFirst(list), nullptr);
  // No line end: the next output continues the same screen line.
  WriteText(ConsoleOut, "suite");
  FinishWrite(ConsoleOut);
  EXPECT_EQ(console.Screen(), "pas de premier element dans une list vide" "suite");
  EXPECT_EQ(pendingIoError, 0u);
}

TEST(PointerListTest, NullItemIsAnItem) {
  ScopedConsole console("");
  PointerList<int> list;
  ListInit(list);
  ListPush(static_cast<int*>(nullptr), list);
  EXPECT_FALSE(ListIsEmpty(list));
  EXPECT_EQ(ListFirst(list), nullptr);
  EXPECT_EQ(console.Screen(), "");
  FreeNodes(list);
}

TEST(PointerListTest, InitForgetsNodesWithoutFreeing) {
  int p = 1, q = 2;
  PointerList<int> list;
  ListInit(list);
  ListPush(&p, list);
  ListPush(&q, list);
  PointerList<int> kept = list;
  ListInit(list);
  EXPECT_TRUE(ListIsEmpty(list));
  // Still alive: reading them is no use after free.
  EXPECT_EQ(Walk(kept), (std::vector<int*>{&q, &p}));
  FreeNodes(kept);
}

TEST(PointerListTest, MemoryExhaustedStopsWith203) {
  ScopedConsole console("");
  int p = 1;
  PointerList<int> list;
  ListInit(list);
  ListPush(&p, list);
  nothrowAllocationsBeforeFailure = 0;
  int code = -1;
  try {
    ListPush(&p, list);
  } catch (const ProgramStop& stop) {
    code = stop.exitCode;
  }
  // Set back before the checks, or later non-throwing allocations would fail too.
  nothrowAllocationsBeforeFailure = -1;
  EXPECT_EQ(code, 203);
  // The failed push left the list as it was.
  EXPECT_EQ(Walk(list), std::vector<int*>{&p});
  FreeNodes(list);
}

}  // namespace
