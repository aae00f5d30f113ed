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

constexpr size_t kNotFound = size_t(-1);

// The first place from `from` on where `needle` occurs in `hay`, or
// kNotFound. A pass reads every text of the history and most of them are no
// match, so the scan compares 16 positions at a time against the needle's
// first and last byte and checks the rest only where both agree.
size_t findBytes(const char* hay, size_t hayLength, size_t from, const char* needle, size_t needleLength) {
  if (from > hayLength || needleLength > hayLength - from) return kNotFound;
  if (needleLength == 1) {
    const void* at = std::memchr(hay + from, needle[0], hayLength - from);
    return at ? size_t(static_cast<const char*>(at) - hay) : kNotFound;
  }
  const size_t last = needleLength - 1;
  const size_t positions = hayLength - last;  // start positions to try
  size_t i = from;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i final = _mm_set1_epi8(needle[last]);
  for (; i + 16 <= positions; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + last));
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
    while (mask != 0) {
      const unsigned bit = unsigned(__builtin_ctz(mask));
      if (std::memcmp(hay + i + bit + 1, needle + 1, last - 1) == 0) return i + bit;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < positions; ++i) {
    if (hay[i] == needle[0] && hay[i + last] == needle[last] && std::memcmp(hay + i + 1, needle + 1, last - 1) == 0) {
      return i;
    }
  }
  return kNotFound;
}

// What a direct search of a text's characters found.
enum class Direct { found, absent, undecided };

// Characters outside ASCII whose lower-case form holds an ASCII letter, U+0130
// and U+212A: where one of them starts at `at` (of a UTF-8 text ending at
// `end`), only the lower-cased text tells whether an ASCII query matches.
bool lowersToAscii(const unsigned char* at, const unsigned char* end) {
  if (at[0] == 0xC4) return end - at >= 2 && at[1] == 0xB0;
  if (at[0] == 0xE2) return end - at >= 3 && at[1] == 0x84 && at[2] == 0xAA;
  return false;
}

// The bytes of a UTF-8 text that hold its first kSearchTextLength characters
// (UTF-16 units, as QString counts them; a pair that would be cut is left
// out).
qsizetype searchWindow(QUtf8StringView text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  if (n <= kSearchTextLength) return n;  // never more characters than bytes
  qsizetype i = 0;
#if defined(__SSE2__)
  while (i + 16 <= kSearchTextLength &&
         _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))) == 0) {
    i += 16;
  }
#endif
  while (i < kSearchTextLength && in[i] < 0x80) ++i;
  if (i == kSearchTextLength) return i;  // plain ASCII up to there
  qsizetype units = i;
  while (i < n) {
    const unsigned char c = in[i];
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const int width = length == 4 ? 2 : 1;
    if (units + width > kSearchTextLength) break;
    units += width;
    i += length;
  }
  return std::min(i, n);
}

// An ASCII query matched against the bytes of a UTF-8 text as they are, each
// letter in either case: for a text without the two characters that
// lower-case into ASCII that is exactly a match in its lower-case form,
// without making that form (a byte of another character never equals an
// ASCII one). A text is read only as far as the first match.
class AsciiQuery {
 public:
  explicit AsciiQuery(const QString& query) {
    for (const QChar c : query) {
      const char16_t u = c.unicode();
      chars_.push_back(static_cast<unsigned char>(u));
      folds_.push_back(u >= 'a' && u <= 'z' ? 0x20 : 0);
    }
  }

  size_t size() const { return chars_.size(); }

  // Whether the query matches the bytes at `at`, all of which lie in the text.
  bool matchesAt(const unsigned char* at) const {
    const size_t m = chars_.size();
    if (m < 8) {
      for (size_t k = 0; k < m; ++k) {
        if ((at[k] | folds_[k]) != chars_[k]) return false;
      }
      return true;
    }
    // Eight bytes at a time, the last eight overlapping the step before.
    for (size_t k = 0;; k += 8) {
      if (k + 8 > m) k = m - 8;
      if ((word(at + k) | word(folds_.data() + k)) != word(chars_.data() + k)) return false;
      if (k + 8 == m) return true;
    }
  }

  // Searches the first `n` bytes of `hay` from `from` on; `at` is set to the
  // first match found. The bytes before `from` must hold neither of the two
  // characters that lower-case into ASCII (an earlier search read them);
  // `end` is the end of the whole text, for a character that goes on past
  // `n`.
  Direct findIn(const unsigned char* hay, size_t n, size_t from, size_t& at, const unsigned char* end) const {
    const size_t m = chars_.size();
    const size_t last = m - 1;
    const size_t positions = n >= m ? n - last : 0;  // start positions to try
    size_t i = from;
#if QV_SEARCH_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
      const Direct wide = findAvx2(hay, positions, i, end);
      if (wide != Direct::absent) {
        at = i;
        return wide;
      }
    }
#endif
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(char(chars_[0]));
    const __m128i firstFold = _mm_set1_epi8(char(folds_[0]));
    const __m128i final = _mm_set1_epi8(char(chars_[last]));
    const __m128i finalFold = _mm_set1_epi8(char(folds_[last]));
    for (; i + 16 <= positions; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
      if (_mm_movemask_epi8(a) != 0) {
        for (size_t k = i; k < i + 16; ++k) {
          if (lowersToAscii(hay + k, end)) return Direct::undecided;
        }
      }
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + last));
      unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstFold), first),
                                                               _mm_cmpeq_epi8(_mm_or_si128(b, finalFold), final))));
      while (mask != 0) {
        const unsigned lane = unsigned(__builtin_ctz(mask));
        if (matchesAt(hay + i + lane)) {
          at = i + lane;
          return Direct::found;
        }
        mask &= mask - 1;
      }
    }
#endif
    for (; i < n; ++i) {
      if (hay[i] >= 0x80 && lowersToAscii(hay + i, end)) return Direct::undecided;
      if (i < positions && matchesAt(hay + i)) {
        at = i;
        return Direct::found;
      }
    }
    return Direct::absent;
  }

 private:
#if QV_SEARCH_AVX2
  // The same scan 32 bytes at a time, from position `i` on as long as 32
  // start positions are left; `i` ends where it stopped, at the match when
  // one is found. Absent here means: not found so far.
  __attribute__((target("avx2"))) Direct findAvx2(const unsigned char* hay, size_t positions, size_t& i,
                                                  const unsigned char* end) const {
    const size_t last = chars_.size() - 1;
    const __m256i first = _mm256_set1_epi8(char(chars_[0]));
    const __m256i firstFold = _mm256_set1_epi8(char(folds_[0]));
    const __m256i final = _mm256_set1_epi8(char(chars_[last]));
    const __m256i finalFold = _mm256_set1_epi8(char(folds_[last]));
    for (; i + 32 <= positions; i += 32) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i));
      if (_mm256_movemask_epi8(a) != 0) {
        for (size_t k = i; k < i + 32; ++k) {
          if (lowersToAscii(hay + k, end)) return Direct::undecided;
        }
      }
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + last));
      unsigned mask =
          unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, firstFold), first),
                                                         _mm256_cmpeq_epi8(_mm256_or_si256(b, finalFold), final))));
      while (mask != 0) {
        const unsigned lane = unsigned(__builtin_ctz(mask));
        if (matchesAt(hay + i + lane)) {
          i += lane;
          return Direct::found;
        }
        mask &= mask - 1;
      }
    }
    // The last start positions in one more step that ends with them, the
    // lanes already tried masked off.
    if (i < positions && positions >= 32) {
      const size_t j = positions - 32;
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + j));
      if (_mm256_movemask_epi8(a) != 0) {
        for (size_t k = i; k < positions; ++k) {
          if (lowersToAscii(hay + k, end)) return Direct::undecided;
        }
      }
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + j + last));
      unsigned mask =
          unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, firstFold), first),
                                                         _mm256_cmpeq_epi8(_mm256_or_si256(b, finalFold), final))));
      mask &= ~0u << (i - j);
      while (mask != 0) {
        const unsigned lane = unsigned(__builtin_ctz(mask));
        if (matchesAt(hay + j + lane)) {
          i = j + lane;
          return Direct::found;
        }
        mask &= mask - 1;
      }
      i = positions;
    }
    return Direct::absent;
  }
#endif

  static uint64_t word(const unsigned char* at) {
    uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
  }

  std::vector<unsigned char> chars_;
  std::vector<unsigned char> folds_;
};

bool isSearchedAsText(const ClipboardEntry& entry) {
  return !entry.hasImageFile() && entry.files().isEmpty() && entry.hasText();
}

}  // namespace

// Where a search found one kept entry: the UTF-8 it read (the entry's own
// text, or its lower-case search text; both owned by the entry and never
// changed while it lives), its length and the first match in it, in bytes of
// that text. Texts searched are far below 2^31 bytes.
struct SearchHit {
  const void* text = nullptr;
  uint32_t length = 0;
  uint32_t at : 31 = 0;
  uint32_t direct : 1 = 0;  // the entry's own text
};

struct SearchHits {
  std::vector<SearchHit> list;
};

namespace {

// The UTF-8 of a text entry an ASCII query reads directly.
QUtf8StringView directText(const ClipboardEntry& entry) { return entry.textUtf8(); }

// Finds one lower-case query in many entries. An ASCII query looks at a
// text entry's own characters; everything else is matched against the
// entry's lower-case search text, as UTF-8.
class QueryMatcher {
 public:
  explicit QueryMatcher(const QString& query) : query_(query.toUtf8()) {
    const bool ascii = std::all_of(query.begin(), query.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && !query.isEmpty()) ascii_.emplace(query);
  }

  // Searches the entry's whole text; `hit` tells where the query was found.
  bool find(const ClipboardEntry& entry, SearchHit& hit) const {
    if (ascii_ && !entry.hasSearchText() && isSearchedAsText(entry)) {
      // kSearchTextLength UTF-16 units never take more than three bytes each.
      const QUtf8StringView text = directText(entry);
      hit = {text.data(), uint32_t(std::min(text.size(), 3 * kSearchTextLength)), 0, 1};
      const Direct direct = findDirect(hit, 0);
      if (direct != Direct::undecided) return direct == Direct::found;
    }
    return findInSearchText(entry, hit);
  }

  // Searches the entry again for a query that holds, `offset` bytes in, the
  // one `hit` tells about: an occurrence of this query at p holds one of that
  // query at p + offset, so the first can be no earlier than hit.at - offset.
  bool findAgain(const ClipboardEntry& entry, SearchHit& hit, size_t offset) const {
    const size_t from = hit.at > offset ? hit.at - offset : 0;
    if (!hit.direct) return findUtf8(hit, from);
    if (ascii_) {
      // A longer query typed on is most often found where the last one was.
      const auto* text = static_cast<const unsigned char*>(hit.text);
      if (from + ascii_->size() <= std::min<size_t>(hit.length, kSearchTextLength) && ascii_->matchesAt(text + from)) {
        hit.at = uint32_t(from);
        return true;
      }
      // The bytes before hit.at were read by the earlier search.
      const Direct direct = findDirect(hit, from);
      if (direct != Direct::undecided) return direct == Direct::found;
    }
    return findInSearchText(entry, hit);
  }

 private:
  // A text entry's first kSearchTextLength UTF-16 units are searched. Their
  // first kSearchTextLength bytes are searched in any case (a unit takes at
  // least a byte); the bytes past them, counted out from the UTF-8, only
  // when no match was found there.
  Direct findDirect(SearchHit& hit, size_t from) const {
    const auto* text = static_cast<const unsigned char*>(hit.text);
    const size_t length = hit.length;
    const unsigned char* end = text + length;
    const size_t sure = std::min(length, size_t(kSearchTextLength));
    size_t at = 0;
    Direct direct = ascii_->findIn(text, sure, from, at, end);
    if (direct == Direct::absent && length > sure) {
      const auto* chars = static_cast<const char*>(hit.text);
      const size_t window = size_t(searchWindow(QUtf8StringView(chars, qsizetype(length))));
      // A match that ends past `sure` starts up to the query's length before it.
      const size_t overlap = ascii_->size() - 1;
      const size_t resume = std::max(from, sure > overlap ? sure - overlap : 0);
      if (window > sure) direct = ascii_->findIn(text, window, resume, at, end);
    }
    hit.at = uint32_t(at);
    return direct;
  }

  bool findInSearchText(const ClipboardEntry& entry, SearchHit& hit) const {
    const QByteArray& text = entry.searchText();
    hit = {text.constData(), uint32_t(text.size()), 0, 0};
    return findUtf8(hit, 0);
  }

  bool findUtf8(SearchHit& hit, size_t from) const {
    const size_t at =
        findBytes(static_cast<const char*>(hit.text), hit.length, from, query_.constData(), size_t(query_.size()));
    hit.at = uint32_t(at);
    return at != kNotFound;
  }

  QByteArray query_;
  std::optional<AsciiQuery> ascii_;
};

}  // namespace

QString searchTextOf(const ClipboardEntry& entry) {
  if (!entry.files().isEmpty()) return fileNames(entry).join(u'\n').toLower();
  if (entry.hasImageFile()) return QString();
  if (isTextEntry(entry)) return entry.text()->left(kSearchTextLength).toLower();
  return QString();
}

namespace {

// The UTF-8 of the lower-case form of a text's first kSearchTextLength
// characters. Plain ASCII, the common case, takes one pass, and without
// capitals it is the text's own bytes.
QByteArray lowerUtf8(QUtf8StringView text) {
  const char* in = text.data();
  const qsizetype n = std::min(text.size(), kSearchTextLength);
  qsizetype i = 0;
  bool capitals = false;
#if defined(__SSE2__)
  // 16 bytes at a time while they are ASCII.
  const __m128i beforeA = _mm_set1_epi8('A' - 1);
  const __m128i afterZ = _mm_set1_epi8('Z' + 1);
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    if (_mm_movemask_epi8(a) != 0) break;
    capitals |= _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(a, beforeA), _mm_cmpgt_epi8(afterZ, a))) != 0;
  }
#endif
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= 0x80) break;
    capitals |= c >= 'A' && c <= 'Z';
  }
  if (i < n) {
    // Other characters: lowered by Qt, from enough bytes for the characters
    // searched (three bytes at most for each).
    qsizetype end = std::min(text.size(), kSearchTextLength * 3 + 3);
    while (end < text.size() && (static_cast<unsigned char>(in[end]) & 0xC0) == 0x80) --end;
    return decodeEntryUtf8(QByteArrayView(in, end)).left(kSearchTextLength).toLower().toUtf8();
  }
  if (!capitals) return QByteArray::fromRawData(in, n);
  QByteArray bytes(in, n);
  for (char& c : bytes) {
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
  }
  return bytes;
}

}  // namespace

const QByteArray& ClipboardEntry::searchText() const {
  if (!d_->searchText) {
    d_->searchText = new QByteArray(isTextEntry(*this) ? lowerUtf8(textUtf8()) : searchTextOf(*this).toUtf8());
  }
  return *d_->searchText;
}

namespace {

QString searchQueryOf(const FilterState& filter) { return filter.searchString.trimmed().toLower(); }

// The filters but the search.
bool passesChoices(const ClipboardEntry& entry, const FilterState& filter) {
  if (filter.filterFavorites && !entry.isFavorite()) return false;
  if (filter.filterAppName && *filter.filterAppName != entry.appName()) return false;
  if (filter.filterTypeIndex && *filter.filterTypeIndex != static_cast<int>(entry.type())) return false;
  return true;
}

bool sameChoices(const FilterState& a, const FilterState& b) {
  return a.filterFavorites == b.filterFavorites && a.filterAppName == b.filterAppName &&
         a.filterTypeIndex == b.filterTypeIndex;
}

// How far ahead of the entry being searched its neighbours are fetched: the
// first touch of an entry just loaded waits on memory, and fetching many at
// once overlaps their waits. An entry's block is fetched first, its text
// once the block is at hand: the first 256 bytes, where most texts end and
// most searches stop at their first match. They are fetched whatever the
// text's length (a count that changes from entry to entry costs a guess
// each); past a short text lie the blocks decoded after it, and a fetch
// never faults.
constexpr qsizetype kEntriesAhead = 32;
constexpr qsizetype kTextsAhead = 16;
constexpr qsizetype kTextBytesAhead = 256;

// The entries of `history` a pass looks at: all of them, or those an earlier
// pass over the same list kept.
class Candidates {
 public:
  Candidates(const QList<ClipboardEntry>& history, const FilteredEntries* among)
      : entries_(history.constData()), among_(among), size_(among ? among->size() : history.size()) {}

  qsizetype size() const { return size_; }
  qsizetype placeOf(qsizetype j) const { return among_ ? among_->placeOf(j) : j; }
  const ClipboardEntry& operator[](qsizetype j) const { return entries_[placeOf(j)]; }

 private:
  const ClipboardEntry* entries_;
  const FilteredEntries* among_;
  qsizetype size_;
};

bool fewEntriesFor(const FilterState& filter, qsizetype historySize) {
  return !filter.filterFavorites && !filter.isNarrowing() && historySize < 2;
}

// One pass over the candidates: the kept ones by their place in `history`,
// found in the order of the history.
FilteredHistory filterAmong(const QList<ClipboardEntry>& history, const FilteredEntries* among,
                            const FilterState& filter) {
  const Candidates candidates(history, among);
  const QString query = searchQueryOf(filter);
  const QueryMatcher matcher(query);
  std::vector<std::uint32_t> places;
  places.reserve(size_t(candidates.size()));
  std::shared_ptr<SearchHits> hits = query.isEmpty() ? nullptr : std::make_shared<SearchHits>();
  if (hits) hits->list.reserve(size_t(candidates.size()));
  for (qsizetype j = 0; j < candidates.size(); ++j) {
    // The fetches are written out in the loop: GCC takes a function that
    // only fetches ahead for one without effects, and drops its calls.
    if (j + kEntriesAhead < candidates.size()) __builtin_prefetch(candidates[j + kEntriesAhead].block());
    if (j + kTextsAhead < candidates.size()) {
      const auto text = reinterpret_cast<std::uintptr_t>(candidates[j + kTextsAhead].textUtf8().data());
      for (qsizetype at = 0; at < kTextBytesAhead; at += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(text + at));
    }
    const ClipboardEntry& entry = candidates[j];
    if (!passesChoices(entry, filter)) continue;
    if (hits) {
      SearchHit hit;
      if (!matcher.find(entry, hit)) continue;
      hits->list.push_back(hit);
    }
    places.push_back(std::uint32_t(candidates.placeOf(j)));
  }
  FilteredHistory result;
  result.filter = filter;
  result.fewEntries = fewEntriesFor(filter, history.size());
  result.entries = FilteredEntries(history, std::move(places));
  result.hits = std::move(hits);
  return result;
}

}  // namespace

FilteredHistory filterHistory(const QList<ClipboardEntry>& history, const FilterState& filter) {
  if (!filter.isActive()) {
    FilteredHistory result;
    result.filter = filter;
    result.fewEntries = fewEntriesFor(filter, history.size());
    result.entries = history;
    return result;
  }
  return filterAmong(history, nullptr, filter);
}

bool narrowsFilter(const FilterState& next, const FilterState& previous) {
  if (previous.filterFavorites && !next.filterFavorites) return false;
  if (previous.filterAppName && next.filterAppName != previous.filterAppName) return false;
  if (previous.filterTypeIndex && next.filterTypeIndex != previous.filterTypeIndex) return false;
  // Compared as the UTF-8 the matcher looks for, so that a query cut inside
  // a surrogate pair does not count as part of the longer one.
  const QByteArray before = searchQueryOf(previous).toUtf8();
  return searchQueryOf(next).toUtf8().contains(before);
}

FilteredHistory refilterHistory(const FilteredHistory& previous, const QList<ClipboardEntry>& history,
                                const FilterState& filter) {
  // The previous pass's places and hits belong to the list it was made
  // from; any other list is filtered whole. A list is never changed in place
  // and `previous` keeps its own alive, so the same data means the same list.
  const QList<ClipboardEntry>& madeFrom = previous.entries.history();
  const bool sameHistory = history.constData() == madeFrom.constData() && history.size() == madeFrom.size();
  if (!sameHistory || !filter.isActive() || !narrowsFilter(filter, previous.filter)) {
    return filterHistory(history, filter);
  }
  const QString query = searchQueryOf(filter);
  if (!previous.hits || query.isEmpty()) {
    return filterAmong(history, previous.entries.keepsAll() ? nullptr : &previous.entries, filter);
  }
  // The last search found each entry somewhere: this one starts there. Only
  // the texts are read, at those places; an entry's block is read only for
  // a change of the other filters or a text the direct search cannot decide.
  const QueryMatcher matcher(query);
  const size_t offset = size_t(query.toUtf8().indexOf(searchQueryOf(previous.filter).toUtf8()));
  const bool choicesKept = sameChoices(filter, previous.filter);
  const std::vector<SearchHit>& before = previous.hits->list;
  const Candidates candidates(history, &previous.entries);
  std::vector<std::uint32_t> places;
  places.reserve(before.size());
  auto hits = std::make_shared<SearchHits>();
  hits->list.reserve(before.size());
  for (size_t j = 0; j < before.size(); ++j) {
    if (j + kTextsAhead < before.size()) {
      const SearchHit& ahead = before[j + kTextsAhead];
      __builtin_prefetch(static_cast<const char*>(ahead.text) + ahead.at);
    }
    const ClipboardEntry& entry = candidates[qsizetype(j)];
    if (!choicesKept && !passesChoices(entry, filter)) continue;
    SearchHit hit = before[j];
    if (!matcher.findAgain(entry, hit, offset)) continue;
    hits->list.push_back(hit);
    places.push_back(std::uint32_t(candidates.placeOf(qsizetype(j))));
  }
  FilteredHistory result;
  result.filter = filter;
  result.fewEntries = fewEntriesFor(filter, history.size());
  result.entries = FilteredEntries(history, std::move(places));
  result.hits = std::move(hits);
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
