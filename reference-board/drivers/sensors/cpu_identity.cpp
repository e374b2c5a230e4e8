#include "reference-board/drivers/sensors/cpu_identity.h"

#include <cstring>
#include <initializer_list>

#include "platform/hardware.h"

namespace {

constexpr uint32_t kLeafSignature = 1;
constexpr uint32_t kLeafHighestExtended = 0x80000000;
constexpr uint32_t kLeafBrandFirst = 0x80000002;
constexpr uint32_t kLeafBrandLast = 0x80000004;

void Trim(char* text) {
  size_t start = 0;
  while (text[start] == ' ') ++start;
  size_t end = std::strlen(text);
  while (end > start && text[end - 1] == ' ') --end;
  std::memmove(text, text + start, end - start);
  text[end - start] = '\0';
}

}  // namespace

CPU_IDENTITY ReadCpuIdentity() {
  CPU_IDENTITY identity = {};
  identity.signature = CPUID(kLeafSignature).eax;
  if (CPUID(kLeafHighestExtended).eax < kLeafBrandLast) return identity;
  char* out = identity.brand;
  for (uint32_t leaf = kLeafBrandFirst; leaf <= kLeafBrandLast; ++leaf) {
    const CPUID_REGISTERS registers = CPUID(leaf);
    for (uint32_t word : {registers.eax, registers.ebx, registers.ecx, registers.edx}) {
      std::memcpy(out, &word, sizeof(word));
      out += sizeof(word);
    }
  }
  identity.brand[kCpuBrandCharacters] = '\0';
  Trim(identity.brand);
  return identity;
}
