#include "history/history_filter.h"

#include "history/entry_utilities.h"

#include <QSet>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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
    if (hay[i] == needle[0] && hay[i + last] == needle[last] &&
        std::memcmp(hay + i + 1, needle + 1, last - 1) == 0) {
      return true;
    }
  }
  return false;
}

// Finds one lower-case query in many texts, all as UTF-8.
class QueryMatcher {
public:
  explicit QueryMatcher(const QString& query) : query_(query.toUtf8()) {}

  bool foundIn(const QByteArray& text) const {
    if (query_.size() == 1) {
      return std::memchr(text.constData(), query_[0], size_t(text.size())) != nullptr;
    }
    return containsBytes(text.constData(), size_t(text.size()), query_.constData(), size_t(query_.size()));
  }

private:
  QByteArray query_;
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
    d_->searchText = isTextEntry(*this) ? lowerUtf8(QStringView(*text()).left(kSearchTextLength))
                                        : searchTextOf(*this).toUtf8();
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
    if (!query.isEmpty() && !matcher.foundIn(entry.searchText())) continue;
    result.entries.append(entry);
  }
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
