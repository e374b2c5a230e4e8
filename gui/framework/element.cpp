#include "gui/framework/element.h"

#include "gui/framework/view.h"

CElement::CElement(CView* parent) {
  CView* view = new CView(parent);
  view->SetDelegate(this);
  if (parent != nullptr) parent->LayoutChildAdded(view);
}

void CElement::SetView(CView* view) {
  if (view == nullptr && view_ != nullptr) {
    view_ = nullptr;
    Release();  // the view's reference
    return;
  }
  view_ = view;
}

CView* CElement::ParentView() const { return view_ != nullptr ? view_->GetParent() : nullptr; }

void CElement::OnPointerDown(const POINTER_EVENT& event) {
  if (CView* parent = ParentView()) parent->OnPointerDown(event);
}

void CElement::OnPointerUp(const POINTER_EVENT& event) {
  if (CView* parent = ParentView()) parent->OnPointerUp(event);
}

void CElement::OnClickElsewhere(const POINTER_EVENT& event) {
  if (CView* parent = ParentView()) parent->OnClickElsewhere(event);
}

void CElement::OnClick(const POINTER_EVENT& event) {
  if (CView* parent = ParentView()) parent->OnClick(event);
}

void CElement::OnThirdButton(const POINTER_EVENT& event) {
  if (CView* parent = ParentView()) parent->OnThirdButton(event);
}

void CElement::OnPointerOver(const POINTER_EVENT& event) {
  if (CView* parent = ParentView()) parent->OnPointerOver(event);
}

void CElement::OnPointerLeave(const POINTER_EVENT& event) {
  if (CView* parent = ParentView()) parent->OnPointerLeave(event);
}
