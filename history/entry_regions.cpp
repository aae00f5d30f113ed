#include "history/entry_regions.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ENTRY_REGIONS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_ENTRY_REGIONS_ASAN 1
#endif
#ifdef QV_ENTRY_REGIONS_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace quorvane {

namespace {

constexpr std::size_t kPageBytes = 4096;
constexpr std::size_t kPages = EntryRegions::kRegionBytes / kPageBytes;

// The start of a region, on its first page. A page's holders are the live
// blocks that lie on it, in whole or in part, and the thread filling the
// region while the page is the one it fills next; the first page also holds
// this header. A page whose holders reach none goes back to the system: no
// block will be carved on it again.
struct Region {
  std::atomic<std::uint32_t> holders{1};  // its live blocks, and the thread filling it
  bool huge = false;                      // asked for huge pages
  std::atomic<bool> split{false};         // some of its pages were given back
  std::atomic<std::uint16_t> pageHolders[kPages] = {};

  char* base() { return reinterpret_cast<char*>(this); }
};
constexpr std::size_t kHeaderBytes = (sizeof(Region) + 63) & ~std::size_t(63);

std::size_t pageOf(std::size_t offset) { return offset / kPageBytes; }

std::atomic<std::size_t> mapped{0};
std::atomic<bool> failMapping{false};

// 2 MiB aligned, so that a block finds its region and the system can back
// the whole region with one huge page.
void* mapAligned() {
  constexpr std::size_t size = EntryRegions::kRegionBytes;
  void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  if (reinterpret_cast<std::uintptr_t>(at) % size == 0) return at;
  munmap(at, size);
  // Twice the size, and the unaligned ends given back.
  at = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(at);
  const std::uintptr_t aligned = (start + size - 1) & ~std::uintptr_t(size - 1);
  if (aligned > start) munmap(at, aligned - start);
  if (const std::uintptr_t end = start + 2 * size; end > aligned + size)
    munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  return reinterpret_cast<void*>(aligned);
}

Region* mapRegion(bool huge) {
  static const bool pagesFit = sysconf(_SC_PAGESIZE) == long(kPageBytes);
  if (!pagesFit || failMapping.load(std::memory_order_relaxed)) return nullptr;
  void* at = mapAligned();
  if (!at) return nullptr;
  // Plain pages are asked for explicitly too, where the system would give
  // huge ones unasked. Either request failing (no huge pages in this
  // system) leaves the region as it is: plain pages.
  madvise(at, EntryRegions::kRegionBytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#ifdef QV_ENTRY_REGIONS_ASAN
  // The blocks point at heap memory (file lists, search texts): the leak
  // checker must see those pointers.
  __lsan_register_root_region(at, EntryRegions::kRegionBytes);
#endif
  auto* region = new (at) Region;
  region->huge = huge;
  region->pageHolders[0].store(1, std::memory_order_relaxed);  // the header
  mapped.fetch_add(1, std::memory_order_relaxed);
  return region;
}

void unmap(Region* region) noexcept {
  region->~Region();
#ifdef QV_ENTRY_REGIONS_ASAN
  __lsan_unregister_root_region(region, EntryRegions::kRegionBytes);
  ASAN_UNPOISON_MEMORY_REGION(region, EntryRegions::kRegionBytes);
#endif
  munmap(region, EntryRegions::kRegionBytes);
  mapped.fetch_sub(1, std::memory_order_relaxed);
}

// Pages [from, to) of `region`, on which no block lies, go back to the system.
void giveBack(Region* region, std::size_t from, std::size_t to) noexcept {
  if (from >= to) return;
  // The system would otherwise fill the region's holes again when it
  // gathers its pages into a huge one in the background.
  if (region->huge && !region->split.exchange(true, std::memory_order_relaxed))
    madvise(region, EntryRegions::kRegionBytes, MADV_NOHUGEPAGE);
  madvise(region->base() + from * kPageBytes, (to - from) * kPageBytes, MADV_DONTNEED);
}

void drop(Region* region) noexcept {
  if (region->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) unmap(region);
}

// The region a thread fills, and where its next block goes.
struct Filling {
  Region* region = nullptr;
  std::size_t used = 0;    // the offset of the next block
  std::size_t carved = 0;  // every block's bytes this thread carved

  ~Filling() { retire(); }

  // Stops filling the region: its pages past the last block go back.
  void retire() noexcept {
    Region* r = std::exchange(region, nullptr);
    if (!r) return;
    if (used < EntryRegions::kRegionBytes) {
      const std::size_t next = pageOf(used);
      // Whether a block lies on the page of the next block: that page is
      // touched when the last block ends within it.
      const bool nextHeld = r->pageHolders[next].fetch_sub(1, std::memory_order_acq_rel) != 1;
      const std::size_t from = nextHeld ? next + 1 : next;
      // A plain region's pages past the next one were never touched; a huge
      // one's were backed with the rest.
      const std::size_t to = r->huge ? kPages : used % kPageBytes != 0 ? next + 1 : next;
      if (r->holders.load(std::memory_order_acquire) != 1) giveBack(r, from, to);
    }
    drop(r);
  }
};

Filling& filling() {
  thread_local Filling f;
  return f;
}

}  // namespace

void* EntryRegions::carve(std::size_t n) noexcept {
  Filling& f = filling();
  // The plain region is left at kPlainBytes: the rest of it was never touched.
  if (!f.region || kRegionBytes - f.used < n || (!f.region->huge && f.carved >= kPlainBytes)) {
    f.retire();
    Region* region = mapRegion(f.carved >= kPlainBytes);
    if (!region) return nullptr;
    f.region = region;
    f.used = kHeaderBytes;
    region->pageHolders[pageOf(f.used)].fetch_add(1, std::memory_order_relaxed);
  }
  Region* r = f.region;
  const std::size_t start = f.used, end = start + n;
  for (std::size_t page = pageOf(start); page <= pageOf(end - 1); ++page)
    r->pageHolders[page].fetch_add(1, std::memory_order_relaxed);
  r->holders.fetch_add(1, std::memory_order_relaxed);
  f.used = end;
  f.carved += n;
  if (pageOf(end) != pageOf(start)) {
    // The thread's hold moves on to the page it fills next; the page it
    // leaves keeps the new block's.
    if (end < kRegionBytes) r->pageHolders[pageOf(end)].fetch_add(1, std::memory_order_relaxed);
    r->pageHolders[pageOf(start)].fetch_sub(1, std::memory_order_relaxed);
  }
  return r->base() + start;
}

void EntryRegions::release(void* block, std::size_t n) noexcept {
  auto* r = reinterpret_cast<Region*>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(kRegionBytes - 1));
  // The last holder of the region: no page needs giving back on its own.
  if (r->holders.load(std::memory_order_acquire) == 1) {
    unmap(r);
    return;
  }
#ifdef QV_ENTRY_REGIONS_ASAN
  ASAN_POISON_MEMORY_REGION(block, n);
#endif
  const std::size_t start = std::size_t(static_cast<char*>(block) - r->base());
  // The pages only this block held: those inside it, and its first and last
  // when no other block lies there; together one run.
  std::size_t from = kPages, to = 0;
  for (std::size_t page = pageOf(start); page <= pageOf(start + n - 1); ++page) {
    if (r->pageHolders[page].fetch_sub(1, std::memory_order_acq_rel) == 1) {
      from = std::min(from, page);
      to = page + 1;
    }
  }
  giveBack(r, from, to);
  drop(r);
}

void EntryRegions::finishFilling() noexcept {
  Filling& f = filling();
  f.retire();
  // The thread's next load starts in plain pages again, as a new thread's.
  f.carved = 0;
}

std::size_t EntryRegions::mappedRegions() noexcept { return mapped.load(std::memory_order_relaxed); }

void EntryRegions::failMappingForTesting(bool fail) noexcept { failMapping.store(fail, std::memory_order_relaxed); }

}  // namespace quorvane
