// The options dialog's template as the stand-in's scripted dialog models it (native tests only).
#pragma once

#include <vector>

#include "host/options_dialog.h"
#include "platform/standin/scripted_dialog.h"

namespace mb::test {

// The controls of dialog resource 101, in template order.
inline std::vector<ScriptedControlEntry> optionsDialogLayout() {
  using Kind = ScriptedControlKind;
  return {{kOkButton, Kind::Button},
          {kCancelButton, Kind::Button},
          {kFontList, Kind::SortedList},
          {kInfoStylePolicyList, Kind::List},
          {kEffectPolicyList, Kind::List},
          {kColourPolicyList, Kind::List},
          {kBackgroundPolicyList, Kind::List},
          {kViewpointPolicyList, Kind::List},
          {1001, Kind::Text},
          {1002, Kind::Text},
          {1003, Kind::Text},
          {1004, Kind::Text},
          {1005, Kind::Text},
          {1006, Kind::Text},
          {kAlwaysShowInfoBox, Kind::CheckBox},
          {kShowLogoBox, Kind::CheckBox},
          {kBannerPicture, Kind::Picture},
          {kVersionLine, Kind::Text}};
}

}  // namespace mb::test
