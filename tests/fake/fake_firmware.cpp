/*
 * Assembles the fake machine and implements the services that need several of its parts at once.
 * Construction publishes the instance for Current(), builds the service tables and installs the
 * console, HII, status code, boot volume and driver image. The later calls share that state:
 * configuration tables feed the system table and its checksums, the pool's map key links
 * GetMemoryMap to ExitBootServices, and the virtual clock of events_ drives the time of day. Much
 * of the misuse is reported as a violation while the call goes on, so a test can see both the
 * report and the result.
 */
#include "tests/fake/fake_firmware.h"

#include <cstring>

#include "tests/fake/config_routing.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/hii_database.h"
#include "tests/fake/hii_font.h"
#include "tests/fake/hii_string.h"
#include "tests/fake/violation.h"
#include "uefi/configuration_table.h"
#include "uefi/event_group.h"
#include "uefi/hii_package.h"

namespace {

// Set by the constructor and cleared by the destructor, so at most one instance should live at a
// time.
FakeFirmware* gFakeFirmware = nullptr;

constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int64_t kSecondsPerDay = 86400;
// The clock starts at 2025-06-02 08:00:00, a Monday morning.
constexpr int64_t kBootEpochSeconds = 1748851200;
// Where the boot volume pretends to be mapped.
constexpr uint64_t kBootVolumeBase = 0xFFC00000;
// The end address is inclusive, which makes the range 4 MiB.
constexpr uint64_t kBootVolumeEnd = 0xFFFFFFFF;
// Where screens sit: a PCI root bridge (PNP0A03) and the video device at 00:02.0.
constexpr uint16_t kPciRootBridgeProduct = 0x0A03;
constexpr uint8_t kVideoDevice = 2;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // The year is taken to start in March, so a leap day falls at its end and needs no special case.
  // 2025-06-02 gives era 5, year 25 and day 93 of that year, hence day 9224 of the era and 5 *
  // 146097 + 9224 - 719468 = 20241.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

// Undoes DaysFromCivil and splits the rest of the day. For the boot time, day 20241 leads back to
// day 9224 of era 5, year 25, day 93, and so to June 2; the remaining 28800 seconds are 08:00:00.
EFI_TIME CivilFromSeconds(int64_t seconds) {
  const int64_t days = seconds / kSecondsPerDay;
  const int64_t rest = seconds % kSecondsPerDay;
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(z - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // mp counts months from March as 0, so 3 is June, while 10 and 11 are January and February.
  const unsigned mp = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  EFI_TIME time{};
  // January and February close a March-based year, so they belong to the next civil year.
  time.year = static_cast<uint16_t>(static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2));
  time.month = static_cast<uint8_t>(month);
  time.day = static_cast<uint8_t>(day);
  time.hour = static_cast<uint8_t>(rest / 3600);
  time.minute = static_cast<uint8_t>(rest / 60 % 60);
  time.second = static_cast<uint8_t>(rest % 60);
  time.time_zone = EFI_UNSPECIFIED_TIMEZONE;
  return time;
}

// Checks what SetTime and SetWakeupTime need before they use a time; the month check must come
// before the table is indexed with it.
bool IsValidTime(const EFI_TIME& time) {
  constexpr uint8_t kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr uint32_t kLargestNanosecond = 999'999'999;
  constexpr int16_t kTimeZoneLimit = 1440;
  if (time.year < 1900 || time.year > 9999 || time.month < 1 || time.month > 12) return false;
  if (time.day < 1 || time.day > kDaysInMonth[time.month - 1]) return false;
  const bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
  // The table allows 29 days in every February, so common years are sorted out here: 2000 passes,
  // 2100 does not.
  if (time.month == 2 && time.day == 29 && !leap) return false;
  if (time.hour > 23 || time.minute > 59 || time.second > 59) return false;
  if (time.nanosecond > kLargestNanosecond) return false;
  // The zone is an offset in minutes, at most a day either way, unless it is left unspecified.
  return time.time_zone == EFI_UNSPECIFIED_TIMEZONE ||
         (time.time_zone >= -kTimeZoneLimit && time.time_zone <= kTimeZoneLimit);
}

}  // namespace

FakeFirmware::FakeFirmware() : FakeFirmware(OPTIONS{}) {}

FakeFirmware::FakeFirmware(const OPTIONS& options)
    : options_(options),
      events_(pool_),
      protocols_(events_, pool_),
      variables_(events_),
      console_(events_),
      hardware_(events_),
      images_(events_, protocols_, &system_table_) {
  if (gFakeFirmware != nullptr) ReportViolation("two fake firmwares at once");
  // Set before the tables and the platform are built, so Current() already works during the rest
  // of construction.
  gFakeFirmware = this;
  BuildTables();
  InstallPlatform();
}

FakeFirmware::~FakeFirmware() { gFakeFirmware = nullptr; }

// A reference has to be returned, so a call without an instance aborts instead of being reported
// and passed over.
FakeFirmware& FakeFirmware::Current() {
  if (gFakeFirmware == nullptr) {
    AbortOnViolation("a firmware service was called while no fake firmware runs");
  }
  return *gFakeFirmware;
}

void FakeFirmware::InstallPlatform() {
  // A null handle asks for a new one. The returned handle is passed on below so that both input
  // protocols sit on it.
  system_table_.console_in_handle =
      protocols_.InstallPlatformProtocol(nullptr, kSimpleTextInputProtocolGuid, console_.Input());
  protocols_.InstallPlatformProtocol(system_table_.console_in_handle,
                                     kSimpleTextInputExProtocolGuid, console_.InputEx());
  system_table_.con_in = console_.Input();
  system_table_.console_out_handle =
      protocols_.InstallPlatformProtocol(nullptr, kSimpleTextOutputProtocolGuid, console_.Output());
  system_table_.con_out = console_.Output();
  // Standard error shares the handle and the protocol of the console output, so text written to
  // either ends up in the same place.
  system_table_.standard_error_handle = system_table_.console_out_handle;
  system_table_.std_err = console_.Output();

  // The database comes first because the string and font protocols are built on it. All of them
  // share one handle.
  hii_database_ = std::make_unique<FakeHiiDatabase>();
  hii_string_ = std::make_unique<FakeHiiString>(*hii_database_);
  hii_font_ = std::make_unique<FakeHiiFont>(*hii_database_, pool_);
  EFI_HANDLE hii = protocols_.InstallPlatformProtocol(nullptr, kHiiDatabaseProtocolGuid,
                                                      hii_database_->Protocol());
  protocols_.InstallPlatformProtocol(hii, kHiiStringProtocolGuid, hii_string_->Protocol());
  protocols_.InstallPlatformProtocol(hii, kHiiFontProtocolGuid, hii_font_->Protocol());
  // Without this option the protocol is absent, as on a platform that does not offer it.
  if (options_.config_routing) {
    config_routing_ = std::make_unique<FakeConfigRouting>(protocols_, pool_);
    protocols_.InstallPlatformProtocol(hii, kHiiConfigRoutingProtocolGuid,
                                       config_routing_->Protocol());
  }

  protocols_.InstallPlatformProtocol(nullptr, kStatusCodeRuntimeProtocolGuid,
                                     status_code_.Protocol());

  // Must come before the loaded image is filled in: the image's device handle is the first volume
  // handle, and front() needs a non-empty list.
  AddVolume(DevicePathBuilder().MemoryMapped(kBootVolumeBase, kBootVolumeEnd).Build());
  EFI_LOADED_IMAGE_PROTOCOL loaded{};
  loaded.revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
  loaded.system_table = &system_table_;
  loaded.device_handle = protocols_.HandlesWith(kFirmwareVolume2ProtocolGuid).front();
  loaded.image_code_type = EfiBootServicesCode;
  loaded.image_data_type = EfiBootServicesData;
  driver_image_ = images_.Register(
      loaded, DevicePathBuilder().FirmwareFile(options_.driver_file).Build(), nullptr);
  // Comes last because the console fields written above are part of the checksummed system table.
  UpdateTableChecksums();
}

// The installed protocol points into the path's bytes, so they are kept in owned_bytes_ and must
// not be resized later. The volume lives on the heap, which keeps the returned reference valid
// when more volumes are added.
FakeFirmwareVolume& FakeFirmware::AddVolume(std::vector<uint8_t> device_path) {
  FakeFirmwareVolume& volume = *volumes_.emplace_back(std::make_unique<FakeFirmwareVolume>(pool_));
  std::vector<uint8_t>& path = owned_bytes_.emplace_back(std::move(device_path));
  EFI_HANDLE handle =
      protocols_.InstallPlatformProtocol(nullptr, kDevicePathProtocolGuid, path.data());
  protocols_.InstallPlatformProtocol(handle, kFirmwareVolume2ProtocolGuid, volume.Protocol());
  return volume;
}

// Gives every screen the same device path, so screens are told apart by handle, not by path.
FakeGraphicsOutput& FakeFirmware::AddGraphicsOutput(
    std::vector<FakeGraphicsOutput::RESOLUTION> modes) {
  FakeGraphicsOutput& screen =
      *screens_.emplace_back(std::make_unique<FakeGraphicsOutput>(std::move(modes)));
  std::vector<uint8_t>& path = owned_bytes_.emplace_back(
      DevicePathBuilder().Acpi(EisaPnpId(kPciRootBridgeProduct), 0).Pci(kVideoDevice, 0).Build());
  EFI_HANDLE handle =
      protocols_.InstallPlatformProtocol(nullptr, kDevicePathProtocolGuid, path.data());
  protocols_.InstallPlatformProtocol(handle, kGraphicsOutputProtocolGuid, screen.Protocol());
  return screen;
}

void FakeFirmware::AddDriverFile(const std::vector<std::vector<uint8_t>>& sections) {
  FakeFirmwareVolume::FILE file{options_.driver_file, EFI_FV_FILETYPE_DRIVER, 0, {}};
  // Padding goes in front of a section, so each starts aligned and the last has none after it.
  // With an alignment of 4, a first section of 6 bytes gets two zero bytes and the second starts
  // at offset 8.
  for (const std::vector<uint8_t>& section : sections) {
    while (file.sections.size() % kSectionAlignment != 0) file.sections.push_back(0);
    file.sections.insert(file.sections.end(), section.begin(), section.end());
  }
  boot_volume().AddFile(std::move(file));
}

void FakeFirmware::SetDriverPackageList(std::vector<uint8_t> package_list) {
  // The list is stored first because the protocol is a pointer to its bytes, which have to stay in
  // place while it is installed.
  driver_package_list_ = std::move(package_list);
  protocols_.InstallPlatformProtocol(driver_image_, kHiiPackageListProtocolGuid,
                                     driver_package_list_.data());
}

void FakeFirmware::AdvanceTime(uint64_t milliseconds) {
  events_.Advance(milliseconds * kNanosecondsPerMillisecond);
}

// Reports only; the service that asked still runs.
void FakeFirmware::CheckBootServicesLive(const char* service) {
  if (exited_boot_services_) {
    ReportViolation(std::string(service) + " called after ExitBootServices");
  }
}

// Has to run after any change to the tables. It also refreshes the entry count and pointer, since
// growing configuration_tables_ may move its storage.
void FakeFirmware::UpdateTableChecksums() {
  system_table_.number_of_table_entries = configuration_tables_.size();
  system_table_.configuration_table = configuration_tables_.data();
  for (EFI_TABLE_HEADER* header :
       {&system_table_.hdr, &boot_services_.hdr, &runtime_services_.hdr, &dxe_services_.hdr}) {
    // The checksum is defined over a table whose own crc32 field is zero, so a leftover value
    // would give a wrong result.
    header->crc32 = 0;
  }
  system_table_.hdr.crc32 = Crc32(&system_table_, sizeof(system_table_));
  boot_services_.hdr.crc32 = Crc32(&boot_services_, sizeof(boot_services_));
  runtime_services_.hdr.crc32 = Crc32(&runtime_services_, sizeof(runtime_services_));
  dxe_services_.hdr.crc32 = Crc32(&dxe_services_, sizeof(dxe_services_));
}

// One call adds, replaces or removes: a known GUID takes the new pointer, or is erased when the
// table is null. Removing an unknown GUID gives EFI_NOT_FOUND.
EFI_STATUS FakeFirmware::InstallConfigurationTable(const EFI_GUID* guid, void* table) {
  if (guid == nullptr) return EFI_INVALID_PARAMETER;
  for (auto it = configuration_tables_.begin(); it != configuration_tables_.end(); ++it) {
    if (it->vendor_guid != *guid) continue;
    if (table == nullptr) {
      // The erase invalidates the loop's iterator, so the function returns without going on.
      configuration_tables_.erase(it);
    } else {
      it->vendor_table = table;
    }
    UpdateTableChecksums();
    return EFI_SUCCESS;
  }
  if (table == nullptr) return EFI_NOT_FOUND;
  configuration_tables_.push_back({*guid, table});
  UpdateTableChecksums();
  return EFI_SUCCESS;
}

// Lists one descriptor for each live page allocation, without merging neighbours; pool blocks are
// left out. The usual use is two calls: the first with a size of 0 to learn the size, the second
// with a buffer.
EFI_STATUS FakeFirmware::GetMemoryMap(UINTN* size, EFI_MEMORY_DESCRIPTOR* map, UINTN* key,
                                      UINTN* descriptor_size, uint32_t* descriptor_version) {
  if (size == nullptr) return EFI_INVALID_PARAMETER;
  std::vector<EFI_MEMORY_DESCRIPTOR> descriptors;
  for (const FakePool::BLOCK& block : pool_.LiveBlocks()) {
    if (!block.pages) continue;
    descriptors.push_back(
        {block.type, 0, block.address, 0, block.size / EFI_PAGE_SIZE, EFI_MEMORY_WB});
  }
  const UINTN needed = descriptors.size() * sizeof(EFI_MEMORY_DESCRIPTOR);
  // Written before the size check, so a caller that only asks for the size also learns the
  // descriptor's stride.
  if (descriptor_size != nullptr) *descriptor_size = sizeof(EFI_MEMORY_DESCRIPTOR);
  if (descriptor_version != nullptr) *descriptor_version = EFI_MEMORY_DESCRIPTOR_VERSION;
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  // Checked after the size, which lets the first call pass a null map and a null key.
  if ((map == nullptr && needed != 0) || key == nullptr) return EFI_INVALID_PARAMETER;
  if (needed != 0) std::memcpy(map, descriptors.data(), needed);
  *size = needed;
  *key = pool_.MapKey();
  return EFI_SUCCESS;
}

// The key must equal the pool's current one, as GetMemoryMap hands it out. With another key the
// call fails before an event is signalled.
EFI_STATUS FakeFirmware::ExitBootServices(EFI_HANDLE, UINTN map_key) {
  if (map_key != pool_.MapKey()) return EFI_INVALID_PARAMETER;
  // The group is signalled before the flag is set, so notify functions can still use boot services
  // without a report.
  events_.SignalGroup(kEventGroupExitBootServicesGuid);
  exited_boot_services_ = true;
  return EFI_SUCCESS;
}

EFI_STATUS FakeFirmware::ConnectController(EFI_HANDLE controller, bool recursive) {
  events_.CheckTplAtMost("ConnectController", TPL_CALLBACK);
  if (!protocols_.IsHandle(controller)) return EFI_INVALID_PARAMETER;
  // Logged before the handler runs, so the record exists even when the handler fails. The last
  // value is true for a connect and false for a disconnect.
  connects_.push_back({controller, recursive, true});
  return connect_handler_ ? connect_handler_(controller) : EFI_SUCCESS;
}

EFI_STATUS FakeFirmware::DisconnectController(EFI_HANDLE controller) {
  events_.CheckTplAtMost("DisconnectController", TPL_CALLBACK);
  if (!protocols_.IsHandle(controller)) return EFI_INVALID_PARAMETER;
  connects_.push_back({controller, false, false});
  return EFI_SUCCESS;
}

EFI_STATUS FakeFirmware::ProcessFirmwareVolume(const void* header, UINTN size, EFI_HANDLE* handle) {
  if (header == nullptr || handle == nullptr) return EFI_INVALID_PARAMETER;
  const auto* bytes = static_cast<const uint8_t*>(header);
  // Parsing comes before AddVolume, so a corrupt image leaves no volume or handle behind.
  std::optional<std::vector<FakeFirmwareVolume::FILE>> files =
      FakeFirmwareVolume::Parse(ByteSpan(bytes, size));
  if (!files) return EFI_VOLUME_CORRUPTED;
  const uint64_t base = reinterpret_cast<uintptr_t>(header);
  FakeFirmwareVolume& volume =
      AddVolume(DevicePathBuilder().MemoryMapped(base, base + size - 1).Build());
  // The new handle is then read back as the last one in the list, which relies on HandlesWith
  // keeping the order of installation.
  for (FakeFirmwareVolume::FILE& file : *files) volume.AddFile(std::move(file));
  *handle = protocols_.HandlesWith(kFirmwareVolume2ProtocolGuid).back();
  return EFI_SUCCESS;
}

// Adds the boot time, the offset from SetTime and the virtual clock. The offset is in whole
// seconds, so the nanoseconds come from the clock alone.
EFI_TIME FakeFirmware::Now() const {
  const int64_t seconds = kBootEpochSeconds + time_offset_seconds_ +
                          static_cast<int64_t>(events_.NowNanoseconds() / kNanosecondsPerSecond);
  EFI_TIME time = CivilFromSeconds(seconds);
  time.nanosecond = static_cast<uint32_t>(events_.NowNanoseconds() % kNanosecondsPerSecond);
  return time;
}

EFI_STATUS FakeFirmware::GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities) {
  events_.CheckTplAtMost("GetTime", TPL_CALLBACK);
  if (time == nullptr) return EFI_INVALID_PARAMETER;
  *time = Now();
  // The false says that SetTime does not clear the part below a second, which fits the way Now
  // takes it from the clock.
  if (capabilities != nullptr) *capabilities = {1, 50'000'000, false};
  return EFI_SUCCESS;
}

// Moves the time of day through an offset and leaves the virtual clock alone, so timers and
// scheduled actions keep their due times.
EFI_STATUS FakeFirmware::SetTime(const EFI_TIME* time) {
  events_.CheckTplAtMost("SetTime", TPL_CALLBACK);
  if (time == nullptr || !IsValidTime(*time)) return EFI_INVALID_PARAMETER;
  const int64_t wanted = DaysFromCivil(time->year, time->month, time->day) * kSecondsPerDay +
                         time->hour * 3600 + time->minute * 60 + time->second;
  const int64_t running =
      kBootEpochSeconds + static_cast<int64_t>(events_.NowNanoseconds() / kNanosecondsPerSecond);
  // The old offset is not part of running, so repeated calls do not add up. Setting 09:00:00 ten
  // seconds after the start gives 32400 - 28810 = 3590.
  time_offset_seconds_ = wanted - running;
  return EFI_SUCCESS;
}

EFI_STATUS FakeFirmware::GetWakeupTime(BOOLEAN* enabled, BOOLEAN* pending, EFI_TIME* time) {
  if (enabled == nullptr || pending == nullptr || time == nullptr) return EFI_INVALID_PARAMETER;
  *enabled = wakeup_enabled_;
  *pending = false;
  *time = wakeup_time_;
  return EFI_SUCCESS;
}

// The wakeup is stored for GetWakeupTime and sets no timer here. Disabling it with a null time
// keeps the earlier one.
EFI_STATUS FakeFirmware::SetWakeupTime(BOOLEAN enable, const EFI_TIME* time) {
  if (enable && (time == nullptr || !IsValidTime(*time))) return EFI_INVALID_PARAMETER;
  wakeup_enabled_ = enable;
  if (time != nullptr) wakeup_time_ = *time;
  return EFI_SUCCESS;
}

// Returns to its caller, so code after a reset goes on running; a further call is reported and
// replaces the record.
void FakeFirmware::ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, UINTN size,
                               const void* data) {
  if (reset_) ReportViolation("ResetSystem called again after the machine was reset");
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Null data gives an empty copy whatever size says, so no bytes are read through a null pointer.
  reset_ = RESET{type, status, std::vector<uint8_t>(bytes, bytes + (bytes ? size : 0))};
  hardware_.NoteReset();
}

// The common reflected CRC-32, worked out bit by bit without a table. Empty input gives 0, and the
// ASCII digits 1 to 9 give 0xCBF43926.
uint32_t Crc32(const void* data, size_t size) {
  constexpr uint32_t kPolynomial = 0xEDB88320;
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kPolynomial & (0 - (crc & 1)));
  }
  return ~crc;
}
