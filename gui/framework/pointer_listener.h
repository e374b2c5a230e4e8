// What the application hands pointer events to, with the position in screen pixels. The pointer
// dispatcher is the standing pointer listener; drag captures join it while a drag runs. Every
// operation has an empty default.
#pragma once

#include <cstdint>

class CPointerListener {
 public:
  virtual void OnPointerMove(int32_t x, int32_t y, uint32_t flags) {}
  virtual void OnLeftButtonDown(int32_t x, int32_t y, uint32_t flags) {}
  virtual void OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags) {}
  virtual void OnRightButtonDown(int32_t x, int32_t y, uint32_t flags) {}
  virtual void OnRightButtonUp(int32_t x, int32_t y, uint32_t flags) {}
  virtual void OnThirdButton(int32_t x, int32_t y, uint32_t flags) {}
  // Forgets the view under the pointer without telling it.
  virtual void ForgetHover() {}

 protected:
  virtual ~CPointerListener() = default;
};
