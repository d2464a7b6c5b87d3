// The forms of the replaceable allocation functions that follow from a
// test program's own `operator new(std::size_t)`: the array and nothrow
// news go through it, and every delete frees with free(), as that new
// allocates with malloc(). Every form is replaced, so that no block
// crosses between this pair and a sanitizer's own. Included once per
// program, in the file that defines its operator new, after it.
#ifndef TESTS_NEW_FORMS_H
#define TESTS_NEW_FORMS_H

#include <cstdlib>
#include <new>

void *operator new[](std::size_t size) { return ::operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return ::operator new(size, std::nothrow); }
// The replacement pair frees what it allocated with malloc, which GCC cannot
// see across the two functions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
