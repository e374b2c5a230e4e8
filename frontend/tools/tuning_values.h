// Live readings beside the tuning controls of the setup pages: the memory controller's timing
// registers of each channel, the drive and termination settings behind its extra-data port, and
// the tuning rails' voltages. A question is known by its prompt token. Which registers exist
// depends on the board's platform type; a board of type 0 has none, and nothing is read then.
#pragma once

#include <cstdint>
#include <optional>

#include "uefi/base.h"

// One live register of the memory controller: value = (register >> shift) & mask.
struct DCT_REGISTER_ROW {
  uint16_t question;
  uint32_t reg;
  uint32_t mask;
  uint32_t shift;
};

// What a question's live text shows.
enum TuningValueKind : uint8_t {
  kTuningChannelA = 0,
  kTuningChannelB = 1,
  kTuningNoValue = 2,
  kTuningNoValueToo = 3,
  kTuningBlankNumber = 4,
  kTuningRailVoltage = 255,
};
// The flag HasLiveTuningValue gives a register question; a rail question gets kTuningRailVoltage.
inline constexpr uint8_t kTuningRegisterFlag = 1;

// Whether the question has a live value, and its kind in *flag. Finds again which memory channels
// hold modules.
bool HasLiveTuningValue(uint16_t question, uint8_t* flag);
// Frees *text and replaces it with the question's live text of that kind (empty when there is
// none). Fails only when no buffer could be had.
EFI_STATUS GetTuningValueText(uint16_t question, uint8_t kind, CHAR16** text);
// The timing register of the question on that channel (0 or 1); *found tells whether the
// question has such a register at all. 0 while the channel holds no module.
uint32_t GetLiveRegisterText(uint16_t question, uint8_t channel, bool* found);
// The extra register of the question on that channel, with its impedance written into `text`
// (kBoardTextCharacters). No value when the question has none, the channel holds no module or
// the controller did not answer in time.
std::optional<uint32_t> GetDctExtraRegisterText(uint16_t question, uint8_t channel, CHAR16* text);
