// The containers that hold whole windows and pages and move the keyboard focus between the
// widgets inside them. A page moves the focus by one of eight navigation modes, slides in from
// the right or fades out, and can raise a periodic timer event to its item. The setup-page
// container passes Left and Right to its tab bar and reports which setup item holds the focus.
// A dialog keeps the focus inside itself: its navigation wraps and never leaves it.
#pragma once

#include <cstdint>

#include "gui/framework/animator.h"
#include "gui/framework/timer_callback.h"
#include "gui/framework/widget.h"

inline constexpr uint32_t kSlideDurationMs = 400;

enum PageKey : uint32_t {
  kAttrNavigationMode = 353,
  kAttrTimerTicks = 354,
  kAttrClipChildren = 405,
};

// Key 353: what a page does with its children's navigation (see OnNotify).
enum NavigationMode : int32_t {
  kNavigateWrap = 0,
  kNavigateOrPass = 1,  // at the end, pass the key to the parent (a top page wraps)
  kNavigateSideways = 2,
  kNavigatePassDown = 3,
  kNavigatePassUp = 4,
  kNavigatePassUpAndDown = 5,
  kNavigateSidewaysStop = 6,
  kNavigatePassAll = 7,
};

class CPageContainer : public CWidget {
 public:
  static const char16_t kClassInfo[];

  explicit CPageContainer(CView* parent);

  CView* GetContainerView() const override { return GetView(); }
  int32_t GetNavigationMode() const { return navigation_mode_; }
  uint32_t GetTimerId() const { return timer_id_; }
  // The next slide fades the page out instead.
  void SetFadeOut(bool fade_out) { fade_out_ = fade_out; }
  // Slides the page from its width to the right into its rest position (the first slide's), or
  // fades it out and hides it, over 400 ms.
  void StartSlide();
  bool IsSliding() const { return slide_animator_.IsRunning(); }

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  bool HandleKey(uint32_t action) override;
  void OnNotify(uint32_t code) override;
  void OnTimer(uint32_t id) override;

 protected:
  ~CPageContainer() override;

  // Gives the focus to the first focusable view of the next (previous) visible child after the
  // focused one, from the first (last) child when none is focused. With `wrap`, the search goes
  // round once at most. Returns false when nothing took the focus.
  bool MoveFocus(bool forward, bool wrap);
  // Remembers the child that reported focus-in, passes the report up and, when `mark`, marks
  // the focus path.
  void TakeFocusReport(bool mark);
  // Registers a timer of `ticks` of 100 ms that reports to `target`, replacing `*id`.
  static void ReplaceTimer(CTimerCallback* target, uint32_t ticks, uint32_t* id);
  // Whether the page stands at the top: its parent is the content root.
  bool IsTopPage() const;
  void FocusNextInList();
  // Reports an unhandled key to the item; the item sets the flag when it took it.
  bool ReportKey(uint32_t action);

 private:
  class CTimerTarget final : public CTimerCallback {
   public:
    CTimerTarget(CPageContainer* owner, const uint32_t* id) : owner_(owner), id_(id) {}
    void OnTimerTick() override { owner_->ReportTimer(*id_); }

   private:
    CPageContainer* owner_;
    const uint32_t* id_;
  };
  class CSlideListener final : public ::CAnimatorListener {
   public:
    explicit CSlideListener(CPageContainer* owner) : owner_(owner) {}
    void OnAnimationStep(uint32_t argument, double eased) override { owner_->SlideStep(eased); }
    void OnAnimationEnd(uint32_t argument) override { owner_->SlideEnd(); }

   private:
    CPageContainer* owner_;
  };

  void ReportTimer(uint32_t id);
  void SlideStep(double eased);
  void SlideEnd();
  void Navigate(uint32_t code);

  CTimerTarget timer_target_{this, &timer_id_};
  CSlideListener slide_listener_{this};
  CAnimator slide_animator_{kSlideDurationMs, EaseInCubic, &slide_listener_};
  int32_t start_x_ = 0;
  int32_t start_y_ = 0;
  int32_t end_x_ = 0;
  int32_t end_y_ = 0;
  bool has_rest_ = false;
  int32_t rest_x_ = 0;
  int32_t rest_y_ = 0;
  int32_t navigation_mode_ = kNavigateOrPass;
  uint32_t timer_id_ = 0;
  bool fade_out_ = false;
};

// The container of the setup pages, with the tab bar as a child.
class CVornSetupPageContainer final : public CPageContainer {
 public:
  static const char16_t kClassInfo[];

  explicit CVornSetupPageContainer(CView* parent);

  bool HandleKey(uint32_t action) override { return false; }
  void OnNotify(uint32_t code) override;

 private:
  ~CVornSetupPageContainer() override = default;
};

// A dialog or popup window.
class CDialogContainer final : public CPageContainer {
 public:
  explicit CDialogContainer(CView* parent);

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  bool HandleKey(uint32_t action) override;
  void OnNotify(uint32_t code) override;

 private:
  ~CDialogContainer() override;

  // Tab and Shift+Tab: the focus goes to the next (previous) focusable view of the whole dialog
  // in tree order, fields inside containers included, and goes round at the ends. False when
  // nothing took it.
  bool MoveFocusInTabOrder(bool forward);

  class CSecondTimer final : public CTimerCallback {
   public:
    CSecondTimer(CDialogContainer* owner) : owner_(owner) {}
    void OnTimerTick() override { owner_->OnTimer(owner_->second_timer_id_); }

   private:
    CDialogContainer* owner_;
  };

  CSecondTimer second_timer_{this};
  uint32_t second_timer_id_ = 0;
};
