#pragma once
// An allocator whose blocks start on a cache-line boundary. The kernel copies
// a file into a destination that sits a few bytes past a page boundary several
// times slower than into an aligned one, and the heap gives large blocks just
// such an address; tables that files are read into use this instead.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// While one of these lives on a thread, a table of plain bytes that grows
// there keeps what its new elements' storage already holds instead of
// zeroing it: a loader that has just read the file into that storage sets it.
class KeepStoredBytes {
 public:
  KeepStoredBytes() { ++depth(); }
  ~KeepStoredBytes() { --depth(); }
  KeepStoredBytes(const KeepStoredBytes&) = delete;
  KeepStoredBytes& operator=(const KeepStoredBytes&) = delete;
  static bool active() { return depth() > 0; }

 private:
  static int& depth() {
    static thread_local int d = 0;
    return d;
  }
};

template <typename T, std::size_t Alignment = 64>
class AlignedAllocator {
  static_assert(Alignment >= alignof(T) && (Alignment & (Alignment - 1)) == 0, "a power of two, at least T's own");

 public:
  using value_type = T;
  static constexpr std::size_t alignment = Alignment;

  template <typename U>
  struct rebind {
    using other = AlignedAllocator<U, Alignment>;
  };

  AlignedAllocator() noexcept = default;
  template <typename U>
  AlignedAllocator(const AlignedAllocator<U, Alignment>&) noexcept {}  // NOLINT: converting, as allocators are

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(Alignment)));
  }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(Alignment)); }

  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0 && std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>) {
      if (KeepStoredBytes::active()) return;
    }
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const AlignedAllocator<U, Alignment>&) const noexcept {
    return true;
  }
  template <typename U>
  bool operator!=(const AlignedAllocator<U, Alignment>&) const noexcept {
    return false;
  }
};
