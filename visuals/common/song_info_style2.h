// Song-information style 2: the title's glyphs slide in from the right one after another with
// an ease-out, flash and settle; the subtitle and album fade in after them. When the information
// leaves, the title's glyphs slide on to the left, in the order they came.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle2Class();

}  // namespace mb
