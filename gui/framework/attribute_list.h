// Styling attributes of a widget: the rows of a window's layout table for one view, turned into a
// linked list of ATTRIBUTE_NODE records. Positions and sizes are scaled from the 1024 x 768 design
// layout to the screen while the list is built, so that window tables never mention the real
// screen size. Widgets apply a list to themselves and their views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "uefi/base.h"

inline constexpr size_t kLayoutValueSize = 16;

// Keys that the framework's widget bases read. The numbers are those of the window tables.
enum AttributeKey : uint32_t {
  kAttrEnd = 0,  // ends a view's rows
  kAttrX = 301,
  kAttrY = 302,
  kAttrWidth = 303,
  kAttrHeight = 304,
  kAttrForegroundColor = 305,
  kAttrBackgroundColor = 306,
  kAttrTypeface = 309,
  kAttrTextSize = 310,
  kAttrSecondViewX = 322,
  kAttrSecondViewY = 323,
  kAttrAlpha = 329,
  kAttrFocusable = 335,
  kAttrDrawFill = 393,
  kAttrDrawFrame = 394,
  kAttrDrawShadow = 395,
  kAttrTextBackground = 396,
  kAttrKeyCapture = 409,
};

// One row of a layout table: the attribute `key` of view `view_id`. A view's rows end with a row
// of key 0; the table ends with a row of view id 0.
struct LAYOUT_ROW {
  uint32_t view_id;
  uint32_t key;
  uint8_t value[kLayoutValueSize];
};
static_assert(sizeof(LAYOUT_ROW) == 24);
static_assert(offsetof(LAYOUT_ROW, value) == 8);

// One attribute of a widget, in row order. `size` is 1, 2, 4, 8 or 16 bytes of `value`.
struct ATTRIBUTE_NODE {
  uint32_t key;
  uint16_t size;
  ATTRIBUTE_NODE* next;
  uint8_t value[kLayoutValueSize];
};

// Frees the list `*list` holds, then builds a new one from `rows` up to the row with key 0. A key
// that the table does not know makes no node. Returns false when a node cannot be allocated; the
// list then holds the nodes built so far.
bool BuildAttributeList(ATTRIBUTE_NODE** list, const LAYOUT_ROW* rows);
// Frees every node up to a null link or a node of key 0, and leaves `*list` null.
void FreeAttributeList(ATTRIBUTE_NODE** list);
// The first node of `key`, or null.
const ATTRIBUTE_NODE* FindAttribute(const ATTRIBUTE_NODE* list, uint32_t key);

// The node's value as T; bytes beyond the node's size read as 0.
template <typename T>
T AttributeValue(const ATTRIBUTE_NODE& node) {
  static_assert(sizeof(T) <= kLayoutValueSize);
  uint8_t bytes[sizeof(T)] = {};
  std::memcpy(bytes, node.value, node.size < sizeof(T) ? node.size : sizeof(T));
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// Rows for a window table.
constexpr LAYOUT_ROW LayoutRow(uint32_t view_id, uint32_t key, uint32_t value) {
  LAYOUT_ROW row = {view_id, key, {}};
  for (size_t i = 0; i < sizeof(value); ++i) row.value[i] = static_cast<uint8_t>(value >> (8 * i));
  return row;
}
constexpr LAYOUT_ROW LayoutRow(uint32_t view_id, uint32_t key, const EFI_GUID& guid) {
  LAYOUT_ROW row = LayoutRow(view_id, key, guid.data1);
  row.value[4] = static_cast<uint8_t>(guid.data2);
  row.value[5] = static_cast<uint8_t>(guid.data2 >> 8);
  row.value[6] = static_cast<uint8_t>(guid.data3);
  row.value[7] = static_cast<uint8_t>(guid.data3 >> 8);
  for (size_t i = 0; i < sizeof(guid.data4); ++i) row.value[8 + i] = guid.data4[i];
  return row;
}
constexpr LAYOUT_ROW LayoutViewEnd(uint32_t view_id) { return {view_id, kAttrEnd, {}}; }
constexpr LAYOUT_ROW LayoutTableEnd() { return {0, kAttrEnd, {}}; }
