/*
 * Uses an animator as a clock for a picture that spins or changes. SetAnimationKind picks the
 * interval and SetRunning starts or stops the clock. The end of an animator run reaches
 * OnAnimationCycle through the frame listener; that advances the frame count, the angle and the
 * frame index together and invalidates the view. Draw then reads this state, asks CurrentImageId
 * for the picture and turns the canvas when a fixed picture is shown.
 */
#include "gui/widgets/animated_image.h"

#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/render/image_cache.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkImage.h"
#include "include/core/SkPaint.h"

namespace {

constexpr uint32_t kDefaultIntervalMs = 50;
constexpr uint32_t kFastIntervalMs = 33;
constexpr uint32_t kSlowIntervalMs = 500;
constexpr uint32_t kMediumIntervalMs = 62;
constexpr uint16_t kDegreesPerFrame = 24;
constexpr uint16_t kFullTurn = 360;

}  // namespace

CAnimatedImage::CAnimatedImage(CView* parent)
    : CWidget(parent), animator_(kDefaultIntervalMs, EaseLinear, &frame_listener_) {
  // OnAnimationCycle does not start the animator again, so the repeat keeps the frames coming.
  animator_.SetRepeat(true);
  animator_.SetAutoReverse(true);
}

void CAnimatedImage::SetAnimationKind(uint32_t kind) {
  switch (kind) {
    case kAnimationSixFrames:
      animator_.SetDuration(kFastIntervalMs);
      ten_frames_ = false;
      break;
    case kAnimationTenFrames:
      animator_.SetDuration(kFastIntervalMs);
      ten_frames_ = true;
      break;
    // These kinds change the interval alone; the frame set chosen earlier stays.
    case kAnimationFast:
    case kAnimationFastToo:
      animator_.SetDuration(kFastIntervalMs);
      break;
    case kAnimationSlow:
      animator_.SetDuration(kSlowIntervalMs);
      break;
    case kAnimationMedium:
      animator_.SetDuration(kMediumIntervalMs);
      break;
    default:
      break;
  }
}

void CAnimatedImage::SetRunning(bool run) {
  // Only the count restarts here. frame_index_ is kept, so a frame cycle resumes where it stopped.
  frame_count_ = 0;
  if (run) {
    animator_.Start();
    running_ = true;
  } else {
    angle_ = 0;
    running_ = false;
    animator_.Stop();
  }
  GetView()->Invalidate();
}

void CAnimatedImage::OnAnimationCycle() {
  // The handler may drop the last outside reference to this image or take its view away, hence
  // this reference and the check after the call.
  CRef<CAnimatedImage> alive(this);
  ++frame_count_;
  if (frame_handler_ != nullptr) frame_handler_(this, frame_count_);
  if (GetView() == nullptr) return;
  // Stays below 360: 336 + 24 wraps to 0, so a turn takes 15 frames.
  angle_ = static_cast<uint16_t>((angle_ + kDegreesPerFrame) % kFullTurn);
  frame_index_ = (frame_index_ + 1) % (ten_frames_ ? kTenFrames : kSixFrames);
  GetView()->Invalidate();
}

uint16_t CAnimatedImage::CurrentImageId() const {
  if (fixed_image_ != 0) return fixed_image_;
  if (still_image_ != 0) return still_image_;
  const uint16_t first = ten_frames_ ? kTenFrameFirst : kSixFrameFirst;
  // Ids count down from the first: index 5 of the six-frame set gives 1844 - 5 = 1839.
  return static_cast<uint16_t>(first - frame_index_);
}

void CAnimatedImage::SetState(uint32_t state) {
  CWidget::SetState(state);
  if (state == kWidgetHidden) GetView()->SetVisible(false);
}

void CAnimatedImage::Draw(SkCanvas* canvas) {
  CWidgetCore::Draw(canvas);
  const CView* view = GetView();
  const SkBitmap* bitmap = GetCachedImage(GetImage(kRoleNormal).file, CurrentImageId());
  // No picture, not even the stand-in: nothing to draw.
  if (view == nullptr || bitmap == nullptr || bitmap->drawsNothing()) return;
  const auto width = static_cast<float>(view->GetWidth());
  const auto height = static_cast<float>(view->GetHeight());
  canvas->save();
  if (fixed_image_ != 0 && rotate_) canvas->rotate(angle_, width / 2, height / 2);
  SkPaint paint;
  paint.setAntiAlias(true);
  canvas->drawImageRect(bitmap->asImage(), SkRect::MakeWH(width, height),
                        SkSamplingOptions(SkFilterMode::kLinear), &paint);
  canvas->restore();
}
