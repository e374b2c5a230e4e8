// The HII package list that the board's forms driver registers: the forms package followed by
// the string packages of the board's strings. The strings come as the package list that the
// build made of them; their packages are taken over as they stand.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Empty when `strings` is not a package list that ends with the end package.
std::optional<std::vector<uint8_t>> BuildBoardPackageList(std::span<const uint8_t> strings);
