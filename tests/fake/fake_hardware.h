// The simulated machine behind the host build's hardware interface: I/O ports (the reset
// control register 0xCF9, the CMOS banks at 0x70-0x73, the debug port 0xE9), MSRs, mapped MMIO
// bytes and CPUID leaves that a test can preset and read back, and a time-stamp counter that
// follows the virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/hardware.h"

class FakeEvents;

class FakeHardware {
 public:
  static constexpr uint16_t kResetControlPort = 0xCF9;
  static constexpr uint8_t kResetControlSystemReset = 0x02;
  static constexpr uint8_t kResetControlResetCpu = 0x04;
  static constexpr uint8_t kResetControlFullReset = 0x08;
  static constexpr uint16_t kCmosIndexPort = 0x70;
  static constexpr uint16_t kCmosDataPort = 0x71;
  static constexpr uint16_t kCmosExtendedIndexPort = 0x72;
  static constexpr uint16_t kCmosExtendedDataPort = 0x73;
  static constexpr uint16_t kDebugPort = 0xE9;
  static constexpr size_t kCmosBankSize = 128;
  // The counter runs at 2.5 GHz: five ticks every two nanoseconds.
  static constexpr uint64_t kTscTicksPerTwoNanoseconds = 5;
  // Reading the counter takes virtual time too, so a loop that polls it ends.
  static constexpr uint64_t kDefaultTscReadNanoseconds = 100;

  explicit FakeHardware(FakeEvents& events);
  ~FakeHardware();

  // Ports. A port nobody set reads as all ones, like a floating bus.
  uint32_t PortRead(uint16_t port, int width);
  void PortWrite(uint16_t port, uint32_t value, int width);
  void SetPort(uint16_t port, uint32_t value) { ports_[port] = value; }
  uint32_t Port(uint16_t port) const;
  const std::vector<std::pair<uint16_t, uint32_t>>& PortWrites() const { return port_writes_; }

  uint8_t& Cmos(size_t index) { return cmos_[index]; }
  std::string DebugOutput() const { return debug_output_; }
  // True once 0xCF9 was written with the reset bit.
  bool WasResetThroughPort() const { return port_reset_; }

  uint64_t Msr(uint32_t index) const;
  void SetMsr(uint32_t index, uint64_t value) { msrs_[index] = value; }
  const std::vector<std::pair<uint32_t, uint64_t>>& MsrWrites() const { return msr_writes_; }
  uint64_t ReadMsr(uint32_t index);
  void WriteMsr(uint32_t index, uint64_t value);

  // An MMIO window of `size` bytes at `base`; reads and writes outside every window fail.
  void MapMmio(uintptr_t base, size_t size);
  uint8_t& MmioByte(uintptr_t address);
  uint64_t MmioRead(uintptr_t address, int width);
  // A register that computes what a 32-bit read of it gives, like a data port behind an index.
  void OnMmioRead32(uintptr_t address, std::function<uint32_t()> reader) {
    mmio_readers_[address] = std::move(reader);
  }
  void MmioWrite(uintptr_t address, uint64_t value, int width);

  void SetCpuid(uint32_t leaf, uint32_t subleaf, CPUID_REGISTERS registers);
  CPUID_REGISTERS Cpuid(uint32_t leaf, uint32_t subleaf) const;

  uint64_t ReadTimeStampCounter();
  void SetTscReadNanoseconds(uint64_t nanoseconds) { tsc_read_ns_ = nanoseconds; }
  void Halt();
  // Called by the runtime services when the machine is reset, so that a halt after it fails.
  void NoteReset() { reset_noted_ = true; }

 private:
  uint8_t* FindMmio(uintptr_t address, int width);

  FakeEvents& events_;
  std::map<uint16_t, uint32_t> ports_;
  std::vector<std::pair<uint16_t, uint32_t>> port_writes_;
  uint8_t cmos_[2 * kCmosBankSize] = {};
  uint8_t cmos_index_ = 0;
  uint8_t cmos_extended_index_ = 0;
  std::string debug_output_;
  bool port_reset_ = false;
  bool reset_noted_ = false;
  std::map<uint32_t, uint64_t> msrs_;
  std::vector<std::pair<uint32_t, uint64_t>> msr_writes_;
  std::map<uintptr_t, std::vector<uint8_t>> mmio_;
  std::map<uintptr_t, std::function<uint32_t()>> mmio_readers_;
  std::map<std::pair<uint32_t, uint32_t>, CPUID_REGISTERS> cpuid_;
  uint64_t tsc_read_ns_ = kDefaultTscReadNanoseconds;
};
