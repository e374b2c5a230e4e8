// The "Network Connection" wizard: one popup of five pages stacked in one place (the connection
// type, the PPPoE account, the fixed addresses, the offer of a newer firmware and a result), of
// which one is visible. A connection-type button's first press only selects it; a second press,
// or Next, acts.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"

// View ids of the pages and of the items the flow and the buttons focus or change.
enum WizardView : int32_t {
  kWizardRootView = 702514,
  kWizardTypePage = 702517,
  kWizardDhcpButton = 702522,
  kWizardPppoePage = 702527,
  kWizardAccountBox = 702532,
  kWizardPasswordBox = 702534,
  kWizardFixedIpPage = 702537,
  kWizardFirstOctetBox = 702542,
  kWizardOfferPage = 702577,
  kWizardOfferFileLabel = 702581,
  kWizardDownloadingLabel = 702583,
  kWizardOfferOkButton = 702584,
  kWizardResultPage = 702586,
  kWizardResultTitle = 702587,
  kWizardResultText = 702588,
  kWizardResultOkButton = 702589,
};

// The selected connection-type button.
enum WizardSelection : uint8_t {
  kSelectNone = 0,
  kSelectDhcp = 1,
  kSelectPppoe = 2,
  kSelectFixedIp = 3,
};

extern ITEM_NODE* gNetworkWizardRoot;

// Builds the window (again) and keeps its root in gNetworkWizardRoot.
void BuildNetworkWizard();
// Shows `page` with the focus on `focus` (none: 0) and hides the page that was current.
void ShowWizardPage(int32_t page, int32_t focus);
void HideWizardPage(int32_t view);
// Shows the return tree, then the wizard on `page` with the focus on `focus`, every other page
// hidden and the selection cleared.
void ShowWizardOn(int32_t page, int32_t focus);
// Writes `text` into `token` and refreshes the node of `view` under `root`.
void SetWizardItemText(uint16_t token, const CHAR16* text, ITEM_NODE* root, int32_t view);
// Shows or hides one item of the wizard.
void SetWizardItemVisible(int32_t view, bool visible);

EFI_STATUS SelectDhcpConnection(ITEM_RECORD* item, INTN argument);
EFI_STATUS SelectPppoeConnection(ITEM_RECORD* item, INTN argument);
EFI_STATUS SelectFixedIpConnection(ITEM_RECORD* item, INTN argument);
EFI_STATUS OnWizardNext(ITEM_RECORD* item, INTN argument);
EFI_STATUS ApplyConnectionSettings(ITEM_RECORD* item, INTN argument);
EFI_STATUS BackToConnectionType(ITEM_RECORD* item, INTN argument);
EFI_STATUS CloseNetworkWizard(ITEM_RECORD* item, INTN argument);
EFI_STATUS CancelNetworkWizard(ITEM_RECORD* item, INTN argument);
