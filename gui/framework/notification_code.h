// The codes that views and widgets pass to each other with CView::Notify, PostNotify and
// BroadcastNotify.
#pragma once

#include <cstdint>

enum NotificationCode : uint32_t {
  kNotifyRelayout = 3,  // re-order and re-lay out the children
  kNotifyLeft = 0x9006,
  kNotifyRight = 0x9007,
  kNotifyUp = 0x9008,
  kNotifyDown = 0x9009,
  kNotifyPageUp = 0x9010,
  kNotifyPageDown = 0x9011,
  kNotifyFocusSetByProgram = 0x900C,
  kNotifyNext = 0x900D,
  kNotifyCollapse = 0x900E,
  kNotifyExpand = 0x900F,
  kNotifyHome = 0x9012,
  kNotifyEnd = 0x9013,
  kNotifyFocusIn = 0x10001,
  kNotifyFocusOut = 0x10002,
  kNotifyPointerEnter = 0x10003,
  kNotifyPointerLeave = 0x10004,
  kNotifyRedrawRequest = 0x10009,  // a child changed its look in a way the container shows
};
