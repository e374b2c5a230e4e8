#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "post/health/driver_health.h"
#include "post/string_tokens.h"

EFI_HANDLE gHealthDriverHandle = nullptr;
EFI_DRIVER_HEALTH_PROTOCOL* gHealthDriver = nullptr;

namespace {

constexpr CHAR16 kDriverHealthCountName[] = u"DrvHealthCtrlCnt";
constexpr UINTN kMaxShownMessages = 15;
constexpr UINTN kMessageTextCharacters = 1024;
constexpr EFI_STRING_ID kNoMessageString = 0xFFFF;
constexpr uint8_t kBoxOk = 1;
constexpr uint8_t kBoxOkCancel = 2;
constexpr uint8_t kFirstButton = 0;

DRIVER_HEALTH_NODE* gHealthNodes = nullptr;

bool AppendNode(EFI_HANDLE controller, EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS state,
                DRIVER_HEALTH_NODE*** tail) {
  auto* node = static_cast<DRIVER_HEALTH_NODE*>(AllocZeroedBuffer(sizeof(DRIVER_HEALTH_NODE)));
  if (node == nullptr) return false;
  *node = {controller, child, state, nullptr};
  **tail = node;
  *tail = &node->next;
  return true;
}

EFI_STATUS Query(const DRIVER_HEALTH_NODE& node, EFI_DRIVER_HEALTH_STATUS* state,
                 EFI_DRIVER_HEALTH_HII_MESSAGE** messages, EFI_HII_HANDLE* form) {
  return gHealthDriver->get_health_status(gHealthDriver, node.controller, node.child, state,
                                          messages, form);
}

// Shows the messages of a fresh health report; the state it gives, or the node's on failure.
EFI_DRIVER_HEALTH_STATUS QueryAndShowMessages(const DRIVER_HEALTH_NODE& node) {
  EFI_DRIVER_HEALTH_STATUS state = node.state;
  EFI_DRIVER_HEALTH_HII_MESSAGE* messages = nullptr;
  if (!EFI_ERROR(Query(node, &state, &messages, nullptr))) ShowDriverHealthMessages(messages);
  FreePoolBuffer(messages);
  return state;
}

// Asks the health question of `token`; true on Ok.
bool Confirm(uint16_t token) {
  const PoolPtr<CHAR16> title(GetHiiString(gEngineHiiHandle, kStrDriverHealth, nullptr));
  const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, token, nullptr));
  uint8_t chosen = kFirstButton + 1;
  const EFI_STATUS status = gPostManagerInterface.show_post_message_box(
      title != nullptr ? title.get() : u"", text != nullptr ? text.get() : u"", kBoxOkCancel,
      &chosen);
  return !EFI_ERROR(status) && chosen == kFirstButton;
}

// The control record of the page that the header copy stands for.
CONTROL_RECORD* RecordOf(const CONTROL_RECORD& header) {
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(header.page_index, &page))) return nullptr;
  for (UINTN i = 0; i < page->control_count; ++i) {
    auto* control =
        reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + page->ControlOffsets()[i]);
    if (control->hii_handle == header.hii_handle && control->question_id == header.question_id &&
        control->control_type == header.control_type) {
      return control;
    }
  }
  return nullptr;
}

// The driver's configuration form becomes the control's target, listed under its page.
void OpenConfigurationForm(const CONTROL_RECORD* header, EFI_HII_HANDLE form) {
  CONTROL_RECORD* control = RecordOf(*header);
  if (control == nullptr || gSetupTables.page_list == nullptr) return;
  for (UINTN index = 0; index < gSetupTables.page_list->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page)) ||
        page->hii_handle != reinterpret_cast<uint64_t>(form)) {
      continue;
    }
    control->target_page_index = static_cast<uint16_t>(index);
    page->flags &= ~kPageNotListed;
    page->parent_page = control->page_index;
    return;
  }
}

void Configure(const CONTROL_RECORD* control, const DRIVER_HEALTH_NODE& node) {
  EFI_DRIVER_HEALTH_STATUS state = EfiDriverHealthStatusHealthy;
  EFI_DRIVER_HEALTH_HII_MESSAGE* messages = nullptr;
  EFI_HII_HANDLE form = nullptr;
  if (EFI_ERROR(Query(node, &state, &messages, &form)) || form == nullptr) {
    FreePoolBuffer(messages);
    return;
  }
  ShowDriverHealthMessages(messages);
  FreePoolBuffer(messages);
  OpenConfigurationForm(control, form);
}

void Reconnect(const DRIVER_HEALTH_NODE& node) {
  if (!Confirm(kStrReconnectController)) return;
  gBootServices->disconnect_controller(node.controller, nullptr, nullptr);
  gBootServices->connect_controller(node.controller, nullptr, nullptr, true);
}

void RepairAllAndReboot() {
  if (!Confirm(kStrRebootSystem)) return;
  for (DRIVER_HEALTH_NODE* node = gHealthNodes; node != nullptr; node = node->next) {
    if (node->state == EfiDriverHealthStatusRepairRequired) {
      gHealthDriver->repair(gHealthDriver, node->controller, node->child, nullptr);
    }
  }
  FreeDriverHealthNodes();
  gRuntimeServices->reset_system(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

}  // namespace

DRIVER_HEALTH_NODE* DriverHealthNodeAt(UINTN index) {
  DRIVER_HEALTH_NODE* node = gHealthNodes;
  for (; node != nullptr && index > 0; --index) node = node->next;
  return node;
}

UINTN CountDriverHealthNodes() {
  UINTN count = 0;
  for (const DRIVER_HEALTH_NODE* node = gHealthNodes; node != nullptr; node = node->next) ++count;
  return count;
}

void FreeDriverHealthNodes() {
  while (gHealthNodes != nullptr) {
    DRIVER_HEALTH_NODE* next = gHealthNodes->next;
    FreePoolBuffer(gHealthNodes);
    gHealthNodes = next;
  }
}

void ShowDriverHealthMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE* messages) {
  if (messages == nullptr) return;
  const PoolPtr<CHAR16> text(
      static_cast<CHAR16*>(AllocZeroedBuffer(kMessageTextCharacters * sizeof(CHAR16))));
  if (text == nullptr) return;
  for (UINTN i = 0; i < kMaxShownMessages && messages[i].hii_handle != nullptr; ++i) {
    if (messages[i].string_id == kNoMessageString) continue;
    const PoolPtr<CHAR16> line(
        GetHiiString(messages[i].hii_handle, messages[i].string_id, nullptr));
    if (line == nullptr) continue;
    AppendString(text.get(), kMessageTextCharacters, line.get());
    AppendString(text.get(), kMessageTextCharacters, u"\n");
  }
  if (text.get()[0] == u'\0') return;
  const PoolPtr<CHAR16> title(GetHiiString(gEngineHiiHandle, kStrDriverHealth, nullptr));
  uint8_t chosen = 0;
  gPostManagerInterface.show_post_message_box(title != nullptr ? title.get() : u"", text.get(),
                                              kBoxOk, &chosen);
}

EFI_STATUS CountDriverHealthControllers(UINTN index) {
  FreeDriverHealthNodes();
  gHealthDriverHandle = nullptr;
  gHealthDriver = nullptr;
  UINTN driver_count = 0;
  EFI_HANDLE* drivers = nullptr;
  EFI_STATUS status = gBootServices->locate_handle_buffer(ByProtocol, &kDriverHealthProtocolGuid,
                                                          nullptr, &driver_count, &drivers);
  if (EFI_ERROR(status)) return status;
  const PoolPtr<EFI_HANDLE> owned_drivers(drivers);
  if (index >= driver_count) return EFI_NOT_FOUND;
  void* protocol = nullptr;
  status = gBootServices->handle_protocol(drivers[index], &kDriverHealthProtocolGuid, &protocol);
  if (EFI_ERROR(status)) return status;
  gHealthDriverHandle = drivers[index];
  gHealthDriver = static_cast<EFI_DRIVER_HEALTH_PROTOCOL*>(protocol);

  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  status = gBootServices->locate_handle_buffer(AllHandles, nullptr, nullptr, &count, &handles);
  if (EFI_ERROR(status)) return status;
  const PoolPtr<EFI_HANDLE> owned_handles(handles);
  DRIVER_HEALTH_NODE** tail = &gHealthNodes;
  uint64_t nodes = 0;
  for (UINTN c = 0; c < count; ++c) {
    EFI_DRIVER_HEALTH_STATUS state = EfiDriverHealthStatusHealthy;
    const DRIVER_HEALTH_NODE controller = {handles[c], nullptr, state, nullptr};
    if (EFI_ERROR(Query(controller, &state, nullptr, nullptr))) continue;
    if (!AppendNode(handles[c], nullptr, state, &tail)) return EFI_OUT_OF_RESOURCES;
    ++nodes;
    for (UINTN h = 0; h < count; ++h) {
      const DRIVER_HEALTH_NODE pair = {handles[c], handles[h], state, nullptr};
      if (EFI_ERROR(Query(pair, &state, nullptr, nullptr))) continue;
      if (!AppendNode(handles[c], handles[h], state, &tail)) return EFI_OUT_OF_RESOURCES;
      ++nodes;
    }
  }
  return gRuntimeServices->set_variable(kDriverHealthCountName, &kDriverHealthCountGuid,
                                        EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(nodes), &nodes);
}

void HandleDriverHealthEntry(const CONTROL_RECORD* control, UINTN index) {
  DRIVER_HEALTH_NODE* node = DriverHealthNodeAt(index);
  if (node == nullptr || gHealthDriver == nullptr) return;
  switch (node->state) {
    case EfiDriverHealthStatusHealthy:
    case EfiDriverHealthStatusFailed:
      QueryAndShowMessages(*node);
      break;
    case EfiDriverHealthStatusRepairRequired:
      if (EFI_ERROR(gHealthDriver->repair(gHealthDriver, node->controller, node->child, nullptr))) {
        break;
      }
      // A repaired controller may now want its configuration.
      if (QueryAndShowMessages(*node) == EfiDriverHealthStatusConfigurationRequired) {
        Configure(control, *node);
      }
      break;
    case EfiDriverHealthStatusConfigurationRequired:
      Configure(control, *node);
      break;
    case EfiDriverHealthStatusReconnectRequired:
      Reconnect(*node);
      break;
    case EfiDriverHealthStatusRebootRequired:
      RepairAllAndReboot();
      break;
  }
}
