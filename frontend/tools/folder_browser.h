// The folder list of the tools that browse a volume (the flash utility and the profile tool): the
// current folder's sub-folders and the files whose names hold one of two patterns, one row each
// with time stamp, "<DIR>" or size, and name; a chosen row moves the folder or names a file. A
// row is looked up in the listing that is shown, never in a fresh one, so a stick whose folder
// changed since cannot swap the file the person picked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/tools/volume_list.h"
#include "uefi/base.h"

// The current folder of a tool: "fsN:\" and folder names each ended by a backslash.
inline constexpr size_t kFolderPathCharacters = 350;

enum class FOLDER_PICK {
  kNothing,  // no such row, or a folder or file whose name would not fit the path
  kMoved,    // ".." or a folder: the path changed, the folder is to be listed anew
  kFile,     // a file: its full name was written
};

// A tool keeps one for as long as the driver lives and clears it when its window ends: the
// listing is pool memory, which is gone once the firmware is.
class FolderBrowser {
 public:
  constexpr FolderBrowser(const CHAR16* first_pattern, const CHAR16* second_pattern)
      : first_pattern_(first_pattern), second_pattern_(second_pattern) {}
  FolderBrowser(const FolderBrowser&) = delete;
  FolderBrowser& operator=(const FolderBrowser&) = delete;

  // Lists `folder` of the list's volumes in place of the listing shown; false, and the listing
  // shown stays, when the folder cannot be listed.
  bool List(const VOLUME_LIST* list, const CHAR16* folder);
  // One row per entry of the listing, in the folder's order.
  std::vector<std::u16string> Rows() const;
  // Row `index` of the listing shown, applied to `path` (kFolderPathCharacters): ".." drops the
  // last folder, a folder is entered, a file's full name goes into `file`.
  FOLDER_PICK Choose(INTN index, CHAR16* path, CHAR16 (&file)[kFolderPathCharacters]) const;
  // Forgets the listing.
  void Clear();

 private:
  const CHAR16* first_pattern_;
  const CHAR16* second_pattern_;
  DIRECTORY_LISTING* listing_ = nullptr;
};

// The path without its last folder: fs0:\a\b\ becomes fs0:\a\; a volume's root stays.
void LeaveFolder(CHAR16* path);
