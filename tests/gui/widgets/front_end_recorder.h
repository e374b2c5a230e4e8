// A front end for widget tests: it records the message boxes, window showings and input-panel
// requests that controls make, and shows a window again as the front end does, by giving the focus
// back to the view it was told. Installed for the life of the object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/framework/front_end_calls.h"

class CView;

struct SHOWN_BOX {
  uint16_t title_token;
  uint16_t text_token;
  std::u16string title;
  std::u16string text;
};

struct SHOWN_CONFIRM {
  uint16_t title_token;
  uint16_t text_token;
  uint32_t action;
};

class FrontEndRecorder {
 public:
  FrontEndRecorder();
  ~FrontEndRecorder();
  FrontEndRecorder(const FrontEndRecorder&) = delete;
  FrontEndRecorder& operator=(const FrontEndRecorder&) = delete;

  // The view that showing the current window focuses (the item's widget).
  void SetFocusOnShow(CView* view);
  void SetModalDialogOpen(bool open) { modal_open_ = open; }
  void SetItemCode(uint32_t code) { item_code_ = code; }

  std::vector<SHOWN_BOX> boxes;
  std::vector<uint64_t> shown_trees;
  std::vector<uint32_t> panel_modes;  // every show request
  int panel_hides = 0;
  std::vector<int32_t> chosen_indexes;
  std::vector<SHOWN_CONFIRM> confirms;
  int modal_ends = 0;

 private:
  friend struct RECORDER_ACCESS;
  bool modal_open_ = false;
  uint32_t item_code_ = 0;
  const FRONT_END_CALLS* previous_;
};
