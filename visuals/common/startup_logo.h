// The start-up logo: the logotype "Mirabelune" with the edition's name below it and a thin bar
// between them, in front of everything else. The logotype's letters slide in from the right one
// after another, each flashing with a light-blue glow dot as it arrives; the name and the bar fade
// in below. A newer run (the logo asked for again) sends the letters off to the left in the order
// they came while it comes in in the same place.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* startupLogoClass();

}  // namespace mb
