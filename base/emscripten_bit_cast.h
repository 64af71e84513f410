#pragma once
// Included ahead of every file of the WebAssembly build (CMakeLists.txt): the
// C++ library of Debian's emscripten (3.1.6) lacks std::bit_cast, which its
// compiler has as a builtin.
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
