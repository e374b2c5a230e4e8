// The stage-marks protocol: a board that times its screens on a test machine records moments of
// the product's work with it, against its own clock. A board that times nothing does not install
// it, and the product then marks nothing. This is our declaration of a board protocol that the
// standard does not define.
#pragma once

#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kStageMarksProtocolGuid = {
    0x5D1C8A37, 0x42E6, 0x4B0F, {0x9A, 0x61, 0x3E, 0x7B, 0xC2, 0x05, 0xD9, 0x84}};

// The moments the product marks. A mark's value says more where it is named.
enum STAGE_MARK : uint32_t {
  kStageKeyDispatched = 1,  // a key's actions ran
  kStageRendered = 2,       // the views were laid out and drawn into their layers
  kStageComposed = 3,       // the dirty area was composed; value: its pixels
  kStagePainted = 4,        // the dirty area reached the screen; value: 1 when it was all of it
};

struct STAGE_MARKS_PROTOCOL;

using STAGE_MARKS_MARK = void(EFIAPI*)(STAGE_MARKS_PROTOCOL* self, uint32_t stage, uint32_t value);

struct STAGE_MARKS_PROTOCOL {
  STAGE_MARKS_MARK mark;
};
static_assert(sizeof(STAGE_MARKS_PROTOCOL) == 8);
