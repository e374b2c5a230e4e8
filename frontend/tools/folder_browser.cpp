#include "frontend/tools/folder_browser.h"

#include <string_view>

#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"

namespace {

constexpr std::u16string_view kParentFolder = u"..";
constexpr size_t kStampCharacters = 32;

std::u16string ListingRow(const DIRECTORY_LISTING& listing, UINTN index) {
  const EFI_TIME& time = listing.times[index];
  CHAR16 stamp[kStampCharacters];
  SPrintWide(stamp, std::size(stamp), u"%02d/%02d/%d %02d:%02d", time.month, time.day, time.year,
             time.hour, time.minute);
  CHAR16 row[kFolderPathCharacters];
  if (listing.folder_flags[index] != 0) {
    SPrintWide(row, std::size(row), u"%s          %s        %s", stamp, u"<DIR>",
               listing.names[index]);
  } else {
    // The volumes the tools read are FAT, whose files stay below 4 GiB.
    SPrintWide(row, std::size(row), u"%s     %10d        %s", stamp,
               static_cast<uint32_t>(listing.sizes[index]), listing.names[index]);
  }
  return row;
}

// folder + name + suffix into `out`; false when it would not fit.
bool Join(CHAR16 (&out)[kFolderPathCharacters], const CHAR16* folder, const CHAR16* name,
          const CHAR16* suffix) {
  if (WideLength(folder) + WideLength(name) + WideLength(suffix) + 1 > kFolderPathCharacters) {
    return false;
  }
  SPrintWide(out, kFolderPathCharacters, u"%s%s%s", folder, name, suffix);
  return true;
}

}  // namespace

bool FolderBrowser::List(const VOLUME_LIST* list, const CHAR16* folder) {
  DIRECTORY_LISTING* listing = ListDirectory(list, folder, first_pattern_, second_pattern_);
  if (listing == nullptr) return false;
  Clear();
  listing_ = listing;
  return true;
}

std::vector<std::u16string> FolderBrowser::Rows() const {
  std::vector<std::u16string> rows;
  if (listing_ == nullptr) return rows;
  rows.reserve(listing_->entry_count);
  for (UINTN i = 0; i < listing_->entry_count; ++i) rows.push_back(ListingRow(*listing_, i));
  return rows;
}

FOLDER_PICK FolderBrowser::Choose(INTN index, CHAR16* path,
                                  CHAR16 (&file)[kFolderPathCharacters]) const {
  if (listing_ == nullptr || index < 0 || static_cast<UINTN>(index) >= listing_->entry_count) {
    return FOLDER_PICK::kNothing;
  }
  const CHAR16* name = listing_->names[index];
  if (name == kParentFolder) {
    LeaveFolder(path);
    return FOLDER_PICK::kMoved;
  }
  if (listing_->folder_flags[index] != 0) {
    CHAR16 entered[kFolderPathCharacters];
    if (!Join(entered, path, name, u"\\")) return FOLDER_PICK::kNothing;
    SPrintWide(path, kFolderPathCharacters, u"%s", entered);
    return FOLDER_PICK::kMoved;
  }
  return Join(file, path, name, u"") ? FOLDER_PICK::kFile : FOLDER_PICK::kNothing;
}

void FolderBrowser::Clear() {
  FreeDirectoryListing(listing_);
  listing_ = nullptr;
}

void LeaveFolder(CHAR16* path) {
  const size_t length = WideLength(path);
  if (length < 2) return;
  for (size_t at = length - 1; at > 0; --at) {
    if (path[at - 1] == u'\\') {
      path[at] = 0;
      return;
    }
  }
}
