// Windows side of the modal dialogs: a dialog template of the library run by DialogBoxParamA, its
// messages handed to the host's handler.
#pragma once

#include "base/platform.h"

namespace mb {

int32_t runModalDialog(void* module, int32_t resource, WindowHandle owner, const DialogHandler* handler);

}  // namespace mb
