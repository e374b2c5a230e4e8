#include "frontend/tools/flash_capsule.h"

#include <cstring>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "browser/lib/owned_event.h"
#include "browser/lib/wide_print.h"
#include "frontend/tools/capsule_walk.h"
#include "frontend/tools/flash_settings.h"
#include "platform/hardware.h"
#include "uefi/configuration_table.h"
#include "uefi/console_control.h"
#include "uefi/decompress.h"
#include "uefi/hob.h"
#include "uefi/simple_text.h"

namespace {

constexpr size_t kUpdateHeaderSizeOffset = 16;

// A list longer than this is damaged; the walk stops instead of following it further.
constexpr size_t kMaxHobs = 4096;

constexpr uint64_t kResetDelayTicks = 5000 * kTimerTicksPerMillisecond;
constexpr UINTN kSettleMicroseconds = 500000;
constexpr uint16_t kPostCodePort = 0x80;
constexpr uint8_t kResetFailedCode = 0x55;
constexpr const CHAR16* kNoServiceText = u"Updating failed!";
constexpr size_t kFlashErrorCharacters = 256;
// Holds a handle of the platform's service while the service is out, so that the handle (which
// may carry nothing else) still exists when the service goes back on it.
constexpr EFI_GUID kServiceHeldGuid = {
    0x3c1f0b7e, 0x54a2, 0x4d6b, {0x9e, 0x18, 0x7a, 0x40, 0xc2, 0x95, 0x6d, 0x21}};
uint8_t gServiceHeld;

// The resident service while a capsule's driver stands in its place.
struct FLASH_SERVICE_SWAP {
  PLATFORM_FLASH_PROTOCOL* resident = nullptr;
  std::vector<EFI_HANDLE> handles;
  EFI_HANDLE capsule_driver = nullptr;
};
FLASH_SERVICE_SWAP gSwap;

// What OnFlashProgress measures against, kept while an update runs.
struct FLASH_PROGRESS {
  const uint32_t* word = nullptr;
  uint32_t start = 0;
  const FLASH_DISPLAY* display = nullptr;
};
FLASH_PROGRESS gProgress;

bool gResetRequested = false;

void EFIAPI IgnoreProgress() {}

void EFIAPI OnFlashProgress() {
  if (gProgress.word == nullptr || gProgress.display == nullptr) return;
  const uint32_t value = gProgress.start - *gProgress.word;
  if (value > gProgress.start) return;
  gProgress.display->draw_progress(value);
}

void EFIAPI ResetSystemCold(EFI_EVENT, void*) {
  if (gResetRequested) return;
  gResetRequested = true;
  gRuntimeServices->reset_system(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

void LockConsole() {
  EFI_CONSOLE_CONTROL_PROTOCOL* console = nullptr;
  if (!EFI_ERROR(gBootServices->locate_protocol(&kConsoleControlProtocolGuid, nullptr,
                                                reinterpret_cast<void**>(&console)))) {
    console->lock_std_in(console, gFlashSettings.console_lock_phrase);
  }
}

EFI_GUID UpdateCapsuleGuid() {
  EFI_GUID guid{};
  UINTN size = sizeof(guid);
  if (EFI_ERROR(gRuntimeServices->get_variable(kUpdateCapsuleVariable, &kUpdateCapsuleVariableGuid,
                                               nullptr, &size, &guid)) ||
      size != sizeof(guid)) {
    return kDefaultUpdateCapsuleGuid;
  }
  return guid;
}

const EFI_HOB_GENERIC_HEADER* HobList() {
  for (UINTN i = 0; i < gSystemTable->number_of_table_entries; ++i) {
    const EFI_CONFIGURATION_TABLE& table = gSystemTable->configuration_table[i];
    if (table.vendor_guid == kHobListGuid) {
      return static_cast<const EFI_HOB_GENERIC_HEADER*>(table.vendor_table);
    }
  }
  return nullptr;
}

// The firmware capsule inside a capsule block: past the update header when there is one.
bool AcceptCapsuleBlock(ByteSpan block, const EFI_GUID& update_guid, ByteSpan* capsule) {
  ByteReader reader(block);
  if (reader.Guid() == update_guid) {
    reader.Seek(kUpdateHeaderSizeOffset);
    const uint32_t header_size = reader.Le32();
    if (reader.Failed() || header_size > block.size()) return false;
    block = block.subspan(header_size);
  }
  if (block.empty() || !IsWholeCapsule(block)) return false;
  *capsule = block;
  return true;
}

void CopyBounded(char* out, size_t capacity, const char* text) {
  out[0] = '\0';
  if (text == nullptr) return;
  const size_t length = strnlen(text, capacity - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// Asks the resident service to judge the whole capsule, from its first byte.
bool ResidentServiceAccepts(PLATFORM_FLASH_PROTOCOL* resident, ByteSpan capsule) {
  return resident != nullptr && VerifyFlashImage(capsule, EFI_SUCCESS, resident) == EFI_SUCCESS;
}

// Uninstalls the flash interface that a lookup finds, from every handle that carries it.
bool RemoveOneFlashInterface() {
  PLATFORM_FLASH_PROTOCOL* other = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kPlatformFlashProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&other)))) {
    return false;
  }
  EFI_HANDLE* handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kPlatformFlashProtocolGuid,
                                                    nullptr, &count, &handles))) {
    return false;
  }
  bool removed = false;
  for (UINTN i = 0; i < count; ++i) {
    removed |= !EFI_ERROR(gBootServices->uninstall_protocol_interface(
        handles[i], &kPlatformFlashProtocolGuid, other));
  }
  gBootServices->free_pool(handles);
  return removed;
}

}  // namespace

uint32_t ReadBootMode() {
  const auto* first = reinterpret_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(HobList());
  if (first == nullptr || first->header.hob_type != EFI_HOB_TYPE_HANDOFF) return 0;
  return first->boot_mode;
}

bool FindCapsuleHob(ByteSpan* capsule) {
  const EFI_GUID update_guid = UpdateCapsuleGuid();
  const auto* hob = reinterpret_cast<const uint8_t*>(HobList());
  if (hob == nullptr) return false;
  for (size_t count = 0; count < kMaxHobs; ++count) {
    EFI_HOB_GENERIC_HEADER header;
    std::memcpy(&header, hob, sizeof(header));
    if (header.hob_type == EFI_HOB_TYPE_END_OF_HOB_LIST || header.hob_length < sizeof(header)) {
      return false;
    }
    if (header.hob_type == EFI_HOB_TYPE_UEFI_CAPSULE &&
        header.hob_length >= sizeof(EFI_HOB_UEFI_CAPSULE)) {
      EFI_HOB_UEFI_CAPSULE block;
      std::memcpy(&block, hob, sizeof(block));
      const ByteSpan bytes(reinterpret_cast<const uint8_t*>(block.base_address),
                           static_cast<size_t>(block.length));
      if (block.base_address != 0 && AcceptCapsuleBlock(bytes, update_guid, capsule)) return true;
    }
    hob += header.hob_length;
  }
  return false;
}

bool IsWholeCapsule(ByteSpan capsule) {
  ByteReader reader(capsule);
  const EFI_GUID guid = reader.Guid();
  reader.Seek(offsetof(FIRMWARE_CAPSULE_HEADER, capsule_image_size));
  const uint32_t stated = reader.Le32();
  return !reader.Failed() && capsule.size() >= sizeof(FIRMWARE_CAPSULE_HEADER) &&
         guid == kFirmwareCapsuleGuid && stated >= sizeof(FIRMWARE_CAPSULE_HEADER) &&
         stated <= capsule.size();
}

PLATFORM_FLASH_PROTOCOL* LocatePlatformFlash() {
  PLATFORM_FLASH_PROTOCOL* flash = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kPlatformFlashProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&flash)))) {
    return nullptr;
  }
  return flash;
}

EFI_STATUS LoadFlashDriverFromCapsule(ByteSpan capsule) {
  // A capsule file begins with its header, which says where its volumes begin and how far the
  // capsule runs. The resident service judges only that far, so the driver is looked for only
  // there: bytes appended behind the capsule are never started. Anything else is walked from its
  // first byte, and the resident service then refuses it.
  ByteSpan image = capsule;
  if (IsWholeCapsule(capsule)) {
    ByteReader reader(capsule);
    reader.Seek(offsetof(FIRMWARE_CAPSULE_HEADER, capsule_image_size));
    const uint32_t stated = reader.Le32();
    const uint16_t image_offset = reader.Le16();
    if (image_offset > stated) return EFI_NOT_FOUND;
    image = capsule.first(stated).subspan(image_offset);
  }

  EFI_DECOMPRESS_PROTOCOL* decompress = nullptr;
  if (EFI_ERROR(gBootServices->locate_protocol(&kDecompressProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&decompress)))) {
    decompress = nullptr;
  }
  CapsuleWalk walk(decompress);
  ByteSpan section;
  if (walk.FindSectionOfType(image, &kFlashDriverFileGuid, EFI_SECTION_PE32, &section) !=
      EFI_SUCCESS) {
    return EFI_NOT_FOUND;
  }
  const ByteSpan driver = SectionBody(section);

  // Nothing from the capsule runs before the platform's own service has accepted all of it.
  RestorePlatformFlashService();
  PLATFORM_FLASH_PROTOCOL* resident = LocatePlatformFlash();
  if (!IsWholeCapsule(capsule) || !ResidentServiceAccepts(resident, capsule)) {
    return EFI_SECURITY_VIOLATION;
  }

  EFI_HANDLE* handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kPlatformFlashProtocolGuid,
                                                    nullptr, &count, &handles))) {
    return EFI_SECURITY_VIOLATION;
  }
  gSwap.resident = resident;
  gSwap.handles.clear();
  for (UINTN i = 0; i < count; ++i) {
    EFI_HANDLE handle = handles[i];
    if (EFI_ERROR(gBootServices->install_protocol_interface(&handle, &kServiceHeldGuid,
                                                            EFI_NATIVE_INTERFACE, &gServiceHeld))) {
      continue;
    }
    if (EFI_ERROR(gBootServices->uninstall_protocol_interface(handle, &kPlatformFlashProtocolGuid,
                                                              resident))) {
      gBootServices->uninstall_protocol_interface(handle, &kServiceHeldGuid, &gServiceHeld);
      continue;
    }
    gSwap.handles.push_back(handle);
  }
  gBootServices->free_pool(handles);

  EFI_HANDLE image_handle = nullptr;
  EFI_STATUS status = gBootServices->load_image(
      0, gImageHandle, nullptr, const_cast<uint8_t*>(driver.data()), driver.size(), &image_handle);
  if (EFI_ERROR(status)) {
    RestorePlatformFlashService();
    return status;
  }
  gSwap.capsule_driver = image_handle;
  status = gBootServices->start_image(image_handle, nullptr, nullptr);
  if (EFI_ERROR(status)) RestorePlatformFlashService();
  return status;
}

void RestorePlatformFlashService() {
  if (gSwap.resident == nullptr) return;
  if (gSwap.capsule_driver != nullptr) gBootServices->unload_image(gSwap.capsule_driver);
  // While the platform's service is out, every flash interface left is the capsule driver's: a
  // driver that cannot be unloaded still loses its service, so the next lookup finds ours.
  while (RemoveOneFlashInterface()) {
  }
  for (EFI_HANDLE handle : gSwap.handles) {
    EFI_HANDLE target = handle;
    gBootServices->install_protocol_interface(&target, &kPlatformFlashProtocolGuid,
                                              EFI_NATIVE_INTERFACE, gSwap.resident);
    gBootServices->uninstall_protocol_interface(handle, &kServiceHeldGuid, &gServiceHeld);
  }
  gSwap = {};
}

EFI_STATUS VerifyFlashImage(ByteSpan capsule, EFI_STATUS status, PLATFORM_FLASH_PROTOCOL* flash) {
  // The service is given no length: it reads as far as the header says, so a cut-off file
  // never reaches it.
  if (flash == nullptr || flash->info == nullptr || flash->info->mode_word == nullptr ||
      !IsWholeCapsule(capsule)) {
    return EFI_UNSUPPORTED;
  }
  *flash->info->mode_word = kFlashModeWord;
  if (flash->verify(capsule.data(), &IgnoreProgress, kFlashCallArgument, flash) != 0) {
    return EFI_UNSUPPORTED;
  }
  return status;
}

FLASH_IMAGE_INFO ReadFlashImageInfo(const PLATFORM_FLASH_PROTOCOL* flash) {
  FLASH_IMAGE_INFO info{};
  if (flash == nullptr || flash->info == nullptr) return info;
  CopyBounded(info.model, sizeof(info.model), flash->info->model);
  CopyBounded(info.version_major, sizeof(info.version_major), flash->info->version_major);
  CopyBounded(info.version_minor, sizeof(info.version_minor), flash->info->version_minor);
  CopyBounded(info.date, sizeof(info.date), flash->info->date);
  return info;
}

EFI_STATUS FlashFirmwareImage(ByteSpan capsule, const FLASH_DISPLAY& display, CHAR16* error_text,
                              size_t capacity) {
  PLATFORM_FLASH_PROTOCOL* flash = nullptr;
  const EFI_STATUS found = gBootServices->locate_protocol(&kPlatformFlashProtocolGuid, nullptr,
                                                          reinterpret_cast<void**>(&flash));
  if (EFI_ERROR(found) || flash->info == nullptr || flash->info->mode_word == nullptr ||
      flash->info->progress_word == nullptr || !IsWholeCapsule(capsule)) {
    SPrintWide(error_text, capacity, u"%s", kNoServiceText);
    return EFI_ERROR(found) ? found : EFI_UNSUPPORTED;
  }
  LockConsole();
  gSystemTable->con_in->reset(gSystemTable->con_in, 0);
  display.show_processing();
  gProgress = {flash->info->progress_word, *flash->info->progress_word, &display};
  *flash->info->mode_word = kFlashModeWord;
  const UINTN result = flash->update(capsule.data(), &OnFlashProgress, kFlashCallArgument);
  gProgress = {};
  if (result != 0) {
    char text[256];
    CopyBounded(text, sizeof(text), flash->info->error_text);
    SPrintWide(error_text, capacity, u"%a", text);
    return EFI_UNSUPPORTED;
  }
  gBootServices->stall(kSettleMicroseconds);
  return EFI_SUCCESS;
}

void ResetAfterFlash(const FLASH_DISPLAY& display) {
  OwnedEvent timer;
  if (!EFI_ERROR(
          timer.Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, &ResetSystemCold, nullptr))) {
    gBootServices->set_timer(timer.Get(), TimerRelative, kResetDelayTicks);
  }
  LockConsole();
  gSystemTable->con_in->reset(gSystemTable->con_in, 1);
  display.show_reset_notice();
  ResetSystemCold(nullptr, nullptr);
  // A reset that returns leaves a mark for a debug card; the caller returns up its loop.
  PortWrite8(kPostCodePort, kResetFailedCode);
}

void FlashUpdateFromMemory(const FLASH_DISPLAY& display) {
  if (ReadBootMode() != BOOT_ON_FLASH_UPDATE) return;
  ByteSpan capsule;
  CHAR16 error_text[kFlashErrorCharacters];
  const bool flashed =
      FindCapsuleHob(&capsule) && !capsule.empty() &&
      !EFI_ERROR(LoadFlashDriverFromCapsule(capsule)) &&
      !EFI_ERROR(VerifyFlashImage(capsule, EFI_SUCCESS, LocatePlatformFlash())) &&
      !EFI_ERROR(FlashFirmwareImage(capsule, display, error_text, kFlashErrorCharacters));
  if (flashed) {
    ResetAfterFlash(display);
    return;
  }
  RestorePlatformFlashService();
  display.show_update_failed();
}
