#include "history/entry_utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane {

namespace {

// The first of the 64-byte steps from `at` that holds a byte with its high
// bit set (or the last whole step's end); with `to`, the ASCII steps passed
// are stored there too.
template <bool kCopy>
const char* pastAsciiSteps(const char* at, const char* const end, char* to) noexcept {
#if defined(__SSE2__)
  while (end - at >= 64) {
    const auto load = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at) + i); };
    const __m128i a = load(0), b = load(1), c = load(2), d = load(3);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
    if constexpr (kCopy) {
      auto* out = reinterpret_cast<__m128i*>(to);
      _mm_storeu_si128(out, a);
      _mm_storeu_si128(out + 1, b);
      _mm_storeu_si128(out + 2, c);
      _mm_storeu_si128(out + 3, d);
      to += 64;
    }
    at += 64;
  }
#else
  (void)end;
  (void)to;
#endif
  return at;
}

// The check from a character boundary on, after the 64-byte steps.
bool isValidFrom(const char* at, const char* const end) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080ULL;
  const auto word = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  while (end - at >= 32 && ((word(at) | word(at + 8) | word(at + 16) | word(at + 24)) & kHighBits) == 0) at += 32;
  while (end - at >= 8 && (word(at) & kHighBits) == 0) at += 8;
  while (at != end && static_cast<unsigned char>(*at) < 0x80) ++at;
  return at == end || QByteArrayView(at, end - at).isValidUtf8();
}

}  // namespace

bool isValidEntryUtf8(QByteArrayView utf8) noexcept {
  const char* const end = utf8.data() + utf8.size();
  return isValidFrom(pastAsciiSteps<false>(utf8.data(), end, nullptr), end);
}

bool copyEntryUtf8(char* to, const char* from, std::size_t n) noexcept {
  const char* const end = from + n;
  const char* const rest = pastAsciiSteps<true>(from, end, to);
  const std::size_t copied = std::size_t(rest - from);
  if (copied == n) return true;
  // The rest is copied whole, then checked where it was read: those bytes
  // are in the cache now.
  std::memcpy(to + copied, rest, n - copied);
  return isValidFrom(rest, end);
}

}  // namespace quorvane
