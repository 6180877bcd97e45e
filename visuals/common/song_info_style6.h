// Song-information style 6, in perspective: the title's glyphs fly in one after another from behind
// and below the view, tumbling one and a quarter turns the other way, flash and settle; the subtitle
// and album fade in after them. When the information leaves, the title's glyphs fly off into the
// distance in the order they came.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle6Class();

}  // namespace mb
