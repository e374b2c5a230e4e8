#include "post/boot/boot_launch.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/engine/protocol_event.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/device_path.h"
#include "browser/lib/owned_event.h"
#include "browser/lib/pool.h"
#include "browser/lib/status_code_report.h"
#include "browser/string_tokens.h"
#include "post/boot/boot_options.h"
#include "post/boot/legacy_groups.h"
#include "post/boot/removable_media.h"
#include "post/flow/boot_flow.h"
#include "post/flow/boot_screen.h"
#include "post/flow/post_status.h"
#include "post/health/driver_health.h"
#include "post/security/hdd_security.h"
#include "post/security/password_check.h"
#include "post/string_tokens.h"
#include "uefi/block_io.h"
#include "uefi/event_group.h"
#include "uefi/firmware_volume.h"
#include "uefi/global_variable.h"
#include "uefi/key_code.h"
#include "uefi/loaded_image.h"
#include "uefi/simple_file_system.h"
#include "uefi/simple_text.h"
#include "uefi/status_code.h"

EFI_HANDLE gStartedImage = nullptr;

namespace {

constexpr EFI_GUID kEfiShellInterfaceGuid = {
    0x47c7b223, 0xc42a, 0x11d2, {0x8e, 0x57, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
constexpr EFI_GUID kEfiShellProtocolGuid = {
    0x6302d008, 0x7f9b, 0x4f30, {0x87, 0xac, 0x60, 0xc9, 0xfe, 0xf5, 0xda, 0x4e}};

constexpr uint32_t kBootCurrentAttributes =
    EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINTN kBootMessageRows = 31;
constexpr UINTN kBootMessageColumns = 100;
constexpr UINTN kShellTextMode = 3;
constexpr UINTN kSecureBootBoxStyle = 5;
constexpr uint8_t kBoxWithOwnOptions = 4;
constexpr EFI_STATUS_CODE_TYPE kMajorErrorCode = EFI_ERROR_CODE | EFI_ERROR_MAJOR;

OwnedEvent gShellProtocolEvent;
OwnedEvent gShellInterfaceEvent;

bool StartsWith(const EFI_DEVICE_PATH_PROTOCOL* path, uint8_t type, uint8_t sub_type) {
  return path != nullptr && (path->type & 0x7F) == type && path->sub_type == sub_type;
}

// POST's state for the time of a launch; the previous state comes back on every return path.
class BootingState {
 public:
  BootingState() : previous_(PostStatus().state) { SetPostState(kPostBooting); }
  BootingState(const BootingState&) = delete;
  BootingState& operator=(const BootingState&) = delete;
  ~BootingState() {
    if (restore_) SetPostState(previous_);
  }
  // Boot flow 7 hands the machine to the platform and stays booting.
  void Keep() { restore_ = false; }
  void Restore() {
    if (restore_) SetPostState(previous_);
    restore_ = false;
  }

 private:
  POST_STATE previous_;
  bool restore_ = true;
};

// The task priority forced down to TPL_APPLICATION for a load and start; a caller at a higher
// level gets it back afterwards.
class ApplicationTpl {
 public:
  ApplicationTpl() : caller_(gBootServices->raise_tpl(TPL_HIGH_LEVEL)) {
    gBootServices->restore_tpl(TPL_APPLICATION);
  }
  ApplicationTpl(const ApplicationTpl&) = delete;
  ApplicationTpl& operator=(const ApplicationTpl&) = delete;
  ~ApplicationTpl() {
    if (caller_ > TPL_APPLICATION) gBootServices->raise_tpl(caller_);
  }

 private:
  EFI_TPL caller_;
};

void EFIAPI IgnoreReadyToBoot(EFI_EVENT, void*) {}

EFI_STATUS SignalReadyToBoot() {
  EFI_EVENT event = nullptr;
  const EFI_STATUS status =
      gBootServices->create_event_ex(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, IgnoreReadyToBoot, nullptr,
                                     &kEventGroupReadyToBootGuid, &event);
  if (EFI_ERROR(status)) return status;
  OwnedEvent owned(event);
  gBootServices->signal_event(event);
  return EFI_SUCCESS;
}

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConsoleOut() {
  return gSystemTable != nullptr ? gSystemTable->con_out : nullptr;
}

void CloseShellWatch() {
  gShellProtocolEvent.Reset();
  gShellInterfaceEvent.Reset();
}

// A shell started from the launch gets a clean text console.
void EFIAPI ShellStartedNotify(EFI_EVENT, void*) {
  InvalidateBootLogo();
  ClearBootGraphicsScreen();
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConsoleOut();
  if (out != nullptr) out->clear_screen(out);
  CloseShellWatch();
  if (out != nullptr) {
    out->enable_cursor(out, true);
    out->set_mode(out, kShellTextMode);
  }
}

void ArmShellStartNotify() {
  struct WATCH {
    OwnedEvent* event;
    const EFI_GUID* protocol;
  };
  const WATCH watches[] = {{&gShellProtocolEvent, &kEfiShellProtocolGuid},
                           {&gShellInterfaceEvent, &kEfiShellInterfaceGuid}};
  for (const WATCH& watch : watches) {
    if (watch.event->Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ShellStartedNotify, nullptr) !=
        EFI_SUCCESS)
      continue;
    void* registration = nullptr;
    if (gBootServices->register_protocol_notify(watch.protocol, watch.event->Get(),
                                                &registration) != EFI_SUCCESS)
      watch.event->Reset();
  }
}

void RunBeforeEfiBoot() { CallHook(HOOK_BEFORE_EFI_BOOT, HookEntry<ClosePendingPostEvent>); }

EFI_STATUS BootFirstOptionThroughPlatform(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (StartsWith(path, BBS_DEVICE_PATH, BBS_BBS_DP)) {
    CallHook(HOOK_BEFORE_LEGACY_BOOT, nullptr);
    RemoveBgrtTable();
  } else {
    RunBeforeEfiBoot();
    CloseShellWatch();
    RestorePostGraphicsMode();
    SignalProtocolEvent(BEFORE_IMAGE_START_EVENT);
    ArmShellStartNotify();
  }
  FIRST_OPTION_BOOT_PROTOCOL* platform = nullptr;
  EFI_STATUS status = gBootServices->locate_protocol(&kFirstOptionBootProtocolGuid, nullptr,
                                                     reinterpret_cast<void**>(&platform));
  status =
      EFI_ERROR(status) || platform == nullptr ? EFI_UNSUPPORTED : platform->boot_first_option();
  SignalProtocolEvent(AFTER_BOOT_ATTEMPT_EVENT);
  return status;
}

EFI_STATUS LaunchLegacyPath(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (SwitchConsoleToText()) InvalidateBootLogo();
  CallHook(HOOK_BEFORE_LEGACY_BOOT, nullptr);
  RemoveBgrtTable();
  const EFI_STATUS status = LegacyBootPath(path);
  if (EFI_ERROR(status)) ShowSecureBootViolation(status);
  CallHook(HOOK_AFTER_LEGACY_BOOT, nullptr);
  return status;
}

EFI_STATUS LoadFromPath(const EFI_DEVICE_PATH_PROTOCOL* path, EFI_HANDLE* image) {
  return gBootServices->load_image(true, gImageHandle, const_cast<EFI_DEVICE_PATH_PROTOCOL*>(path),
                                   nullptr, 0, image);
}

// Reads the first block of the volume once, as the removable-media default does before it loads.
void TouchFirstBlock(EFI_HANDLE volume) {
  EFI_BLOCK_IO_PROTOCOL* block_io = nullptr;
  if (gBootServices->handle_protocol(volume, &kBlockIoProtocolGuid,
                                     reinterpret_cast<void**>(&block_io)) != EFI_SUCCESS ||
      block_io == nullptr || block_io->media == nullptr || block_io->media->block_size == 0)
    return;
  PoolPtr<uint8_t> block = AllocatePool<uint8_t>(block_io->media->block_size);
  if (block != nullptr)
    block_io->read_blocks(block_io, block_io->media->media_id, 0, block_io->media->block_size,
                          block.get());
}

// "\EFI\BOOT\BOOTX64.EFI" on the volume that the path names.
EFI_STATUS LoadRemovableMediaDefault(const EFI_DEVICE_PATH_PROTOCOL* path, EFI_HANDLE* image) {
  if (ResolveRemovableMediaPath(path, image) != nullptr) return EFI_SUCCESS;
  EFI_DEVICE_PATH_PROTOCOL* remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(path);
  EFI_HANDLE volume = nullptr;
  if (gBootServices->locate_device_path(&kSimpleFileSystemProtocolGuid, &remaining, &volume) !=
          EFI_SUCCESS ||
      !StartsWith(remaining, END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE))
    return EFI_NOT_FOUND;
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> file(BuildFilePathDevicePath(volume, kRemovableMediaBootPath));
  if (file == nullptr) return EFI_NOT_FOUND;
  TouchFirstBlock(volume);
  const EFI_STATUS status = LoadFromPath(file.get(), image);
  if (EFI_ERROR(status)) ShowBootFailure(status);
  return status;
}

// The load with its fallbacks: a driver-health repair, then the removable-media default.
EFI_STATUS LoadBootImage(const EFI_DEVICE_PATH_PROTOCOL* path, EFI_HANDLE* image) {
  EFI_STATUS status = LoadFromPath(path, image);
  if (!EFI_ERROR(status)) return status;
  ShowBootFailure(status);
  if (RepairDriversForPath(path) == EFI_SUCCESS) {
    status = LoadFromPath(path, image);
    if (!EFI_ERROR(status)) return status;
    ShowBootFailure(status);
  }
  return LoadRemovableMediaDefault(path, image);
}

// Keys typed while the booted program ran were meant for it: what it left unread must not act in
// POST or setup afterwards, so the board's key queue is emptied.
void DropKeysTypedDuringBoot() {
  if (gSystemTable == nullptr) return;
  KEY_CODE_PROTOCOL* key_code = nullptr;
  if (gBootServices->handle_protocol(gSystemTable->console_in_handle, &kKeyCodeProtocolGuid,
                                     reinterpret_cast<void**>(&key_code)) == EFI_SUCCESS &&
      key_code != nullptr)
    key_code->reset(key_code, false);
}

EFI_STATUS StartBootImage(EFI_HANDLE image, const void* load_options, uint32_t load_options_size,
                          bool report) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConsoleOut();
  if (out != nullptr) out->enable_cursor(out, false);
  EFI_LOADED_IMAGE_PROTOCOL* loaded = nullptr;
  if (gBootServices->handle_protocol(image, &kLoadedImageProtocolGuid,
                                     reinterpret_cast<void**>(&loaded)) == EFI_SUCCESS &&
      loaded != nullptr) {
    gStartedImage = image;
    loaded->load_options = const_cast<void*>(load_options);
    loaded->load_options_size = load_options_size;
  }
  RunBeforeEfiBoot();
  RestorePostGraphicsMode();
  SignalProtocolEvent(BEFORE_IMAGE_START_EVENT);
  ArmShellStartNotify();
  const EFI_STATUS status = gBootServices->start_image(image, nullptr, nullptr);
  DropKeysTypedDuringBoot();
  CloseShellWatch();
  CallHook(HOOK_AFTER_EFI_BOOT, nullptr);
  SignalProtocolEvent(AFTER_BOOT_ATTEMPT_EVENT);
  ClearBootGraphicsScreen();
  if (EFI_ERROR(status)) {
    if (report) ReportStatusCodeValue(kMajorErrorCode, kBootOptionFailedCode);
    ResetConsoleAfterFailedBoot();
  } else {
    InvalidateBootLogo();
  }
  return status;
}

EFI_STATUS LaunchEfiPath(const EFI_DEVICE_PATH_PROTOCOL* path, const void* load_options,
                         uint32_t load_options_size, bool report) {
  ApplicationTpl application_tpl;
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> expanded;
  if (StartsWith(path, MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP)) {
    expanded.reset(ExpandHardDrivePath(path));
    path = expanded.get();
  }
  EFI_HANDLE image = nullptr;
  // A short-form path whose partition is gone names nothing to load, repair or look up.
  const EFI_STATUS loaded = path != nullptr ? LoadBootImage(path, &image) : EFI_NOT_FOUND;
  if (EFI_ERROR(loaded)) {
    if (report) ReportStatusCodeValue(kMajorErrorCode, kBootOptionLoadErrorCode);
    return loaded;
  }
  return StartBootImage(image, load_options, load_options_size, report);
}

EFI_STATUS SetBootCurrent(uint16_t number) {
  return gRuntimeServices->set_variable(kBootCurrentVariable, &kGlobalVariableGuid,
                                        kBootCurrentAttributes, sizeof(number), &number);
}

void DeleteBootCurrent() {
  gRuntimeServices->set_variable(kBootCurrentVariable, &kGlobalVariableGuid, 0, 0, nullptr);
}

EFI_STATUS LaunchOption(const BOOT_OPTION& option) {
  return LaunchBootOption(option.device_path, option.optional_data,
                          static_cast<uint32_t>(option.optional_data_size), true);
}

void ShowSecureBootBox() {
  PrepareTextScreenForBox();
  PoolPtr<CHAR16> title(GetHiiString(gEngineHiiHandle, kStrSecureBootViolation, nullptr));
  PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, kStrSecureBootViolationText, nullptr));
  const uint16_t options[] = {kStrButtonOk};
  UINTN choice = 0;
  gPostManagerInterface.show_post_message_box_with_keys(
      title.get(), text.get(), nullptr, kSecureBootBoxStyle, kBoxWithOwnOptions, options,
      sizeof(options) / sizeof(options[0]), nullptr, 0, &choice, nullptr);
}

}  // namespace

EFI_STATUS LaunchBootOption(const EFI_DEVICE_PATH_PROTOCOL* path, const void* load_options,
                            uint32_t load_options_size, bool report) {
  // No way to a boot passes by the user password, whichever order the calls came in.
  CheckPasswordAtBoot();
  BootingState booting;
  const EFI_STATUS signalled = SignalReadyToBoot();
  if (EFI_ERROR(signalled)) return signalled;
  ReportStatusCodeValue(EFI_PROGRESS_CODE, kReadyToBootProgressCode);
  FreezeHddSecurityDevices();
  if (gBootFlow == FIRST_OPTION_BOOT_FLOW) {
    booting.Keep();
    return BootFirstOptionThroughPlatform(path);
  }
  SetPostMessageLimits(kBootMessageRows, kBootMessageColumns);
  if (!StartsWith(path, BBS_DEVICE_PATH, BBS_BBS_DP))
    return LaunchEfiPath(path, load_options, load_options_size, report);
  const EFI_STATUS status = LaunchLegacyPath(path);
  booting.Restore();
  SignalProtocolEvent(AFTER_BOOT_ATTEMPT_EVENT);
  return status;
}

EFI_STATUS BootOptionByNumber(uint16_t number, const uint16_t* rest, UINTN count) {
  const BOOT_OPTION* option = FindBootOption(number);
  if (option == nullptr) return EFI_NOT_FOUND;
  SetBootCurrent(number);
  if (gBootFlow != FIRST_OPTION_BOOT_FLOW) SetBbsPriorities(*option, rest, count);
  const EFI_STATUS status = LaunchOption(*option);
  DeleteBootCurrent();
  return status;
}

EFI_STATUS BootBootListEntry(UINTN entry) {
  CallHook(HOOK_BEFORE_BOOT_OPTION, nullptr);
  const BOOT_OPTION* const options = gBootOptions;
  const UINTN option_count = gBootOptionCount;
  if (option_count == 0 || options == nullptr) return EFI_NOT_FOUND;
  UINTN first = 0;
  const BOOT_OPTION* option = nullptr;
  for (UINTN i = 0; i < option_count && option == nullptr; ++i) {
    const UINTN entries = IsLegacyBootOption(options[i]) ? options[i].device_count : 1;
    if (entry < first + entries) {
      option = &options[i];
    } else {
      first += entries;
    }
  }
  if (option == nullptr) return EFI_OUT_OF_RESOURCES;
  if (IsLegacyBootOption(*option) && PromoteLegacyDevice(*option, entry - first) != EFI_SUCCESS)
    return EFI_UNSUPPORTED;
  SetBootCurrent(option->number);
  EFI_HANDLE marker = nullptr;
  const bool marked =
      gBootServices->install_protocol_interface(&marker, &BOOT_LIST_LAUNCH_MARKER,
                                                EFI_NATIVE_INTERFACE, nullptr) == EFI_SUCCESS;
  const EFI_STATUS status = LaunchOption(*option);
  if (marked)
    gBootServices->uninstall_protocol_interface(marker, &BOOT_LIST_LAUNCH_MARKER, nullptr);
  DeleteBootCurrent();
  return status;
}

template <typename BuildPath>
EFI_STATUS BootOnEachHandle(const EFI_GUID& protocol, BuildPath build_path) {
  EFI_STATUS status = EFI_UNSUPPORTED;
  for (UINTN index = 0;; ++index) {
    // The list is fetched again for every attempt: a failed launch may connect or remove volumes.
    UINTN count = 0;
    EFI_HANDLE* handles = nullptr;
    if (gBootServices->locate_handle_buffer(ByProtocol, &protocol, nullptr, &count, &handles) !=
        EFI_SUCCESS)
      return status;
    PoolPtr<EFI_HANDLE> owned(handles);
    if (index >= count) return status;
    PoolPtr<EFI_DEVICE_PATH_PROTOCOL> path(build_path(handles[index]));
    if (path == nullptr) continue;
    status = LaunchBootOption(path.get(), nullptr, 0, false);
    if (!EFI_ERROR(status)) return status;
  }
}

EFI_STATUS BootFirmwareVolumeFile(const EFI_GUID& file) {
  return BootOnEachHandle(
      kFirmwareVolume2ProtocolGuid, [&file](EFI_HANDLE volume) -> EFI_DEVICE_PATH_PROTOCOL* {
        EFI_DEVICE_PATH_PROTOCOL* volume_path = nullptr;
        if (gBootServices->handle_protocol(volume, &kDevicePathProtocolGuid,
                                           reinterpret_cast<void**>(&volume_path)) != EFI_SUCCESS)
          return nullptr;
        MEDIA_FW_VOL_FILEPATH_DEVICE_PATH node{};
        node.header.type = MEDIA_DEVICE_PATH;
        node.header.sub_type = MEDIA_PIWG_FW_FILE_DP;
        SetDevicePathNodeLength(node.header, sizeof(node));
        node.fv_file_name = file;
        return AddDevicePathNode(volume_path, &node.header);
      });
}

EFI_STATUS BootFilePathOnAllVolumes(const CHAR16* file_path) {
  return BootOnEachHandle(kSimpleFileSystemProtocolGuid,
                          [file_path](EFI_HANDLE volume) -> EFI_DEVICE_PATH_PROTOCOL* {
                            return BuildFilePathDevicePath(volume, file_path);
                          });
}

void ShowSecureBootViolation(EFI_STATUS status) {
  if (status == EFI_SECURITY_VIOLATION) ShowSecureBootBox();
}

void ShowBootFailure(EFI_STATUS status) {
  if (status != EFI_SECURITY_VIOLATION && status != EFI_ACCESS_DENIED) return;
  const POST_STATE previous = PostStatus().state;
  SetPostState(kPostFrontEndRunning);
  ShowSecureBootBox();
  InvalidateBootLogo();
  SetPostState(previous);
}
