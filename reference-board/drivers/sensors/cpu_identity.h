// The processor's identity as CPUID gives it: the signature and the brand string.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kCpuBrandCharacters = 48;

struct CPU_IDENTITY {
  uint32_t signature;                   // leaf 1 EAX
  char brand[kCpuBrandCharacters + 1];  // leading and trailing spaces cut; empty when absent
};

CPU_IDENTITY ReadCpuIdentity();
