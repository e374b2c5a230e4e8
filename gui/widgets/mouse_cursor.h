// The window of the firmware's cursor protocol: a framed box on the content root that shows the
// protocol's picture, which the protocol draws through a graphics output of ours. Its frame can be
// grabbed and dragged; on release the box stays on the screen and the protocol's box moves with
// it. One exists, made by the cursor window (gui/widgets/cursor_window.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/framework/view_ref.h"
#include "gui/framework/widget.h"
#include "uefi/cursor.h"

inline constexpr uint32_t kMouseCursorFrameColor = 0xFFF08040;
inline constexpr uint32_t kMouseCursorImageBackground = 0xFFEFEFEF;
inline constexpr int32_t kMouseCursorFrameWidth = 2;
inline constexpr int32_t kMouseCursorTitleHeight = 15;

class CMouseCursor final : public CWidget {
 public:
  explicit CMouseCursor(CView* parent);

  // The protocol whose box the window shows; null until it is located.
  void SetProtocol(CURSOR_PROTOCOL* protocol) { protocol_ = protocol; }
  // Fits the window around the protocol's box. With `fetch_image` the picture is asked of the
  // protocol; otherwise the `byte_size` bytes at `pixels` (rows of the box's width) are shown.
  void Refresh(bool fetch_image, const void* pixels, size_t byte_size);

  // The picture as the protocol last drew it, rows of the box's width, and its size.
  const std::vector<uint32_t>& GetPixels() const { return pixels_; }
  int32_t GetImageWidth() const { return image_width_; }
  int32_t GetImageHeight() const { return image_height_; }
  // Replaces the picture with `pixels` (width x height, in blit order) and shows it.
  void ShowPixels(std::vector<uint32_t> pixels, int32_t width, int32_t height);

  CView* GetImageView() const { return image_view_; }
  CView* GetContainerView() const override { return image_view_; }
  int32_t GetTitleHeight() const { return title_height_; }
  // A press on the window is held.
  bool IsPressed() const { return pressed_; }
  // The window follows the pointer by its frame.
  bool IsDragged() { return drag_mover().IsActive(); }

  void OnPointerDown(const POINTER_EVENT& event) override;
  void OnPointerUp(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override;
  void OnPointerLeave(const POINTER_EVENT& event) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  ~CMouseCursor() override = default;

  void PlaceImageView();
  void KeepOnScreen();

  CURSOR_PROTOCOL* protocol_ = nullptr;
  CViewRef image_view_;
  std::vector<uint32_t> pixels_;
  int32_t image_width_ = 0;
  int32_t image_height_ = 0;
  int32_t title_height_ = kMouseCursorTitleHeight;
  bool pressed_ = false;
  bool over_frame_ = false;
};
