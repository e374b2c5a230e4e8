/*
 * Connects the free hardware functions at the end to the one live FakeHardware, which answers them
 * from maps and arrays in memory. Its constructor stores the object in a global pointer and its
 * destructor clears it, so those functions work only in between. Port writes and accepted MSR
 * writes are logged in order for a test to read back; presets through SetPort and SetMsr are not.
 * An access to an MSR or MMIO address that was never set up is reported and then answered with a
 * fixed value. The time-stamp counter is computed from the virtual clock in FakeEvents.
 */
#include "tests/fake/fake_hardware.h"

#include <cstdlib>
#include <sstream>

#include "tests/fake/events.h"
#include "tests/fake/violation.h"

namespace {

FakeHardware* gFakeHardware = nullptr;
constexpr uint8_t kCmosIndexMask = 0x7F;  // Bit 7 of port 0x70 masks the NMI.
constexpr uint32_t kFloatingBus = 0xFFFFFFFF;
// Leaf 0 returns this as its first register, eax, so a caller that honors it asks for no basic
// leaf above 1.
constexpr uint32_t kHighestBasicLeaf = 1;
// "FoyerHostCPU" in the register order of leaf 0: ebx, edx, ecx.
constexpr CPUID_REGISTERS kVendorLeaf = {kHighestBasicLeaf, 0x65796f46, 0x55504374, 0x736f4872};

// Width is in bytes: 1 gives 0xFF and 2 gives 0xFFFF. Four is handled apart because shifting a
// 32-bit value by 32 is undefined.
uint32_t WidthMask(int width) { return width == 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1; }

FakeHardware& Machine() {
  if (gFakeHardware == nullptr) {
    AbortOnViolation("the hardware was touched while no fake firmware runs");
  }
  return *gFakeHardware;
}

std::string Hex(uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

}  // namespace

// Leaf 0 is preset, so a vendor query works without any setup by the test. SetCpuid can still
// replace it.
FakeHardware::FakeHardware(FakeEvents& events) : events_(events) {
  gFakeHardware = this;
  cpuid_[{0, 0}] = kVendorLeaf;
}

FakeHardware::~FakeHardware() { gFakeHardware = nullptr; }

// Returns the stored value unmasked. Writes to the CMOS and debug ports never land in ports_, so
// this shows such a port only as SetPort left it.
uint32_t FakeHardware::Port(uint16_t port) const {
  auto found = ports_.find(port);
  return found == ports_.end() ? kFloatingBus : found->second;
}

// The CMOS data ports give the byte that the last index write selected. Other ports are cut to the
// access width, so a port nobody set reads as 0xFF with width 1 and 0xFFFF with width 2.
uint32_t FakeHardware::PortRead(uint16_t port, int width) {
  switch (port) {
    case kCmosDataPort:
      return cmos_[cmos_index_];
    case kCmosExtendedDataPort:
      return cmos_[kCmosBankSize + cmos_extended_index_];
    default:
      return Port(port) & WidthMask(width);
  }
}

void FakeHardware::PortWrite(uint16_t port, uint32_t value, int width) {
  // Masking comes before logging, so PortWrites shows only the bits that an access of this width
  // can carry.
  value &= WidthMask(width);
  port_writes_.emplace_back(port, value);
  switch (port) {
    case kCmosIndexPort:
      // Writing 0x8F selects index 0x0F. The seven-bit mask also keeps the index below
      // kCmosBankSize, so the data ports stay within their half of cmos_.
      cmos_index_ = value & kCmosIndexMask;
      return;
    case kCmosExtendedIndexPort:
      cmos_extended_index_ = value & kCmosIndexMask;
      return;
    case kCmosDataPort:
      cmos_[cmos_index_] = static_cast<uint8_t>(value);
      return;
    case kCmosExtendedDataPort:
      cmos_[kCmosBankSize + cmos_extended_index_] = static_cast<uint8_t>(value);
      return;
    case kDebugPort:
      debug_output_.push_back(static_cast<char>(value));
      return;
    case kResetControlPort:
      // Only the reset bit triggers a reset; writing 0x02 alone merely stores the reset type. The
      // bit itself is not kept: after 0x06 is written, the port reads back 0x02.
      if ((value & kResetControlResetCpu) != 0) {
        port_reset_ = true;
        reset_noted_ = true;
      }
      ports_[port] = value & ~uint32_t{kResetControlResetCpu};
      return;
    default:
      ports_[port] = value;
  }
}

// The test's own view of an MSR: a missing one gives 0 and, unlike in ReadMsr, no violation.
uint64_t FakeHardware::Msr(uint32_t index) const {
  auto found = msrs_.find(index);
  return found == msrs_.end() ? 0 : found->second;
}

uint64_t FakeHardware::ReadMsr(uint32_t index) {
  auto found = msrs_.find(index);
  if (found == msrs_.end()) {
    // A real processor raises a general-protection fault here.
    ReportViolation("ReadMsr of MSR " + Hex(index) + ", which this machine does not have");
    return 0;
  }
  return found->second;
}

void FakeHardware::WriteMsr(uint32_t index, uint64_t value) {
  // An MSR exists once SetMsr has created it, whatever its value. A write to a missing one is
  // neither stored nor logged.
  if (msrs_.count(index) == 0) {
    ReportViolation("WriteMsr of MSR " + Hex(index) + ", which this machine does not have");
    return;
  }
  msrs_[index] = value;
  msr_writes_.emplace_back(index, value);
}

// Mapping the same base again resizes the window and clears its contents.
void FakeHardware::MapMmio(uintptr_t base, size_t size) { mmio_[base].assign(size, 0); }

uint8_t* FakeHardware::FindMmio(uintptr_t address, int width) {
  // upper_bound finds the first window that starts above the address, so the one before it is the
  // only candidate. With 0x100 bytes mapped at 0x1000, a 4-byte access at 0x10FC ends exactly at
  // the limit and passes, while one at 0x10FE would need 0x102 bytes and fails.
  auto window = mmio_.upper_bound(address);
  if (window != mmio_.begin()) {
    --window;
    const uintptr_t offset = address - window->first;
    if (offset + width <= window->second.size()) return window->second.data() + offset;
  }
  ReportViolation("MMIO access of " + std::to_string(width) + " bytes at " + Hex(address) +
                  ", outside every mapped window");
  return nullptr;
}

uint8_t& FakeHardware::MmioByte(uintptr_t address) {
  // A reference must name some byte, so an access outside the windows, already reported by
  // FindMmio, gets this shared one.
  static uint8_t nowhere = 0;
  uint8_t* byte = FindMmio(address, 1);
  return byte == nullptr ? nowhere : *byte;
}

uint64_t FakeHardware::MmioRead(uintptr_t address, int width) {
  // A reader applies only to a 4-byte read at its exact address and goes before the mapped bytes,
  // so it needs no window of its own. Other widths, and writes, still go to the window.
  if (auto reader = mmio_readers_.find(address); width == 4 && reader != mmio_readers_.end()) {
    return reader->second();
  }
  const uint8_t* bytes = FindMmio(address, width);
  if (bytes == nullptr) return ~uint64_t{0};
  uint64_t value = 0;
  // Builds the value from the highest byte down, as little-endian memory requires: the bytes 78 56
  // 34 12 read as 0x12345678.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void FakeHardware::MmioWrite(uintptr_t address, uint64_t value, int width) {
  uint8_t* bytes = FindMmio(address, width);
  if (bytes == nullptr) return;
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void FakeHardware::SetCpuid(uint32_t leaf, uint32_t subleaf, CPUID_REGISTERS registers) {
  cpuid_[{leaf, subleaf}] = registers;
}

CPUID_REGISTERS FakeHardware::Cpuid(uint32_t leaf, uint32_t subleaf) const {
  auto found = cpuid_.find({leaf, subleaf});
  // A subleaf without an entry falls back to subleaf 0, so a leaf that ignores its subleaf needs
  // one entry only. A leaf with neither reads as all zeros.
  if (found == cpuid_.end()) found = cpuid_.find({leaf, 0});
  return found == cpuid_.end() ? CPUID_REGISTERS{} : found->second;
}

uint64_t FakeHardware::ReadTimeStampCounter() {
  // The clock moves before it is read, so with the default of 100 ns two successive reads lie at
  // least 250 ticks apart. Multiplying before halving keeps the half ticks: 3 ns give 7 ticks, not
  // 5.
  events_.Advance(tsc_read_ns_);
  return events_.NowNanoseconds() * kTscTicksPerTwoNanoseconds / 2;
}

void FakeHardware::Halt() {
  // Set both by a reset through port 0xCF9 and by NoteReset, so either kind of reset makes a later
  // halt fail.
  if (reset_noted_) {
    // The driver waits for a reset that a host process cannot perform; nothing can follow.
    AbortOnViolation("Halt after the machine was reset: the driver must return instead");
  }
  events_.Halt();
}

// The last argument of these wrappers is the access width in bytes. The casts also shorten the
// all-ones answer of a failed MMIO read to the caller's type.
uint8_t PortRead8(uint16_t port) { return static_cast<uint8_t>(Machine().PortRead(port, 1)); }
uint16_t PortRead16(uint16_t port) { return static_cast<uint16_t>(Machine().PortRead(port, 2)); }
uint32_t PortRead32(uint16_t port) { return Machine().PortRead(port, 4); }
void PortWrite8(uint16_t port, uint8_t value) { Machine().PortWrite(port, value, 1); }
void PortWrite16(uint16_t port, uint16_t value) { Machine().PortWrite(port, value, 2); }
void PortWrite32(uint16_t port, uint32_t value) { Machine().PortWrite(port, value, 4); }
uint64_t ReadMsr(uint32_t index) { return Machine().ReadMsr(index); }
void WriteMsr(uint32_t index, uint64_t value) { Machine().WriteMsr(index, value); }
uint8_t MmioRead8(uintptr_t address) {
  return static_cast<uint8_t>(Machine().MmioRead(address, 1));
}
uint16_t MmioRead16(uintptr_t address) {
  return static_cast<uint16_t>(Machine().MmioRead(address, 2));
}
uint32_t MmioRead32(uintptr_t address) {
  return static_cast<uint32_t>(Machine().MmioRead(address, 4));
}
uint64_t MmioRead64(uintptr_t address) { return Machine().MmioRead(address, 8); }
void MmioWrite8(uintptr_t address, uint8_t value) { Machine().MmioWrite(address, value, 1); }
void MmioWrite16(uintptr_t address, uint16_t value) { Machine().MmioWrite(address, value, 2); }
void MmioWrite32(uintptr_t address, uint32_t value) { Machine().MmioWrite(address, value, 4); }
void MmioWrite64(uintptr_t address, uint64_t value) { Machine().MmioWrite(address, value, 8); }
CPUID_REGISTERS CPUID(uint32_t leaf, uint32_t subleaf) { return Machine().Cpuid(leaf, subleaf); }
uint64_t ReadTimeStampCounter() { return Machine().ReadTimeStampCounter(); }
void Halt() { Machine().Halt(); }
