// The package list of the board's strings, as the build made it, embedded in the forms driver.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t gBoardStrings[];
extern const size_t gBoardStringsSize;
