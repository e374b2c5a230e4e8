#include "frontend/window.h"

#include "frontend/password_dialog.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"

ItemPayload ReadPayload(PayloadKind kind, const int32_t* report) {
  if (report == nullptr) return {};
  // The widgets report through one pointer; what it points at depends on the widget.
  switch (kind) {
    case PayloadKind::kNumber:
      return *report;
    case PayloadKind::kTime:
      return reinterpret_cast<const EFI_TIME*>(report);
    case PayloadKind::kText:
      return reinterpret_cast<const CHAR16*>(report);
    case PayloadKind::kOrder:
      return reinterpret_cast<const uint16_t*>(report);
    case PayloadKind::kNone:
      break;
  }
  return {};
}

void CallRowOnPress(ITEM_RECORD& item) {
  const WINDOW_ITEM_DATA* data = WindowItemData(&item);
  if (data != nullptr && data->on_press != nullptr) data->on_press(&item, 0);
}

void CallRowOnLine(ITEM_RECORD& item, INTN line) {
  const WINDOW_ITEM_DATA* data = WindowItemData(&item);
  if (data != nullptr && data->on_line != nullptr) data->on_line(&item, line);
}

void CallRowOnEvent(ITEM_RECORD& item, INTN argument) {
  const WINDOW_ITEM_DATA* data = WindowItemData(&item);
  if (data != nullptr && data->on_event != nullptr) data->on_event(&item, argument);
}

void LeaveWindowOnEscape(ITEM_RECORD& root) {
  if (ModalWindowOpen()) {
    CApplication::GetInstance()->EndModal();
  } else {
    OnPasswordCancel(&root, 0);
  }
}
