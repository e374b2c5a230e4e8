// The fake firmware under the host build: a system table whose boot and runtime services,
// consoles, HII protocols, firmware volume and hardware are simulated strictly enough to fail a
// test on misuse. One instance exists at a time; it stands for one boot of the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "tests/fake/console.h"
#include "tests/fake/events.h"
#include "tests/fake/fake_hardware.h"
#include "tests/fake/firmware_volume.h"
#include "tests/fake/graphics_output.h"
#include "tests/fake/images.h"
#include "tests/fake/pool.h"
#include "tests/fake/protocol_database.h"
#include "tests/fake/status_code.h"
#include "tests/fake/variables.h"
#include "uefi/dxe_services.h"
#include "uefi/system_table.h"

class FakeHiiDatabase;
class FakeHiiString;
class FakeHiiFont;
class FakeConfigRouting;

class FakeFirmware {
 public:
  struct OPTIONS {
    // Leaves the configuration-routing protocol out, as some platforms do.
    bool config_routing = true;
    // The name of the driver's own file in the boot volume.
    EFI_GUID driver_file = {
        0x3e1b94d2, 0x7c45, 0x4f0a, {0x9a, 0x61, 0x0d, 0x52, 0xc8, 0x3f, 0x2b, 0x17}};
  };
  struct RESET {
    EFI_RESET_TYPE type;
    EFI_STATUS status;
    std::vector<uint8_t> data;
  };
  struct CONNECT {
    EFI_HANDLE controller;
    bool recursive;
    bool connect;  // False for DisconnectController.
  };

  FakeFirmware();
  explicit FakeFirmware(const OPTIONS& options);
  ~FakeFirmware();
  FakeFirmware(const FakeFirmware&) = delete;
  FakeFirmware& operator=(const FakeFirmware&) = delete;

  static FakeFirmware& Current();

  EFI_SYSTEM_TABLE* SystemTable() { return &system_table_; }
  EFI_BOOT_SERVICES* BootServices() { return &boot_services_; }
  EFI_RUNTIME_SERVICES* RuntimeServices() { return &runtime_services_; }
  // The image handle the driver is started with; its loaded image lies in the boot volume.
  EFI_HANDLE DriverImage() const { return driver_image_; }
  const EFI_GUID& DriverFile() const { return options_.driver_file; }
  // Puts the driver's own file, of these sections, into the boot volume.
  void AddDriverFile(const std::vector<std::vector<uint8_t>>& sections);
  // Gives the driver's image the package-list protocol over a copy of `package_list`.
  void SetDriverPackageList(std::vector<uint8_t> package_list);

  FakeEvents& events() { return events_; }
  FakePool& pool() { return pool_; }
  FakeProtocolDatabase& protocols() { return protocols_; }
  FakeVariableStore& variables() { return variables_; }
  FakeConsole& console() { return console_; }
  FakeHardware& hardware() { return hardware_; }
  FakeImages& images() { return images_; }
  FakeFirmwareVolume& boot_volume() { return *volumes_.front(); }
  FakeHiiDatabase& hii_database() { return *hii_database_; }
  FakeHiiString& hii_string() { return *hii_string_; }
  FakeHiiFont& hii_font() { return *hii_font_; }
  FakeStatusCode& status_code() { return status_code_; }

  // Connects a screen: a graphics output device on a handle of its own, announced to the
  // driver's notifications like one that a video driver starts.
  FakeGraphicsOutput& AddGraphicsOutput(
      std::vector<FakeGraphicsOutput::RESOLUTION> modes = FakeGraphicsOutput::DefaultModes());
  FakeGraphicsOutput* graphics_output() {
    return screens_.empty() ? nullptr : screens_.front().get();
  }

  // The machine's clock: milliseconds pass, timers fire, notify functions run.
  void AdvanceTime(uint64_t milliseconds);
  // A reset through ResetSystem or through the reset-control port.
  bool WasReset() const { return reset_.has_value() || hardware_.WasResetThroughPort(); }
  const std::optional<RESET>& LastReset() const { return reset_; }
  bool ExitedBootServices() const { return exited_boot_services_; }
  const std::vector<CONNECT>& Connects() const { return connects_; }
  void SetConnectHandler(std::function<EFI_STATUS(EFI_HANDLE controller)> handler) {
    connect_handler_ = std::move(handler);
  }
  bool HasProtocol(const EFI_GUID& guid) const { return protocols_.HasProtocol(guid); }
  std::vector<FakeProtocolDatabase::INSTALLED_PROTOCOL> InstalledProtocols() const {
    return protocols_.InstalledProtocols();
  }
  std::vector<FakeProtocolDatabase::INSTALLED_PROTOCOL> DriverProtocols() const {
    return protocols_.DriverProtocols();
  }
  // The calendar time the runtime services report.
  EFI_TIME Now() const;

  // Services reached through the tables (public for the table functions).
  EFI_STATUS InstallConfigurationTable(const EFI_GUID* guid, void* table);
  EFI_STATUS GetMemoryMap(UINTN* size, EFI_MEMORY_DESCRIPTOR* map, UINTN* key,
                          UINTN* descriptor_size, uint32_t* descriptor_version);
  EFI_STATUS ExitBootServices(EFI_HANDLE image, UINTN map_key);
  EFI_STATUS ConnectController(EFI_HANDLE controller, bool recursive);
  EFI_STATUS DisconnectController(EFI_HANDLE controller);
  EFI_STATUS ProcessFirmwareVolume(const void* header, UINTN size, EFI_HANDLE* handle);
  EFI_STATUS GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities);
  EFI_STATUS SetTime(const EFI_TIME* time);
  EFI_STATUS GetWakeupTime(BOOLEAN* enabled, BOOLEAN* pending, EFI_TIME* time);
  EFI_STATUS SetWakeupTime(BOOLEAN enable, const EFI_TIME* time);
  void ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, UINTN size, const void* data);
  uint64_t NextMonotonicCount() { return ++monotonic_count_; }
  // Reports a boot service used after ExitBootServices.
  void CheckBootServicesLive(const char* service);

 private:
  void BuildTables();
  void InstallPlatform();
  FakeFirmwareVolume& AddVolume(std::vector<uint8_t> device_path);
  void UpdateTableChecksums();

  OPTIONS options_;
  EFI_SYSTEM_TABLE system_table_{};
  EFI_BOOT_SERVICES boot_services_{};
  EFI_RUNTIME_SERVICES runtime_services_{};
  EFI_DXE_SERVICES dxe_services_{};
  std::vector<EFI_CONFIGURATION_TABLE> configuration_tables_;
  FakePool pool_;
  FakeEvents events_;
  FakeProtocolDatabase protocols_;
  FakeVariableStore variables_;
  FakeConsole console_;
  FakeHardware hardware_;
  FakeImages images_;
  std::list<std::unique_ptr<FakeFirmwareVolume>> volumes_;
  std::list<std::vector<uint8_t>> owned_bytes_;  // Device paths and tables the fake hands out.
  std::unique_ptr<FakeHiiDatabase> hii_database_;
  std::unique_ptr<FakeHiiString> hii_string_;
  std::unique_ptr<FakeHiiFont> hii_font_;
  std::unique_ptr<FakeConfigRouting> config_routing_;
  FakeStatusCode status_code_;
  std::list<std::unique_ptr<FakeGraphicsOutput>> screens_;
  EFI_HANDLE driver_image_ = nullptr;
  std::vector<uint8_t> driver_package_list_;
  std::optional<RESET> reset_;
  bool exited_boot_services_ = false;
  std::vector<CONNECT> connects_;
  std::function<EFI_STATUS(EFI_HANDLE)> connect_handler_;
  int64_t time_offset_seconds_ = 0;
  BOOLEAN wakeup_enabled_ = false;
  EFI_TIME wakeup_time_{};
  uint64_t monotonic_count_ = 0;
};

// The CRC-32 of the standard (IEEE 802.3, reflected), as CalculateCrc32 computes it.
uint32_t Crc32(const void* data, size_t size);
