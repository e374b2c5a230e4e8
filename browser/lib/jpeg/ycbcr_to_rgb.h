// The colour conversion of the JPEG decoders: a level-shifted Y and centred Cb, Cr sample to a
// pixel 0x00RRGGBB, in 14-bit fixed point. A result that reads negative as a 16-bit value is 0,
// one above 255 is 255.
#pragma once

#include <cstdint>

uint32_t ClampSample(int32_t y, int32_t cb, int32_t cr);
