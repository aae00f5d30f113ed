#include "history/history_filter.h"

#include "history/entry_utilities.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define QV_SEARCH_AVX2 1
#endif

namespace quorvane {

namespace {

// Whether `needle` (at least 2 bytes) occurs in `hay`. A pass reads every
// text of the history and most of them are no match, so the scan compares 16
// positions at a time against the needle's first and last byte and checks
// the rest only where both agree.
bool containsBytes(const char* hay, size_t hayLength, const char* needle, size_t needleLength) {
  if (needleLength > hayLength) return false;
  const size_t last = needleLength - 1;
  const size_t positions = hayLength - last;  // start positions to try
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i final = _mm_set1_epi8(needle[last]);
  for (; i + 16 <= positions; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + last));
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
    while (mask != 0) {
      const unsigned bit = unsigned(__builtin_ctz(mask));
      if (std::memcmp(hay + i + bit + 1, needle + 1, last - 1) == 0) return true;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < positions; ++i) {
    if (hay[i] == needle[0] && hay[i + last] == needle[last] && std::memcmp(hay + i + 1, needle + 1, last - 1) == 0) {
      return true;
    }
  }
  return false;
}

// What a direct search of a text's characters found.
enum class Direct { found, absent, undecided };

// Characters outside ASCII whose lower-case form holds an ASCII letter: where
// one occurs, only the lower-cased text tells whether an ASCII query matches.
bool lowersToAscii(char16_t c) { return c == u'\u0130' || c == u'\u212A'; }

// An ASCII query matched against the characters of a text as they are, each
// letter in either case: for a text whose characters are ASCII (or any other
// characters but the two that lower-case into ASCII) that is exactly a match
// in its lower-case form, without making that form. A text is read only as
// far as the first match.
class AsciiQuery {
 public:
  explicit AsciiQuery(const QString& query) {
    for (const QChar c : query) {
      const char16_t u = c.unicode();
      chars_.push_back(u);
      folds_.push_back(u >= 'a' && u <= 'z' ? 0x20 : 0);
    }
  }

  Direct findIn(QStringView text) const {
    const char16_t* hay = text.utf16();
    const size_t n = size_t(text.size());
    const size_t m = chars_.size();
    const size_t last = m - 1;
    const size_t positions = n >= m ? n - last : 0;  // start positions to try
    size_t i = 0;
#if QV_SEARCH_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
      const Direct wide = findAvx2(hay, positions, last, i);
      if (wide != Direct::absent) return wide;
    }
#endif
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(chars_[0]));
    const __m128i firstFold = _mm_set1_epi16(short(folds_[0]));
    const __m128i final = _mm_set1_epi16(short(chars_[last]));
    const __m128i finalFold = _mm_set1_epi16(short(folds_[last]));
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= positions; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero)) != 0xFFFF) {
        for (size_t k = i; k < i + 8; ++k) {
          if (lowersToAscii(hay[k])) return Direct::undecided;
        }
      }
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + last));
      unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(_mm_or_si128(a, firstFold), first),
                                                               _mm_cmpeq_epi16(_mm_or_si128(b, finalFold), final))));
      while (mask != 0) {
        const unsigned lane = unsigned(__builtin_ctz(mask)) / 2;
        if (matchesAt(hay + i + lane)) return Direct::found;
        mask &= ~(3u << (lane * 2));
      }
    }
#endif
    for (; i < n; ++i) {
      if (lowersToAscii(hay[i])) return Direct::undecided;
      if (i < positions && matchesAt(hay + i)) return Direct::found;
    }
    return Direct::absent;
  }

 private:
#if QV_SEARCH_AVX2
  // The same scan sixteen characters at a time, from position `i` on as long
  // as sixteen start positions are left; `i` ends where it stopped. Absent
  // here means: not found so far.
  __attribute__((target("avx2"))) Direct findAvx2(const char16_t* hay, size_t positions, size_t last, size_t& i) const {
    const __m256i first = _mm256_set1_epi16(short(chars_[0]));
    const __m256i firstFold = _mm256_set1_epi16(short(folds_[0]));
    const __m256i final = _mm256_set1_epi16(short(chars_[last]));
    const __m256i finalFold = _mm256_set1_epi16(short(folds_[last]));
    const __m256i high = _mm256_set1_epi16(short(0xFF80));
    for (; i + 16 <= positions; i += 16) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i));
      if (!_mm256_testz_si256(a, high)) {
        for (size_t k = i; k < i + 16; ++k) {
          if (lowersToAscii(hay[k])) return Direct::undecided;
        }
      }
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + last));
      unsigned mask =
          unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi16(_mm256_or_si256(a, firstFold), first),
                                                         _mm256_cmpeq_epi16(_mm256_or_si256(b, finalFold), final))));
      while (mask != 0) {
        const unsigned lane = unsigned(__builtin_ctz(mask)) / 2;
        if (matchesAt(hay + i + lane)) return Direct::found;
        mask &= ~(3u << (lane * 2));
      }
    }
    return Direct::absent;
  }
#endif

  bool matchesAt(const char16_t* at) const {
    for (size_t k = 0; k < chars_.size(); ++k) {
      if ((at[k] | folds_[k]) != chars_[k]) return false;
    }
    return true;
  }

  std::vector<char16_t> chars_;
  std::vector<char16_t> folds_;
};

// Finds one lower-case query in many entries. An ASCII query looks at a
// text entry's own characters; everything else is matched against the
// entry's lower-case search text, as UTF-8.
class QueryMatcher {
 public:
  explicit QueryMatcher(const QString& query) : query_(query.toUtf8()) {
    const bool ascii = std::all_of(query.begin(), query.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && !query.isEmpty()) ascii_.emplace(query);
  }

  bool foundIn(const ClipboardEntry& entry) const {
    if (ascii_ && !entry.hasSearchText() && isTextEntry(entry)) {
      const Direct direct = ascii_->findIn(QStringView(*entry.text()).left(kSearchTextLength));
      if (direct != Direct::undecided) return direct == Direct::found;
    }
    return foundIn(entry.searchText());
  }

 private:
  bool foundIn(const QByteArray& text) const {
    if (query_.size() == 1) {
      return std::memchr(text.constData(), query_[0], size_t(text.size())) != nullptr;
    }
    return containsBytes(text.constData(), size_t(text.size()), query_.constData(), size_t(query_.size()));
  }

  QByteArray query_;
  std::optional<AsciiQuery> ascii_;
};

}  // namespace

QString searchTextOf(const ClipboardEntry& entry) {
  if (!entry.files().isEmpty()) return fileNames(entry).join(u'\n').toLower();
  if (entry.imageFile()) return QString();
  if (isTextEntry(entry)) return QStringView(*entry.text()).left(kSearchTextLength).toString().toLower();
  return QString();
}

namespace {

// The UTF-8 of a text's lower-case form; plain ASCII, the common case, takes
// one pass.
QByteArray lowerUtf8(QStringView text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  const char16_t* in = text.utf16();
  char* out = bytes.data();
  const qsizetype n = text.size();
  qsizetype i = 0;
#if defined(__SSE2__)
  // 16 characters at a time: all ASCII, narrowed to bytes, A-Z lowered.
  const __m128i high = _mm_set1_epi16(short(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  const __m128i beforeA = _mm_set1_epi8('A' - 1);
  const __m128i afterZ = _mm_set1_epi8('Z' + 1);
  const __m128i caseBit = _mm_set1_epi8(0x20);
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    const __m128i wide = _mm_or_si128(_mm_and_si128(a, high), _mm_and_si128(b, high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, zero)) != 0xFFFF) break;
    const __m128i narrow = _mm_packus_epi16(a, b);
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(narrow, beforeA), _mm_cmpgt_epi8(afterZ, narrow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(narrow, _mm_and_si128(upper, caseBit)));
  }
#endif
  for (; i < n; ++i) {
    const char16_t u = in[i];
    if (u >= 0x80) return text.toString().toLower().toUtf8();
    out[i] = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
  }
  return bytes;
}

}  // namespace

const QByteArray& ClipboardEntry::searchText() const {
  if (!d_->searchText) {
    d_->searchText =
        isTextEntry(*this) ? lowerUtf8(QStringView(*text()).left(kSearchTextLength)) : searchTextOf(*this).toUtf8();
  }
  return *d_->searchText;
}

FilteredHistory filterHistory(const QList<ClipboardEntry>& history, const FilterState& filter) {
  FilteredHistory result;
  result.filter = filter;
  result.fewEntries = !filter.filterFavorites && !filter.isNarrowing() && history.size() < 2;
  if (!filter.isActive()) {
    result.entries = history;
    return result;
  }
  const QString query = filter.searchString.trimmed().toLower();
  const QueryMatcher matcher(query);
  for (const auto& entry : history) {
    if (filter.filterFavorites && !entry.isFavorite()) continue;
    if (filter.filterAppName && *filter.filterAppName != entry.appName()) continue;
    if (filter.filterTypeIndex && *filter.filterTypeIndex != static_cast<int>(entry.type())) continue;
    if (!query.isEmpty() && !matcher.foundIn(entry)) continue;
    result.entries.append(entry);
  }
  return result;
}

bool narrowsFilter(const FilterState& next, const FilterState& previous) {
  if (previous.filterFavorites && !next.filterFavorites) return false;
  if (previous.filterAppName && next.filterAppName != previous.filterAppName) return false;
  if (previous.filterTypeIndex && next.filterTypeIndex != previous.filterTypeIndex) return false;
  // Compared as the UTF-8 the matcher looks for, so that a query cut inside
  // a surrogate pair does not count as part of the longer one.
  const QByteArray before = previous.searchString.trimmed().toLower().toUtf8();
  return next.searchString.trimmed().toLower().toUtf8().contains(before);
}

FilteredHistory refilterHistory(const FilteredHistory& previous, const QList<ClipboardEntry>& history,
                                const FilterState& filter) {
  if (!filter.isActive() || !narrowsFilter(filter, previous.filter)) return filterHistory(history, filter);
  FilteredHistory result = filterHistory(previous.entries, filter);
  result.fewEntries = !filter.filterFavorites && !filter.isNarrowing() && history.size() < 2;
  return result;
}

QStringList sourceAppNames(const QList<ClipboardEntry>& history) {
  QSet<QString> seen;
  QStringList names;
  for (const auto& entry : history) {
    if (!seen.contains(entry.appName())) {
      seen.insert(entry.appName());
      names.append(entry.appName());
    }
  }
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    if (a.isEmpty() != b.isEmpty()) return b.isEmpty();
    return a.toLower() < b.toLower();
  });
  return names;
}

}  // namespace quorvane
