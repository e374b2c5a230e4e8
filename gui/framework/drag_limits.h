// The bounds within which a pointer drag may move or size a view. Each bound may be absent, which
// is kept apart from every real value: -1 is a real scroll limit (content one pixel larger than
// its viewport), not "no limit".
#pragma once

#include <cstdint>
#include <optional>

struct DRAG_LIMITS {
  std::optional<int32_t> min_x;  // or the least width
  std::optional<int32_t> min_y;  // or the least height
  std::optional<int32_t> max_x;
  std::optional<int32_t> max_y;
};

// The axes a drag acts on.
enum DragAxes : int32_t {
  kDragX = 0,  // x (or width) only
  kDragY = 1,  // y (or height) only
  kDragBoth = 2,
};

inline bool DragsX(int32_t axes) { return axes == kDragX || axes == kDragBoth; }
inline bool DragsY(int32_t axes) { return axes == kDragY || axes == kDragBoth; }

// `value` raised to `low` and then lowered to `high`, each when present.
inline int32_t ClampToLimits(int32_t value, std::optional<int32_t> low,
                             std::optional<int32_t> high) {
  if (low && value < *low) value = *low;
  if (high && value > *high) value = *high;
  return value;
}
