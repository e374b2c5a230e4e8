#include "netupdate/network_wizard.h"

#include <array>

#include "browser/engine/hii_string.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "frontend/dialog_look.h"
#include "frontend/hii_format.h"
#include "frontend/network_wizard_fields.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "netupdate/clients/net_debug.h"
#include "netupdate/string_tokens.h"
#include "netupdate/update_flow.h"
#include "uefi/ip4_config2.h"

ITEM_NODE* gNetworkWizardRoot = nullptr;

namespace {

// Where the wizard is: the connection-type button chosen (a second press or Next goes on with it)
// and the page shown.
struct WIZARD_STATE {
  uint8_t selection;  // a WizardSelection
  int32_t page;
};
WIZARD_STATE gWizard = {.selection = kSelectNone, .page = kWizardTypePage};

// The window's own ids; each view id is its own id + kViewOffset.
enum WizardItem : uint32_t {
  kRootId = 700466,
  kBackdropId = 700467,
  kBandId = 700468,
  kTypePageId = 700469,
  kTypeTitleId = 700470,
  kTypePromptId = 700471,
  kTypeRuleId = 700472,
  kTypeButtonsId = 700473,
  kDhcpId = 700474,
  kPppoeId = 700475,
  kFixedIpId = 700476,
  kNextId = 700477,
  kTypeCancelId = 700478,
  kPppoePageId = 700479,
  kPppoeTitleId = 700480,
  kPppoePromptId = 700481,
  kPppoeRuleId = 700482,
  kAccountLabelId = 700483,
  kAccountBoxId = 700484,
  kPasswordLabelId = 700485,
  kPasswordBoxId = 700486,
  kPppoeBackId = 700487,
  kPppoeOkId = 700488,
  kFixedPageId = 700489,
  kFixedTitleId = 700490,
  kFixedPromptId = 700491,
  kFixedRuleId = 700492,
  kAddressLabelId = 700493,  // then the four octets and their dots
  kMaskLabelId = 700501,
  kGatewayLabelId = 700509,
  kDnsLabelId = 700517,
  kFixedBackId = 700527,
  kFixedOkId = 700528,
  kOfferPageId = 700529,
  kOfferImageId = 700530,
  kOfferNoteId = 700531,
  kOfferLatestId = 700532,
  kOfferNameId = 700533,
  kOfferQuestionId = 700534,
  kOfferWaitId = 700535,
  kOfferOkId = 700536,
  kOfferCancelId = 700537,
  kResultPageId = 700538,
  kResultTitleId = 700539,
  kResultTextId = 700540,
  kResultOkId = 700541,
};
constexpr uint32_t kViewOffset = 2048;
constexpr uint32_t View(uint32_t own_id) { return own_id + kViewOffset; }

constexpr uint32_t kOctetsPerAddress = 4;
constexpr uint32_t kAddressCount = 4;
// An address row: its label, then octet, dot, octet, dot, octet, dot, octet.
constexpr uint32_t kAddressRowItems = 1 + 2 * kOctetsPerAddress - 1;
constexpr uint32_t kAddressLabels[kAddressCount] = {kAddressLabelId, kMaskLabelId, kGatewayLabelId,
                                                    kDnsLabelId};
constexpr uint16_t kAddressTokens[kAddressCount] = {kStrFixedIpAddress, kStrFixedIpMask,
                                                    kStrFixedIpGateway, kStrFixedIpDns};
constexpr uint32_t OctetId(uint32_t address, uint32_t octet) {
  return kAddressLabels[address] + 1 + 2 * octet;
}

constexpr WINDOW_CONTROL_ROW Row(ItemCallback callback, uint16_t token, uint32_t value_type,
                                 uint32_t type_code, uint32_t parent, uint32_t own) {
  return {callback, token, value_type, type_code, parent, own, View(own)};
}
constexpr WINDOW_CONTROL_ROW Label(uint16_t token, uint32_t parent, uint32_t own) {
  return Row(nullptr, token, kValueText, kWidgetLabel, parent, own);
}
constexpr WINDOW_CONTROL_ROW Button(ItemCallback callback, uint16_t token, uint32_t parent,
                                    uint32_t own) {
  return Row(callback, token, kValueText, kWidgetButton, parent, own);
}

constexpr WINDOW_CONTROL_ROW kHeadRows[] = {
    Row(nullptr, 0, 0, kWidgetDialogContainer, 0, kRootId),
    Row(nullptr, 0, 0, kWidgetImage, kRootId, kBackdropId),
    Row(nullptr, 0, 0, kWidgetImage, kRootId, kBandId),
    // The connection type.
    Row(nullptr, 0, 0, kWidgetPageContainer, kRootId, kTypePageId),
    Label(kStrWizardTitle, kTypePageId, kTypeTitleId),
    Label(kStrConnectionTypePrompt, kTypePageId, kTypePromptId),
    Row(nullptr, 0, 0, kWidgetSeparatorLine, kTypePageId, kTypeRuleId),
    Row(nullptr, 0, 0, kWidgetPageContainer, kTypePageId, kTypeButtonsId),
    Button(SelectDhcpConnection, kStrConnectionDhcp, kTypeButtonsId, kDhcpId),
    Button(SelectPppoeConnection, kStrConnectionPppoe, kTypeButtonsId, kPppoeId),
    Button(SelectFixedIpConnection, kStrConnectionFixedIp, kTypeButtonsId, kFixedIpId),
    Button(OnWizardNext, kStrWizardNext, kTypePageId, kNextId),
    Button(CancelNetworkWizard, kStrWizardCancel, kTypePageId, kTypeCancelId),
    // The PPPoE account.
    Row(nullptr, 0, 0, kWidgetPageContainer, kRootId, kPppoePageId),
    Label(kStrPppoeTitle, kPppoePageId, kPppoeTitleId),
    Label(kStrPppoePrompt, kPppoePageId, kPppoePromptId),
    Row(nullptr, 0, 0, kWidgetSeparatorLine, kPppoePageId, kPppoeRuleId),
    Label(kStrPppoeAccount, kPppoePageId, kAccountLabelId),
    Row(nullptr, 0, kValueText, kWidgetEditBox, kPppoePageId, kAccountBoxId),
    Label(kStrPppoePassword, kPppoePageId, kPasswordLabelId),
    Row(nullptr, 0, kValueEntryText, kWidgetEditBox, kPppoePageId, kPasswordBoxId),
    Button(BackToConnectionType, kStrWizardBack, kPppoePageId, kPppoeBackId),
    Button(ApplyConnectionSettings, kStrWizardOk, kPppoePageId, kPppoeOkId),
    // The fixed addresses: their rows follow.
    Row(nullptr, 0, 0, kWidgetPageContainer, kRootId, kFixedPageId),
    Label(kStrFixedIpTitle, kFixedPageId, kFixedTitleId),
    Label(kStrFixedIpPrompt, kFixedPageId, kFixedPromptId),
    Row(nullptr, 0, 0, kWidgetSeparatorLine, kFixedPageId, kFixedRuleId),
};

constexpr WINDOW_CONTROL_ROW kTailRows[] = {
    Button(BackToConnectionType, kStrWizardBack, kFixedPageId, kFixedBackId),
    Button(ApplyConnectionSettings, kStrWizardOk, kFixedPageId, kFixedOkId),
    // The offer.
    Row(nullptr, 0, 0, kWidgetPageContainer, kRootId, kOfferPageId),
    Row(nullptr, 0, 0, kWidgetImage, kOfferPageId, kOfferImageId),
    Label(kStrOfferNote, kOfferPageId, kOfferNoteId),
    Label(kStrOfferLatestFile, kOfferPageId, kOfferLatestId),
    Label(kStrOfferFileName, kOfferPageId, kOfferNameId),
    Label(kStrOfferQuestion, kOfferPageId, kOfferQuestionId),
    Label(kStrOfferDownloading, kOfferPageId, kOfferWaitId),
    Button(DownloadAndFlashBios, kStrOfferOk, kOfferPageId, kOfferOkId),
    Button(CancelNetworkWizard, kStrWizardCancel, kOfferPageId, kOfferCancelId),
    // The result.
    Row(nullptr, 0, 0, kWidgetPageContainer, kRootId, kResultPageId),
    Label(kStrResultTitle, kResultPageId, kResultTitleId),
    Label(kStrResultText, kResultPageId, kResultTextId),
    Button(CloseNetworkWizard, kStrWizardOk, kResultPageId, kResultOkId),
};

constexpr size_t kAddressRowCount = kAddressCount * kAddressRowItems;
constexpr size_t kRowCount = std::size(kHeadRows) + kAddressRowCount + std::size(kTailRows);

constexpr std::array<WINDOW_CONTROL_ROW, kRowCount> MakeRows() {
  std::array<WINDOW_CONTROL_ROW, kRowCount> rows{};
  size_t at = 0;
  for (const WINDOW_CONTROL_ROW& row : kHeadRows) rows[at++] = row;
  for (uint32_t address = 0; address < kAddressCount; ++address) {
    rows[at++] = Label(kAddressTokens[address], kFixedPageId, kAddressLabels[address]);
    for (uint32_t octet = 0; octet < kOctetsPerAddress; ++octet) {
      const uint32_t id = OctetId(address, octet);
      rows[at++] = Row(nullptr, 0, kValueSigned16, kWidgetEditBox, kFixedPageId, id);
      if (octet + 1 < kOctetsPerAddress) rows[at++] = Label(kStrOctetDot, kFixedPageId, id + 1);
    }
  }
  for (const WINDOW_CONTROL_ROW& row : kTailRows) rows[at++] = row;
  return rows;
}
constexpr auto kWizardRows = MakeRows();
static_assert(kWizardRows.size() == 74);

// ---- Layout: five 512 x 340 pages in one place on a band across the screen.

constexpr int32_t kPageX = 256;
constexpr int32_t kPageY = dialog_look::kBandY;
constexpr int32_t kPageWidth = 512;
constexpr int32_t kPageHeight = 340;
constexpr int32_t kInset = theme::kPadding;
constexpr int32_t kInnerWidth = kPageWidth - 2 * kInset;
constexpr int32_t kTitleY = kInset;
constexpr int32_t kPromptY = kTitleY + dialog_look::kLineHeight;
constexpr int32_t kRuleY = kPromptY + dialog_look::kLineHeight + theme::kRhythm;
constexpr int32_t kBodyY = kRuleY + 2 * theme::kRhythm;
constexpr int32_t kFooterY = kPageHeight - kInset - dialog_look::kButtonHeight;
constexpr int32_t kRightButtonX = kPageWidth - kInset - dialog_look::kButtonWidth;
constexpr int32_t kLeftButtonX = kRightButtonX - theme::kPadding - dialog_look::kButtonWidth;
constexpr int32_t kFieldHeight = 4 * theme::kRhythm;
constexpr int32_t kLabelWidth = 22 * theme::kRhythm;
constexpr int32_t kFieldX = kInset + kLabelWidth;
constexpr int32_t kRowStep = kFieldHeight + 2 * theme::kRhythm;
constexpr int32_t kOctetWidth = 6 * theme::kRhythm;
constexpr int32_t kDotWidth = 2 * theme::kRhythm;
constexpr int32_t kAddressRowStep = kFieldHeight + theme::kRhythm;
constexpr int32_t kTypeButtonWidth = 18 * theme::kRhythm;
constexpr int32_t kTypeButtonsY = kBodyY + theme::kRhythm;
constexpr int32_t kTypeButtonsHeight = 3 * (dialog_look::kButtonHeight + theme::kRhythm);

// A hairline across the page under its prompt.
constexpr std::array<LAYOUT_ROW, 7> PageRule(uint32_t view) {
  return {LayoutRow(view, kAttrX, kInset),
          LayoutRow(view, kAttrY, kRuleY),
          LayoutRow(view, kAttrWidth, kInnerWidth),
          LayoutRow(view, kAttrHeight, 1),
          LayoutRow(view, kAttrForegroundColor, theme::kHairline),
          LayoutRow(view, kAttrBackgroundColor, theme::kTransparent),
          LayoutViewEnd(view)};
}

// The page's title, prompt and rule.
constexpr auto PageHead(uint32_t page, uint32_t title, uint32_t prompt, uint32_t rule) {
  return dialog_look::Join(dialog_look::Frame(View(page), kPageX, kPageY, kPageWidth, kPageHeight),
                           dialog_look::Title(View(title), kInset, kTitleY, kInnerWidth),
                           dialog_look::Prompt(View(prompt), kInset, kPromptY, kInnerWidth),
                           PageRule(View(rule)));
}

constexpr auto AddressRow(uint32_t address) {
  const int32_t y = kBodyY + static_cast<int32_t>(address) * kAddressRowStep;
  constexpr size_t kFieldRows = dialog_look::Field(0, 0, 0, 0, 0).size();
  std::array<LAYOUT_ROW, 8 + kOctetsPerAddress * kFieldRows + (kOctetsPerAddress - 1) * 8> rows{};
  size_t at = 0;
  for (const LAYOUT_ROW& row :
       dialog_look::Text(View(kAddressLabels[address]), kInset, y, kLabelWidth, kFieldHeight,
                         theme::kValue, theme::kTextBody)) {
    rows[at++] = row;
  }
  int32_t x = kFieldX;
  for (uint32_t octet = 0; octet < kOctetsPerAddress; ++octet) {
    const uint32_t id = OctetId(address, octet);
    for (const LAYOUT_ROW& row : dialog_look::Field(View(id), x, y, kOctetWidth, kFieldHeight)) {
      rows[at++] = row;
    }
    x += kOctetWidth;
    if (octet + 1 == kOctetsPerAddress) break;
    for (const LAYOUT_ROW& row : dialog_look::Text(View(id + 1), x, y, kDotWidth, kFieldHeight,
                                                   theme::kValue, theme::kTextBody)) {
      rows[at++] = row;
    }
    x += kDotWidth;
  }
  return rows;
}

constexpr auto kWizardLayout = dialog_look::Join(
    dialog_look::Root(View(kRootId)), dialog_look::Shade(View(kBackdropId)),
    dialog_look::Band(View(kBandId), kPageHeight),
    // The connection type.
    PageHead(kTypePageId, kTypeTitleId, kTypePromptId, kTypeRuleId),
    dialog_look::Frame(View(kTypeButtonsId), (kPageWidth - kTypeButtonWidth) / 2, kTypeButtonsY,
                       kTypeButtonWidth, kTypeButtonsHeight),
    dialog_look::Button(View(kDhcpId), 0, 0, kTypeButtonWidth),
    dialog_look::Button(View(kPppoeId), 0, dialog_look::kButtonHeight + theme::kRhythm,
                        kTypeButtonWidth),
    dialog_look::Button(View(kFixedIpId), 0, 2 * (dialog_look::kButtonHeight + theme::kRhythm),
                        kTypeButtonWidth),
    dialog_look::Button(View(kNextId), kLeftButtonX, kFooterY),
    dialog_look::Button(View(kTypeCancelId), kRightButtonX, kFooterY),
    // The PPPoE account.
    PageHead(kPppoePageId, kPppoeTitleId, kPppoePromptId, kPppoeRuleId),
    dialog_look::Text(View(kAccountLabelId), kInset, kBodyY, kLabelWidth, kFieldHeight,
                      theme::kValue, theme::kTextBody),
    dialog_look::Field(View(kAccountBoxId), kFieldX, kBodyY, kInnerWidth - kLabelWidth,
                       kFieldHeight),
    dialog_look::Text(View(kPasswordLabelId), kInset, kBodyY + kRowStep, kLabelWidth, kFieldHeight,
                      theme::kValue, theme::kTextBody),
    dialog_look::Field(View(kPasswordBoxId), kFieldX, kBodyY + kRowStep, kInnerWidth - kLabelWidth,
                       kFieldHeight),
    dialog_look::Button(View(kPppoeBackId), kLeftButtonX, kFooterY),
    dialog_look::Button(View(kPppoeOkId), kRightButtonX, kFooterY),
    // The fixed addresses.
    PageHead(kFixedPageId, kFixedTitleId, kFixedPromptId, kFixedRuleId), AddressRow(0),
    AddressRow(1), AddressRow(2), AddressRow(3),
    dialog_look::Button(View(kFixedBackId), kLeftButtonX, kFooterY),
    dialog_look::Button(View(kFixedOkId), kRightButtonX, kFooterY),
    // The offer.
    dialog_look::Frame(View(kOfferPageId), kPageX, kPageY, kPageWidth, kPageHeight),
    dialog_look::Frame(View(kOfferImageId), kInset, kTitleY, 0, 0),
    dialog_look::Title(View(kOfferNoteId), kInset, kTitleY, kInnerWidth),
    dialog_look::Prompt(View(kOfferLatestId), kInset, kPromptY, kInnerWidth),
    dialog_look::Text(View(kOfferNameId), kInset, kBodyY, kInnerWidth, kFieldHeight, theme::kAccent,
                      theme::kTextTitle),
    dialog_look::Message(View(kOfferQuestionId), kInset, kBodyY + kRowStep, kInnerWidth,
                         2 * dialog_look::kLineHeight),
    dialog_look::Prompt(View(kOfferWaitId), kInset, kFooterY - dialog_look::kLineHeight,
                        kInnerWidth),
    dialog_look::Button(View(kOfferOkId), kLeftButtonX, kFooterY),
    dialog_look::Button(View(kOfferCancelId), kRightButtonX, kFooterY),
    // The result.
    dialog_look::Frame(View(kResultPageId), kPageX, kPageY, kPageWidth, kPageHeight),
    dialog_look::Title(View(kResultTitleId), kInset, kTitleY, kInnerWidth),
    dialog_look::Message(View(kResultTextId), kInset, kBodyY, kInnerWidth,
                         3 * dialog_look::kLineHeight),
    dialog_look::Button(View(kResultOkId), kRightButtonX, kFooterY), dialog_look::End());

uint32_t WizardRowCode(const WINDOW_CONTROL_ROW& row) {
  if (row.own_id == kAccountBoxId) return kCodeWizardText1;
  if (row.own_id == kPasswordBoxId) return kCodeWizardText2;
  for (uint32_t address = 0; address < kAddressCount; ++address) {
    for (uint32_t octet = 0; octet < kOctetsPerAddress; ++octet) {
      if (row.own_id == OctetId(address, octet)) {
        return kCodeWizardAddressFirst + address * kOctetsPerAddress + octet;
      }
    }
  }
  if (row.type_code == kWidgetButton) return kCodeTokenButton;
  return row.token != 0 ? kCodeTokenLabel : 0;
}

constexpr uint32_t kActionEnter = 9;
constexpr int32_t kTextLimitsKind = 201;
constexpr int32_t kWindowNumberKind = 111;

ITEM_NODE* WizardNode(int32_t view) { return FindNodeById(gNetworkWizardRoot, view); }

ITEM_RECORD* WizardRecord(int32_t view) {
  ITEM_NODE* node = WizardNode(view);
  return node != nullptr ? node->record : nullptr;
}

constexpr int32_t kPages[] = {kWizardTypePage, kWizardPppoePage, kWizardFixedIpPage,
                              kWizardOfferPage, kWizardResultPage};

void FocusView(int32_t view) {
  ITEM_NODE* node = WizardNode(view);
  if (node == nullptr || node->widget == nullptr) return;
  if (CView* focus = NodeView(node)) CApplication::GetInstance()->SetFocusView(focus);
}

// A box still being edited takes its text over when it is handed Enter.
void CommitBox(int32_t view) {
  ITEM_NODE* node = WizardNode(view);
  if (node != nullptr && node->widget != nullptr) node->widget->HandleKey(kActionEnter);
}

EFI_STATUS ConnectAndCheck() {
  const EFI_STATUS status = ConnectNetwork();
  if (status == EFI_SUCCESS) CheckLatestBiosVersion();
  return status;
}

EFI_STATUS ApplyFixedAddress() {
  for (uint32_t address = 0; address < kAddressCount; ++address) {
    for (uint32_t octet = 0; octet < kOctetsPerAddress; ++octet) {
      CommitBox(static_cast<int32_t>(View(OctetId(address, octet))));
    }
  }
  InstallNetworkClientProtocols();
  // The fixed address goes to the interface through its IPv4 configuration protocol.
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  const EFI_STATUS located = gBootServices->locate_handle_buffer(
      ByProtocol, &kIp4Config2ProtocolGuid, nullptr, &count, &handles);
  if (EFI_ERROR(located)) {
    NetDebugPrint(kNetDebugError, u"Locate Handle Buffer support Ip4 Config2 = %r\n", located);
    return located;
  }
  gBootServices->free_pool(handles);
  UseLinkHandle(0);
  EFI_STATUS status = ConnectNetwork();
  if (EFI_ERROR(status) && count == 2) {
    UseLinkHandle(1);
    status = ConnectNetwork();
  }
  if (status == EFI_SUCCESS) {
    CheckLatestBiosVersion();
  } else {
    AbortNetworkUpdate(kAbortLink);
  }
  return status;
}

}  // namespace

void BuildNetworkWizard() {
  if (gNetworkWizardRoot != nullptr) {
    DestroyNodeWidgets(gNetworkWizardRoot);
    FreeWindowTree(gNetworkWizardRoot);
    gNetworkWizardRoot = nullptr;
  }
  const WINDOW_TABLE table = {kWizardRows.data(), kWizardRows.size(), kWizardLayout.data()};
  gNetworkWizardRoot = BuildWindowTree(table, {kCodeWindowRoot, true, WizardRowCode});
  if (gNetworkWizardRoot == nullptr) return;
  // The boxes report what they commit, which the item events store in the typed fields.
  const auto report = [](int32_t view, int32_t kind) {
    ITEM_NODE* box = WizardNode(view);
    if (box == nullptr) return;
    box->control_data_kind = kind;
    box->callback_flag = 1;
  };
  report(kWizardAccountBox, kTextLimitsKind);
  report(kWizardPasswordBox, kTextLimitsKind);
  for (uint32_t address = 0; address < kAddressCount; ++address) {
    for (uint32_t octet = 0; octet < kOctetsPerAddress; ++octet) {
      report(static_cast<int32_t>(View(OctetId(address, octet))), kWindowNumberKind);
    }
  }
  gWizard.page = kWizardTypePage;
}

void HideWizardPage(int32_t view) { SetWizardItemVisible(view, false); }

void SetWizardItemVisible(int32_t view, bool visible) {
  if (CView* shown = NodeView(WizardNode(view))) shown->SetVisible(visible);
}

void ShowWizardPage(int32_t page, int32_t focus) {
  if (gNetworkWizardRoot == nullptr) return;
  SetWizardItemVisible(page, true);
  ShowNodeTree(gNetworkWizardRoot, nullptr);
  if (focus != 0) FocusView(focus);
  if (gWizard.page != page) HideWizardPage(gWizard.page);
  gWizard.page = page;
}

void ShowWizardOn(int32_t page, int32_t focus) {
  if (gNetworkWizardRoot == nullptr) return;
  gWizard.selection = kSelectNone;
  ShowReturnTree();
  ShowNodeTree(gNetworkWizardRoot, WizardRecord(kWizardDhcpButton));
  for (int32_t other : kPages) {
    if (other != page) HideWizardPage(other);
  }
  gWizard.page = page;
  SetWizardItemVisible(page, true);
  if (focus != 0) FocusView(focus);
}

void SetWizardItemText(uint16_t token, const CHAR16* text, ITEM_NODE* root, int32_t view) {
  FormatHiiString(gEngineHiiHandle, token, u"%s", text);
  ITEM_NODE* node = FindNodeById(root, view);
  if (node == nullptr) return;
  RaiseUpdateLevel(node, kUpdateValue);
  ApplyNodeUpdates(node);
}

EFI_STATUS SelectDhcpConnection(ITEM_RECORD*, INTN) {
  if (gWizard.selection != kSelectDhcp) {
    gWizard.selection = kSelectDhcp;
    return EFI_SUCCESS;
  }
  gWizard.selection = kSelectNone;
  ChooseConnection(kConnectionDhcp);
  InstallNetworkClientProtocols();
  return ConnectAndCheck();
}

EFI_STATUS SelectPppoeConnection(ITEM_RECORD*, INTN) {
  if (gWizard.selection != kSelectPppoe) {
    gWizard.selection = kSelectPppoe;
    return EFI_SUCCESS;
  }
  gWizard.selection = kSelectNone;
  ChooseConnection(kConnectionPppoe);
  ShowWizardPage(kWizardPppoePage, kWizardAccountBox);
  return EFI_SUCCESS;
}

EFI_STATUS SelectFixedIpConnection(ITEM_RECORD*, INTN) {
  if (gWizard.selection != kSelectFixedIp) {
    gWizard.selection = kSelectFixedIp;
    return EFI_SUCCESS;
  }
  gWizard.selection = kSelectNone;
  ChooseConnection(kConnectionFixedIp);
  ShowWizardPage(kWizardFixedIpPage, kWizardFirstOctetBox);
  return EFI_SUCCESS;
}

EFI_STATUS OnWizardNext(ITEM_RECORD* item, INTN argument) {
  switch (gWizard.selection) {
    case kSelectDhcp:
      return SelectDhcpConnection(item, argument);
    case kSelectPppoe:
      gWizard.selection = kSelectNone;
      ChooseConnection(kConnectionPppoe);
      ShowWizardPage(kWizardPppoePage, kWizardAccountBox);
      return EFI_SUCCESS;
    case kSelectFixedIp:
      gWizard.selection = kSelectNone;
      ChooseConnection(kConnectionFixedIp);
      ShowWizardPage(kWizardFixedIpPage, kWizardFirstOctetBox);
      return EFI_SUCCESS;
    default:
      return EFI_SUCCESS;
  }
}

EFI_STATUS ApplyConnectionSettings(ITEM_RECORD*, INTN) {
  switch (UpdateSession().connection_type) {
    case kConnectionPppoe:
      CommitBox(kWizardAccountBox);
      CommitBox(kWizardPasswordBox);
      InstallNetworkClientProtocols();
      return ConnectAndCheck();
    case kConnectionFixedIp:
      return ApplyFixedAddress();
    default:
      return EFI_SUCCESS;
  }
}

EFI_STATUS BackToConnectionType(ITEM_RECORD*, INTN) {
  ShowWizardPage(kWizardTypePage, kWizardDhcpButton);
  return EFI_SUCCESS;
}

EFI_STATUS CloseNetworkWizard(ITEM_RECORD*, INTN) {
  gWizard.page = kWizardTypePage;
  ShowNodeTree(ReturnWindow(), nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS CancelNetworkWizard(ITEM_RECORD*, INTN) {
  ShowReturnTree();
  return EFI_SUCCESS;
}
