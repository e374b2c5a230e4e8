#include "tests/gui/widgets/front_end_recorder.h"

#include "gui/framework/application.h"
#include "gui/framework/view_ref.h"

namespace {

FrontEndRecorder* gRecorder = nullptr;
CViewRef gFocusOnShow;

void RecordBox(uint16_t title, uint16_t text) { gRecorder->boxes.push_back({title, text, {}, {}}); }
void RecordText(const char16_t* title, const char16_t* text) {
  gRecorder->boxes.push_back({0, 0, title, text});
}
void RecordTree(uint64_t context) {
  gRecorder->shown_trees.push_back(context);
  if (CView* view = gFocusOnShow) CApplication::GetInstance()->SetFocusView(view);
}
uint32_t ItemCode(uint64_t context);
bool ModalOpen();
void Choose(int32_t index, bool end_modal) {
  gRecorder->chosen_indexes.push_back(index);
  if (end_modal) ++gRecorder->modal_ends;
}
void ShowPanel(uint32_t mode) { gRecorder->panel_modes.push_back(mode); }
void HidePanel() { ++gRecorder->panel_hides; }
bool OnPanel() { return false; }
void RecordConfirm(uint16_t title, uint16_t text, uint32_t action) {
  gRecorder->confirms.push_back({title, text, action});
}

}  // namespace

// Friends of the recorder's private flags.
struct RECORDER_ACCESS {
  static uint32_t ItemCode(const FrontEndRecorder& r) { return r.item_code_; }
  static bool ModalOpen(const FrontEndRecorder& r) { return r.modal_open_; }
};

namespace {
uint32_t ItemCode(uint64_t context) {
  return context != 0 ? RECORDER_ACCESS::ItemCode(*gRecorder) : 0;
}
bool ModalOpen() { return RECORDER_ACCESS::ModalOpen(*gRecorder); }

const FRONT_END_CALLS kRecordingCalls = {
    RecordBox, RecordText, RecordTree, ItemCode, ModalOpen,
    Choose,    ShowPanel,  HidePanel,  OnPanel,  RecordConfirm,
};
}  // namespace

FrontEndRecorder::FrontEndRecorder() : previous_(gFrontEndCalls) {
  gRecorder = this;
  gFrontEndCalls = &kRecordingCalls;
}

FrontEndRecorder::~FrontEndRecorder() {
  gFrontEndCalls = previous_;
  gRecorder = nullptr;
  gFocusOnShow = nullptr;
}

void FrontEndRecorder::SetFocusOnShow(CView* view) { gFocusOnShow = view; }
