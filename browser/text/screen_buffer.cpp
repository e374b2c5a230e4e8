#include "browser/text/screen_buffer.h"

#include "browser/lib/pool.h"

SCREEN_BUFFER* gScreenBuffer = nullptr;
SCREEN_BUFFER* gShownScreenBuffer = nullptr;

namespace {

SCREEN_BUFFER* NewScreenBuffer() {
  auto* buffer = static_cast<SCREEN_BUFFER*>(AllocZeroedBuffer(sizeof(SCREEN_BUFFER)));
  if (buffer != nullptr) buffer->signature = kScreenBufferSignature;
  return buffer;
}

}  // namespace

EFI_STATUS InitScreenBuffers() {
  FreeScreenBuffers();
  gScreenBuffer = NewScreenBuffer();
  gShownScreenBuffer = NewScreenBuffer();
  if (gScreenBuffer == nullptr || gShownScreenBuffer == nullptr) {
    FreeScreenBuffers();
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

void FreeScreenBuffers() {
  FreeAndNull(&gScreenBuffer);
  FreeAndNull(&gShownScreenBuffer);
}
