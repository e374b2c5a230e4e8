#include "gui/framework/attribute_list.h"

#include <new>

#include "gui/framework/screen_scale.h"

namespace {

enum class ValueKind : uint8_t {
  kNone,
  kScaledXSigned,
  kScaledXUnsigned,
  kScaledYSigned,
  kScaledYUnsigned,
  kCopy,
};

struct KEY_RANGE {
  uint32_t first;
  uint32_t last;
  ValueKind kind;
  uint16_t size;
};

constexpr uint16_t kWord = 4;
constexpr uint16_t kGuid = 16;
constexpr uint16_t kQuad = 8;
constexpr uint16_t kShort = 2;
constexpr uint16_t kByte = 1;

// The value of every key the window tables use: how many bytes, and whether it is a position or
// size to scale to the screen.
constexpr KEY_RANGE kKeyRanges[] = {
    {301, 301, ValueKind::kScaledXSigned, kWord},
    {322, 322, ValueKind::kScaledXSigned, kWord},
    {333, 334, ValueKind::kScaledXSigned, kWord},
    {303, 303, ValueKind::kScaledXUnsigned, kWord},
    {350, 351, ValueKind::kScaledXUnsigned, kWord},
    {362, 365, ValueKind::kScaledXUnsigned, kWord},
    {402, 404, ValueKind::kScaledXUnsigned, kWord},
    {513, 513, ValueKind::kScaledXUnsigned, kWord},
    {527, 527, ValueKind::kScaledXUnsigned, kWord},
    {537, 537, ValueKind::kScaledXUnsigned, kWord},
    {302, 302, ValueKind::kScaledYSigned, kWord},
    {323, 323, ValueKind::kScaledYSigned, kWord},
    {304, 304, ValueKind::kScaledYUnsigned, kWord},
    {310, 310, ValueKind::kScaledYUnsigned, kWord},
    {512, 512, ValueKind::kScaledYUnsigned, kWord},
    {528, 528, ValueKind::kScaledYUnsigned, kWord},
    {538, 538, ValueKind::kScaledYUnsigned, kWord},
    {305, 306, ValueKind::kCopy, kWord},
    {314, 317, ValueKind::kCopy, kWord},
    {336, 347, ValueKind::kCopy, kWord},
    {389, 389, ValueKind::kCopy, kWord},
    {396, 397, ValueKind::kCopy, kWord},
    {407, 407, ValueKind::kCopy, kWord},
    {517, 518, ValueKind::kCopy, kWord},
    {1000, 1024, ValueKind::kCopy, kWord},
    {309, 309, ValueKind::kCopy, kGuid},
    {313, 313, ValueKind::kCopy, kGuid},
    {324, 324, ValueKind::kCopy, kGuid},
    {326, 327, ValueKind::kCopy, kGuid},
    {367, 368, ValueKind::kCopy, kGuid},
    {370, 371, ValueKind::kCopy, kGuid},
    {377, 381, ValueKind::kCopy, kGuid},
    {501, 510, ValueKind::kCopy, kGuid},
    {514, 516, ValueKind::kCopy, kGuid},
    {519, 526, ValueKind::kCopy, kGuid},
    {529, 536, ValueKind::kCopy, kGuid},
    {539, 548, ValueKind::kCopy, kGuid},
    {559, 561, ValueKind::kCopy, kGuid},
    {565, 571, ValueKind::kCopy, kGuid},
    {573, 581, ValueKind::kCopy, kGuid},
    {356, 361, ValueKind::kCopy, kQuad},
    {387, 387, ValueKind::kCopy, kQuad},
    {372, 373, ValueKind::kCopy, kShort},
    {375, 376, ValueKind::kCopy, kShort},
    {382, 386, ValueKind::kCopy, kShort},
    {549, 558, ValueKind::kCopy, kShort},
    {562, 564, ValueKind::kCopy, kShort},
    {582, 597, ValueKind::kCopy, kShort},
    {599, 605, ValueKind::kCopy, kShort},
    {312, 312, ValueKind::kCopy, kByte},
    {328, 332, ValueKind::kCopy, kByte},
    {335, 335, ValueKind::kCopy, kByte},
    {348, 349, ValueKind::kCopy, kByte},
    {352, 355, ValueKind::kCopy, kByte},
    {366, 366, ValueKind::kCopy, kByte},
    {388, 388, ValueKind::kCopy, kByte},
    {390, 395, ValueKind::kCopy, kByte},
    {398, 401, ValueKind::kCopy, kByte},
    {405, 406, ValueKind::kCopy, kByte},
    {408, 410, ValueKind::kCopy, kByte},
};

const KEY_RANGE* FindKeyRange(uint32_t key) {
  for (const KEY_RANGE& range : kKeyRanges) {
    if (range.first <= key && key <= range.last) return &range;
  }
  return nullptr;
}

template <typename T>
T ReadValue(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// A design-layout value in screen pixels, truncated toward zero.
int32_t Scale(float value, float factor) { return static_cast<int32_t>(value * factor); }

void StoreScaled(ATTRIBUTE_NODE* node, const uint8_t* row_value, ValueKind kind) {
  float value = 0;
  float factor = 1;
  switch (kind) {
    case ValueKind::kScaledXSigned:
      value = static_cast<float>(ReadValue<int32_t>(row_value));
      factor = gScreenScaleX;
      break;
    case ValueKind::kScaledXUnsigned:
      value = static_cast<float>(ReadValue<uint32_t>(row_value));
      factor = gScreenScaleX;
      break;
    case ValueKind::kScaledYSigned:
      value = static_cast<float>(ReadValue<int32_t>(row_value));
      factor = gScreenScaleY;
      break;
    default:
      value = static_cast<float>(ReadValue<uint32_t>(row_value));
      factor = gScreenScaleY;
      break;
  }
  const bool is_signed = kind == ValueKind::kScaledXSigned || kind == ValueKind::kScaledYSigned;
  if (is_signed) {
    const int32_t scaled = Scale(value, factor);
    std::memcpy(node->value, &scaled, sizeof(scaled));
  } else {
    const uint32_t scaled = static_cast<uint32_t>(value * factor);
    std::memcpy(node->value, &scaled, sizeof(scaled));
  }
}

}  // namespace

bool BuildAttributeList(ATTRIBUTE_NODE** list, const LAYOUT_ROW* rows) {
  FreeAttributeList(list);
  ATTRIBUTE_NODE** tail = list;
  for (const LAYOUT_ROW* row = rows; row != nullptr && row->key != kAttrEnd; ++row) {
    const KEY_RANGE* range = FindKeyRange(row->key);
    if (range == nullptr) continue;
    auto* node = new (std::nothrow) ATTRIBUTE_NODE{row->key, range->size, nullptr, {}};
    if (node == nullptr) return false;
    if (range->kind == ValueKind::kCopy) {
      std::memcpy(node->value, row->value, range->size);
    } else {
      StoreScaled(node, row->value, range->kind);
    }
    *tail = node;
    tail = &node->next;
  }
  return true;
}

void FreeAttributeList(ATTRIBUTE_NODE** list) {
  ATTRIBUTE_NODE* node = *list;
  while (node != nullptr && node->key != kAttrEnd) {
    ATTRIBUTE_NODE* next = node->next;
    delete node;
    node = next;
  }
  *list = nullptr;
}

const ATTRIBUTE_NODE* FindAttribute(const ATTRIBUTE_NODE* list, uint32_t key) {
  for (; list != nullptr; list = list->next) {
    if (list->key == key) return list;
  }
  return nullptr;
}
