// The settings overlay (class 16, display layer 7): a half-transparent panel that slides in from
// the right edge with the title "current settings" and one row per setting, its code (such as
// B03) and its range (such as [00-05]). While a letter-and-digits entry runs, the row of its
// setting grows and shows the typed prompt. The texts are the engine's OsdTextRecord; the overlay
// fades with its own show level, not with its layer's.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* settingsOsdClass();

}  // namespace mb
