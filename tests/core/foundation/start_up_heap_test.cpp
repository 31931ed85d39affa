#include "core/foundation/start_up_heap.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>

#include <cstdlib>

namespace {

// Blocks of a megabyte: mapped apart under glibc's usual thresholds, from the heap while the
// start's reserve holds.
bool megabyteIsMappedApart()
{
    const auto mapped = mallinfo2().hblks;
    void *block = std::malloc(std::size_t(1) << 20);
    const bool apart = mallinfo2().hblks > mapped;
    std::free(block);
    return apart;
}

} // namespace

TEST(StartUpHeapTest, TheReserveServesLargeBlocksUntilReleased)
{
    ASSERT_TRUE(StartUpHeap::reserve());
    EXPECT_TRUE(StartUpHeap::reserve()) << "a second call keeps the first reserve";
    // A kernel before 5.14 cannot fault a range in at once; the reserve still serves.
    (void)StartUpHeap::prefault();
    EXPECT_FALSE(megabyteIsMappedApart());

    StartUpHeap::release();
    EXPECT_TRUE(megabyteIsMappedApart()) << "after the first screen large blocks are mapped apart again";
    EXPECT_FALSE(StartUpHeap::prefault()) << "nothing is reserved any more";
    StartUpHeap::release(); // a second release does nothing
}

#endif
