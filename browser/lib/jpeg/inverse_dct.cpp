#include "browser/lib/jpeg/inverse_dct.h"

#include <array>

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

// weight[x][u] = C(u) cos((2x + 1) u pi / 16), scaled by 2^14.
constexpr std::array<std::array<int32_t, kJpegBlockSide>, kJpegBlockSide> MakeWeights() {
  std::array<std::array<int32_t, kJpegBlockSide>, kJpegBlockSide> weights = {};
  for (int x = 0; x < kJpegBlockSide; ++x) {
    for (int u = 0; u < kJpegBlockSide; ++u) {
      weights[x][u] = u == 0 ? kDcWeight : Cosine((2 * x + 1) * u);
    }
  }
  return weights;
}

constexpr auto kWeights = MakeWeights();

}  // namespace

void InverseDct8x8(int32_t* values, int stride) {
  int64_t input[kJpegBlockSide];
  for (int u = 0; u < kJpegBlockSide; ++u) input[u] = values[u * stride];
  for (int x = 0; x < kJpegBlockSide; ++x) {
    int64_t sum = 0;
    for (int u = 0; u < kJpegBlockSide; ++u) sum += input[u] * kWeights[x][u];
    // The sum carries 14 fraction bits; one more shift is the pass's halving.
    values[x * stride] = static_cast<int32_t>(sum >> (kFractionBits + 1));
  }
}

void InverseDctBlock(int32_t (&block)[kJpegBlockSize]) {
  for (int row = 0; row < kJpegBlockSide; ++row) InverseDct8x8(&block[row * kJpegBlockSide], 1);
  for (int column = 0; column < kJpegBlockSide; ++column) {
    InverseDct8x8(&block[column], kJpegBlockSide);
  }
}
