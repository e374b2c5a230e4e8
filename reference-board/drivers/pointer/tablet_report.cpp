#include "reference-board/drivers/pointer/tablet_report.h"

#include <algorithm>

std::optional<TABLET_REPORT> ParseTabletReport(ByteSpan report) {
  ByteReader reader(report);
  TABLET_REPORT parsed = {};
  parsed.buttons = reader.Le8();
  parsed.x = static_cast<uint16_t>(std::min<uint32_t>(reader.Le16(), kTabletAxisMaximum));
  parsed.y = static_cast<uint16_t>(std::min<uint32_t>(reader.Le16(), kTabletAxisMaximum));
  if (reader.Failed()) return std::nullopt;
  if (!reader.AtEnd()) parsed.wheel = static_cast<int8_t>(reader.Le8());
  return parsed;
}
