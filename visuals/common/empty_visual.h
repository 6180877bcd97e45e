// A visual class that does nothing: it is created, stepped, drawn and destroyed like any other and
// leaves every scene and the render arena as they were. No build registers it; it can stand at a
// free class index when wanted.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* emptyVisualClass();

}  // namespace mb
