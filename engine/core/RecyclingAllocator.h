// An allocator for node containers (std::unordered_map, std::map, std::list) that keeps the
// nodes it gets back and hands them out again, so that a container whose size goes up and
// down around a steady level stops asking the heap once it has been that big. Single nodes
// only; arrays (a hash table's buckets) go straight to the heap. The kept nodes belong to the
// thread, one free list per node type, and are freed when the thread ends.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace mp {

template <class T>
class RecyclingAllocator {
 public:
  using value_type = T;

  RecyclingAllocator() = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n != 1) return std::allocator<T>().allocate(n);
    FreeList& list = Kept();
    if (Node* node = list.head) {
      list.head = node->next;
      return reinterpret_cast<T*>(node);
    }
    return static_cast<T*>(::operator new(sizeof(Slot)));
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if (n != 1) return std::allocator<T>().deallocate(p, n);
    FreeList& list = Kept();
    Node* node = reinterpret_cast<Node*>(p);
    node->next = list.head;
    list.head = node;
  }

  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept {
    return true;
  }

 private:
  struct Node {
    Node* next;
  };
  // Room for a T or a free-list link, whichever is bigger and stricter.
  union Slot {
    Node node;
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  static_assert(alignof(Slot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "plain operator new suffices");
  struct FreeList {
    Node* head = nullptr;
    ~FreeList() {
      while (Node* node = head) {
        head = node->next;
        ::operator delete(node);
      }
    }
  };
  static FreeList& Kept() {
    thread_local FreeList list;
    return list;
  }
};

}  // namespace mp
