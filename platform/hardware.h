// The one way the driver touches the machine beneath the firmware: I/O ports, model-specific
// registers, memory-mapped registers, CPUID, the time-stamp counter and halt. The firmware build
// implements it with processor instructions; the host build with a simulated machine that tests
// can inspect and preset.
#pragma once

#include <cstdint>

uint8_t PortRead8(uint16_t port);
uint16_t PortRead16(uint16_t port);
uint32_t PortRead32(uint16_t port);
void PortWrite8(uint16_t port, uint8_t value);
void PortWrite16(uint16_t port, uint16_t value);
void PortWrite32(uint16_t port, uint32_t value);

uint64_t ReadMsr(uint32_t index);
void WriteMsr(uint32_t index, uint64_t value);

uint8_t MmioRead8(uintptr_t address);
uint16_t MmioRead16(uintptr_t address);
uint32_t MmioRead32(uintptr_t address);
uint64_t MmioRead64(uintptr_t address);
void MmioWrite8(uintptr_t address, uint8_t value);
void MmioWrite16(uintptr_t address, uint16_t value);
void MmioWrite32(uintptr_t address, uint32_t value);
void MmioWrite64(uintptr_t address, uint64_t value);

struct CPUID_REGISTERS {
  uint32_t eax;
  uint32_t ebx;
  uint32_t ecx;
  uint32_t edx;
};

// The processor identification instruction, for a leaf and subleaf.
CPUID_REGISTERS CPUID(uint32_t leaf, uint32_t subleaf = 0);

// Counts at a fixed rate that the caller calibrates against a boot-services Stall.
uint64_t ReadTimeStampCounter();

// Sleeps until the next interrupt, the firmware's timer tick at the latest.
void Halt();
