// An element for tests that records what reaches it: keys, clicks, pointer events, focus and
// timer ticks. It takes every key it is offered unless told otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/framework/element.h"
#include "gui/framework/view.h"

class ProbeElement : public CElement {
 public:
  // A visible block of `colour` at (x, y), `size` square, under `parent`.
  ProbeElement(CView* parent, int32_t x, int32_t y, int32_t size, uint32_t colour)
      : CElement(parent) {
    GetView()->SetPosition(x, y);
    GetView()->SetWidth(size);
    GetView()->SetHeight(size);
    GetView()->SetBackgroundColor(colour);
    GetView()->SetAcceptsPointer(true);
  }

  bool HandleKey(uint32_t action) override {
    keys.push_back(action);
    return takes_keys;
  }
  void OnClick(const POINTER_EVENT& event) override { events.push_back("click"); }
  void OnClickElsewhere(const POINTER_EVENT& event) override { events.push_back("elsewhere"); }
  void OnPointerDown(const POINTER_EVENT& event) override { events.push_back("down"); }
  void OnPointerUp(const POINTER_EVENT& event) override { events.push_back("up"); }
  void OnPointerDrag(const POINTER_EVENT& event) override { events.push_back("drag"); }
  void OnPointerOver(const POINTER_EVENT& event) override { events.push_back("over"); }
  void OnPointerLeave(const POINTER_EVENT& event) override { events.push_back("leave"); }
  void OnFocusIn() override { events.push_back("focus-in"); }
  void OnFocusOut() override { events.push_back("focus-out"); }
  void OnTimer(uint32_t id) override { ++timer_ticks; }

  int Count(const std::string& event) const {
    int count = 0;
    for (const std::string& seen : events) count += seen == event ? 1 : 0;
    return count;
  }

  std::vector<uint32_t> keys;
  std::vector<std::string> events;
  int timer_ticks = 0;
  bool takes_keys = true;
};
