#include "frontend/edit_box_window.h"

#include <string>

#include "browser/engine/hii_string.h"
#include "browser/engine/string_cells.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "frontend/dialog_look.h"
#include "frontend/hii_format.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/widget.h"
#include "gui/widgets/edit_range.h"

ITEM_NODE* gEditBoxTree = nullptr;

namespace {

enum EditBoxRow : uint32_t {
  kRootId = 36864,
  kShadeId = 36865,
  kBandId = 36866,
  kTitleId = 36868,
  kPromptId = 36869,
  kFieldId = 36870,
  kOkId = 36871,
  kCancelId = 36872,
};

constexpr int32_t kEditKindTextLimits = 201;
constexpr uint32_t kActionCommit = 9;  // Enter

constexpr WINDOW_CONTROL_ROW kEditBoxRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kRootId, kRootId},
    {nullptr, 0, 0, kWidgetImage, kRootId, kShadeId, kShadeId},
    {nullptr, 0, 0, kWidgetImage, kRootId, kBandId, kBandId},
    {nullptr, kStrEditBoxTitle, kValueText, kWidgetLabel, kRootId, kTitleId, kTitleId},
    {nullptr, kStrEditBoxPrompt, kValueText, kWidgetLabel, kRootId, kPromptId, kPromptId},
    {OnEditBoxClose, 0, kValueText, kWidgetEditBox, kRootId, kFieldId, kEditBoxFieldView},
    {OnEditBoxOk, kStrButtonOk, kValueText, kWidgetButton, kRootId, kOkId, kOkId},
    {OnEditBoxClose, kStrButtonCancel, kValueText, kWidgetButton, kRootId, kCancelId, kCancelId},
};

constexpr auto kEditBoxLayout = dialog_look::Join(
    dialog_look::Root(kRootId), dialog_look::Shade(kShadeId), dialog_look::Band(kBandId, 400),
    dialog_look::Title(kTitleId, 222, 239, 512),
    dialog_look::Message(kPromptId, 222, 275, 522, 180),
    dialog_look::Field(kEditBoxFieldView, 222, 475, 522, 30), dialog_look::Button(kOkId, 470, 526),
    dialog_look::Button(kCancelId, 610, 526), dialog_look::End());

uint32_t EditBoxRowCode(const WINDOW_CONTROL_ROW& row) {
  if (row.own_id == kFieldId) return kCodeWindowText;
  return row.token != 0 ? kCodeTokenButton : 0;
}

CHAR16* gBuffer = nullptr;
UINTN gLimit = 0;

void CopyCallerText(EFI_HII_HANDLE handle, uint16_t from, uint16_t into) {
  CHAR16* text = GetHiiString(handle, from, nullptr);
  FormatHiiString(gEngineHiiHandle, into, u"%s", text != nullptr ? text : u"");
  FreePoolBuffer(text);
}

// The field starts with the caller's text and keeps to its limit.
void FillField() {
  ITEM_NODE* field = FindNodeById(gEditBoxTree, kEditBoxFieldView);
  if (field == nullptr || field->widget == nullptr) return;
  CWidget* widget = field->widget;
  widget->SetControlDataKind(kEditKindTextLimits);
  widget->SetControlData(std::make_unique<CEditRange>(0, static_cast<int64_t>(gLimit), 0, 0));
  UINTN length = 0;
  while (gBuffer != nullptr && length < gLimit && gBuffer[length] != 0) ++length;
  std::u16string text(gBuffer != nullptr ? gBuffer : u"", length);
  widget->SetValueType(kValueText);
  widget->SetValue(text.c_str(), (length + 1) * sizeof(CHAR16));
}

}  // namespace

CHAR16* EditBoxBuffer() { return gBuffer; }
UINTN EditBoxLimit() { return gLimit; }

void CommitEditBoxText(const CHAR16* text) {
  if (gBuffer == nullptr || text == nullptr) return;
  UINTN length = 0;
  for (; length < gLimit && text[length] != 0; ++length) gBuffer[length] = text[length];
  gBuffer[length] = 0;
}

ITEM_NODE* BuildEditBox() {
  const WINDOW_TABLE table = {kEditBoxRows, std::size(kEditBoxRows), kEditBoxLayout.data()};
  // The buttons' and the field's item codes dispatch to `on_event`; the field's report
  // closes the window after its text is kept.
  return BuildWindowTree(table, {kCodeWindowRoot, true, EditBoxRowCode});
}

void ShowEditBox(EFI_HII_HANDLE handle, uint16_t title_token, uint16_t prompt_token, CHAR16* buffer,
                 UINTN max_length) {
  gBuffer = buffer;
  gLimit = max_length;
  SetModalWindowOpen(true);
  DiscardWindowTree(&gEditBoxTree);
  if (handle != nullptr) {
    CopyCallerText(handle, title_token, kStrEditBoxTitle);
    CopyCallerText(handle, prompt_token, kStrEditBoxPrompt);
  }
  gEditBoxTree = BuildEditBox();
  if (gEditBoxTree != nullptr) {
    ShowNodeTree(gEditBoxTree, nullptr);
    FillField();
    CApplication* application = CApplication::GetInstance();
    application->CancelPointerGestures();
    application->RunModal();
  }
  SetModalWindowOpen(false);
  ShowReturnTree();
  gBuffer = nullptr;
  gLimit = 0;
}

EFI_STATUS OnEditBoxOk(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  ITEM_NODE* field = FindNodeById(gEditBoxTree, kEditBoxFieldView);
  if (field != nullptr && field->widget != nullptr) field->widget->HandleKey(kActionCommit);
  if (ModalWindowOpen()) {
    SetModalWindowOpen(false);
    CApplication::GetInstance()->EndModal();
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnEditBoxClose(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  if (ModalWindowOpen()) {
    SetModalWindowOpen(false);
    CApplication::GetInstance()->EndModal();
  }
  return EFI_SUCCESS;
}

namespace {

// The window's field: what it commits is the caller's answer, and then the window closes.
class CEditBoxWindow final : public IWindow {
 public:
  void OnChoose(ITEM_RECORD& item, const ItemPayload& payload) override {
    CommitEditBoxText(PayloadPointer<CHAR16>(payload));
    OnEditBoxClose(&item, 0);
  }
  bool OnEscape(ITEM_RECORD&) override { return false; }
  void OnTick(ITEM_RECORD&) override {}
  // The window fills its field itself.
  void* TextOf(const ITEM_RECORD&, uint32_t*) const override { return nullptr; }
};

CEditBoxWindow gEditBoxWindow;

}  // namespace

IWindow* EditBoxWindow() { return &gEditBoxWindow; }
