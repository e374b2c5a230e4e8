#include "reference-board/forms/board_package_list.h"

#include <cstring>

#include "reference-board/board_string_tokens.h"
#include "reference-board/forms/board_forms.h"
#include "uefi/hii_package.h"

namespace {

constexpr size_t kListHeaderSize = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
constexpr size_t kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);

uint32_t ListLength(std::span<const uint8_t> list) {
  uint32_t length = 0;
  std::memcpy(&length, list.data() + offsetof(EFI_HII_PACKAGE_LIST_HEADER, package_length),
              sizeof(length));
  return length;
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildBoardPackageList(std::span<const uint8_t> strings) {
  if (strings.size() < kListHeaderSize + kPackageHeaderSize ||
      ListLength(strings) != strings.size()) {
    return std::nullopt;
  }
  // The string packages, without the list's header; their end package ends the new list too.
  const std::span<const uint8_t> packages = strings.subspan(kListHeaderSize);
  const std::vector<uint8_t> forms = BuildBoardFormsPackage();
  std::vector<uint8_t> list(kListHeaderSize);
  list.insert(list.end(), forms.begin(), forms.end());
  list.insert(list.end(), packages.begin(), packages.end());
  EFI_HII_PACKAGE_LIST_HEADER header = {};
  header.package_list_guid = kBoardStringsPackageListGuid;
  header.package_length = static_cast<uint32_t>(list.size());
  std::memcpy(list.data(), &header, sizeof(header));
  return list;
}
