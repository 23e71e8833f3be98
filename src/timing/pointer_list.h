#ifndef VORNA_TIMING_POINTER_LIST_H_
#define VORNA_TIMING_POINTER_LIST_H_

// A singly linked list of item references. The nodes belong to the list
// (ListPush creates them, ListDropFirst destroys them); the items belong to
// the caller and are never created, copied or freed here. A reference to any
// node is the list of that node and all nodes after it.

#include <new>

#include "textio/io_state.h"
#include "textio/program_stop.h"

template <typename Item>
struct ListNode {
  Item* item;
  ListNode* next;  // the rest of the list; null in the last node
};

template <typename Item>
using PointerList = ListNode<Item>*;

// Shows "pas de premier element dans une list vide" on ConsoleOut without a
// line end (at once), then applies CheckIo. Shared by every ListFirst.
void ShowEmptyListMessage();

// Sets the list to empty. Nodes still on it are not freed.
template <typename Item>
void ListInit(PointerList<Item>& list) {
  list = nullptr;
}

template <typename Item>
bool ListIsEmpty(PointerList<Item> list) {
  return list == nullptr;
}

// Note the order: the item first, the list second. Memory exhausted is the
// stop with error 203.
template <typename Item>
void ListPush(Item* item, PointerList<Item>& list) {
  PointerList<Item> node = new (std::nothrow) ListNode<Item>{item, list};
  if (node == nullptr) ErrorStop(kErrorOutOfMemory);
  list = node;
}

// The item of the first node. On an empty list it shows
// "pas de premier element dans une list vide" without a line end, applies
// CheckIo and returns null.
template <typename Item>
Item* ListFirst(PointerList<Item> list) {
  if (ListIsEmpty(list)) {
    ShowEmptyListMessage();
    return nullptr;
  }
  return list->item;
}

// Drops and destroys the first node (not its item); nothing on an empty list.
template <typename Item>
void ListDropFirst(PointerList<Item>& list) {
  if (ListIsEmpty(list)) return;
  PointerList<Item> first = list;
  list = first->next;
  delete first;
}

// Reverses the order of the items, rebuilding the list node by node: each
// new node is made before its old one is destroyed, so at most one node more
// than the list's length exists at any moment.
template <typename Item>
void ListReverse(PointerList<Item>& list) {
  PointerList<Item> reversed;
  ListInit(reversed);
  while (!ListIsEmpty(list)) {
    ActOnBreak();
    ListPush(ListFirst(list), reversed);
    ListDropFirst(list);
  }
  list = reversed;
}

#endif  // VORNA_TIMING_POINTER_LIST_H_
