// The object model of the text-mode screens. An object is a record whose first member points at
// its class's method table; a derived record starts with its parent's record and a derived table
// with its parent's table, so a table can be handed to any code that knows the parent. A class's
// Create allocates the object zeroed when the caller's pointer is null, calls the parent's Create
// on the same pointer and then stores its own table; Destroy releases what the class owns, calls
// the parent's Destroy without freeing, and frees the object when asked.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "browser/lib/pool.h"
#include "uefi/base.h"
#include "uefi/hii_package.h"

struct OBJECT_BASE;
struct TIMER_OBJECT;
struct FRAME_LAYOUT;

// A control reports through callback(owner, object, data).
using TEXT_CALLBACK = void (*)(void* owner, OBJECT_BASE* object, void* data);

struct OBJECT_METHODS {
  EFI_STATUS (*create)(OBJECT_BASE** object);
  EFI_STATUS (*destroy)(OBJECT_BASE* object, bool free);
  EFI_STATUS (*initialize)(OBJECT_BASE* object, const CONTROL_RECORD* record);
  EFI_STATUS (*draw)(OBJECT_BASE* object);
  EFI_STATUS (*handle_action)(OBJECT_BASE* object, TIMER_OBJECT* action);
  EFI_STATUS (*set_callback)(OBJECT_BASE* object, void* owner, TEXT_CALLBACK callback, void* data);
};

struct CONTROL_METHODS {
  OBJECT_METHODS object;
  EFI_STATUS (*set_focus)(OBJECT_BASE* object, bool focus);
  EFI_STATUS (*set_position)(OBJECT_BASE* object, uint16_t column, uint16_t row);
  EFI_STATUS (*set_dimensions)(OBJECT_BASE* object, uint16_t width, uint16_t height);
  EFI_STATUS (*set_attributes)(OBJECT_BASE* object, uint8_t foreground, uint8_t background);
  EFI_STATUS (*get_control_height)(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines);
};

struct OBJECT_BASE {
  const OBJECT_METHODS* methods;
  TEXT_CALLBACK callback;
  void* owner;
  void* callback_data;
};

// The base of every text-mode control.
struct CONTROL_BASE {
  OBJECT_BASE object;
  CONTROL_RECORD record;  // a copy of the control's record header
  uint16_t column;
  uint16_t row;
  uint16_t width;
  uint16_t height;
  uint8_t foreground;
  uint8_t background;
  uint8_t focus;
  uint8_t active;  // editing a value or showing a popup
};

// Draw results beyond EFI_SUCCESS: drawn grayed out.
inline constexpr EFI_STATUS kDrawnGrayedOut = 3;
// Bit 0 of a record's flags: the record is valid and may initialise a control.
inline constexpr uint32_t kRecordValid = kControlParsed;
// The handle that stands for the driver's own package in a synthetic record.
inline constexpr uint64_t kOwnPackageHandle = ~uint64_t{0};

extern const OBJECT_METHODS gObjectBaseMethods;
extern const CONTROL_METHODS gControlBaseMethods;

// The implementations of the two root classes, which derived tables reuse.
EFI_STATUS ObjectCreate(OBJECT_BASE** object);
EFI_STATUS ObjectDestroy(OBJECT_BASE* object, bool free);
EFI_STATUS ObjectSucceed(OBJECT_BASE* object);
EFI_STATUS ObjectInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record);
EFI_STATUS ObjectRefuseAction(OBJECT_BASE* object, TIMER_OBJECT* action);
EFI_STATUS ObjectSetCallback(OBJECT_BASE* object, void* owner, TEXT_CALLBACK callback, void* data);

EFI_STATUS ControlCreate(OBJECT_BASE** object);
EFI_STATUS ControlDestroy(OBJECT_BASE* object, bool free);
EFI_STATUS ControlInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record);
EFI_STATUS ControlRefuseFocus(OBJECT_BASE* object, bool focus);
// Stores the focus byte, for the boxes that take the focus without conditions.
EFI_STATUS ControlStoreFocus(OBJECT_BASE* object, bool focus);
EFI_STATUS ControlSetPosition(OBJECT_BASE* object, uint16_t column, uint16_t row);
EFI_STATUS ControlSetDimensions(OBJECT_BASE* object, uint16_t width, uint16_t height);
// A zero half leaves that half unchanged.
EFI_STATUS ControlSetAttributes(OBJECT_BASE* object, uint8_t foreground, uint8_t background);
EFI_STATUS ControlNoHeight(OBJECT_BASE* object, const FRAME_LAYOUT* frame, uint16_t* lines);

// Allocates an object of `size` zeroed bytes into *object when it is null, runs the parent's
// Create, and stores `methods`. On failure whatever this call allocated is freed.
EFI_STATUS CreateTextObject(OBJECT_BASE** object, UINTN size, EFI_STATUS (*parent)(OBJECT_BASE**),
                            const void* methods);

// The IFR opcode of the control's record.
inline const uint8_t* RecordOpcode(const CONTROL_BASE* control) {
  return reinterpret_cast<const uint8_t*>(control->record.question_opcode);
}
inline EFI_HII_HANDLE RecordHandle(const CONTROL_BASE* control) {
  return reinterpret_cast<EFI_HII_HANDLE>(control->record.hii_handle);
}

// The class's table of an object; `Table` is the derived table type.
template <typename Table>
const Table* MethodsOf(const OBJECT_BASE* object) {
  return reinterpret_cast<const Table*>(object->methods);
}
inline const CONTROL_METHODS* ControlMethods(const OBJECT_BASE* object) {
  return MethodsOf<CONTROL_METHODS>(object);
}
// A control's size, through its class's slot.
inline EFI_STATUS SetDimensions(OBJECT_BASE* control, uint16_t width, uint16_t height) {
  return ControlMethods(control)->set_dimensions(control, width, height);
}

// Owns a text-mode object: Destroy with free when it goes.
template <typename T>
class TextObjectPtr {
 public:
  TextObjectPtr() = default;
  TextObjectPtr(const TextObjectPtr&) = delete;
  TextObjectPtr& operator=(const TextObjectPtr&) = delete;
  ~TextObjectPtr() { Reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  OBJECT_BASE* base() const { return reinterpret_cast<OBJECT_BASE*>(object_); }
  // The address for a class's Create.
  OBJECT_BASE** Slot() { return reinterpret_cast<OBJECT_BASE**>(&object_); }
  T* Release() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }
  void Reset() {
    if (object_ == nullptr) return;
    OBJECT_BASE* object = base();
    object_ = nullptr;
    object->methods->destroy(object, true);
  }

 private:
  T* object_ = nullptr;
};
