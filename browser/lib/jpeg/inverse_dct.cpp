#include "browser/lib/jpeg/inverse_dct.h"

#include <algorithm>

namespace {

constexpr int kFractionBits = 14;
// cos(k pi / 16) x 2^14 for k = 0 to 8.
constexpr int32_t kCosine[] = {16384, 16069, 15137, 13623, 11585, 9102, 6270, 3196, 0};
// C(0) = 1 / sqrt(2), in the same scale.
constexpr int32_t kDcWeight = 11585;

constexpr int32_t Cosine(int angle) {  // cos(angle pi / 16), angle >= 0
  angle %= 32;
  if (angle > 16) angle = 32 - angle;
  return angle <= 8 ? kCosine[angle] : -kCosine[16 - angle];
}

// weight[x][u] = C(u) cos((2x + 1) u pi / 16), scaled by 2^14. A plain array: the transform runs
// 16 times a block, and every checked access would cost more than the arithmetic.
struct WEIGHTS {
  int32_t weight[kJpegBlockSide][kJpegBlockSide];
};

constexpr WEIGHTS MakeWeights() {
  WEIGHTS weights = {};
  for (int x = 0; x < kJpegBlockSide; ++x) {
    for (int u = 0; u < kJpegBlockSide; ++u) {
      weights.weight[x][u] = u == 0 ? kDcWeight : Cosine((2 * x + 1) * u);
    }
  }
  return weights;
}

constexpr WEIGHTS kWeights = MakeWeights();

}  // namespace

void InverseDct8x8(int32_t* values, int stride) {
  int64_t input[kJpegBlockSide];
  for (int u = 0; u < kJpegBlockSide; ++u) input[u] = values[u * stride];
  for (int x = 0; x < kJpegBlockSide; ++x) {
    const int32_t* w = kWeights.weight[x];
    // Written out: a loop here would be the decoder's hottest branch.
    const int64_t sum = input[0] * w[0] + input[1] * w[1] + input[2] * w[2] + input[3] * w[3] +
                        input[4] * w[4] + input[5] * w[5] + input[6] * w[6] + input[7] * w[7];
    // The sum carries 14 fraction bits; one more shift is the pass's halving.
    values[x * stride] = static_cast<int32_t>(sum >> (kFractionBits + 1));
  }
}

void InverseDctBlock(int32_t (&block)[kJpegBlockSize]) {
  // A block of its DC coefficient alone, as most blocks of a flat picture are, transforms to one
  // value: both passes weigh it by C(0), with the same shifts.
  if (std::all_of(block + 1, block + kJpegBlockSize, [](int32_t value) { return value == 0; })) {
    const int64_t row = (int64_t{block[0]} * kDcWeight) >> (kFractionBits + 1);
    std::fill(block, block + kJpegBlockSize,
              static_cast<int32_t>((row * kDcWeight) >> (kFractionBits + 1)));
    return;
  }
  for (int row = 0; row < kJpegBlockSide; ++row) InverseDct8x8(&block[row * kJpegBlockSide], 1);
  for (int column = 0; column < kJpegBlockSide; ++column) {
    InverseDct8x8(&block[column], kJpegBlockSide);
  }
}
