// What the one-line edit box and the multi-line text area share: a text element inside the
// content view, the value's limits taken from its edit range, the committed text and the buffer
// being edited, with its length.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/text_element.h"
#include "gui/framework/widget.h"

class CEditRange;

class CTextEntry : public CWidget {
 public:
  static constexpr uint32_t kTextSize = 20;

  // The limits of the value type, when the range has them. Buffers made for another type or
  // capacity are let go; the next value makes new ones.
  void SetValueType(uint32_t type) override;

  uint16_t GetLength() const { return length_; }
  // Characters the edit buffer holds, and the least an integer must have.
  uint16_t GetCapacity() const { return maximum_; }
  uint16_t GetLeastLength() const { return minimum_; }

 protected:
  explicit CTextEntry(CView* parent);
  ~CTextEntry() override = default;

  const CEditRange* Range() const;
  uint32_t IntegerMode() const;
  // The text's typeface, size and colour from the widget's attributes, and the background kept
  // for the normal state: the attribute's colour when the list gives one, else the view's.
  void ApplyTextLook(const ATTRIBUTE_NODE* list);
  // Takes the value as the widget's, drops the edit buffer, and reads the value's text into the
  // shown text; false when the value is empty.
  bool TakeValueText(const void* value, UINTN size);
  // A zeroed buffer of capacity + 1 characters, or null.
  PoolPtr<CHAR16> AllocateEditBuffer() const;
  // Frees the buffers sized by the capacity, the typed text with them; the text element, which
  // borrows what it shows, shows the committed text instead.
  virtual void DropEditBuffers();
  // Points the text element at the committed text, or at nothing.
  virtual void ShowCommittedText();
  // Grows or shrinks the widget to the text, in each direction where the text fits its size.
  void FitToText();

  PoolPtr<CHAR16> shown_;
  PoolPtr<CHAR16> edit_;
  CTextElement* text_ = nullptr;  // held by its view under the content view
  uint32_t normal_background_ = 0;
  uint16_t length_ = 0;
  uint16_t minimum_ = 0;
  uint16_t maximum_ = 0;
};
