#include "browser/engine/control_callbacks.h"

#include <cstring>

#include "browser/engine/driver_call.h"
#include "browser/engine/dynamic_forms.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/language_list.h"
#include "browser/engine/password_record.h"
#include "browser/engine/registration_state.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/secret_buffer.h"
#include "browser/lib/wide_string.h"
#include "browser/variables/page_value_services.h"
#include "browser/variables/setup_value.h"

bool gInDriverCallback = false;
bool gBrowserCallbackAllowed = false;

namespace {

constexpr uint64_t kNoOwner = ~uint64_t{0};
constexpr UINTN kTerminatorBytes = sizeof(CHAR16);
// The engine hands an action question's configuration token with this type.
constexpr uint8_t kActionValueType = EFI_IFR_TYPE_OTHER;
constexpr uint8_t kNumericSizeMask = 0x03;
constexpr size_t kOneOfFlagsOffset = kIfrQuestionBodyOffset;

// Nested driver calls push their variables; the top is current. Nesting deeper than this table
// keeps the innermost call's context current and leaves the table as it was.
constexpr UINTN kConfigContextDepth = 32;
CONFIG_CONTEXT gConfigContexts[kConfigContextDepth] = {};
UINTN gConfigContextCount = 0;
CONFIG_CONTEXT gConfigContext = {};
bool gFormDiscardRequested = false;
SecretBuffer gPendingOldValue;  // an old value may be a password field
SecretBuffer gPendingString;

// Pushes the variable under configuration for a driver call; pops it when the scope ends.
class ConfigContextScope {
 public:
  ConfigContextScope(EFI_HII_HANDLE handle, UINTN slot) { PushConfigContext(handle, slot); }
  ~ConfigContextScope() { PopConfigContext(); }
  ConfigContextScope(const ConfigContextScope&) = delete;
  ConfigContextScope& operator=(const ConfigContextScope&) = delete;
};

bool MapKind(UINTN kind, EFI_BROWSER_ACTION* action) {
  switch (kind) {
    case kCallbackChanging:
      *action = EFI_BROWSER_ACTION_CHANGING;
      return true;
    case kCallbackRetrieve:
      *action = EFI_BROWSER_ACTION_RETRIEVE;
      return true;
    case kCallbackFormOpen:
      *action = EFI_BROWSER_ACTION_FORM_OPEN;
      return true;
    case kCallbackFormClose:
      *action = EFI_BROWSER_ACTION_FORM_CLOSE;
      return true;
    case kCallbackDefaultStandard:
    case kCallbackDefaultManufacturing:
      *action = kind;
      return true;
    default:
      return false;
  }
}

bool IsTextQuestion(uint8_t op_code) {
  return op_code == EFI_IFR_STRING_OP || op_code == EFI_IFR_PASSWORD_OP;
}

// The type of the value handed to the driver, by opcode; false for an opcode without a call.
bool ValueType(const uint8_t* op, uint8_t* type) {
  switch (IfrOpCode(op)) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      *type = IfrU8(op, kOneOfFlagsOffset) & kNumericSizeMask;
      return true;
    case EFI_IFR_CHECKBOX_OP:
      *type = EFI_IFR_TYPE_BOOLEAN;
      return true;
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
      *type = EFI_IFR_TYPE_STRING;
      return true;
    case EFI_IFR_ACTION_OP:
      *type = kActionValueType;
      return true;
    case EFI_IFR_REF_OP:
      *type = EFI_IFR_TYPE_REF;
      return true;
    case EFI_IFR_DATE_OP:
      *type = EFI_IFR_TYPE_DATE;
      return true;
    case EFI_IFR_TIME_OP:
      *type = EFI_IFR_TYPE_TIME;
      return true;
    case EFI_IFR_ORDERED_LIST_OP:
      *type = EFI_IFR_TYPE_BUFFER;
      return true;
    default:
      return false;
  }
}

bool FollowsWithChanged(uint8_t op_code) {
  switch (op_code) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
      return true;
    default:
      return false;
  }
}

// A typed text must not stay readable in the package after the driver saw it.
void BlankString(EFI_HII_HANDLE handle, EFI_STRING_ID token) {
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    HiiSetStringForLanguage(handle, token, gLanguageList[i].code, u"");
  }
}

// The text of the (possibly replaced) token, exactly `width` bytes, zero-padded; encoded by the
// board's encoding when the control is one of the system passwords (an empty text stays empty:
// a cleared password is no password).
bool TakeStringValue(EFI_HII_HANDLE handle, EFI_STRING_ID token, const CONTROL_RECORD* control,
                     UINTN width, SecretBuffer* value) {
  CHAR16* text = GetHiiString(handle, token, nullptr);
  if (text == nullptr || !value->Allocate(width + kTerminatorBytes)) {
    if (text != nullptr) {
      WipeMemory(text, (WideLength(text) + 1) * sizeof(CHAR16));
      FreePoolBuffer(text);
    }
    return false;
  }
  const UINTN length = WideLength(text) * sizeof(CHAR16);
  std::memcpy(value->Data(), text, length < width ? length : width);
  WipeMemory(text, length + kTerminatorBytes);
  FreePoolBuffer(text);
  if (!IsEncodedPasswordControl(control)) return true;
  CHAR16* encoded = CopyAndEncodePassword(value->Text(), width);
  if (encoded == nullptr) return false;
  if (encoded != value->Text()) {
    std::memcpy(value->Data(), encoded, width);
    WipeMemory(encoded, width);
    FreePoolBuffer(encoded);
  }
  return true;
}

struct CALLBACK_VALUE {
  SecretBuffer bytes;  // the EFI_IFR_TYPE_VALUE, or a buffer value that runs past it
  uint8_t type;
  EFI_STRING_ID token;  // a string token made for the call
};

}  // namespace

CONFIG_CONTEXT CurrentConfigContext() { return gConfigContext; }

void PushConfigContext(EFI_HII_HANDLE handle, UINTN slot) {
  gConfigContext = {handle, slot, true};
  if (gConfigContextCount < kConfigContextDepth)
    gConfigContexts[gConfigContextCount] = gConfigContext;
  ++gConfigContextCount;
}

void PopConfigContext() {
  if (gConfigContextCount == 0) return;
  --gConfigContextCount;
  if (gConfigContextCount == 0) {
    gConfigContext = {};
  } else if (gConfigContextCount <= kConfigContextDepth) {
    gConfigContext = gConfigContexts[gConfigContextCount - 1];
  }
}

EFI_STATUS CallConfigAccessCallback(EFI_HII_HANDLE handle, EFI_QUESTION_ID question_id,
                                    uint8_t type, EFI_IFR_TYPE_VALUE* value,
                                    EFI_BROWSER_ACTION action) {
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status = gHiiDatabase->get_package_list_handle(gHiiDatabase, handle, &driver);
  if (EFI_ERROR(status)) return status;
  EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr;
  status = gBootServices->handle_protocol(driver, &kHiiConfigAccessProtocolGuid,
                                          reinterpret_cast<void**>(&access));
  if (EFI_ERROR(status)) return status;

  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  {
    const bool was_in_callback = gInDriverCallback;
    const bool was_allowed = gBrowserCallbackAllowed;
    const DriverCallScope call(handle);
    gInDriverCallback = true;
    gBrowserCallbackAllowed = true;
    status = access->callback(access, action, question_id, type, value, &request);
    gBrowserCallbackAllowed = was_allowed;
    gInDriverCallback = was_in_callback;
  }
  if (EFI_ERROR(status)) return status;
  const EFI_STATUS refreshed = RefreshAfterCallback();
  if (request != EFI_BROWSER_ACTION_REQUEST_NONE) return DispatchActionRequest(request);
  return refreshed;
}

void SaveControlOldValue(const CONTROL_RECORD* control) {
  gPendingOldValue.Release();
  if (control == nullptr || (control->flags & kControlInteractive) == 0) return;
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if (op == nullptr) return;
  const UINTN width = GetValueWidth(op);
  if (width == 0 || !gPendingOldValue.Allocate(width)) return;
  GetSetupValue(control->variable_slot, GetVariableOffset(control), width, gPendingOldValue.Data(),
                false);
}

void SetPendingStringValue(const CONTROL_RECORD* control, const CHAR16* text) {
  gPendingString.Release();
  if (control == nullptr || text == nullptr || (control->flags & kControlInteractive) == 0) return;
  const UINTN width = GetStorageWidth(reinterpret_cast<const uint8_t*>(control->question_opcode));
  if (width == 0 || !gPendingString.Allocate(width + kTerminatorBytes)) return;
  const UINTN length = WideLength(text) * sizeof(CHAR16);
  std::memcpy(gPendingString.Data(), text, length < width ? length : width);
}

EFI_STATUS ProcessControlCallback(const CONTROL_RECORD* control, EFI_QUESTION_ID question_id, UINTN,
                                  UINTN kind) {
  EFI_BROWSER_ACTION action = 0;
  if (control == nullptr || !MapKind(kind, &action)) return EFI_UNSUPPORTED;
  if (control->hii_handle == kNoOwner) return EFI_SUCCESS;
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  CALLBACK_VALUE value = {};
  if (op == nullptr || !ValueType(op, &value.type)) return EFI_SUCCESS;
  const auto handle = reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle);
  const uint8_t op_code = IfrOpCode(op);
  const bool has_storage = op_code != EFI_IFR_ACTION_OP && op_code != EFI_IFR_REF_OP;
  const UINTN offset = GetVariableOffset(control);
  const UINTN width = has_storage ? GetValueWidth(op) : 0;
  const bool form_open = kind == kCallbackFormOpen;
  const UINTN room = width + kTerminatorBytes > sizeof(EFI_IFR_TYPE_VALUE)
                         ? width + kTerminatorBytes
                         : sizeof(EFI_IFR_TYPE_VALUE);
  if (!value.bytes.Allocate(room)) return EFI_OUT_OF_RESOURCES;

  if (form_open) {
    value.type = EFI_IFR_TYPE_UNDEFINED;  // nothing was read, so nothing is written back
  } else if (has_storage && width != 0) {
    if (op_code == EFI_IFR_PASSWORD_OP && gPendingString.Data() != nullptr) {
      std::memcpy(value.bytes.Data(), gPendingString.Data(), width);
    } else {
      GetSetupValue(control->variable_slot, offset, width, value.bytes.Data(), false);
    }
    // The cache holds the old value while the driver decides.
    if (gPendingOldValue.Data() != nullptr) {
      SetSetupValue(control->variable_slot, offset,
                    gPendingOldValue.Size() < width ? gPendingOldValue.Size() : width,
                    gPendingOldValue.Data());
    }
  }
  if (!form_open && IsTextQuestion(op_code)) {
    value.token = AddOrUpdateString(handle, value.bytes.Text());
    if (value.token == kStringWriteFailed) return EFI_OUT_OF_RESOURCES;
    WipeMemory(value.bytes.Data(), value.bytes.Size());
    std::memcpy(value.bytes.Data(), &value.token, sizeof(value.token));
  } else if (op_code == EFI_IFR_ACTION_OP) {
    const EFI_STRING_ID config = IfrU16(op, offsetof(EFI_IFR_ACTION, question_config));
    std::memcpy(value.bytes.Data(), &config, sizeof(config));
  }
  auto* typed = reinterpret_cast<EFI_IFR_TYPE_VALUE*>(value.bytes.Data());

  EFI_STATUS status = EFI_SUCCESS;
  {
    const ConfigContextScope context(handle, control->variable_slot);
    gFormDiscardRequested = false;
    status = CallConfigAccessCallback(handle, question_id, value.type, typed, action);
  }
  const bool accepted = CallbackAccepted(status);
  if (accepted && !form_open && !gFormDiscardRequested && has_storage && width != 0 &&
      (control->control_type & kControlTypeMask) != kControlSubmenu) {
    if (IsTextQuestion(op_code)) {
      EFI_STRING_ID token = 0;
      std::memcpy(&token, value.bytes.Data(), sizeof(token));
      SecretBuffer text;
      if (TakeStringValue(handle, token, control, width, &text)) {
        SetSetupValue(control->variable_slot, offset, width, text.Data());
      }
    } else {
      SetSetupValue(control->variable_slot, offset, width, value.bytes.Data());
    }
  }
  if (value.token != 0 && op_code == EFI_IFR_PASSWORD_OP) {
    EFI_STRING_ID token = 0;
    std::memcpy(&token, value.bytes.Data(), sizeof(token));
    BlankString(handle, value.token);
    if (token != value.token) BlankString(handle, token);
  }
  // A driver that does not handle the changing call still hears of the change once it stands:
  // many act only on the changed call.
  if (accepted && kind == kCallbackChanging && FollowsWithChanged(op_code)) {
    const ConfigContextScope context(handle, control->variable_slot);
    CallConfigAccessCallback(handle, question_id, value.type, typed, EFI_BROWSER_ACTION_CHANGED);
  }
  gPendingOldValue.Release();
  gPendingString.Release();
  return status;
}

EFI_STATUS CallControlCallback(const CONTROL_RECORD* control, EFI_QUESTION_ID question_id) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  EFI_IFR_TYPE_VALUE value = {};
  value.u16 = IfrU16(op, kIfrPromptOffset);
  const ConfigContextScope context(reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle),
                                   control->variable_slot);
  return CallConfigAccessCallback(reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle),
                                  question_id, kActionValueType, &value,
                                  EFI_BROWSER_ACTION_CHANGING);
}

EFI_STATUS DispatchActionRequest(EFI_BROWSER_ACTION_REQUEST request) {
  switch (request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET:
      gFrontEndServices->confirm_reset_without_saving();
      break;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT:
      gFrontEndServices->confirm_save_and_exit();
      break;
    case EFI_BROWSER_ACTION_REQUEST_EXIT:
      gFrontEndServices->confirm_exit_without_saving();
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT:
      SavePage(gCurrentPageIndex);
      gFrontEndServices->exit_current_form(0);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT:
      gFormDiscardRequested = true;
      DiscardPage(gCurrentPageIndex);
      gFrontEndServices->exit_current_form(0);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY:
      SavePage(gCurrentPageIndex);
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD:
      gFormDiscardRequested = true;
      DiscardPage(gCurrentPageIndex);
      break;
    default:
      break;
  }
  ClearVisitedPages();
  return EFI_SUCCESS;
}
