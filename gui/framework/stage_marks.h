// Marks moments of a key's answer and of a page's first frame on the board's stage-marks
// protocol, so that a test machine can time them against its own clock. Without the protocol a
// mark costs one test.
#pragma once

#include <cstdint>

#include "uefi/stage_marks.h"

void MarkStage(STAGE_MARK stage, uint32_t value = 0);
