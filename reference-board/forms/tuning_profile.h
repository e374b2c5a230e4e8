// The board's overclocking profile: the tuning settings of "Setup" (clocks, ratios, rail
// voltages and memory timings) with a signature, a version and a checksum, so that a profile
// file from a USB drive is taken only when it is whole and was made by this board.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "reference-board/forms/board_variables.h"

// The profile of the tuning settings of `setup`.
std::vector<uint8_t> MakeTuningProfile(const BOARD_SETUP& setup);
// Copies the profile's tuning settings into `setup`; false, and `setup` untouched, when the
// profile is not one of this board's or is damaged.
bool ApplyTuningProfile(std::span<const uint8_t> profile, BOARD_SETUP* setup);
