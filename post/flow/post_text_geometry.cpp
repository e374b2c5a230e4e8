// The POST text geometry set at driver entry.
#include "post/flow/boot_flow_table.h"
#include "post/flow/post_message_window.h"
#include "post/flow/post_services_table.h"

void InitPostTextGeometry() {
  gPostMessageWindow.bottom_row = kPostMessageRows;
  gPostMessageWindow.right_limit = kPostMessageColumns;
  gPostMessageWindow.top_row = 0;
  gPostMessageWindow.cursor_row = 0;
  gPostMessageWindow.cursor_column = 0;
  ApplyOsIndications();
}
