// The POST-manager interface. Its operations join with the POST flow, the POST screen and the
// text-mode boxes; until then each refuses its call.
#include "browser/engine/post_services.h"

namespace {

EFI_STATUS EFIAPI RunPostBootFlow() { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PrintPostMessage(const CHAR16*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI PrintPostMessageInPlace(const CHAR16*, UINTN) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI DrawPostTextImage(const CHAR16*, UINTN, UINTN, UINTN, uint32_t, uint32_t) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ShowPostMessageBox(const CHAR16*, const CHAR16*, uint8_t, uint8_t*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI LeaveQuietBoot() { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI SetPostCursor(UINTN, UINTN) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI GetPostCursor(UINTN*, UINTN*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI StartPostProgressBar(UINTN, UINTN, UINTN, UINTN, UINTN) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI StepPostProgressBar() { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI QueryPostState(UINTN, UINTN, UINTN, UINTN) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI ShowPostInfoBox(const CHAR16*, const CHAR16*, UINTN, void**) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI SetPostTextAttribute(uint8_t) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI ShowPostMenu(EFI_HANDLE, uint16_t, uint16_t, POST_MENU_ITEM*, UINTN, UINTN*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ShowPostMessageBoxWithKeys(const CHAR16*, const CHAR16*, const CHAR16*, UINTN,
                                             uint8_t, const uint16_t*, UINTN, const POST_BOX_KEY*,
                                             UINTN, UINTN*, POST_BOX_KEY*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ShowPostProgressBox(UINTN, const CHAR16*, const CHAR16*, const CHAR16*, UINTN,
                                      void**, POST_BOX_KEY*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI GetPostTextAttribute(uint8_t*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI ShowPostEntryBox(EFI_HANDLE, uint16_t, POST_ENTRY_FIELD*, UINTN,
                                   POST_ENTRY_VALIDATOR) {
  return EFI_UNSUPPORTED;
}

}  // namespace

POST_MANAGER_PROTOCOL gPostManagerInterface = {
    RunPostBootFlow,      PrintPostMessage,     PrintPostMessageInPlace,
    DrawPostTextImage,    ShowPostMessageBox,   LeaveQuietBoot,
    SetPostCursor,        GetPostCursor,        StartPostProgressBar,
    StepPostProgressBar,  QueryPostState,       ShowPostInfoBox,
    SetPostTextAttribute, ShowPostMenu,         ShowPostMessageBoxWithKeys,
    ShowPostProgressBox,  GetPostTextAttribute, ShowPostEntryBox,
};
