#include "gui/framework/root_element.h"

#include "gui/framework/view.h"

CRootElement* CRootElement::GetInstance() {
  static CRootElement* root = [] {
    auto* element = new CRootElement();
    element->Release();  // the creator's; the other is the content root view's
    return element;
  }();
  return root;
}

void CRootElement::CreateScreen(int32_t width, int32_t height) {
  if (screen_view_ != nullptr) return;
  screen_width_ = width;
  screen_height_ = height;
  screen_view_ = new CView(nullptr);
  screen_view_->SetWidth(width);
  screen_view_->SetHeight(height);
  screen_view_->SetHasDrawing(false);
  CView* content = new CView(screen_view_);
  content->SetWidth(width);
  content->SetHeight(height);
  content->SetDelegate(this);
}

CRootElement::~CRootElement() {
  if (screen_view_ == nullptr) return;
  if (CView* content = GetView()) content->SetDelegate(nullptr);
  delete screen_view_;
}
