// Song-information style 4, in perspective: the title line is tilted back a little, and every
// title glyph fades in, flashes and settles while a translucent copy of it, extruded from the
// glyph's plane towards the viewer, flares up and dies away; the subtitle and album fade in after
// the title. When the information leaves, the title's glyphs fade out in the order they came.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle4Class();

}  // namespace mb
