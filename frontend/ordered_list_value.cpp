#include "frontend/ordered_list_value.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/option_list.h"
#include "browser/lib/pool.h"
#include "browser/variables/setup_value.h"
#include "frontend/list_popup.h"

namespace {

constexpr const char16_t* kSeparator = u", ";

UINTN ElementWidth(const CONTROL_RECORD* control) {
  uint8_t type = 0;
  UINTN width = 0;
  if (GetOptionValueType(control, &type, &width) != EFI_SUCCESS) return 0;
  return std::min<UINTN>(width, sizeof(uint64_t));
}

// The option indexes in the order the bytes give: each element that names an option, once,
// then the options no element names.
std::vector<UINTN> OrderOf(const OPTION_LIST& options, const uint8_t* stored, UINTN width,
                           UINTN containers) {
  std::vector<UINTN> order;
  for (UINTN i = 0; i < containers && width != 0; ++i) {
    uint64_t value = 0;
    std::memcpy(&value, stored + i * width, width);
    for (UINTN option = 0; option < options.count; ++option) {
      if (options.values.get()[option] != value) continue;
      if (std::find(order.begin(), order.end(), option) == order.end()) order.push_back(option);
      break;
    }
  }
  for (UINTN option = 0; option < options.count; ++option) {
    if (std::find(order.begin(), order.end(), option) == order.end()) order.push_back(option);
  }
  return order;
}

// The working values' bytes of the list, or empty.
std::vector<uint8_t> WorkingBytes(const CONTROL_RECORD* control) {
  std::vector<uint8_t> bytes(OrderedListBytes(control));
  if (bytes.empty() || GetSetupValue(control->variable_slot, GetVariableOffset(control),
                                     bytes.size(), bytes.data(), false) != EFI_SUCCESS) {
    return {};
  }
  return bytes;
}

}  // namespace

UINTN OrderedListBytes(const CONTROL_RECORD* control) {
  return ElementWidth(control) * GetControlWidth(control);
}

std::u16string OrderedListText(const CONTROL_RECORD* control, const uint8_t* stored) {
  OPTION_LIST options;
  if (GetOptionList(control, &options) != EFI_SUCCESS || options.count == 0) return {};
  const UINTN width = ElementWidth(control);
  std::u16string text;
  for (UINTN option : OrderOf(options, stored, width, GetControlWidth(control))) {
    const PoolPtr<CHAR16> name(GetHiiString(options.handle, options.tokens.get()[option], nullptr));
    if (name == nullptr) continue;
    if (!text.empty()) text += kSeparator;
    text += name.get();
  }
  return text;
}

std::u16string OrderedListText(const CONTROL_RECORD* control) {
  const std::vector<uint8_t> bytes = WorkingBytes(control);
  return bytes.empty() ? std::u16string() : OrderedListText(control, bytes.data());
}

bool PutFirstOfOrder(const CONTROL_RECORD* control, UINTN position) {
  OPTION_LIST options;
  std::vector<uint8_t> bytes = WorkingBytes(control);
  const UINTN width = ElementWidth(control);
  const UINTN containers = GetControlWidth(control);
  if (bytes.empty() || GetOptionList(control, &options) != EFI_SUCCESS) return false;
  std::vector<UINTN> order = OrderOf(options, bytes.data(), width, containers);
  if (position == 0 || position >= order.size()) return false;
  const auto chosen = order.begin() + static_cast<std::ptrdiff_t>(position);
  std::rotate(order.begin(), chosen, chosen + 1);
  std::fill(bytes.begin(), bytes.end(), 0);
  for (UINTN i = 0; i < order.size() && i < containers; ++i) {
    const uint64_t value = options.values.get()[order[i]];
    std::memcpy(bytes.data() + i * width, &value, width);
  }
  SaveControlOldValue(control);
  return SetSetupValue(control->variable_slot, GetVariableOffset(control), bytes.size(),
                       bytes.data()) == EFI_SUCCESS;
}

bool ChooseFirstOfOrder(const CONTROL_RECORD* control) {
  OPTION_LIST options;
  const std::vector<uint8_t> bytes = WorkingBytes(control);
  if (bytes.empty() || GetOptionList(control, &options) != EFI_SUCCESS || options.count == 0) {
    return false;
  }
  const std::vector<UINTN> order =
      OrderOf(options, bytes.data(), ElementWidth(control), GetControlWidth(control));
  std::vector<POST_MENU_ITEM> items(order.size());
  for (UINTN i = 0; i < order.size(); ++i) {
    items[i].token = options.tokens.get()[order[i]];
    items[i].kind = kMenuItemNormal;
  }
  UINTN chosen = 0;
  if (ShowListPopup(options.handle, control->prompt_token, control->help_token, items.data(),
                    items.size(), &chosen) != EFI_SUCCESS) {
    return false;
  }
  return PutFirstOfOrder(control, chosen);
}
