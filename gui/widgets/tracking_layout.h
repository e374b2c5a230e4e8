// Places a container's children in wrapping rows and lets the pointer put them in another order:
// the child being dragged stays inside the margins and trades places with a neighbour once its
// edge passes that neighbour's middle; on release it snaps onto its place. Three observers on each
// child (moved along x, along y, brought to the front by its drag) drive it.
//
// The watching, the slot of the dragged child and the exchange are shared with the drag list's
// layout, which places along one axis instead of in rows.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/framework/deferred_call.h"
#include "gui/framework/layout.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/view_ref.h"

class CTrackingLayout : public CLayout {
 public:
  // One reference, the creator's.
  static CTrackingLayout* Create() { return new CTrackingLayout(); }

  void SetLeftMargin(int32_t margin) { left_margin_ = margin; }
  void SetTopMargin(int32_t margin) { top_margin_ = margin; }
  void SetHorizontalSpacing(int32_t spacing) { horizontal_spacing_ = spacing; }
  void SetVerticalSpacing(int32_t spacing) { vertical_spacing_ = spacing; }
  CView* GetTrackedChild() const { return tracked_; }

  void Layout(CView* view) override;
  void ChildAdded(CView* view, CView* child) override;
  void ChildRemoved(CView* view, CView* child) override;

  // The release: the dragged child goes onto its place.
  void DropTracked();
  // The shown children of `view` from left to right (by x alone, the first in child order on a
  // tie), each once.
  std::vector<CView*> OrderByX(CView* view) const;

 protected:
  CTrackingLayout() = default;
  ~CTrackingLayout() override;

  // What a move of the tracked child along each axis does.
  virtual void OnTrackedMovedX();
  virtual void OnTrackedMovedY();
  // The child brought to the front is the one dragged now; its place is taken as its slot.
  void UpdateTrackedChild();
  // Starts watching `child` and makes it the tracked child; whether its widget took the drag.
  bool Watch(CView* view, CView* child);
  void Unwatch(CView* child);
  // Switches the child's drag on or off; returns whether a widget was there to take it.
  static bool Prepare(CView* child, bool on);
  // Whether the tracked child follows the pointer now (and is not merely being placed).
  static bool IsDragging(CView* tracked);
  // The exchange with the first shown child before the tracked one whose middle the edge has
  // passed: forward, one beyond the slot; backward, one before it. Along y with `vertical`.
  void SwapForward(int32_t edge, bool vertical);
  void SwapBackward(int32_t edge, bool vertical);
  // Children added before their widget was finished get their drag now.
  void PrepareLateChildren();

  CViewRef tracked_;
  CViewRef container_;
  int32_t slot_x_ = 0;
  int32_t slot_y_ = 0;
  int32_t new_slot_x_ = 0;
  int32_t new_slot_y_ = 0;
  bool take_slot_ = true;
  bool exchanged_ = false;

 private:
  struct WATCH {
    CViewRef child;
    CRef<CDeferredCall<CTrackingLayout>> moved_x;
    CRef<CDeferredCall<CTrackingLayout>> moved_y;
    CRef<CDeferredCall<CTrackingLayout>> update;
    bool prepared = false;
  };

  void Exchange(CView* tracked, CView* other);

  std::vector<WATCH> watches_;
  int32_t left_margin_ = 0;
  int32_t top_margin_ = 0;
  int32_t horizontal_spacing_ = 0;
  int32_t vertical_spacing_ = 0;
};
