#include "gui/widgets/cursor_window.h"

#include <cstring>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "gui/framework/application.h"
#include "gui/framework/front_end_calls.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/root_element.h"
#include "gui/framework/view.h"
#include "gui/render/screen_surface.h"
#include "gui/widgets/mouse_cursor.h"
#include "uefi/cursor.h"

namespace {

struct CURSOR_WINDOW {
  CURSOR_PROTOCOL* protocol = nullptr;
  EFI_GRAPHICS_OUTPUT_PROTOCOL output = {};
  POINTER_DEVICE_PROTOCOL filtered = {};
  POINTER_DEVICE_PROTOCOL* device = nullptr;  // the one the filtered copy reads
  CMouseCursor* window = nullptr;             // held by its view on the content root
  CViewRef view;
  bool toggled_on = false;
  bool shown_for_text = false;
  // Text entry ended while a window without a cursor had put the panel away: that window's
  // leaving must not bring the panel back.
  bool text_ended_while_away = false;
};

CURSOR_WINDOW gCursorWindow;

EFI_GRAPHICS_OUTPUT_PROTOCOL* RealOutput() { return CScreenSurface::GetInstance()->GetOutput(); }

EFI_STATUS EFIAPI ForwardQueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode_number,
                                   UINTN* size_of_info,
                                   EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* real = RealOutput();
  if (real == nullptr) return EFI_NOT_FOUND;
  return real->query_mode(real, mode_number, size_of_info, info);
}

EFI_STATUS EFIAPI ForwardSetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode_number) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* real = RealOutput();
  if (real == nullptr) return EFI_NOT_FOUND;
  return real->set_mode(real, mode_number);
}

struct BOX {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

BOX ReadBox() {
  BOX box;
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  if (protocol == nullptr) return box;
  protocol->get_position(protocol, &box.left, &box.top);
  protocol->get_size(protocol, &box.width, &box.height);
  return box;
}

bool WindowDragged() {
  return gCursorWindow.window != nullptr && gCursorWindow.window->IsDragged();
}

// The strict test: a point on the box's edge is outside.
bool InsideBox(int32_t x, int32_t y) {
  const BOX box = ReadBox();
  return box.left < x && x < box.left + box.width && box.top < y && y < box.top + box.height &&
         !WindowDragged();
}

EFI_STATUS EFIAPI FilteredPointerPosition(POINTER_DEVICE_PROTOCOL* self, int32_t* x, int32_t* y,
                                          int32_t* z) {
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  POINTER_DEVICE_PROTOCOL* device = gCursorWindow.device;
  if (protocol == nullptr) return EFI_SUCCESS;
  if (!protocol->visible || device == nullptr) return EFI_UNSUPPORTED;
  int32_t at_x = 0;
  int32_t at_y = 0;
  int32_t at_z = 0;
  const EFI_STATUS status = device->get_position(device, &at_x, &at_y, &at_z);
  const bool inside = !EFI_ERROR(status) && InsideBox(at_x, at_y);
  if (x != nullptr) *x = inside ? at_x : 0;
  if (y != nullptr) *y = inside ? at_y : 0;
  if (z != nullptr) *z = inside ? at_z : 0;
  return inside ? EFI_SUCCESS : EFI_NOT_READY;
}

uint32_t EFIAPI FilteredPointerEvent(POINTER_DEVICE_PROTOCOL* self) {
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  POINTER_DEVICE_PROTOCOL* device = gCursorWindow.device;
  if (protocol == nullptr || !protocol->visible || device == nullptr) return 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  if (EFI_ERROR(device->get_position(device, &x, &y, &z)) || !InsideBox(x, y)) return 0;
  return device->get_event_code(device);
}

POINTER_DEVICE_PROTOCOL* FilteredPointer() {
  return gCursorWindow.device != nullptr ? &gCursorWindow.filtered : nullptr;
}

void BuildInterfaces() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* real = RealOutput();
  gCursorWindow.output.query_mode = ForwardQueryMode;
  gCursorWindow.output.set_mode = ForwardSetMode;
  gCursorWindow.output.blt = CursorWindowBlt;
  gCursorWindow.output.mode = real != nullptr ? real->mode : nullptr;
  CPointerSource* source = CApplication::GetInstance()->GetPointerSource();
  POINTER_DEVICE_PROTOCOL* device = source != nullptr ? source->GetDevice() : nullptr;
  gCursorWindow.device = device;
  if (device != nullptr) {
    gCursorWindow.filtered = *device;
    gCursorWindow.filtered.get_position = FilteredPointerPosition;
    gCursorWindow.filtered.get_event_code = FilteredPointerEvent;
  }
}

// The protocol draws nothing when hidden, so its last picture would stay on screen with the view.
void HideView() {
  if (CView* view = gCursorWindow.view) {
    view->SetVisible(false);
    view->SendToBack();
  }
}

void BringViewToFront() {
  if (CView* view = gCursorWindow.view) view->BringToFront();
}

}  // namespace

CMouseCursor* GetMouseCursor() {
  return gCursorWindow.view != nullptr ? gCursorWindow.window : nullptr;
}

EFI_STATUS SetUpCursorProtocol() {
  if (gCursorWindow.protocol == nullptr) {
    if (gBootServices == nullptr) return EFI_NOT_FOUND;
    void* interface = nullptr;
    const EFI_STATUS status =
        gBootServices->locate_protocol(&kCursorProtocolGuid, nullptr, &interface);
    if (EFI_ERROR(status)) return status;
    if (interface == nullptr) return EFI_NOT_FOUND;
    CURSOR_PROTOCOL* protocol = static_cast<CURSOR_PROTOCOL*>(interface);
    gCursorWindow.protocol = protocol;
    BuildInterfaces();
    protocol->set_pointer_interface(protocol, FilteredPointer());
    protocol->set_graphics_output(protocol, &gCursorWindow.output, 1);
    protocol->start(protocol);
  }
  CRootElement* root = CRootElement::GetInstance();
  if (gCursorWindow.view == nullptr && root->GetScreenView() != nullptr) {
    // The window stands on the screen view, below the pointer, which stays on top.
    CRef<CMouseCursor> window = CRef<CMouseCursor>::Adopt(new CMouseCursor(root->GetScreenView()));
    window->SetProtocol(gCursorWindow.protocol);
    window->GetView()->SetVisible(false);
    gCursorWindow.window = window.get();
    gCursorWindow.view = window->GetView();
    if (CElement* cursor = root->GetCursorElement(); cursor != nullptr && cursor->GetView()) {
      cursor->GetView()->BringToFront();
    }
  }
  if (gCursorWindow.view != nullptr) return EFI_SUCCESS;
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  protocol->hide(protocol);
  protocol->stop(protocol);
  protocol->set_graphics_output(protocol, nullptr, 0);
  gCursorWindow.protocol = nullptr;
  return EFI_NOT_FOUND;
}

bool HitTestMouseCursor(int32_t x, int32_t y) {
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  if (protocol == nullptr) return false;
  const bool inside = protocol->visible && InsideBox(x, y);
  protocol->set_pointer_interface(protocol, inside ? FilteredPointer() : nullptr);
  return inside;
}

void ShowCursorWindow() {
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  CView* view = gCursorWindow.view;
  if (protocol == nullptr || view == nullptr) return;
  protocol->show(protocol);
  view->SetVisible(true);
  gCursorWindow.window->Refresh(true, nullptr, 0);
}

EFI_STATUS ToggleMouseCursor() {
  const EFI_STATUS status = SetUpCursorProtocol();
  if (EFI_ERROR(status)) return status;
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  if (protocol->visible) {
    protocol->hide(protocol);
    HideView();
    gCursorWindow.toggled_on = false;
  } else if (gCursorWindow.text_ended_while_away) {
    gCursorWindow.text_ended_while_away = false;
  } else {
    ShowCursorWindow();
    BringViewToFront();
    // A panel that text entry opened stays text entry's, so that entry's end still hides it.
    gCursorWindow.toggled_on = !gCursorWindow.shown_for_text;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ShowCursorWindowForText(uint32_t mode) {
  const EFI_STATUS status = SetUpCursorProtocol();
  if (EFI_ERROR(status)) return status;
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  if (mode == kCursorModeDigits) {
    protocol->set_mode(protocol, kCursorModeDigits);
  } else if (mode == 2 || mode == kCursorModeFull) {
    protocol->set_mode(protocol, kCursorModeFull);
  }
  if (gCursorWindow.toggled_on) {
    BringViewToFront();
    gCursorWindow.shown_for_text = false;
  } else if (!protocol->visible) {
    ShowCursorWindow();
    BringViewToFront();
    gCursorWindow.shown_for_text = true;
    gCursorWindow.text_ended_while_away = false;
  }
  return EFI_SUCCESS;
}

void HideCursorWindowForText() {
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  if (protocol == nullptr) return;
  if (gCursorWindow.shown_for_text) {
    if (!protocol->visible) gCursorWindow.text_ended_while_away = true;
    protocol->hide(protocol);
    gCursorWindow.shown_for_text = false;
    HideView();
  }
  protocol->set_mode(protocol, kCursorModeOff);
}

void HideCursorWindow() {
  CURSOR_PROTOCOL* protocol = gCursorWindow.protocol;
  if (protocol == nullptr || !protocol->visible) return;
  protocol->hide(protocol);
  HideView();
  gCursorWindow.toggled_on = false;
  gCursorWindow.shown_for_text = false;
}

bool IsPointerHeldOnCursorWindow() {
  CMouseCursor* window = GetMouseCursor();
  return window != nullptr && window->IsPressed();
}

void WithdrawCursorPointer() {
  if (CURSOR_PROTOCOL* protocol = gCursorWindow.protocol) {
    protocol->set_pointer_interface(protocol, nullptr);
  }
}

EFI_STATUS EFIAPI CursorWindowBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL* self,
                                  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                                  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN source_x,
                                  UINTN source_y, UINTN destination_x, UINTN destination_y,
                                  UINTN width, UINTN height, UINTN delta) {
  CMouseCursor* window = GetMouseCursor();
  if (window == nullptr || window->GetImageView() == nullptr) return EFI_NOT_FOUND;
  CView* view = window->GetView();
  auto wide = [](UINTN value) {
    return static_cast<int64_t>(value > INT32_MAX ? INT32_MAX : value);
  };
  if (operation == EfiBltVideoToBltBuffer) {
    ReadCursorWindowPixels(buffer, wide(source_x), wide(source_y), wide(width), wide(height));
  } else if (operation == EfiBltBufferToVideo) {
    if (buffer == nullptr) {
      view->SetVisible(false);
    } else {
      if (!view->IsVisible()) view->SetVisible(true);
      WriteCursorWindowPixels(buffer, wide(destination_x), wide(destination_y), wide(width),
                              wide(height));
    }
  }
  return EFI_SUCCESS;
}

namespace {

// The part of a width x height rectangle at (x, y) on the screen that lies in both the box and a
// picture of the box's size, in picture coordinates.
struct SPAN {
  int64_t from_x, from_y;  // in the rectangle
  int64_t to_x, to_y;      // in the picture
  int64_t width, height;
};

SPAN ClipToBox(const BOX& box, int64_t x, int64_t y, int64_t width, int64_t height) {
  SPAN span = {};
  int64_t left = x - box.left;
  int64_t top = y - box.top;
  int64_t from_x = 0;
  int64_t from_y = 0;
  if (left < 0) {
    from_x = -left;
    width += left;
    left = 0;
  }
  if (top < 0) {
    from_y = -top;
    height += top;
    top = 0;
  }
  if (left + width > box.width) width = box.width - left;
  if (top + height > box.height) height = box.height - top;
  if (width <= 0 || height <= 0) return span;
  return {from_x, from_y, left, top, width, height};
}

}  // namespace

void WriteCursorWindowPixels(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, int64_t x, int64_t y,
                             int64_t width, int64_t height) {
  CMouseCursor* window = GetMouseCursor();
  const BOX box = ReadBox();
  if (window == nullptr || buffer == nullptr || box.width <= 0 || box.height <= 0) return;
  const size_t count = static_cast<size_t>(box.width) * static_cast<size_t>(box.height);
  const uint32_t* source = reinterpret_cast<const uint32_t*>(buffer);
  if (width == box.width && height == box.height) {
    window->ShowPixels(std::vector<uint32_t>(source, source + count), box.width, box.height);
    return;
  }
  // A part goes into the picture shown, which must exist. When that picture is not of the box's
  // size (the box changed since) the part starts a blank one, and the front end is asked to
  // refresh its window's image.
  if (window->GetPixels().empty()) return;
  std::vector<uint32_t> picture;
  if (window->GetImageWidth() == box.width && window->GetImageHeight() == box.height &&
      window->GetPixels().size() == count) {
    picture = window->GetPixels();
  } else {
    picture.assign(count, 0);
    gFrontEndCalls->refresh_window_image();
  }
  const SPAN span = ClipToBox(box, x, y, width, height);
  for (int64_t row = 0; row < span.height; ++row) {
    const uint32_t* from = source + (span.from_y + row) * width + span.from_x;
    uint32_t* to = picture.data() + (span.to_y + row) * box.width + span.to_x;
    std::memcpy(to, from, static_cast<size_t>(span.width) * sizeof(uint32_t));
  }
  window->ShowPixels(std::move(picture), box.width, box.height);
}

void ReadCursorWindowPixels(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, int64_t x, int64_t y,
                            int64_t width, int64_t height) {
  CMouseCursor* window = GetMouseCursor();
  if (window == nullptr || buffer == nullptr || window->GetPixels().empty()) return;
  const BOX box = ReadBox();
  BOX picture = box;
  picture.width = window->GetImageWidth() < box.width ? window->GetImageWidth() : box.width;
  picture.height = window->GetImageHeight() < box.height ? window->GetImageHeight() : box.height;
  const SPAN span = ClipToBox(picture, x, y, width, height);
  uint32_t* target = reinterpret_cast<uint32_t*>(buffer);
  const uint32_t* pixels = window->GetPixels().data();
  for (int64_t row = 0; row < span.height; ++row) {
    const uint32_t* from = pixels + (span.to_y + row) * window->GetImageWidth() + span.to_x;
    uint32_t* to = target + (span.from_y + row) * width + span.from_x;
    std::memcpy(to, from, static_cast<size_t>(span.width) * sizeof(uint32_t));
  }
}
