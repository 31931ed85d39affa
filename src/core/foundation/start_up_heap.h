#pragma once

#include <cstddef>

// The heap the first screen is built in, made ready while the program loads.
//
// Every page a start touches for the first time is a page fault, and on some virtual machines a
// fault costs as much as 20 microseconds: the first screen's heap and its window's pixels were a
// thousand of them, a fifth of the start. Reserving that memory in one piece and faulting it in
// with one call, on a thread of its own, costs a tenth of that. Later the heap works as glibc
// usually makes it work again, and hands back to the system what the start did not use.
//
// Does nothing where the C library or the kernel cannot do it (not glibc, a kernel before 5.14,
// the sanitizers' allocator).
namespace StartUpHeap {

// How much is reserved: the first screen's own heap and the pixels of a small window.
inline constexpr std::size_t kReservedBytes = std::size_t(4) << 20;

// Before anything else is allocated in bulk (the program's pre-initialiser): blocks up to twice
// the reserved size come from the heap, and the heap grows once by the reserved size. True when
// it did.
bool reserve();

// Faults the reserved pages in, in one call; meant for a thread beside the one that starts the
// application. True when the pages are in.
bool prefault();

// Once the first screen is painted: glibc's usual thresholds (large blocks mapped on their own,
// free memory at the top of the heap handed back), and the reserve's unused pages returned.
void release();

} // namespace StartUpHeap
