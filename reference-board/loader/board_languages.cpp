#include "reference-board/loader/board_languages.h"

#include "reference-board/common/board_log.h"
#include "uefi/global_variable.h"

namespace {

// The board's string packages, English first: the order in which setup offers them.
constexpr char kBoardLanguageCodes[] = "en-US;fr-FR;zh-cht;chs;ja-JP;de-DE;es-ES;ru-RU;ko-KR";
constexpr uint32_t kLanguageCodesAttributes =
    EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

}  // namespace

void PublishBoardLanguages(EFI_RUNTIME_SERVICES* runtime) {
  const EFI_STATUS status = runtime->set_variable(kPlatformLangCodesVariable, &kGlobalVariableGuid,
                                                  kLanguageCodesAttributes,
                                                  sizeof(kBoardLanguageCodes), kBoardLanguageCodes);
  if (EFI_ERROR(status)) {
    BoardLog("the board's languages were not published: 0x%llx",
             static_cast<unsigned long long>(status));
  }
}
