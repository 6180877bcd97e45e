// A preview of the animated colours: every shade and variant of colour set 0 as vertical stripes,
// and beside them the set chosen by the mode (0 "Main Color", 1 "Light Color", 2 "Info Color") as
// plain and additive horizontal bars with the set's name seven times over. No build registers it;
// it can stand at a free class index when wanted.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* colourSwatchViewerClass();

}  // namespace mb
