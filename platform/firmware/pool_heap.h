// The heap inside firmware: malloc and its relatives on the boot services' pool. Every block is
// 16-aligned (or more, on request) and carries its pool address and size in the 16 bytes before it.
#pragma once

#include <cstddef>

// A block of `size` bytes aligned to `alignment` (a power of two), or nullptr. Free releases it.
void* AllocateAlignedBlock(size_t size, size_t alignment);

// Frees the large blocks that the heap keeps for reuse back to the pool.
void ReleaseKeptHeapBlocks();
