// The counted base of everything that owns a view: widgets, text elements, the tooltip, the
// cursor. An element makes one view and is its delegate; the view forwards drawing, pointer
// events, keys, focus, geometry changes, timer ticks and notifications here. Every operation has
// a default, so a class overrides only what it handles; the pointer defaults hand the event to the
// parent view, so unhandled events bubble up the tree.
//
// Ownership: a new element has two references, its creator's and its view's. The creator drops
// its own once it has handed the element on (CRef<T>::Adopt does that at scope end); from then on
// the view alone keeps the element, and destroying the view destroys the element.
#pragma once

#include <cstdint>

class CView;
class SkCanvas;

// A pointer event as a view's element sees it: the position relative to the view that was hit,
// the button state, and that view.
struct POINTER_EVENT {
  int32_t x;
  int32_t y;
  uint32_t buttons;
  CView* hit;
};

class CElement {
 public:
  CElement(const CElement&) = delete;
  CElement& operator=(const CElement&) = delete;

  CView* GetView() const { return view_; }
  // With null while a view is set: the view lets go of the element (one reference dropped).
  // Otherwise the argument becomes the view.
  virtual void SetView(CView* view);

  // Paints the element into its view's layer.
  virtual void Draw(SkCanvas* canvas) {}
  // False when Draw would leave the layer as it is: the view then knows the layer blank without
  // reading it back.
  virtual bool MayDraw() const { return true; }

  virtual void OnPointerEvent(const POINTER_EVENT& event) {}
  virtual void OnPointerDown(const POINTER_EVENT& event);
  virtual void OnPointerUp(const POINTER_EVENT& event);
  virtual void OnClickElsewhere(const POINTER_EVENT& event);
  virtual void OnClick(const POINTER_EVENT& event);
  virtual void OnThirdButton(const POINTER_EVENT& event);
  virtual void OnPointerDrag(const POINTER_EVENT& event) {}
  virtual void OnPointerOver(const POINTER_EVENT& event);
  virtual void OnPointerLeave(const POINTER_EVENT& event);

  // Returns whether the key action was taken.
  virtual bool HandleKey(uint32_t action) { return false; }
  virtual void OnFocusIn() {}
  virtual void OnFocusOut() {}

  // Called by the view's setters after the change.
  virtual void OnXChanged() {}
  virtual void OnYChanged() {}
  virtual void OnWidthChanged() {}
  virtual void OnHeightChanged() {}

  virtual void OnTimer(uint32_t id) {}
  virtual void OnNotify(uint32_t code) {}
  // The view's marked flag changed.
  virtual void OnMarkChanged() {}

  // The element as a widget core, for layouts that drive their children's drags; null for any
  // other element.
  virtual class CWidgetCore* AsWidgetCore() { return nullptr; }

  // Class identity by tag only: true when this element's tag is set and is `info`.
  bool IsKindOf(const void* info) const { return class_info_ != nullptr && class_info_ == info; }
  void SetClassInfo(const void* info) { class_info_ = info; }
  const void* GetClassInfo() const { return class_info_; }

  void Retain() { ++ref_count_; }
  void Release() {
    if (--ref_count_ == 0) delete this;
  }
  int32_t GetReferenceCount() const { return ref_count_; }

 protected:
  // Makes the element's view under `parent` (which may be null) and becomes its delegate.
  explicit CElement(CView* parent);
  // For an element whose view is made elsewhere and handed over with SetView.
  struct NoView {};
  explicit CElement(NoView) {}
  virtual ~CElement() = default;

 private:
  // The parent of the element's own view, or null.
  CView* ParentView() const;

  const void* class_info_ = nullptr;
  CView* view_ = nullptr;  // cleared by the view when it is destroyed
  int32_t ref_count_ = 2;
};
