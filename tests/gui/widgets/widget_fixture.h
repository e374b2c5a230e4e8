// What the control tests share: a screen with the framework on it, attribute lists built from
// layout rows as a window table gives them, a callback that records what a control reports, and
// pictures of the screen in the build folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/framework/attribute_list.h"
#include "gui/framework/widget.h"
#include "tests/gui/gui_scenario.h"

struct REPORTED_EVENT {
  uint64_t context;
  int32_t code;
  bool has_extra;
  int32_t extra;
};

class WidgetScenario : public GuiScenario {
 protected:
  static constexpr uint32_t kViewId = 5;
  static constexpr uint64_t kItem = 0x1234;

  void SetUp() override {
    GuiScenario::SetUp();
    Reported().clear();
  }
  void TearDown() override {
    for (ATTRIBUTE_NODE*& list : lists_) FreeAttributeList(&list);
    GuiScenario::TearDown();
  }

  // Applies the rows to `widget` as the front end binds a widget: context, attributes, callback.
  void Bind(CWidget* widget, std::vector<LAYOUT_ROW> rows, uint64_t context = kItem) {
    rows.push_back(LayoutViewEnd(kViewId));
    ATTRIBUTE_NODE* list = nullptr;
    ASSERT_TRUE(BuildAttributeList(&list, rows.data()));
    lists_.push_back(list);
    widget->SetCallbackContext(context);
    widget->ApplyAttributes(list);
    widget->SetCallback(&Record);
  }

  static void Record(uint64_t context, WIDGET_EVENT* event, int32_t* extra) {
    Reported().push_back({context, event->code, extra != nullptr, extra != nullptr ? *extra : 0});
  }
  static std::vector<REPORTED_EVENT>& Reported() {
    static std::vector<REPORTED_EVENT> events;
    return events;
  }
  static std::vector<int32_t> ReportedCodes() {
    std::vector<int32_t> codes;
    for (const REPORTED_EVENT& event : Reported()) codes.push_back(event.code);
    return codes;
  }

  // The reports of one event code.
  static std::vector<REPORTED_EVENT> ReportedOf(int32_t code) {
    std::vector<REPORTED_EVENT> events;
    for (const REPORTED_EVENT& event : Reported()) {
      if (event.code == code) events.push_back(event);
    }
    return events;
  }

  // A picture of the screen beside the test binary, to be looked at.
  void Picture(const std::string& name) {
    Pass();
    EXPECT_TRUE(WriteScreenPng("widgets_" + name + ".png"));
  }

 private:
  std::vector<ATTRIBUTE_NODE*> lists_;
};
