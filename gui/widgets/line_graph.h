// A graph of sampled values, one per pixel column (the tuning page's live history), filled with
// a picture below its line; or a five-point curve chosen from a curve block (a fan curve). The
// front end feeds the history with AddSample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/framework/palette.h"
#include "gui/framework/widget.h"
#include "gui/framework/widget_attribute_keys.h"

// What attribute 387 points to: eight 16-bit fields, of which the first says whether the graph
// draws the curve and the fourth is the samples' full scale.
struct LINE_GRAPH_RECORD {
  uint16_t curve_mode;
  uint16_t reserved[2];
  uint16_t full_scale;
  uint16_t rest[4];
};
static_assert(sizeof(LINE_GRAPH_RECORD) == 16);
static_assert(offsetof(LINE_GRAPH_RECORD, full_scale) == 6);

inline constexpr int kCurvePointSets = 5;
inline constexpr int kCurvePoints = 5;

// What attribute 361 points to: five sets of five points, and which set the curve shows.
struct LINE_GRAPH_CURVE_BLOCK {
  uint32_t header;
  uint32_t selector;  // 0 to 4
  uint32_t reserved[2];
  struct {
    int32_t x[kCurvePoints];
    int32_t y[kCurvePoints];
  } sets[kCurvePointSets];
  uint8_t tail[8];
};
static_assert(sizeof(LINE_GRAPH_CURVE_BLOCK) == 224);
static_assert(offsetof(LINE_GRAPH_CURVE_BLOCK, sets) == 16);

// The picture under the history line, in the widget's first image file.
// The graph's keys beyond the curve table and the plot's origin: the address of its
// LINE_GRAPH_RECORD, and the colour of its curve.
enum LineGraphKey : uint32_t {
  kAttrGraphRecord = 387,
  kAttrCurveColour = 389,
};

inline constexpr uint16_t kLineGraphFillImage = 1838;
inline constexpr uint32_t kLineGraphLineColour = 0x77FFFFFF;

class CLineGraph final : public CWidget {
 public:
  explicit CLineGraph(CView* parent);

  // The width (303) also sets the number of samples.
  void ApplyAttributes(const ATTRIBUTE_NODE* list) override;
  // Moves the history one place towards the start and puts `sample` last; the first sample
  // fills the whole history.
  void AddSample(uint16_t sample);
  size_t GetSampleCount() const { return sample_count_; }
  bool HasRecord() const { return has_record_; }
  // A new curve block (what attribute 361 points to), drawn at the next pass.
  void SetCurveBlock(const LINE_GRAPH_CURVE_BLOCK& block);
  // Whether the next drawing shows a graph: a history needs samples and a full scale, a curve a
  // known selector.
  bool DrawsGraph() const;

  void Draw(SkCanvas* canvas) override;
  bool MayDraw() const override { return true; }

 private:
  ~CLineGraph() override = default;

  void DrawHistory(SkCanvas* canvas, float width, float height);
  void DrawCurve(SkCanvas* canvas, float width, float height);

  std::unique_ptr<uint16_t[]> samples_;
  size_t sample_count_ = 0;
  bool sampled_ = false;
  LINE_GRAPH_RECORD record_ = {};
  bool has_record_ = false;
  LINE_GRAPH_CURVE_BLOCK curve_ = {};
  int32_t x_offset_ = 0;
  int32_t y_offset_ = 0;
  uint32_t curve_colour_ = gPalette->accent;
};
