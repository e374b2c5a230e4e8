// The reference board's setup forms: one form set of the platform-setup class whose tabs are
// QuickPicks, Main, Tuning, Advanced, Monitor, Boot, Tool and Exit, written with the IFR
// builder. The board's forms driver registers the package with its strings; the host tests parse
// the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "uefi/base.h"
#include "uefi/board_contract.h"

// The form set's class: the setup utility knows the board's pages by the GUID and this class.
inline constexpr uint16_t kBoardFormSetClass = 1;

// The forms package (its header and the opcodes).
std::vector<uint8_t> BuildBoardFormsPackage();
