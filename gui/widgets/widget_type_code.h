// The type codes by which window tables and setup pages name the widget of an item. The front
// end's factory makes each by constructing the class named beside it under the parent view (the
// constructor takes the parent view only) and dropping its own reference; the classes of the
// front end (date, time, clock, fan curve, the setup page) are made there too.
#pragma once

#include <cstdint>

enum WidgetTypeCode : uint32_t {
  kWidgetLabel = 1001,            // CLabel
  kWidgetButton = 1002,           // CButton
  kWidgetCheckBox = 1003,         // CCheckBox
  kWidgetListBox = 1004,          // CListBox
  kWidgetImage = 1005,            // CImageControl
  kWidgetEditBox = 1006,          // CEditBox
  kWidgetPlainView = 1007,        // a CView of the screen's size, without parent or element
  kWidgetOptionSelector = 1008,   // COptionSelector
  kWidgetDialGauge = 1009,        // CValueBar
  kWidgetDate = 1010,             // the front end's date control
  kWidgetTime = 1011,             // the front end's time control
  kWidgetProgressBar = 1012,      // CProgressBar
  kWidgetListItemLabel = 1013,    // CListItemLabel(parent, parent width, kStandalone)
  kWidgetTextInput = 1014,        // CTextInput
  kWidgetClock = 1015,            // the front end's clock
  kWidgetLineGraph = 1016,        // CLineGraph
  kWidgetImageWithText = 1017,    // CImageWithText
  kWidgetSeparatorLine = 1018,    // CSeparatorLine
  kWidgetAnimatedImage = 1019,    // CAnimatedImage
  kWidgetCrossFadeImage = 1020,   // CCrossFadeImage
  kWidgetIconButton = 1021,       // CIconButton
  kWidgetItemButton = 1022,       // CItemButton
  kWidgetPage = 2001,             // CPageContainer
  kWidgetVerticalList = 2002,     // CVerticalListContainer
  kWidgetHorizontalList = 2003,   // CHorizontalListContainer
  kWidgetFlow = 2004,             // CFlowContainer
  kWidgetSlidingPanel = 2005,     // CSlidingPanel
  kWidgetPointerTracking = 2006,  // CPointerTrackingContainer
  kWidgetDragList = 2007,         // CDragListContainer
  kWidgetTreeNode = 2008,         // CTreeNodeContainer
  kWidgetFanCurve = 2009,         // the front end's fan curve container
  kWidgetDialog = 2010,           // CDialogContainer
  kWidgetSetupPage = 2011,        // CVornSetupPageContainer
};
