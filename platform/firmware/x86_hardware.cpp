// The hardware interface on a real x86-64 processor, in the firmware's ring 0.
#include "platform/hardware.h"

uint8_t PortRead8(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

uint16_t PortRead16(uint16_t port) {
  uint16_t value;
  asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

uint32_t PortRead32(uint16_t port) {
  uint32_t value;
  asm volatile("inl %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortWrite8(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

void PortWrite16(uint16_t port, uint16_t value) {
  asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}

void PortWrite32(uint16_t port, uint32_t value) {
  asm volatile("outl %0, %1" : : "a"(value), "Nd"(port));
}

uint64_t ReadMsr(uint32_t index) {
  uint32_t low;
  uint32_t high;
  asm volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(index));
  return (uint64_t{high} << 32) | low;
}

void WriteMsr(uint32_t index, uint64_t value) {
  asm volatile("wrmsr"
               :
               : "c"(index), "a"(static_cast<uint32_t>(value)),
                 "d"(static_cast<uint32_t>(value >> 32))
               : "memory");
}

// Device registers are read and written exactly once, in program order.
template <typename T>
static T MmioRead(uintptr_t address) {
  return *reinterpret_cast<volatile const T*>(address);
}

template <typename T>
static void MmioWrite(uintptr_t address, T value) {
  *reinterpret_cast<volatile T*>(address) = value;
}

uint8_t MmioRead8(uintptr_t address) { return MmioRead<uint8_t>(address); }
uint16_t MmioRead16(uintptr_t address) { return MmioRead<uint16_t>(address); }
uint32_t MmioRead32(uintptr_t address) { return MmioRead<uint32_t>(address); }
uint64_t MmioRead64(uintptr_t address) { return MmioRead<uint64_t>(address); }
void MmioWrite8(uintptr_t address, uint8_t value) { MmioWrite(address, value); }
void MmioWrite16(uintptr_t address, uint16_t value) { MmioWrite(address, value); }
void MmioWrite32(uintptr_t address, uint32_t value) { MmioWrite(address, value); }
void MmioWrite64(uintptr_t address, uint64_t value) { MmioWrite(address, value); }

CPUID_REGISTERS CPUID(uint32_t leaf, uint32_t subleaf) {
  CPUID_REGISTERS registers;
  asm volatile("cpuid"
               : "=a"(registers.eax), "=b"(registers.ebx), "=c"(registers.ecx), "=d"(registers.edx)
               : "a"(leaf), "c"(subleaf));
  return registers;
}

uint64_t ReadTimeStampCounter() {
  uint32_t low;
  uint32_t high;
  asm volatile("rdtsc" : "=a"(low), "=d"(high));
  return (uint64_t{high} << 32) | low;
}

void Halt() { asm volatile("hlt" : : : "memory"); }
