#include "gui/widgets/mouse_cursor.h"

#include <cstring>
#include <utility>

#include "gui/framework/root_element.h"
#include "gui/framework/view.h"

namespace {

// The title band is this share of the picture's height.
constexpr int32_t kTitleShareOfImage = 5;
// Blit pixels leave their fourth byte unused; the window's picture is opaque.
constexpr uint32_t kOpaque = 0xFF000000;
constexpr size_t kPixelBytes = 4;

}  // namespace

CMouseCursor::CMouseCursor(CView* parent) : CWidget(parent) {
  CView* view = GetView();
  view->SetBackgroundColor(kMouseCursorFrameColor);
  view->SetFocusable(true);
  view->SetAcceptsPointer(true);
  SetDragMove(false);
  image_view_ = new CView(GetContentView());
  image_view_->SetBackgroundColor(kMouseCursorImageBackground);
  image_view_->SetFocusable(true);
  image_view_->SetAcceptsPointer(true);
  PlaceImageView();
}

void CMouseCursor::PlaceImageView() {
  CView* image = image_view_;
  if (image == nullptr) return;
  image->SetPosition(kMouseCursorFrameWidth, title_height_);
}

void CMouseCursor::Refresh(bool fetch_image, const void* pixels, size_t byte_size) {
  CURSOR_PROTOCOL* protocol = protocol_;
  if (protocol == nullptr) return;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  protocol->get_position(protocol, &x, &y);
  protocol->get_size(protocol, &width, &height);
  if (height != 0) title_height_ = height / kTitleShareOfImage;
  const int32_t ox = GetContentOffsetX();
  const int32_t oy = GetContentOffsetY();
  CView* view = GetView();
  const int32_t box_x = x - ox - kMouseCursorFrameWidth;
  const int32_t box_y = y - oy - title_height_;
  const int32_t box_width = width + 2 * ox + 2 * kMouseCursorFrameWidth;
  const int32_t box_height = title_height_ + 2 * oy + height + kMouseCursorFrameWidth;
  if (view->GetX() != box_x || view->GetY() != box_y) view->SetPosition(box_x, box_y);
  if (view->GetWidth() != box_width) view->SetWidth(box_width);
  if (view->GetHeight() != box_height) view->SetHeight(box_height);
  PlaceImageView();
  if (width <= 0 || height <= 0) return;

  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> picture(count, 0);
  if (fetch_image) {
    protocol->get_image(protocol, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(picture.data()));
  } else if (pixels != nullptr) {
    const size_t bytes = byte_size < count * kPixelBytes ? byte_size : count * kPixelBytes;
    std::memcpy(picture.data(), pixels, bytes);
  }
  ShowPixels(std::move(picture), width, height);
}

void CMouseCursor::ShowPixels(std::vector<uint32_t> pixels, int32_t width, int32_t height) {
  pixels_ = std::move(pixels);
  image_width_ = width;
  image_height_ = height;
  CView* image = image_view_;
  if (image == nullptr) return;
  std::vector<uint32_t> shown(pixels_);
  for (uint32_t& pixel : shown) pixel |= kOpaque;
  image->SetDrawImage(true);
  image->SetImageFromMemory(shown.data(), shown.size() * kPixelBytes, width, height,
                            kCursorProtocolGuid);
}

void CMouseCursor::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  if (CView* image = image_view_) {
    image->SetWidth(GetContentView()->GetWidth() - 2 * kMouseCursorFrameWidth);
  }
}

void CMouseCursor::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  if (CView* image = image_view_) {
    image->SetHeight(GetContentView()->GetHeight() - title_height_ - kMouseCursorFrameWidth);
  }
}

void CMouseCursor::OnPointerOver(const POINTER_EVENT& event) {
  over_frame_ = event.hit == GetView();
}

void CMouseCursor::OnPointerLeave(const POINTER_EVENT& event) {
  over_frame_ = event.hit != GetView();
}

void CMouseCursor::OnPointerDown(const POINTER_EVENT& event) {
  // Only the frame moves the window; a press on the picture belongs to the protocol.
  SetDragMove(over_frame_);
  CWidgetCore::OnPointerDown(event);
  pressed_ = true;
}

void CMouseCursor::OnPointerUp(const POINTER_EVENT& event) {
  CWidgetCore::OnPointerUp(event);
  pressed_ = false;
  KeepOnScreen();
  CView* content = GetContentView();
  if (protocol_ != nullptr && content != nullptr) {
    protocol_->set_position(protocol_, content->GetScreenX() + kMouseCursorFrameWidth,
                            content->GetScreenY() + title_height_);
  }
  over_frame_ = false;
  SetDragMove(false);
}

void CMouseCursor::KeepOnScreen() {
  const CRootElement* root = CRootElement::GetInstance();
  const int32_t screen_width = root->GetScreenWidth();
  const int32_t screen_height = root->GetScreenHeight();
  if (screen_width <= 0 || screen_height <= 0) return;
  CView* view = GetView();
  auto clamp = [](int32_t at, int32_t high) { return at > high ? high : (at < 0 ? 0 : at); };
  const int32_t screen_x = clamp(view->GetScreenX(), screen_width - view->GetWidth());
  const int32_t screen_y = clamp(view->GetScreenY(), screen_height - view->GetHeight());
  const int32_t dx = screen_x - view->GetScreenX();
  const int32_t dy = screen_y - view->GetScreenY();
  if (dx != 0 || dy != 0) view->SetPosition(view->GetX() + dx, view->GetY() + dy);
}
