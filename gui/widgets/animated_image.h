// An image that changes at a fixed interval: a fixed picture that spins, a cycle of frame
// pictures, or frames that a handler of the front end chooses (the tuning page's corner images
// and fan icons).
#pragma once

#include <cstdint>

#include "gui/framework/animator.h"
#include "gui/framework/widget.h"

// The frame sets: images 1844 down to 1839, or 1854 down to 1845.
inline constexpr uint16_t kSixFrameFirst = 1844;
inline constexpr uint16_t kTenFrameFirst = 1854;
inline constexpr int32_t kSixFrames = 6;
inline constexpr int32_t kTenFrames = 10;

// What SetAnimationKind chooses: an interval, and for the first two a frame set.
enum AnimationKind : uint32_t {
  kAnimationSixFrames = 0,
  kAnimationTenFrames = 1,
  kAnimationFast = 2,
  kAnimationFastToo = 3,
  kAnimationSlow = 4,
  kAnimationMedium = 5,
};

// Called with the number of frames since the last start.
using FrameHandler = void (*)(class CAnimatedImage* image, uint64_t frame_count);

class CAnimatedImage final : public CWidget {
 public:
  explicit CAnimatedImage(CView* parent);

  void SetAnimationKind(uint32_t kind);
  // Starts or stops the frames; a stopped image stands upright.
  void SetRunning(bool run);
  bool IsRunning() const { return running_; }

  // Set by the front end. A fixed image wins over a still one, which wins over the frame set.
  void SetFixedImage(uint16_t id) { fixed_image_ = id; }
  void SetStillImage(uint16_t id) { still_image_ = id; }
  void SetRotate(bool rotate) { rotate_ = rotate; }
  void SetFrameHandler(FrameHandler handler) { frame_handler_ = handler; }
  uint16_t GetAngle() const { return angle_; }
  uint32_t GetInterval() const { return animator_.GetDuration(); }
  // The image the next drawing shows.
  uint16_t CurrentImageId() const;

  CView* GetContainerView() const override { return GetView(); }
  // Hidden also hides the own view; the look does not change.
  void SetState(uint32_t state) override;
  void Draw(SkCanvas* canvas) override;
  bool MayDraw() const override { return true; }

 private:
  ~CAnimatedImage() override = default;

  class CFrameListener final : public ::CAnimatorListener {
   public:
    explicit CFrameListener(CAnimatedImage* owner) : owner_(owner) {}
    void OnAnimationEnd(uint32_t argument) override { owner_->OnAnimationCycle(); }

   private:
    CAnimatedImage* owner_;
  };

  void OnAnimationCycle();

  CFrameListener frame_listener_{this};
  CAnimator animator_;
  uint16_t angle_ = 0;
  uint16_t fixed_image_ = 0;
  uint16_t still_image_ = 0;
  bool running_ = false;
  FrameHandler frame_handler_ = nullptr;
  uint64_t frame_count_ = 0;
  int32_t frame_index_ = 0;
  bool ten_frames_ = false;
  bool rotate_ = true;
};
