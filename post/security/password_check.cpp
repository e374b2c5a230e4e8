#include "post/security/password_check.h"
#include "post/flow/post_status.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/password_encoding.h"
#include "browser/engine/password_record.h"
#include "browser/engine/protocol_event.h"
#include "browser/engine/string_display_width.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/secret_buffer.h"
#include "browser/lib/status_code_report.h"
#include "browser/string_tokens.h"
#include "browser/text/screen_buffer.h"
#include "post/security/password_prompt.h"
#include "post/string_tokens.h"
#include "uefi/simple_text.h"
#include "uefi/status_code.h"

namespace {

constexpr EFI_GUID PASSWORD_CHECK_START_EVENT = {
    0x073e7e01, 0x2611, 0x4e85, {0xb8, 0x96, 0xa3, 0xb6, 0x76, 0x7c, 0xba, 0x00}};
constexpr EFI_GUID PASSWORD_USER_EVENT = {
    0xab1404ca, 0x4801, 0x4208, {0x98, 0xbf, 0x30, 0xd5, 0x21, 0xda, 0xd4, 0xd3}};
constexpr EFI_GUID PASSWORD_ADMIN_EVENT = {
    0x541d5a75, 0x95ee, 0x43c7, {0x9e, 0x5d, 0x23, 0x94, 0xdc, 0x48, 0x62, 0x49}};
constexpr EFI_GUID PASSWORD_INVALID_EVENT = {
    0xd69240c0, 0xdd40, 0x4f2d, {0x98, 0x63, 0x48, 0x48, 0xda, 0x6e, 0x61, 0x5f}};
constexpr EFI_GUID PASSWORD_CHECK_END_EVENT = {
    0xb9b038b0, 0xe2b6, 0x4aab, {0x94, 0x35, 0x41, 0x65, 0xec, 0xfe, 0xd0, 0x32}};

constexpr EFI_STATUS_CODE_TYPE kProgressCode = 0x00000001;
constexpr EFI_STATUS_CODE_TYPE kMajorErrorCode = 0x80000002;
constexpr EFI_STATUS_CODE_VALUE kPasswordPromptStarted = 0x03051006;
constexpr EFI_STATUS_CODE_VALUE kPasswordInvalid = 0x03051001;
constexpr uint32_t kBootServicesAccess = 0x2;
constexpr UINTN kMinimumBoxWidth = 20;

// The machine stays where it is: every further key is read and ignored.
[[noreturn]] void HaltMachine() {
  for (;;) {
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* in = gSystemTable->con_in;
    UINTN index = 0;
    if (in == nullptr) {
      gBootServices->stall(1000000);
      continue;
    }
    gBootServices->wait_for_event(1, &in->wait_for_key, &index);
    EFI_INPUT_KEY key = {};
    in->read_key_stroke(in, &key);
  }
}

// The level that a typed password reaches against the record, before the installed bits count.
uint32_t MatchTypedPassword(SecretBuffer& typed) {
  UINTN size = 0;
  SecretBuffer record;
  {
    uint8_t* bytes = ReadPasswordVariable(&size);
    if (bytes == nullptr) return kAccessNone;
    const bool copied = size == sizeof(SETUP_PASSWORD_RECORD) && record.Allocate(size);
    if (copied) std::memcpy(record.Data(), bytes, size);
    WipeMemory(bytes, size);
    FreePoolBuffer(bytes);
    if (!copied) return kAccessNone;
  }
  // The copy is encoded as stored; the text itself is only upper-cased, which matches a record
  // that holds an unencoded upper-case password.
  SecretBuffer encoded;
  if (!encoded.Allocate(kPasswordFieldBytes)) return kAccessNone;
  std::memcpy(encoded.Data(), typed.Data(), kPasswordFieldBytes);
  CHAR16* text = typed.Text();
  for (UINTN i = 0; i < kPasswordCharacters; ++i) {
    if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<CHAR16>(text[i] - u'a' + u'A');
  }
  CallHookWithTwoArguments(HOOK_ENCODE_PASSWORD, HookEntry<EncodePassword>,
                           reinterpret_cast<UINTN>(encoded.Data()), kPasswordFieldBytes);
  const auto* fields = reinterpret_cast<const SETUP_PASSWORD_RECORD*>(record.Data());
  auto matches = [&](const uint8_t* field) {
    return CompareMemory(typed.Data(), field, kPasswordFieldBytes) == 0 ||
           CompareMemory(encoded.Data(), field, kPasswordFieldBytes) == 0;
  };
  uint32_t level = kAccessNone;
  if (matches(fields->user_password)) level = kAccessUser;
  if (matches(fields->administrator_password)) level = kAccessAdministrator;
  return level;
}

// Level 1 needs the user password installed, level 2 the administrator password.
uint32_t CountedLevel(uint32_t level, uint32_t installed) {
  return (level & installed) != 0 ? level : kAccessNone;
}

UINTN PromptWidth() {
  PoolPtr<CHAR16> failure(GetHiiString(gEngineHiiHandle, kStrInvalidPassword, nullptr));
  const UINTN cells =
      failure != nullptr ? GetStringDisplayWidth(failure.get()) / kUnitsPerNarrowCell : 0;
  return cells > kMinimumBoxWidth ? cells : kMinimumBoxWidth;
}

uint32_t AskOverride(POST_UI_OVERRIDE_PROTOCOL* override_ui, UINTN mode) {
  UINTN tries = kPasswordTries;
  SetAccessLevel(static_cast<uint32_t>(override_ui->check_password(mode, &tries, 0)));
  return PostStatus().access_level;
}

}  // namespace

uint32_t PromptSystemPassword(UINTN* tries) {
  SignalProtocolEvent(PASSWORD_CHECK_START_EVENT);
  ReportStatusCodeValue(kProgressCode, kPasswordPromptStarted);
  CheckPostKeyHook(nullptr, 0, 0);
  if (gSystemTable->con_in != nullptr) gSystemTable->con_in->reset(gSystemTable->con_in, false);
  SCREEN_BUFFER* saved = SaveScreenBuffer();

  const UINTN width = PromptWidth();
  UINTN column = 0, row = 0;
  DrawPasswordBox(kStrEnterPassword, width, &column, &row);
  const uint32_t installed = GetPasswordState();
  uint32_t level = kAccessNone;
  {
    SecretBuffer typed;
    const bool have_buffer = typed.Allocate((kPasswordCharacters + 1) * sizeof(CHAR16));
    while (have_buffer && *tries != 0) {
      const EFI_STATUS status = ReadPasswordInput(typed.Text(), kPasswordCharacters, column, row);
      if (status == EFI_ABORTED) continue;
      if (EFI_ERROR(status)) break;  // a time-out of the override, or no keyboard
      level = CountedLevel(MatchTypedPassword(typed), installed);
      WipeMemory(typed.Data(), typed.Size());
      if (level != kAccessNone) break;
      --*tries;
      ShowPasswordError(width, kStrInvalidPassword, column, row, *tries != 0);
    }
  }
  if (level == kAccessNone) {
    SignalProtocolEvent(PASSWORD_INVALID_EVENT);
    ReportStatusCodeValue(kMajorErrorCode, kPasswordInvalid);
    ShowPasswordError(width, kStrInvalidPassword, column, row, false);
  } else {
    ClearTextScreen();
    FlushScreenBuffer();
    if ((installed & kAdministratorPasswordInstalled) == 0) level = kAccessAdministrator;
    SetSystemAccess(level);
    SignalProtocolEvent(level == kAccessAdministrator ? PASSWORD_ADMIN_EVENT : PASSWORD_USER_EVENT);
  }
  SignalProtocolEvent(PASSWORD_CHECK_END_EVENT);
  if (saved != nullptr) {
    // Back into the active image without a flush: the caller repaints when it is ready.
    std::memcpy(gScreenBuffer->attributes, saved->attributes, sizeof(saved->attributes));
    std::memcpy(gScreenBuffer->characters, saved->characters, sizeof(saved->characters));
    FreePoolBuffer(saved);
  }
  return level;
}

EFI_STATUS SetSystemAccess(uint32_t level) {
  SetAccessLevel(level);
  if (level != kAccessUser && level != kAccessAdministrator) return EFI_SUCCESS;
  uint8_t value = level == kAccessUser ? 1 : 0;
  return gRuntimeServices->set_variable(kSystemAccessVariable, &kSystemAccessVariableGuid,
                                        kBootServicesAccess, sizeof(value), &value);
}

uint8_t CheckPasswordAtBoot() {
  if (PostStatus().access_level != kAccessNone) return 0;
  if ((GetPasswordState() & kUserPasswordInstalled) == 0) return 0;
  UINTN tries = kPasswordTries;
  POST_UI_OVERRIDE_PROTOCOL* override_ui = FindPostUiOverride();
  const uint32_t level = override_ui != nullptr ? AskOverride(override_ui, kPasswordCheckAtBoot)
                                                : PromptSystemPassword(&tries);
  if (level == kAccessNone) HaltMachine();
  return 1;
}

void CheckPasswordAtSetupEntry() {
  if (PostStatus().access_level != kAccessNone) return;
  // Setup reached before the user password was asked (another driver's forms, a call made while
  // the prompt waits) asks it now: granting full access here would skip it.
  if (CheckPasswordAtBoot() != 0) return;
  if ((GetPasswordState() & kAdministratorPasswordInstalled) == 0) {
    SetSystemAccess(kAccessAdministrator);
    return;
  }
  UINTN tries = kPasswordTries;
  POST_UI_OVERRIDE_PROTOCOL* override_ui = FindPostUiOverride();
  const uint32_t level = override_ui != nullptr ? AskOverride(override_ui, kPasswordCheckAtSetup)
                                                : PromptSystemPassword(&tries);
  if (level == kAccessNone) HaltMachine();
}
