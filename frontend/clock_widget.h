// The clock in the headers of the QX page and the Advanced frame: the date, the time in large
// digits and the weekday, read from the real-time clock ten times a second, with a small button
// beside them. Activating it (a click, Enter or the button) reports event 9 to its item, which
// opens the date and time dialog.
#pragma once

#include <cstdint>

#include "browser/lib/pool.h"
#include "gui/framework/timer_callback.h"
#include "gui/framework/widget.h"
#include "uefi/base.h"

class CButton;
class CTextElement;

class CClockWidget final : public CWidget {
 public:
  explicit CClockWidget(CView* parent);

  CTextElement* DateText() const { return date_text_; }
  CTextElement* TimeText() const { return time_text_; }
  CTextElement* WeekdayText() const { return weekday_text_; }
  CButton* Button() const { return button_; }
  // Reads the clock and shows it; what the timer runs every 100 ms.
  void Tick();

  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  void UpdateAppearance() override;
  void SetState(uint32_t state) override;
  CView* GetContainerView() const override;
  void Activate() override;
  bool HandleKey(uint32_t action) override;
  void OnClick(const POINTER_EVENT& event) override;
  void OnPointerOver(const POINTER_EVENT& event) override;
  void OnPointerLeave(const POINTER_EVENT& event) override;
  void OnFocusIn() override { FocusInAndUpdate(); }
  void OnFocusOut() override { FocusOutAndUpdate(); }

 private:
  ~CClockWidget() override;

  class CTick final : public CTimerCallback {
   public:
    explicit CTick(CClockWidget* clock) : clock_(clock) {}
    void OnTimerTick() override { clock_->Tick(); }

   private:
    CClockWidget* clock_;
  };

  static void OnButtonEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra);
  // Shows the icon pair of `role` on the button when it names an image.
  void ShowButtonIcon(IconRole role);
  // Sizes and places the three texts in the own view, once.
  void PlaceTexts();
  // Replaces the three strings with those of `now`.
  void ShowTime(const EFI_TIME& now);
  bool InactiveState() const;

  CTick tick_{this};
  uint32_t timer_id_ = 0;
  CTextElement* date_text_ = nullptr;
  CTextElement* time_text_ = nullptr;
  CTextElement* weekday_text_ = nullptr;
  CButton* button_ = nullptr;
  PoolPtr<CHAR16> date_string_;
  PoolPtr<CHAR16> time_string_;
  PoolPtr<CHAR16> weekday_string_;
  UINTN weekday_ = 0;
  bool texts_placed_ = false;
};
