#include "gui/framework/cursor_element.h"

#include "gui/framework/element.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"

namespace {

class CCursorElement final : public CElement {
 public:
  explicit CCursorElement(CView* parent) : CElement(parent) {}
};

}  // namespace

CElement* CreateCursorElement(CView* parent) {
  CElement* cursor = new CCursorElement(parent);
  CView* view = cursor->GetView();
  view->SetWidth(kCursorElementSize);
  view->SetHeight(kCursorElementSize);
  view->SetImage(kFrontEndImageSetGuid, kArrowCursorImage);
  view->SetDrawImage(true);
  return cursor;
}
