// Linked into the tests that ask for far more memory than any machine has
// (INT32_MAX nodes, about 96 GiB): such a request fails here at once with
// std::bad_alloc. Without the cap the outcome depends on the allocator: glibc
// refuses, Wine may reserve it, and the sanitizers' allocators either abort
// or hand out the memory and the zero-filling then takes the machine down.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t AllocationCap = std::size_t(1) << 34;  // 16 GiB

void* Allocate(std::size_t size) {
  if (size > AllocationCap) throw std::bad_alloc();
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
