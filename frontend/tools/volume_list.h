// The machine's file-system volumes as the tools name them: "fs0:\" and on, numbered in the
// order the firmware lists them, shown with their size and a USB mark; and files opened, read,
// written and listed by names made of a volume name and a path. The list is built when a tool
// needs it and freed when the tool ends, so a volume name holds only while its list lives.
#pragma once

#include <cstdint>

#include "uefi/base.h"
#include "uefi/simple_file_system.h"

struct VOLUME_LIST {
  UINTN volume_count;
  UINTN usb_count;
  UINTN* usb_index_map;  // USB volume i is volume usb_index_map[i]
  uint8_t* usb_marks;    // per volume: 1 on USB
  EFI_HANDLE* handles;
  CHAR16** names;       // "fsN:\"
  CHAR16** labels;      // "fsN:\ [size MB]", or the bare name
  CHAR16** usb_names;   // per USB volume
  CHAR16** usb_labels;  // "fsN:\ [USB size MB]", or the bare name
};

extern VOLUME_LIST gVolumeList;

struct DIRECTORY_LISTING {
  UINTN entry_count;
  CHAR16** names;
  uint8_t* folder_flags;
  uint64_t* sizes;
  EFI_TIME* times;
};

// Fills gVolumeList anew; EFI_UNSUPPORTED when the machine has no file system.
EFI_STATUS BuildVolumeList();
// Empties gVolumeList (also one that was never built).
void FreeVolumeList();
bool EnumerateVolumes(VOLUME_LIST* list);

// The file "fsN:\path" of the list's volume N opened with `mode` (EFI_FILE_MODE_*), or null.
EFI_FILE_PROTOCOL* OpenVolumeFile(const VOLUME_LIST* list, const CHAR16* name, uint64_t mode);
// Reads the whole file into a new pool buffer (*buffer, the caller's); the bytes read, 0 on any
// failure. `info_size` is the first size to try for the file's information, 0 for the usual.
UINTN ReadVolumeFile(EFI_FILE_PROTOCOL* file, uint8_t** buffer, UINTN info_size);
// Writes `size` bytes from the file's start and cuts the file there. EFI_SUCCESS only when every
// byte was written (*written says how many were); EFI_INVALID_PARAMETER without a buffer or an
// out pointer; the file system's error otherwise.
EFI_STATUS WriteVolumeFile(EFI_FILE_PROTOCOL* file, const void* buffer, UINTN* written, UINTN size);
// Closes a file that OpenVolumeFile gave.
void CloseVolumeFile(EFI_FILE_PROTOCOL* file);

// N of a name that begins "fsN:"; all ones when the number does not fit 64 bits.
UINTN ParseVolumeIndex(const CHAR16* name);
// The entries of a folder ("fsN:\" then folder names each ended by a backslash): every folder
// but ".", and the files whose names contain one of the two patterns (either may be null). Null
// when the folder cannot be opened or memory runs out.
DIRECTORY_LISTING* ListDirectory(const VOLUME_LIST* list, const CHAR16* folder,
                                 const CHAR16* first_pattern, const CHAR16* second_pattern);
void FreeDirectoryListing(DIRECTORY_LISTING* listing);
// Removes `character` from both ends of `text`, in place.
void TrimCharacter(CHAR16* text, CHAR16 character);
