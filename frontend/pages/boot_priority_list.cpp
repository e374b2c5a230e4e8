#include "frontend/pages/boot_priority_list.h"

#include <cstring>
#include <vector>

#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"
#include "frontend/boot_priority_order.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/qx_page.h"
#include "frontend/run_time_nodes.h"
#include "frontend/window_stack.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "gui/widgets/drag_list_container.h"
#include "post/boot/boot_options.h"
#include "uefi/device_path.h"

namespace {

constexpr uint16_t kEmptyEntry = 0xFFFF;
constexpr uint32_t kLoadOptionHidden = 0x8;

// Button looks by device kind: view kBootItemViewFirst + kind.
enum BootDeviceKind : int32_t {
  kBootKindFloppy = 1,
  kBootKindDisk = 2,
  kBootKindOptical = 3,
  kBootKindUsb = 5,
};
constexpr uint8_t kMediaCdRom = 2;

// The shown options, in the order they stand in "BootOrder", with their places there.
struct SHOWN_OPTION {
  uint16_t number;
  UINTN place;
};
std::vector<SHOWN_OPTION> gShown;
UINTN gBootOrderSize = 0;
bool gExpanded = false;

const BOOT_OPTION* ShownOption(uint16_t number) {
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    if (gBootOptions[i].number == number && (gBootOptions[i].attributes & kLoadOptionHidden) == 0) {
      return &gBootOptions[i];
    }
  }
  return nullptr;
}

bool AlreadyShown(uint16_t number) {
  for (const SHOWN_OPTION& shown : gShown) {
    if (shown.number == number) return true;
  }
  return false;
}

ITEM_NODE* NewOptionButton(const BOOT_OPTION& option) {
  ITEM_NODE* node = NewRunTimeNode(kCodeBootOptionName, option.number);
  if (node == nullptr) return nullptr;
  node->value_type = kValueText;
  node->type_code = kWidgetButton;
  node->callback_flag = 1;
  node->view_id = kQxBootItemViewFirst + GetBootDeviceIcon(option.number);
  node->own_id = kQxBootItem;
  return node;
}

ITEM_NODE* ListNode(ITEM_NODE* page) { return FindNodeByOwnId(page, kQxBootList); }

}  // namespace

// Only the first node of the path chooses the look: a legacy device by its type, a CD-ROM
// medium as optical, everything else (UEFI USB and optical options too) as a disk.
int32_t GetBootDeviceIcon(uint16_t number) {
  const BOOT_OPTION* option = FindBootOption(number);
  if (option == nullptr || option->device_path == nullptr ||
      option->device_path_size < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    return kBootKindDisk;
  }
  const EFI_DEVICE_PATH_PROTOCOL& node = *option->device_path;
  if (node.type == BBS_DEVICE_PATH && node.sub_type == BBS_BBS_DP &&
      option->device_path_size >= sizeof(BBS_BBS_DEVICE_PATH)) {
    BBS_BBS_DEVICE_PATH bbs;
    std::memcpy(&bbs, option->device_path, sizeof(bbs));
    switch (bbs.device_type) {
      case BBS_TYPE_FLOPPY:
        return kBootKindFloppy;
      case BBS_TYPE_CDROM:
        return kBootKindOptical;
      case BBS_TYPE_USB:
        return kBootKindUsb;
      default:
        return kBootKindDisk;
    }
  }
  if (node.type == MEDIA_DEVICE_PATH && node.sub_type == kMediaCdRom) return kBootKindOptical;
  return kBootKindDisk;
}

EFI_STATUS OnBootPriorityItem(ITEM_RECORD* record, INTN) {
  RememberReturnFocus(record);
  return EFI_SUCCESS;
}

void BuildBootPriorityList(ITEM_NODE* page) {
  ITEM_NODE* list = ListNode(page);
  gShown.clear();
  gBootOrderSize = 0;
  if (list == nullptr || VariableCount() <= kBootOrderSlot) return;
  UINTN size = 0;
  const PoolPtr<uint8_t> order(GetCachedVariable(kBootOrderSlot, &size));
  if (order == nullptr) return;
  gBootOrderSize = size;
  const UINTN entries = size / sizeof(uint16_t);
  for (UINTN place = 0; place < entries && gShown.size() < kBootPriorityShownLimit; ++place) {
    uint16_t number = 0;
    std::memcpy(&number, order.get() + place * sizeof(number), sizeof(number));
    // A repeated entry would be a second button for one option; it keeps its place instead.
    if (number == kEmptyEntry || AlreadyShown(number)) continue;
    const BOOT_OPTION* option = ShownOption(number);
    if (option == nullptr) continue;
    ITEM_NODE* button = NewOptionButton(*option);
    if (button == nullptr) break;
    AppendChildNode(list, button);
    gShown.push_back({number, place});
  }
  ApplyLayoutTable(list, QxPageLayout());
  RaiseUpdateLevel(list, kUpdateRebuild);
}

void FreeBootPriorityList(ITEM_NODE* page) {
  ITEM_NODE* list = ListNode(page);
  if (list == nullptr) return;
  FreeRunTimeChildren(list);
  gShown.clear();
}

void* BootPriorityListValue(uint32_t* size) {
  const UINTN count = gShown.size();
  const UINTN total = sizeof(ITEM_ORDER_RECORD) + count * sizeof(uint16_t);
  auto* value = static_cast<uint8_t*>(AllocZeroedBuffer(total));
  if (value == nullptr) return nullptr;
  auto* numbers = reinterpret_cast<uint16_t*>(value + sizeof(ITEM_ORDER_RECORD));
  for (UINTN i = 0; i < count; ++i) numbers[i] = gShown[i].number;
  const ITEM_ORDER_RECORD record = {kItemOrderKind, static_cast<uint8_t>(count), numbers};
  std::memcpy(value, &record, sizeof(record));
  *size = static_cast<uint32_t>(total);
  return value;
}

void OnBootPriorityReordered(const uint16_t* order) {
  if (order == nullptr || gShown.empty() || VariableCount() <= kBootOrderSlot) return;
  UINTN size = 0;
  PoolPtr<uint8_t> cached(GetCachedVariable(kBootOrderSlot, &size));
  if (cached == nullptr || size != gBootOrderSize) return;
  // The shown options take the places the shown options held; every other entry stays.
  for (UINTN i = 0; i < gShown.size(); ++i) {
    if (!AlreadyShown(order[i])) return;
    std::memcpy(cached.get() + gShown[i].place * sizeof(uint16_t), &order[i], sizeof(uint16_t));
  }
  for (UINTN i = 0; i < gShown.size(); ++i) gShown[i].number = order[i];
  SetPendingBootPriority(reinterpret_cast<const uint16_t*>(cached.get()), size);
}

EFI_STATUS SwitchAllBootPriority(ITEM_RECORD* record, INTN) {
  RememberReturnFocus(record);
  gExpanded = !gExpanded;
  ITEM_NODE* page = gQxPageRoot;
  CView* tuning = NodeView(FindNodeByOwnId(page, kQxTuningPanel));
  CView* boot = NodeView(FindNodeByOwnId(page, kQxBootPanel));
  ITEM_NODE* list_node = ListNode(page);
  CView* list = NodeView(list_node);
  if (tuning == nullptr || boot == nullptr || list == nullptr) return EFI_SUCCESS;
  const QX_BOOT_PANEL_GEOMETRY& geometry = gExpanded ? kQxBootExpanded : kQxBootCollapsed;
  tuning->SetVisible(!gExpanded);
  tuning->SetHeight(geometry.tuning_height);
  boot->SetY(geometry.boot_y);
  boot->SetHeight(geometry.boot_height);
  list->SetHeight(geometry.list_height);
  if (list_node->widget != nullptr) {
    static_cast<CDragListContainer*>(list_node->widget)->ResetScroll();
  }
  return EFI_SUCCESS;
}
