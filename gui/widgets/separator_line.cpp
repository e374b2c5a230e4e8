#include "gui/widgets/separator_line.h"

#include "gui/framework/ref_ptr.h"
#include "gui/framework/view.h"
#include "gui/widgets/separator_element.h"

namespace {
constexpr uint32_t kDefaultLineColour = 0xFFFFFFFF;
}  // namespace

CSeparatorLine::CSeparatorLine(CView* parent) : CWidget(parent) {
  CRef<CSeparatorElement> line = CRef<CSeparatorElement>::Adopt(
      new CSeparatorElement(GetContentView(), kSeparatorLine, false));
  line_view_ = line->GetView();
  PlaceLine();
}

void CSeparatorLine::ApplyAttributes(const ATTRIBUTE_NODE* list) {
  CWidget::ApplyAttributes(list);
  const uint32_t colour = GetTextColor(kRoleNormal);
  if (CView* line = line_view_) line->SetForegroundColor(colour != 0 ? colour : kDefaultLineColour);
}

void CSeparatorLine::PlaceLine() {
  CView* line = line_view_;
  if (line == nullptr) return;
  const CView* content = GetContentView();
  line->SetPosition(0, content->GetHeight() / 2);
  line->SetWidth(content->GetWidth());
  line->SetHeight(kSeparatorLineThickness);
}

void CSeparatorLine::OnXChanged() { PlaceLine(); }
void CSeparatorLine::OnYChanged() { PlaceLine(); }

void CSeparatorLine::OnWidthChanged() {
  CWidgetCore::OnWidthChanged();
  PlaceLine();
}

void CSeparatorLine::OnHeightChanged() {
  CWidgetCore::OnHeightChanged();
  PlaceLine();
}
