// The POST state and the POST text geometry set at driver entry.
#include "browser/engine/post_services.h"
#include "post/flow/boot_flow_table.h"
#include "post/flow/post_message_window.h"

POST_STATE gPostState = kPostDriverLoaded;

void InitPostTextGeometry() {
  gPostMessageWindow.bottom_row = kPostMessageRows;
  gPostMessageWindow.right_limit = kPostMessageColumns;
  gPostMessageWindow.top_row = 0;
  gPostMessageWindow.cursor_row = 0;
  gPostMessageWindow.cursor_column = 0;
  ApplyOsIndications();
}
