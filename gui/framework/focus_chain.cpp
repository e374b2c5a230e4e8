#include "gui/framework/focus_chain.h"

CViewRef gFocusChainView;
