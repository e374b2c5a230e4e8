// The out-of-line members of libc++'s reference counts, which shared_ptr and weak_ptr call and
// which normally live in the libc++ library that firmware does not link. There is one thread, so
// the counts change without atomics. libc++ keeps each count one below the number of owners.
#include <cstddef>
#include <memory>

namespace std {
inline namespace __1 {

namespace {
constexpr long kNoOwnersLeft = -1;
}  // namespace

__shared_count::~__shared_count() {}

__shared_weak_count::~__shared_weak_count() {}

void __shared_weak_count::__release_weak() noexcept {
  if (--__shared_weak_owners_ == kNoOwnersLeft) __on_zero_shared_weak();
}

__shared_weak_count* __shared_weak_count::lock() noexcept {
  if (__shared_owners_ == kNoOwnersLeft) return nullptr;
  ++__shared_owners_;
  return this;
}

const void* __shared_weak_count::__get_deleter(const type_info&) const noexcept { return nullptr; }

// The bucket count of an unordered container: the smallest prime not below `n`.
size_t __next_prime(size_t n) {
  auto is_prime = [](size_t candidate) {
    if (candidate < 2) return false;
    for (size_t divisor = 2; divisor <= candidate / divisor; ++divisor) {
      if (candidate % divisor == 0) return false;
    }
    return true;
  };
  while (!is_prime(n)) ++n;
  return n;
}

}  // namespace __1
}  // namespace std
