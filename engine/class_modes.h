// The setMode codes the engine sends to the common classes.
#pragma once

#include <cstdint>

namespace mb {

// Song-information styles and the start-up logo.
enum EntryMode : int32_t {
  kShowCurrent = 0,  // show the current song (or start a logo run) while the previous entry leaves
  kLetLeave = 1,     // let the current entry leave
  kFreeAll = 2,      // free everything at once
};

// The settings overlay.
enum OsdMode : int32_t {
  kOsdShow = 1,
  kOsdHide = 2,
  kOsdPromptChanged = 3,  // an entry's prompt changed
  kOsdEntryEnded = 4,
  kOsdCodesChanged = 5,  // the codes or the highlight changed
};

// The help panel.
enum HelpMode : int32_t {
  kHelpShow = 0,
  kHelpHide = 1,
};

}  // namespace mb
