// A weak reference to a view. A view knows every reference that points to it and clears them all
// when it is destroyed, so focus, capture, hover, timer and tree links cannot dangle: they read
// null once their view is gone. A holder that must do more than forget (a focus entry unlinks
// itself) overrides ViewDestroyed.
#pragma once

class CView;

class CViewRef {
 public:
  CViewRef() = default;
  explicit CViewRef(CView* view) { Reset(view); }
  CViewRef(const CViewRef& other) { Reset(other.view_); }
  CViewRef& operator=(const CViewRef& other) {
    if (this != &other) Reset(other.view_);
    return *this;
  }
  CViewRef& operator=(CView* view) {
    Reset(view);
    return *this;
  }
  virtual ~CViewRef() { Reset(nullptr); }

  void Reset(CView* view);
  CView* get() const { return view_; }
  CView* operator->() const { return view_; }
  operator CView*() const { return view_; }  // NOLINT(google-explicit-constructor)

 protected:
  // Called after the reference was cleared because its view is being destroyed.
  virtual void ViewDestroyed() {}

 private:
  friend class CView;

  CView* view_ = nullptr;
  CViewRef* next_ = nullptr;  // the view's list of references to it
  CViewRef* previous_ = nullptr;
};
