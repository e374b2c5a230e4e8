#include "gui/widgets/cross_fade_image.h"

#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/widgets/event_listener.h"

namespace {
constexpr uint8_t kOpaque = 0xFF;
constexpr uint8_t kTransparent = 0;
}  // namespace

CCrossFadeImage::CCrossFadeImage(CView* parent) : CWidget(parent) {
  front_view_ = new CView(GetContentView());
  back_view_ = new CView(GetContentView());  // made second, so drawn above
}

void CCrossFadeImage::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  GetView()->SetDrawImage(false);
  CView* front = front_view_;
  CView* back = back_view_;
  front->SetDrawImage(true);
  ShowRoleImageOn(front, kRoleNormal);
  ShowRoleImageOn(back, kRoleNormal);
  back->SetDrawImage(false);
}

void CCrossFadeImage::UpdateAppearance() {
  if (GetState() == kWidgetDisabled || IsHovered() || GetImage(kRoleNormal).id == 0) return;
  CView* front = front_view_;
  front->SetDrawImage(true);
  ShowRoleImageOn(front, kRoleNormal);
}

void CCrossFadeImage::SetImageId(uint16_t id) {
  // Id 0 would make the file GUID itself the image; it names no picture here.
  if (id == 0) return;
  SetNormalImage(GetImage(kRoleNormal).file, id);
  CView* front = front_view_;
  front->SetDrawImage(true);
  front->SetImage(GetImage(kRoleNormal).file, id);
}

void CCrossFadeImage::StartTransition() {
  if (running_) {
    animator_.Stop();
    OnTransitionEnd();
  }
  CView* front = front_view_;
  CView* back = back_view_;
  front->SetDrawImage(true);
  back->SetDrawImage(true);
  running_ = true;
  start_alpha_ = kTransparent;
  end_alpha_ = kOpaque;
  if (Wipes()) {
    full_width_ = front->GetWidth();
    full_height_ = front->GetHeight();
  } else {
    home_x_ = front->GetX();
    home_y_ = front->GetY();
    start_x_ = home_x_ + front->GetWidth();
    end_x_ = home_x_;
    start_y_ = end_y_ = home_y_;
  }
  animator_.Start();
}

void CCrossFadeImage::OnTransitionStep(double t) {
  CView* front = front_view_;
  CView* back = back_view_;
  if (front == nullptr || back == nullptr) return;
  front->SetAlpha(kOpaque);
  if (Wipes()) {
    back->SetAlpha(kTransparent);
    front->SetWidth(static_cast<int32_t>(full_width_ * t));
    return;
  }
  back->SetAlpha(static_cast<uint8_t>(
      kOpaque - static_cast<int32_t>((end_alpha_ - start_alpha_) * t + start_alpha_)));
  front->SetPosition(static_cast<int32_t>((end_x_ - start_x_) * t + start_x_),
                     static_cast<int32_t>((end_y_ - start_y_) * t + start_y_));
}

void CCrossFadeImage::OnTransitionEnd() {
  CView* front = front_view_;
  CView* back = back_view_;
  if (front == nullptr || back == nullptr) return;
  front->SetAlpha(kOpaque);
  back->SetAlpha(kTransparent);
  running_ = false;
  front->SetDrawImage(true);
  back->SetDrawImage(false);
  if (Wipes()) {
    front->SetWidth(full_width_);
  } else {
    front->SetPosition(home_x_, home_y_);
  }
}

void CCrossFadeImage::OnClick(const POINTER_EVENT& event) {
  if (GetState() != kWidgetNormal || !HasCallback() || !HasContext()) return;
  CRef<CCrossFadeImage> alive(this);
  Report(kEventActivated);
}

void CCrossFadeImage::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  const int32_t width = GetContentView()->GetWidth();
  if (CView* front = front_view_) front->SetWidth(width);
  if (CView* back = back_view_) back->SetWidth(width);
}

void CCrossFadeImage::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  const int32_t height = GetContentView()->GetHeight();
  if (CView* front = front_view_) front->SetHeight(height);
  if (CView* back = back_view_) back->SetHeight(height);
}
