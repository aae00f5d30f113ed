#include "history/entry_regions.h"

#include "history/clipboard_entry.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

constexpr std::size_t kPage = 4096;

// A block carved and filled with a pattern of its own, so that a block that
// overlapped another, or was handed out twice, shows as a changed pattern.
struct Block {
  char* at = nullptr;
  std::size_t size = 0;
  unsigned char mark = 0;

  void fill() const { std::memset(at, mark, size); }
  bool intact() const {
    return std::all_of(at, at + size, [&](char c) { return static_cast<unsigned char>(c) == mark; });
  }
  std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(at); }
};

// Carves blocks of the given sizes on a thread of its own, which then ends,
// as a history load on the box reader's thread does.
std::vector<Block> carveOnAThread(const std::vector<std::size_t>& sizes, unsigned char firstMark = 1) {
  std::vector<Block> blocks;
  std::thread([&] {
    for (std::size_t size : sizes) {
      Block b{static_cast<char*>(EntryRegions::carve(size)), size,
              static_cast<unsigned char>(firstMark + blocks.size() % 251)};
      if (!b.at) return;
      b.fill();
      blocks.push_back(b);
    }
  }).join();
  EXPECT_EQ(blocks.size(), sizes.size()) << "a region could not be mapped";
  return blocks;
}

// Whether each page from `from` (page-aligned) to `to` is in memory.
std::vector<bool> residentPages(std::uintptr_t from, std::uintptr_t to) {
  std::vector<unsigned char> pages((to - from) / kPage);
  if (mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0) {
    ADD_FAILURE() << "mincore failed: " << std::strerror(errno);
    return {};
  }
  std::vector<bool> resident;
  for (unsigned char page : pages) resident.push_back(page & 1);
  return resident;
}

std::size_t residentCount(std::uintptr_t from, std::uintptr_t to) {
  const std::vector<bool> pages = residentPages(from, to);
  return std::size_t(std::count(pages.begin(), pages.end(), true));
}

std::uintptr_t regionOf(const Block& b) { return b.address() & ~std::uintptr_t(EntryRegions::kRegionBytes - 1); }
std::uintptr_t pageStart(std::uintptr_t at) { return at & ~std::uintptr_t(kPage - 1); }
std::uintptr_t pageEnd(std::uintptr_t at) { return pageStart(at + kPage - 1); }

// Blocks carved on several threads at once and let go of on others, in
// orders unlike the carving one: each keeps its bytes until it goes, no two
// overlap, and every region goes with its last block. Freed memory read or
// a region kept shows under the sanitizers of the test build.
TEST(EntryRegions, BlocksOutliveTheirNeighboursAndRegionsWhicheverThreadLetsGo) {
  const std::size_t regionsBefore = EntryRegions::mappedRegions();
  // Small, page-sized and large blocks, past the plain bytes and over
  // several huge regions.
  std::mt19937 random(17);
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 3000; ++i) {
    const int kind = int(random() % 100);
    const std::size_t size = kind < 2    ? EntryRegions::kLargestCarved
                             : kind < 10 ? 8 * (1 + random() % 8192)
                                         : 8 * (8 + random() % 64);
    sizes.push_back(size);
  }
  std::vector<std::vector<Block>> carved(3);
  {
    std::vector<std::thread> carvers;
    for (std::size_t t = 0; t < carved.size(); ++t)
      carvers.emplace_back([&, t] { carved[t] = carveOnAThread(sizes, static_cast<unsigned char>(1 + 80 * t)); });
    for (std::thread& carver : carvers) carver.join();
  }
  std::vector<Block> all;
  for (const auto& blocks : carved) all.insert(all.end(), blocks.begin(), blocks.end());
  std::sort(all.begin(), all.end(), [](const Block& a, const Block& b) { return a.at < b.at; });
  for (std::size_t i = 1; i < all.size(); ++i)
    ASSERT_LE(all[i - 1].address() + all[i - 1].size, all[i].address()) << "blocks overlap";
  for (const Block& b : all) ASSERT_EQ(b.address() % 8, 0u);
  EXPECT_GT(EntryRegions::mappedRegions(), regionsBefore + 3);

  // Four threads let go of their own quarter, each in an order of its own,
  // checking every block just before it goes.
  std::shuffle(all.begin(), all.end(), random);
  std::vector<std::thread> releasers;
  std::vector<int> damaged(4, 0);
  for (int t = 0; t < 4; ++t) {
    releasers.emplace_back([&, t] {
      std::vector<Block> mine;
      for (std::size_t i = std::size_t(t); i < all.size(); i += 4) mine.push_back(all[i]);
      if (t % 2) std::reverse(mine.begin(), mine.end());
      for (const Block& b : mine) {
        if (!b.intact()) ++damaged[std::size_t(t)];
        EntryRegions::release(b.at, b.size);
      }
    });
  }
  for (std::thread& releaser : releasers) releaser.join();
  EXPECT_EQ(damaged, std::vector<int>(4, 0));
  EXPECT_EQ(EntryRegions::mappedRegions(), regionsBefore) << "a region outlived its blocks";
}

// The room of blocks that went goes back to the system page by page, while
// the blocks beside it keep their bytes: a kept entry holds the pages it
// lies on, not its region, and a load's last region keeps no room past its
// last block. Seen through the pages the system keeps in memory.
TEST(EntryRegions, PagesNoBlockLiesOnGoBackToTheSystem) {
  const std::size_t regionsBefore = EntryRegions::mappedRegions();
  // Past the plain pages with small blocks, then large blocks filling a
  // region or two, then a few small ones to end.
  std::vector<std::size_t> sizes(EntryRegions::kPlainBytes / 1024 + 600, 1024);
  const std::size_t firstLarge = sizes.size();
  sizes.insert(sizes.end(), 12, 200 << 10);
  sizes.insert(sizes.end(), 40, 64);
  std::vector<Block> blocks = carveOnAThread(sizes);
  ASSERT_EQ(blocks.size(), sizes.size());

  // The last region holds nothing in memory past its last block's page.
  const Block& last = blocks.back();
  EXPECT_EQ(residentCount(pageEnd(last.address() + last.size), regionOf(last) + EntryRegions::kRegionBytes), 0u);

  // A large block that goes takes its own pages with it; those it shares
  // with its neighbours stay, and the neighbours keep their bytes.
  const Block& large = blocks[firstLarge + 5];
  EntryRegions::release(large.at, large.size);
  const std::uintptr_t inside = pageEnd(large.address()), insideEnd = pageStart(large.address() + large.size);
  EXPECT_EQ(residentCount(inside, insideEnd), 0u);
  EXPECT_TRUE(blocks[firstLarge + 4].intact());
  EXPECT_TRUE(blocks[firstLarge + 6].intact());
  EXPECT_EQ(residentCount(pageStart(blocks[firstLarge + 6].address()), pageEnd(blocks[firstLarge + 6].address() + 1)),
            1u);

  // Every block of the region that holds the last small ones goes but one:
  // the region keeps in memory its first page (where it starts) and the
  // kept block's.
  const std::uintptr_t region = regionOf(blocks[firstLarge - 1]);
  const auto inRegion = [&](const Block& b) { return regionOf(b) == region; };
  const auto keptAt = std::find_if(blocks.begin(), blocks.end(), inRegion) + 100;
  ASSERT_TRUE(inRegion(*keptAt));
  const Block kept = *keptAt;
  std::vector<bool> gone(blocks.size(), false);
  gone[firstLarge + 5] = true;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (!gone[i] && blocks[i].at != kept.at && inRegion(blocks[i])) {
      EntryRegions::release(blocks[i].at, blocks[i].size);
      gone[i] = true;
    }
  }
  EXPECT_TRUE(kept.intact());
  EXPECT_LE(residentCount(region, region + EntryRegions::kRegionBytes),
            1 + (pageEnd(kept.address() + kept.size) - pageStart(kept.address())) / kPage);

  // The rest go; every region with its last block.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (!gone[i]) EntryRegions::release(blocks[i].at, blocks[i].size);
  }
  EXPECT_EQ(EntryRegions::mappedRegions(), regionsBefore);
}

// A thread that lives on after a load (the engine's, opening a box after
// the start) gives its region's room past the last block back when the load
// says it is done, as a thread that ends does; the blocks keep their bytes,
// and its next blocks start a region of their own.
TEST(EntryRegions, AThreadThatLivesOnGivesItsRegionsRestBackWhenItsLoadIsDone) {
  const std::size_t regionsBefore = EntryRegions::mappedRegions();
  std::vector<Block> blocks;
  std::thread([&] {
    // Past the plain pages into a region of huge pages, which the system
    // backs whole once touched.
    std::size_t carved = 0;
    for (unsigned char mark = 1; carved < EntryRegions::kPlainBytes + (256 << 10); mark = mark % 250 + 1) {
      Block b{static_cast<char*>(EntryRegions::carve(4096)), 4096, mark};
      if (!b.at) return;
      b.fill();
      blocks.push_back(b);
      carved += b.size;
    }
    const Block& last = blocks.back();
    const std::uintptr_t rest = pageEnd(last.address() + last.size), end = regionOf(last) + EntryRegions::kRegionBytes;
    EntryRegions::finishFilling();
    EXPECT_EQ(residentCount(rest, end), 0u);
    Block next{static_cast<char*>(EntryRegions::carve(64)), 64, 251};
    ASSERT_NE(next.at, nullptr);
    next.fill();
    EXPECT_NE(regionOf(next), regionOf(last));
    blocks.push_back(next);
    // The thread lives on: only the blocks' going lets its regions go.
    for (const Block& b : blocks) {
      EXPECT_TRUE(b.intact());
      EntryRegions::release(b.at, b.size);
    }
    EXPECT_EQ(EntryRegions::mappedRegions(), regionsBefore + 1) << "the region being filled stays";
    EntryRegions::finishFilling();
    EXPECT_EQ(EntryRegions::mappedRegions(), regionsBefore);
  }).join();
  ASSERT_FALSE(blocks.empty()) << "a region could not be mapped";
}

// When the system gives no region, decoded entries have blocks of their own
// and behave as before.
TEST(EntryRegions, EntriesDecodeWithoutRegionsWhenNoneCanBeMapped) {
  const std::size_t regionsBefore = EntryRegions::mappedRegions();
  EntryRegions::failMappingForTesting(true);
  std::vector<ClipboardEntry> entries;
  std::thread([&] {
    for (int i = 0; i < 200; ++i) {
      const QByteArray text(i % 20 == 0 ? 100'000 : 50 + i, char('a' + i % 26));
      entries.push_back(ClipboardEntry::fromUtf8({.id = i + 1, .text = text, .appName = "App"}));
    }
  }).join();
  EntryRegions::failMappingForTesting(false);
  EXPECT_EQ(EntryRegions::mappedRegions(), regionsBefore);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(entries[size_t(i)].textUtf8().size(), i % 20 == 0 ? 100'000 : 50 + i);
    ASSERT_EQ(entries[size_t(i)].textUtf8().data()[0], char('a' + i % 26));
  }
  entries.clear();
  EXPECT_EQ(EntryRegions::mappedRegions(), regionsBefore);
}

}  // namespace
}  // namespace quorvane
