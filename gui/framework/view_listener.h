// What a view calls when one of its events happens: an object registered with CView::AddListener
// for a mask of the events below. The view keeps one reference to each registered listener.
#pragma once

#include <cstdint>

inline constexpr uint64_t kViewEventXChanged = 0x1;
inline constexpr uint64_t kViewEventYChanged = 0x2;
inline constexpr uint64_t kViewEventWidthChanged = 0x4;
inline constexpr uint64_t kViewEventHeightChanged = 0x8;
inline constexpr uint64_t kViewEventMarkedForRender = 0x10;
inline constexpr uint64_t kViewEventBroughtToFront = 0x11;
inline constexpr uint64_t kViewEventLayoutRun = 0x12;

class CViewListener {
 public:
  virtual void Retain() = 0;
  virtual void Release() = 0;
  virtual void Invoke() = 0;

 protected:
  virtual ~CViewListener() = default;
};
