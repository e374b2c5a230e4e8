// Shorthands for the control rows of a window whose view ids are its own ids moved by a fixed
// offset, so that a window's table reads as the tree it builds: boxes, pictures and labels.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "gui/framework/setup_value_text.h"

template <uint32_t kViewOffset>
struct WindowRows {
  static constexpr WINDOW_CONTROL_ROW Row(ItemCallback callback, uint16_t token,
                                          uint32_t value_type, uint32_t type, uint32_t parent,
                                          uint32_t own_id) {
    return {callback, token, value_type, type, parent, own_id, own_id + kViewOffset};
  }
  static constexpr WINDOW_CONTROL_ROW Image(uint32_t parent, uint32_t own_id) {
    return Row(nullptr, 0, 0, kWidgetImage, parent, own_id);
  }
  static constexpr WINDOW_CONTROL_ROW Box(uint32_t parent, uint32_t own_id) {
    return Row(nullptr, 0, 0, kWidgetPageContainer, parent, own_id);
  }
  static constexpr WINDOW_CONTROL_ROW Label(uint32_t parent, uint32_t own_id, uint16_t token) {
    return Row(nullptr, token, kValueText, kWidgetLabel, parent, own_id);
  }
};
