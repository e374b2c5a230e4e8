// The board's check of update capsules, on capsules signed by the build's capsule tool: only a
// capsule signed with the board's key, unchanged and made for this model passes.
#include "reference-board/drivers/flash/board_capsule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kModel = "ZX90M-KESTRL";

std::vector<uint8_t> ReadCapsule(const std::string& name) {
  std::ifstream file(std::string(FOYER_TEST_CAPSULES) + "/" + name + ".cap", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(BoardCapsule, OnlyAnUnchangedCapsuleSignedWithTheBoardsKeyPasses) {
  const std::vector<uint8_t> good = ReadCapsule("good");
  ASSERT_GT(good.size(), 4096u);
  EXPECT_EQ(CheckBoardCapsule(StatedCapsule(good.data()), kModel), CAPSULE_VERDICT::kAccepted);
  EXPECT_STREQ(CapsuleBlock(good).version_minor, "04");

  struct CASE {
    const char* what;
    std::vector<uint8_t> capsule;
    CAPSULE_VERDICT verdict;
  };
  std::vector<CASE> cases = {
      {"another key's signature", ReadCapsule("other_key"), CAPSULE_VERDICT::kBadSignature},
      {"another board's capsule", ReadCapsule("other_board"), CAPSULE_VERDICT::kOtherBoard},
  };
  // One byte changed anywhere the signature covers: in the block, and in the image.
  for (const size_t at : {kBoardBlockOffset + 17, good.size() - 1, size_t{5000}}) {
    std::vector<uint8_t> changed = good;
    changed[at] ^= 0x01;
    cases.push_back({"one byte changed", changed, CAPSULE_VERDICT::kBadSignature});
  }
  std::vector<uint8_t> signature_changed = good;
  signature_changed[kSignatureOffset + 100] ^= 0x80;
  cases.push_back({"a changed signature", signature_changed, CAPSULE_VERDICT::kBadSignature});
  for (const CASE& test : cases) {
    EXPECT_EQ(CheckBoardCapsule(test.capsule, kModel), test.verdict) << test.what;
  }
}

TEST(BoardCapsule, AHeaderThatIsNotOursIsNoCapsule) {
  std::vector<uint8_t> capsule = ReadCapsule("good");
  std::vector<uint8_t> short_one(capsule.begin(), capsule.begin() + kSignatureOffset);
  EXPECT_EQ(CheckBoardCapsule(short_one, kModel), CAPSULE_VERDICT::kNotACapsule);
  capsule[0] ^= 0xFF;  // the capsule GUID
  EXPECT_TRUE(StatedCapsule(capsule.data()).empty());
  EXPECT_EQ(CheckBoardCapsule(capsule, kModel), CAPSULE_VERDICT::kNotACapsule);
}

}  // namespace
