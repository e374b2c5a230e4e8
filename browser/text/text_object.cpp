#include "browser/text/text_object.h"

#include <cstring>

const OBJECT_METHODS gObjectBaseMethods = {
    ObjectCreate,  ObjectDestroy,      ObjectInitialize,
    ObjectSucceed, ObjectRefuseAction, ObjectSetCallback,
};

const CONTROL_METHODS gControlBaseMethods = {
    {ControlCreate, ControlDestroy, ControlInitialize, ObjectSucceed, ObjectRefuseAction,
     ObjectSetCallback},
    ControlRefuseFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    ControlNoHeight,
};

EFI_STATUS CreateTextObject(OBJECT_BASE** object, UINTN size, EFI_STATUS (*parent)(OBJECT_BASE**),
                            const void* methods) {
  if (object == nullptr) return EFI_INVALID_PARAMETER;
  const bool allocated = *object == nullptr;
  if (allocated) {
    *object = static_cast<OBJECT_BASE*>(AllocZeroedBuffer(size));
    if (*object == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  if (parent != nullptr) {
    const EFI_STATUS status = parent(object);
    if (EFI_ERROR(status)) {
      if (allocated) FreeAndNull(object);
      return status;
    }
  }
  (*object)->methods = static_cast<const OBJECT_METHODS*>(methods);
  return EFI_SUCCESS;
}

EFI_STATUS ObjectCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(OBJECT_BASE), nullptr, &gObjectBaseMethods);
}

EFI_STATUS ObjectDestroy(OBJECT_BASE* object, bool free) {
  if (free) FreePoolBuffer(object);
  return EFI_SUCCESS;
}

EFI_STATUS ObjectSucceed(OBJECT_BASE*) { return EFI_SUCCESS; }

EFI_STATUS ObjectInitialize(OBJECT_BASE*, const CONTROL_RECORD*) { return EFI_SUCCESS; }

EFI_STATUS ObjectRefuseAction(OBJECT_BASE*, TIMER_OBJECT*) { return EFI_UNSUPPORTED; }

EFI_STATUS ObjectSetCallback(OBJECT_BASE* object, void* owner, TEXT_CALLBACK callback, void* data) {
  object->owner = owner;
  object->callback = callback;
  object->callback_data = data;
  return EFI_SUCCESS;
}

EFI_STATUS ControlCreate(OBJECT_BASE** object) {
  return CreateTextObject(object, sizeof(CONTROL_BASE), ObjectCreate, &gControlBaseMethods);
}

EFI_STATUS ControlDestroy(OBJECT_BASE* object, bool free) { return ObjectDestroy(object, free); }

EFI_STATUS ControlInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record) {
  ObjectInitialize(object, record);
  if (record == nullptr || record->question_opcode == 0 || (record->flags & kRecordValid) == 0) {
    return EFI_UNSUPPORTED;
  }
  std::memcpy(&reinterpret_cast<CONTROL_BASE*>(object)->record, record, sizeof(CONTROL_RECORD));
  return EFI_SUCCESS;
}

EFI_STATUS ControlRefuseFocus(OBJECT_BASE*, bool) { return EFI_UNSUPPORTED; }

EFI_STATUS ControlStoreFocus(OBJECT_BASE* object, bool focus) {
  reinterpret_cast<CONTROL_BASE*>(object)->focus = focus ? 1 : 0;
  return EFI_SUCCESS;
}

EFI_STATUS ControlSetPosition(OBJECT_BASE* object, uint16_t column, uint16_t row) {
  auto* control = reinterpret_cast<CONTROL_BASE*>(object);
  control->column = column;
  control->row = row;
  return EFI_SUCCESS;
}

EFI_STATUS ControlSetDimensions(OBJECT_BASE* object, uint16_t width, uint16_t height) {
  auto* control = reinterpret_cast<CONTROL_BASE*>(object);
  control->width = width;
  control->height = height;
  return EFI_SUCCESS;
}

EFI_STATUS ControlSetAttributes(OBJECT_BASE* object, uint8_t foreground, uint8_t background) {
  auto* control = reinterpret_cast<CONTROL_BASE*>(object);
  if (foreground != 0) control->foreground = foreground;
  if (background != 0) control->background = background;
  return EFI_SUCCESS;
}

EFI_STATUS ControlNoHeight(OBJECT_BASE*, const FRAME_LAYOUT*, uint16_t*) { return EFI_UNSUPPORTED; }
