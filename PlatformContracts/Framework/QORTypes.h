// Result codes and small scalar types shared by every contract header.
#pragma once

#include <cstdint>

/// Result of an operation that can fail; callers test the sign only.
using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

inline constexpr HRESULT S_OK = 0;
/// Success with a negative answer.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

constexpr bool SUCCEEDED(HRESULT rc) {
  return rc >= 0;
}
constexpr bool FAILED(HRESULT rc) {
  return rc < 0;
}

namespace QORCke {
/// Truth value answered by the knowledge services.
using Boolean = bool;
} // namespace QORCke

/// Export marker for the few symbols a shared library shows to the outside.
#if defined(__GNUC__)
#define QOR_EXPORT __attribute__((visibility("default")))
#else
#define QOR_EXPORT
#endif

/// Symbols of the platform library (built with hidden visibility by default).
#define QOR_PLATFORM_API QOR_EXPORT
