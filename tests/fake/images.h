// Images under the fake firmware: LoadImage and StartImage follow a script that a test writes
// (which paths load, with what status, and what their entry does), every load and start is
// recorded with the load options the driver gave, and each loaded image gets its handle with the
// loaded-image protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "uefi/loaded_image.h"

class FakeEvents;
class FakeProtocolDatabase;

class FakeImages {
 public:
  using ENTRY = std::function<EFI_STATUS(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table)>;

  struct SCRIPT {
    std::vector<uint8_t> device_path;  // Matched in full; empty matches a load from a buffer.
    EFI_STATUS load_status = EFI_SUCCESS;
    ENTRY entry;  // Absent: the image returns EFI_SUCCESS at once.
  };
  struct LOAD {
    std::vector<uint8_t> device_path;
    bool from_buffer;
    EFI_STATUS status;
    EFI_HANDLE image;
  };
  struct START {
    EFI_HANDLE image;
    std::vector<uint8_t> device_path;
    std::vector<uint8_t> load_options;
    EFI_STATUS status;
  };

  FakeImages(FakeEvents& events, FakeProtocolDatabase& protocols, EFI_SYSTEM_TABLE* system_table)
      : events_(events), protocols_(protocols), system_table_(system_table) {}

  void Add(SCRIPT script) { scripts_.push_back(std::move(script)); }
  const std::vector<LOAD>& Loads() const { return loads_; }
  const std::vector<START>& Starts() const { return starts_; }
  // The image handle of a loaded image with this record, for the driver's own image.
  EFI_HANDLE Register(EFI_LOADED_IMAGE_PROTOCOL image, std::vector<uint8_t> file_path, ENTRY entry);

  EFI_STATUS LoadImage(BOOLEAN boot_policy, EFI_HANDLE parent, EFI_DEVICE_PATH_PROTOCOL* path,
                       void* source, UINTN source_size, EFI_HANDLE* image);
  EFI_STATUS StartImage(EFI_HANDLE image, UINTN* exit_data_size, CHAR16** exit_data);
  EFI_STATUS Exit(EFI_HANDLE image, EFI_STATUS status);
  EFI_STATUS UnloadImage(EFI_HANDLE image);

 private:
  struct IMAGE {
    EFI_HANDLE handle;
    EFI_LOADED_IMAGE_PROTOCOL loaded;
    std::vector<uint8_t> file_path;
    std::vector<uint8_t> device_path;
    ENTRY entry;
    bool started = false;
  };

  IMAGE* Find(EFI_HANDLE handle);

  FakeEvents& events_;
  FakeProtocolDatabase& protocols_;
  EFI_SYSTEM_TABLE* system_table_;
  std::vector<SCRIPT> scripts_;
  std::list<IMAGE> images_;
  std::vector<LOAD> loads_;
  std::vector<START> starts_;
};
