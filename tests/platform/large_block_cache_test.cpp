// The heap's cache of large blocks over the fake firmware's pool: a freed large block comes back
// for the next request of its size class without a pool call, the kept bytes stay bounded, and
// nothing kept outlives a trim.
#include "platform/large_block_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fake/firmware_test.h"

namespace {

class LargeBlockCache : public FirmwareTest {
 protected:
  CLargeBlockCache cache_{nullptr};
  void SetUp() override {
    FirmwareTest::SetUp();
    cache_.SetBootServices(BootServices());
    CheckLeaksAtEnd();
  }
  void TearDown() override {
    cache_.Trim();
    FirmwareTest::TearDown();
  }
};

TEST_F(LargeBlockCache, SizeClassesWasteAtMostAnEighth) {
  struct CASE {
    size_t bytes;
    size_t class_size;
  };
  const CASE cases[] = {{100, 100},
                        {CLargeBlockCache::kLargeBlockBytes, CLargeBlockCache::kLargeBlockBytes},
                        {65537, 65536 + 8192},
                        {777 * 72 * 4, 229376},
                        {1 << 20, 1 << 20},
                        {SIZE_MAX, 0}};
  for (const CASE& c : cases)
    EXPECT_EQ(CLargeBlockCache::ClassSize(c.bytes), c.class_size) << c.bytes;
}

TEST_F(LargeBlockCache, AFreedLargeBlockIsReusedWithoutThePool) {
  const size_t bytes = CLargeBlockCache::ClassSize(200 * 200 * 4);
  void* first = cache_.Allocate(bytes);
  ASSERT_NE(first, nullptr);
  cache_.Release(first, bytes);
  EXPECT_EQ(cache_.KeptBytes(), bytes);
  const uint64_t pool_calls = firmware().pool().AllocationCount();
  void* again = cache_.Allocate(bytes);
  EXPECT_EQ(again, first);
  EXPECT_EQ(firmware().pool().AllocationCount(), pool_calls);
  // Another class comes from the pool.
  void* other = cache_.Allocate(CLargeBlockCache::ClassSize(bytes + bytes / 2));
  EXPECT_NE(other, nullptr);
  EXPECT_EQ(firmware().pool().AllocationCount(), pool_calls + 1);
  cache_.Release(again, bytes);
  cache_.Release(other, CLargeBlockCache::ClassSize(bytes + bytes / 2));
  cache_.Trim();
  EXPECT_EQ(cache_.KeptBytes(), 0u);
  ExpectNothingLeaked();
}

TEST_F(LargeBlockCache, KeepsNoSmallBlocksAndNoMoreThanItsLimit) {
  void* small = cache_.Allocate(4096);
  ASSERT_NE(small, nullptr);
  cache_.Release(small, 4096);
  EXPECT_EQ(cache_.KeptBytes(), 0u);
  constexpr size_t kBlock = 1 << 20;
  std::vector<void*> blocks;
  for (size_t i = 0; i < CLargeBlockCache::kKeptBytesLimit / kBlock + 2; ++i) {
    blocks.push_back(cache_.Allocate(kBlock));
    ASSERT_NE(blocks.back(), nullptr);
  }
  for (void* block : blocks) cache_.Release(block, kBlock);
  EXPECT_EQ(cache_.KeptBytes(), CLargeBlockCache::kKeptBytesLimit);
  EXPECT_EQ(firmware().pool().LiveBlocks().size(), CLargeBlockCache::kKeptBytesLimit / kBlock);
}

TEST_F(LargeBlockCache, APoolThatFailsGetsTheKeptBlocksBackFirst) {
  constexpr size_t kBlock = 1 << 18;
  void* kept = cache_.Allocate(kBlock);
  ASSERT_NE(kept, nullptr);
  cache_.Release(kept, kBlock);
  firmware().pool().FailNthAllocation(1);
  void* retried = cache_.Allocate(kBlock * 2);
  EXPECT_NE(retried, nullptr) << "retried after freeing the kept block";
  EXPECT_EQ(cache_.KeptBytes(), 0u);
  firmware().pool().FailNthAllocation(1);
  EXPECT_EQ(cache_.Allocate(kBlock * 2), nullptr);
  cache_.Release(retried, kBlock * 2);
}

}  // namespace
