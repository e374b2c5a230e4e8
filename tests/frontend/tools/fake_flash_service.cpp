#include "tests/frontend/tools/fake_flash_service.h"

namespace {

// The service last installed answers update, which is given no pointer to its service.
FakeFlashService* gUpdater = nullptr;

}  // namespace

FakeFlashService::FakeFlashService(std::string model, std::string version_major,
                                   std::string version_minor, std::string date)
    : model_(std::move(model)),
      version_major_(std::move(version_major)),
      version_minor_(std::move(version_minor)),
      date_(std::move(date)) {
  info_.model = model_.c_str();
  info_.version_major = version_major_.c_str();
  info_.version_minor = version_minor_.c_str();
  info_.date = date_.c_str();
  info_.mode_word = &mode_word_;
  info_.progress_word = &progress_word_;
  protocol_ = {{nullptr, &info_, &Update, &Verify}, this};
}

FakeFlashService::~FakeFlashService() {
  if (gUpdater == this) gUpdater = nullptr;
}

void FakeFlashService::Install(EFI_BOOT_SERVICES* boot_services) {
  // A driver started again makes a new handle: its old one went with its service.
  handle_ = nullptr;
  boot_services->install_protocol_interface(&handle_, &kPlatformFlashProtocolGuid,
                                            EFI_NATIVE_INTERFACE, &protocol_.protocol);
  progress_word_ = progress_steps;
  gUpdater = this;
}

UINTN EFIAPI FakeFlashService::Verify(const void* image, FLASH_PROGRESS_CALLBACK, UINTN,
                                      PLATFORM_FLASH_PROTOCOL* self) {
  FakeFlashService* service = &OwnerOf<FakeFlashService>(self);
  const auto* bytes = static_cast<const uint8_t*>(image);
  service->verified.push_back(bytes);
  service->mode_at_verify.push_back(service->mode_word_);
  return service->accepts(bytes) ? 0 : 1;
}

UINTN EFIAPI FakeFlashService::Update(const void*, FLASH_PROGRESS_CALLBACK progress, UINTN) {
  FakeFlashService* service = gUpdater;
  if (service == nullptr) return 1;
  ++service->updates;
  service->mode_at_update = service->mode_word_;
  while (service->progress_word_ > 0) {
    --service->progress_word_;
    progress();
  }
  if (service->error.empty()) return 0;
  service->info_.error_text = service->error.c_str();
  return 1;
}
