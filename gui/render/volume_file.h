// Files on the simple file system volumes, addressed as "NAME:\path", where NAME is a volume's
// label (an underscore matching a space) or "fs" and the volume's index in the firmware's list of
// file system handles (the numbering of a UEFI shell's mapping). The list is read again on every
// open, so a drive plugged in while setup runs is found. Reads are whole: a read that would cross
// the end of the file reads nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "uefi/base.h"
#include "uefi/simple_file_system.h"

// An open file. The two signatures around the fields guard every operation against a stray
// pointer; the information buffers are owned.
struct VOLUME_FILE {
  uint32_t head_signature;
  EFI_FILE_PROTOCOL* file;
  EFI_HANDLE volume;
  uint64_t position;
  uint64_t size;
  EFI_FILE_SYSTEM_INFO* system_info;
  EFI_FILE_INFO* file_info;
  uint32_t tail_signature;
};

inline constexpr uint32_t kVolumeFileHeadSignature = 0x4B4D4641;  // "AFMK"
inline constexpr uint32_t kVolumeFileTailSignature = 0x444D5A56;  // "VZMD"

enum SeekMode : uint32_t {
  kSeekFromStart = 0,
  kSeekFromCurrent = 1,
  kSeekFromEnd = 2,
};

// The volumes as the firmware lists them now: their handles, in its order.
std::vector<EFI_HANDLE> ListFileSystemVolumes();

// Opens `path` ("NAME:\dir\file") with EFI_FILE_MODE_* bits; null when the volume or the file is
// missing or anything fails.
VOLUME_FILE* OpenVolumePath(const char* path, uint64_t mode);
// Reads exactly *count bytes, or nothing: EFI_END_OF_FILE when they would cross the end.
EFI_STATUS ReadVolumeFile(VOLUME_FILE* file, void* buffer, UINTN* count);
EFI_STATUS SeekVolumeFile(VOLUME_FILE* file, int64_t value, uint32_t mode);
// 0 for a file whose signatures are not intact.
uint64_t GetVolumeFileSize(const VOLUME_FILE* file);
// Closes the file and frees the object; EFI_INVALID_PARAMETER, untouched, when a signature is off.
EFI_STATUS CloseVolumeFile(VOLUME_FILE* file);
