/*
 * Publishes the board's forms under a driver handle created for tests, and reads from a view tree
 * what is visible. Install puts a device path and a configuration access on the handle first,
 * because the package list is then registered against that handle. The installed interfaces are
 * pointers into the object's own members, so the object must stay in place for as long as the
 * handle is used. gHiiDatabase has to be set before Install is called.
 */
#include "tests/support/board_forms_driver.h"

#include <fstream>
#include <iterator>

#include "browser/engine/hii_protocols.h"
#include "gui/framework/element.h"
#include "gui/framework/text_element.h"
#include "gui/framework/view.h"
#include "reference-board/forms/board_package_list.h"
#include "tests/fake/device_path_bytes.h"
#include "uefi/device_path.h"

namespace {

EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*, CHAR16**,
                          CHAR16**) {
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI Route(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16*, CHAR16**) {
  return EFI_NOT_FOUND;
}
// Refuses every action and leaves the value and the action request untouched.
EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION,
                           EFI_QUESTION_ID, uint8_t, EFI_IFR_TYPE_VALUE*,
                           EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

// A hidden view ends the descent, so visible children below it are left out too. A view's own text
// comes before its children's.
void CollectShownTexts(const CView* view, std::vector<std::u16string>* texts) {
  if (!view->IsVisible()) return;
  const CElement* delegate = view->GetDelegate();
  // The kind check is what makes the cast below valid; views with another delegate, or none, are
  // still descended into.
  if (delegate != nullptr && delegate->IsKindOf(CTextElement::kClassInfo)) {
    const auto* text = static_cast<const CTextElement*>(delegate);
    if (!text->GetShownText().empty()) texts->push_back(text->GetShownText());
  }
  for (const CView* child = view->GetFirstChild(); child != nullptr;
       child = child->GetNextSibling()) {
    CollectShownTexts(child, texts);
  }
}

}  // namespace

bool BoardFormsDriver::Install(EFI_BOOT_SERVICES* boot_services, const char* strings_file,
                               const EFI_GUID& vendor) {
  access_ = {Extract, Route, Callback};
  path_ = DevicePathBuilder().Vendor(HARDWARE_DEVICE_PATH, vendor).Build();
  // driver_ is null on the first call, which makes the firmware create a new handle and store it
  // there.
  if (boot_services->install_multiple_protocol_interfaces(
          &driver_, &kDevicePathProtocolGuid, path_.data(), &kHiiConfigAccessProtocolGuid, &access_,
          nullptr) != EFI_SUCCESS) {
    return false;
  }
  const auto list = BuildBoardPackageList(ReadFileBytes(strings_file));
  return list.has_value() &&
         gHiiDatabase->new_package_list(
             gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list->data()),
             driver_, &hii_) == EFI_SUCCESS;
}

std::vector<uint8_t> ReadFileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::u16string> ShownTexts(const CView* view) {
  std::vector<std::u16string> texts;
  // The walk starts at `view` and does not look above it, so texts under a hidden parent are still
  // listed; IsShown covers that side.
  if (view != nullptr) CollectShownTexts(view, &texts);
  return texts;
}

// Walks up to the root. A null view never enters the loop and counts as shown.
bool IsShown(const CView* view) {
  for (; view != nullptr; view = view->GetParent()) {
    if (!view->IsVisible()) return false;
  }
  return true;
}
