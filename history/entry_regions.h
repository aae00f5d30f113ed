// The memory the blocks of decoded entries are carved from: regions of 2 MiB
// mapped from the system, each filled by one thread in the order it decodes
// (a history load lays its entries out together, in the order of the box).
//
// A thread's first blocks go in plain pages, so a small history takes only
// the pages it fills; once a thread has carved kPlainBytes, its next regions
// ask the system for huge pages, so that a long load of tens of megabytes
// costs a few dozen page faults instead of thousands. When a thread stops
// filling a region (it is full, the thread ends, or it says it is done),
// the pages past its last block go back to the system.
//
// A region lives as long as any block carved from it, but a page that no
// live block lies on any more goes back to the system at once, so one entry
// kept for good holds a page or two, not its region. Blocks are let go of on
// any thread, in any order.
#pragma once

#include <cstddef>

namespace quorvane {

class EntryRegions {
 public:
  static constexpr std::size_t kRegionBytes = std::size_t(2) << 20;
  // Larger blocks keep an allocation of their own: they would leave too much
  // of a region's end unused.
  static constexpr std::size_t kLargestCarved = std::size_t(256) << 10;
  // What a thread carves in plain pages before it asks for huge ones: each
  // plain page costs a fault of its own, and a history of this size or less
  // (about 2,000 short texts) never meets a huge page.
  static constexpr std::size_t kPlainBytes = std::size_t(512) << 10;

  // Room for `n` bytes, n a multiple of 8 and at most kLargestCarved, 8-byte
  // aligned, right after the block this thread carved last when it fits in
  // the same region. Null when no region can be mapped: the caller then
  // allocates the block itself.
  static void* carve(std::size_t n) noexcept;
  // Lets go of a block of `n` bytes that carve() returned, on any thread.
  // The block's bytes are not wiped here.
  static void release(void* block, std::size_t n) noexcept;
  // The calling thread stops filling its region, as when it ends: the pages
  // past its last block go back to the system. For a thread that lives on
  // after a load: its next blocks start a new region, in plain pages first.
  static void finishFilling() noexcept;

  // The regions mapped now, over every thread.
  static std::size_t mappedRegions() noexcept;
  // While set, no region can be mapped, as when the system refuses one.
  static void failMappingForTesting(bool fail) noexcept;
};

}  // namespace quorvane
