// A hand-off block list as a platform's early phase leaves it: the first record with the boot
// mode, then a capsule block for each buffer given (the buffers stay the caller's), then the end.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Install the result as the configuration table kHobListGuid; it must outlive the test's use.
std::vector<uint64_t> HandOffList(uint32_t boot_mode,
                                  const std::vector<std::span<const uint8_t>>& capsules);
