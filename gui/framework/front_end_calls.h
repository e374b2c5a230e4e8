// What controls ask of the layers above them: a message box, showing the current window again
// with the focus on an item, the answer of a list shown inside the front end's list popup, and the
// pointer-operated input panel of the cursor protocol that text entry opens. The graphics layer
// cannot include the front end, so the front end fills this table when it starts; until then every
// call is a harmless default (no box, nothing shown, no modal popup), and the input panel is the
// cursor window of gui/widgets/cursor_window.h, which a front end normally keeps.
#pragma once

#include <cstdint>

#include "uefi/base.h"

// What the confirm dialog's buttons do when it only tells something: return to the window.
inline constexpr uint32_t kConfirmActionReturn = 20;

// The default of FRONT_END_CALLS::refresh_window_image: there is no window to refresh.
inline void NoWindowImageRefresh() {}

struct FRONT_END_CALLS {
  // Shows an Ok box with the title and text of two string tokens and waits for it to close.
  void (*show_message_box)(uint16_t title_token, uint16_t text_token);
  // Shows an Ok box with a title and text given as they stand.
  void (*show_message_text)(const char16_t* title, const char16_t* text);
  // Shows the window that is current again, with the focus on the item whose record is `context`.
  void (*show_current_tree)(uint64_t context);
  // The item code of the item record `context`; 0 when it is none.
  uint32_t (*context_item_code)(uint64_t context);
  // Whether one of the front end's modal boxes is open.
  bool (*is_modal_dialog_open)();
  // A list inside the list popup chose `index`; with `end_modal` the popup's loop ends.
  void (*choose_list_index)(int32_t index, bool end_modal);
  // Shows the input panel for text entry: mode 1 digits, 2 and 3 the full panel, 0 as it is.
  void (*show_input_panel)(uint32_t mode);
  // Hides the panel when text entry opened it, and puts its mode back to 0.
  void (*hide_input_panel)();
  // Whether the pointer is held down on the input panel.
  bool (*is_pointer_on_input_panel)();
  // Fills the confirm dialog with a title and text token and the action its buttons take, and
  // shows it; nothing when the front end has no confirm dialog.
  void (*show_confirm_dialog)(uint16_t title_token, uint16_t text_token, uint32_t action);
  // Marks the image control of the current window for a state update and applies the pending
  // updates, so that a picture the cursor window had to start afresh is drawn whole again.
  void (*refresh_window_image)() = NoWindowImageRefresh;
};

// The front end's table. It is never null.
extern const FRONT_END_CALLS* gFrontEndCalls;
// The table in place before the front end installs its own.
extern const FRONT_END_CALLS kDefaultFrontEndCalls;
