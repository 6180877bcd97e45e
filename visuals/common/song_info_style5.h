// Song-information style 5, in perspective: the title's glyphs fly in one after another from in
// front of and above the view, tumbling one and a quarter turns, flash and settle; the subtitle and
// album fade in after them. When the information leaves, the title's glyphs fly off into the
// distance in the order they came.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle5Class();

}  // namespace mb
