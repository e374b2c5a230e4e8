#include "post/flow/post_screen.h"

#include <algorithm>
#include <cstring>

#include "browser/engine/build_settings.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/engine/password_record.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/string_tokens.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/version_strings.h"
#include "platform/byte_reader.h"
#include "post/boot/boot_hot_keys.h"
#include "post/flow/boot_screen.h"
#include "post/flow/logo_drawing.h"
#include "post/flow/logo_hooks.h"
#include "post/flow/logo_table.h"
#include "post/flow/post_hot_keys.h"
#include "post/flow/post_manager.h"
#include "post/flow/post_message_window.h"
#include "post/flow/post_services_table.h"
#include "post/flow/post_status.h"
#include "post/security/password_check.h"
#include "post/string_tokens.h"
#include "uefi/firmware_volume.h"
#include "uefi/simple_text.h"

EFI_CONSOLE_CONTROL_PROTOCOL* gConsoleControl = nullptr;
uint8_t gQuietBoot = 0;
bool gPostScreenReady = false;
uint8_t gPostInputReady = 0;
EFI_EVENT gPostKeyTimer = nullptr;

namespace {

constexpr UINTN kQuietBootByte = 80;                // of the password record, after its two fields
constexpr uint64_t kPostKeyPollPeriod = 5'000'000;  // 500 ms in 100-ns units
constexpr uint8_t kPostScreenAttribute = 0x07;
constexpr UINTN kGlyphWidth = 8;  // the console's cells in pixels
constexpr UINTN kGlyphHeight = 19;
constexpr char kSignOnMarker[] = "$SGN$";
constexpr uint8_t kLowestSignOnRevision = 2;
constexpr UINTN kSignOnCharacters = 160;
// What the sign-on line is formatted with, the build year last.
constexpr uint64_t kSignOnMajor = 2;
constexpr uint64_t kSignOnMinor = 0x17;
constexpr uint64_t kSignOnBuild = 0x1246;

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConsoleOut() {
  return gSystemTable != nullptr ? gSystemTable->con_out : nullptr;
}

bool QueryConsoleSize(UINTN* columns, UINTN* rows) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConsoleOut();
  if (out != nullptr && out->mode != nullptr &&
      !EFI_ERROR(out->query_mode(out, static_cast<UINTN>(out->mode->mode), columns, rows))) {
    return true;
  }
  *columns = kFallbackScreenColumns;
  *rows = kFallbackScreenRows;
  return false;
}

bool HasGraphicsScreen() {
  return gGraphicsOutput != nullptr && gGraphicsOutput->mode != nullptr &&
         gGraphicsOutput->mode->info != nullptr;
}

bool ScreenIs(UINTN width, UINTN height) {
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = gGraphicsOutput->mode->info;
  return info->horizontal_resolution == width && info->vertical_resolution == height;
}

void ReadQuietBoot() {
  const SecretBuffer record = ReadPasswordRecord();
  // The quiet-boot byte follows the two password fields; a record that ends before it has none.
  gQuietBoot = record.Size() > kQuietBootByte ? record.Data()[kQuietBootByte] : 0;
}

void FitTextGeometryToConsole() {
  UINTN columns = 0;
  UINTN rows = 0;
  if (!QueryConsoleSize(&columns, &rows)) {
    SetTextGeometry(kFallbackScreenRows, kFallbackScreenColumns);
    return;
  }
  if (rows < gTextRows && columns < gTextColumns) {
    ShrinkPostMessageColumns(columns);
    SetTextGeometry(rows, columns);
  } else if (rows > gTextRows && columns > gTextColumns && gQuietBoot == 0) {
    SelectConsoleMode();
  }
}

// The payload of the sign-on section: after its GUID, "$SGN$", a revision byte, two bytes, then
// a format and a second text, each NUL-terminated inside the section.
CHAR16* FormatSignOn(ByteSpan payload) {
  ByteReader reader(payload);
  const ByteSpan marker = reader.Bytes(sizeof(kSignOnMarker) - 1);
  const uint8_t revision = reader.Le8();
  reader.Skip(2);
  if (reader.Failed() || std::memcmp(marker.data(), kSignOnMarker, marker.size()) != 0 ||
      revision < kLowestSignOnRevision) {
    return nullptr;
  }
  const ByteSpan rest = reader.Rest();
  const auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
  if (end == rest.end() || std::find(end + 1, rest.end(), uint8_t{0}) == rest.end()) {
    return nullptr;
  }
  const UINTN length = static_cast<UINTN>(end - rest.begin());
  PoolPtr<CHAR16> format = AllocateZeroedPool<CHAR16>((length + 1) * sizeof(CHAR16));
  if (format == nullptr) return nullptr;
  for (UINTN i = 0; i < length; ++i) format.get()[i] = rest[i];
  return format.release();
}

CHAR16* ReadSignOnFormat() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kFirmwareVolume2ProtocolGuid,
                                                    nullptr, &count, &handles))) {
    return nullptr;
  }
  CHAR16* format = nullptr;
  for (UINTN i = 0; i < count && format == nullptr; ++i) {
    EFI_FIRMWARE_VOLUME2_PROTOCOL* volume = nullptr;
    if (EFI_ERROR(gBootServices->handle_protocol(handles[i], &kFirmwareVolume2ProtocolGuid,
                                                 reinterpret_cast<void**>(&volume)))) {
      continue;
    }
    for (UINTN instance = 0; format == nullptr; ++instance) {
      void* buffer = nullptr;
      UINTN size = 0;
      uint32_t authentication = 0;
      if (EFI_ERROR(volume->read_section(volume, &kSignOnFileGuid,
                                         EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance, &buffer,
                                         &size, &authentication))) {
        break;
      }
      const PoolPtr<uint8_t> section(static_cast<uint8_t*>(buffer));
      ByteReader reader(ByteSpan(section.get(), size));
      const EFI_GUID subtype = reader.Guid();
      if (reader.Failed() || std::memcmp(&subtype, &kSignOnSectionGuid, sizeof(subtype)) != 0) {
        continue;
      }
      format = FormatSignOn(reader.Rest());
      if (format == nullptr) break;
    }
  }
  FreePoolBuffer(handles);
  return format;
}

void ShowQuietBootLogo() {
  SetPostState(kPostQuietBootLogo);
  SetConsoleScreenMode(EfiConsoleControlScreenGraphics);
  CallHook(HOOK_DRAW_POST_LOGO, nullptr);
  ShowPostProgressBar();
}

// The first lines of the text POST screen: the sign-on line and the keys that POST takes. They go
// into the message window before it is placed, so they show below the POST image at once, or
// when Tab leaves the logo.
void ShowStartUpMessages() {
  const PoolPtr<CHAR16> sign_on(BuildSignOnText());
  if (sign_on != nullptr) gPostManagerInterface.print_post_message(sign_on.get());
  const PoolPtr<CHAR16> keys(GetHiiString(gEngineHiiHandle, kStrPostKeys, nullptr));
  if (keys != nullptr) gPostManagerInterface.print_post_message(keys.get());
}

void ClearConsole() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConsoleOut();
  out->enable_cursor(out, false);
  out->set_attribute(out, kPostScreenAttribute);
  out->clear_screen(out);
}

void EFIAPI OnPostKeyTimer(EFI_EVENT, void*) { PollPostKeysOnce(); }

// The small image of the text POST screen, at the top left of the centred text area. Returns
// the rows it covers, where the messages start.
UINTN DrawPostScreenImage() {
  if (!HasGraphicsScreen()) return 0;
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = gGraphicsOutput->mode->info;
  const UINTN text_width = gTextColumns * kGlyphWidth;
  const UINTN text_height = gTextRows * kGlyphHeight;
  const INTN x = info->horizontal_resolution > text_width
                     ? static_cast<INTN>((info->horizontal_resolution - text_width) / 2)
                     : 0;
  const INTN y = info->vertical_resolution > text_height
                     ? static_cast<INTN>((info->vertical_resolution - text_height) / 2)
                     : 0;
  void* section = nullptr;
  UINTN size = 0;
  if (EFI_ERROR(ReadFirmwareVolumeRawSection(kPostTextImageFileGuid, &section, &size))) return 0;
  const PoolPtr<uint8_t> image(static_cast<uint8_t*>(section));
  UINTN width = 0;
  UINTN height = 0;
  const EFI_STATUS drawn = DrawLogoImage(ByteSpan(image.get(), size), kPlaceLeftTop, x, y,
                                         /*allow_mode_change=*/false, &width, &height);
  InvalidateBootLogo();
  if (EFI_ERROR(drawn)) return 0;
  return (height + kGlyphHeight - 1) / kGlyphHeight;
}

}  // namespace

void SetConsoleScreenMode(EFI_CONSOLE_CONTROL_SCREEN_MODE mode) {
  if (gConsoleControl != nullptr) gConsoleControl->set_mode(gConsoleControl, mode);
}

bool SwitchConsoleToText() {
  EFI_CONSOLE_CONTROL_SCREEN_MODE mode = EfiConsoleControlScreenText;
  if (gConsoleControl == nullptr ||
      EFI_ERROR(gConsoleControl->get_mode(gConsoleControl, &mode, nullptr, nullptr)) ||
      mode != EfiConsoleControlScreenGraphics) {
    return false;
  }
  gConsoleControl->set_mode(gConsoleControl, EfiConsoleControlScreenText);
  return true;
}

CHAR16* BuildSignOnText() {
  PoolPtr<CHAR16> format(ReadSignOnFormat());
  if (format == nullptr) format.reset(GetHiiString(gEngineHiiHandle, kStrVersionLine, nullptr));
  if (format == nullptr) return nullptr;
  PoolPtr<CHAR16> text = AllocateZeroedPool<CHAR16>(kSignOnCharacters * sizeof(CHAR16));
  if (text == nullptr) return nullptr;
  SPrintWide(text.get(), kSignOnCharacters, format.get(), kSignOnMajor, kSignOnMinor, kSignOnBuild,
             BuildYearAsHex());
  return text.release();
}

void SetUpPostScreen() {
  gPostScreenReady = true;
  LoadPlatformLanguages();
  ReadQuietBoot();
  FitTextGeometryToConsole();
  ShowStartUpMessages();
  bool logo = HasGraphicsScreen() && gQuietBoot != 0;
  if (logo) {
    gBootLogoRefused = false;
    ShowQuietBootLogo();
    // A refused logo would leave whatever the screen held before; the start-up lines show
    // instead, with the reason among them.
    if (gBootLogoRefused && ConsoleOut() != nullptr) {
      gQuietBoot = 0;
      logo = false;
    }
  }
  if (ConsoleOut() == nullptr) return;
  if (!logo) {
    ClearGraphicsScreen();
    InvalidateBootLogo();
    ReinitPostScreen();
  }
  CallHook(HOOK_POST_SCREEN_READY, nullptr);
}

void PreparePostInput() {
  gPostInputReady = 1;
  LoadBootHotKeys();
  UINTN width = 0;
  UINTN height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* capture =
      HasGraphicsScreen() ? CaptureScreenImage(&width, &height) : nullptr;
  const UINTN prompted = CheckBootPasswordHook(nullptr) & 0xFF;
  if (prompted != 0) {
    RestoreScreenImage(capture, width, height);
  } else {
    FreePoolBuffer(capture);
  }
  StartPostKeyTimer();
}

void StartPostKeyTimer() {
  if (gPostKeyTimer != nullptr) return;
  if (EFI_ERROR(gBootServices->create_event(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
                                            OnPostKeyTimer, nullptr, &gPostKeyTimer))) {
    gPostKeyTimer = nullptr;
    return;
  }
  gBootServices->set_timer(gPostKeyTimer, TimerPeriodic, kPostKeyPollPeriod);
  gBootServices->signal_event(gPostKeyTimer);
}

void StopPostKeyTimer() {
  if (gPostKeyTimer == nullptr) return;
  gBootServices->close_event(gPostKeyTimer);
  gPostKeyTimer = nullptr;
}

void ReinitPostScreen() {
  if (ConsoleOut() == nullptr) return;
  if (PostStatus().state <= kPostFrontEndRunning) SetPostState(kPostTextScreen);
  SetConsoleScreenMode(EfiConsoleControlScreenText);
  UINTN columns = 0;
  UINTN rows = 0;
  if (QueryConsoleSize(&columns, &rows) && rows > gTextRows && columns > gTextColumns) {
    SelectConsoleMode();
  }
  ClearConsole();
  if (PostStatus().state == kPostBootMenuRequested || PostStatus().state == kPostBooting) {
    InvalidateBootLogo();
    return;
  }
  PlacePostMessageWindow(DrawPostScreenImage());
  CallHook(HOOK_AFTER_POST_SCREEN_RESET, nullptr);
}

EFI_GRAPHICS_OUTPUT_BLT_PIXEL* CaptureScreenImage(UINTN* width, UINTN* height) {
  LocateGraphicsOutput();
  if (width == nullptr || height == nullptr || gQuietBoot == 0 || !HasGraphicsScreen()) {
    return nullptr;
  }
  const UINTN w = gGraphicsOutput->mode->info->horizontal_resolution;
  const UINTN h = gGraphicsOutput->mode->info->vertical_resolution;
  if (w == 0 || h == 0) return nullptr;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> image =
      AllocatePool<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(w * h * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  if (image == nullptr ||
      EFI_ERROR(gGraphicsOutput->blt(gGraphicsOutput, image.get(), EfiBltVideoToBltBuffer, 0, 0, 0,
                                     0, w, h, 0))) {
    return nullptr;
  }
  *width = w;
  *height = h;
  return image.release();
}

void RestoreScreenImage(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* image, UINTN width, UINTN height) {
  const PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> owned(image);
  if (image != nullptr && HasGraphicsScreen()) {
    SetConsoleScreenMode(EfiConsoleControlScreenGraphics);
    // A prompt's text mode may have moved the screen to another resolution.
    if (!ScreenIs(width, height)) SetClosestGopMode(width, height);
    // The picture goes back only onto a screen of its own size.
    if (ScreenIs(width, height)) {
      gGraphicsOutput->blt(gGraphicsOutput, image, EfiBltBufferToVideo, 0, 0, 0, 0, width, height,
                           0);
    }
  }
  if (ConsoleOut() != nullptr && (gQuietBoot == 0 || !HasGraphicsScreen())) {
    // What the console shows is unknown now: the next flush repaints every cell.
    if (gScreenShadow != nullptr) std::memset(gScreenShadow, 0, sizeof(*gScreenShadow));
    ClearGraphicsScreen();
    InvalidateBootLogo();
    ReinitPostScreen();
  }
}

void PreparePostForSendForm() {
  // Machines without console control never locate it, so the screen's own flag decides.
  if (!gPostScreenReady) SetUpPostScreen();
  // The notifications leave the user password to POST, which may not have run yet.
  if (gPostInputReady == 0) PreparePostInput();
  // Input prepared while its prompt still waits (this call came from under it) gave no level yet.
  CheckPasswordAtBoot();
}

void ClosePostKeyTimer() {
  if (gPostKeyTimer == nullptr) return;
  gBootServices->set_timer(gPostKeyTimer, TimerCancel, 0);
  gBootServices->close_event(gPostKeyTimer);
  gPostKeyTimer = nullptr;
}
