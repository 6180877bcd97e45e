// The plug-in library's resources as the player finds them: the options dialog's template, field
// by field against the dialog as it is to be, and the banner bitmap.
#pragma once

#include <windows.h>

namespace player {

void checkResources(HMODULE library);

}  // namespace player
