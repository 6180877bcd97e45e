// Song-information style 7, in perspective: the title's glyphs drop in one after another from in
// front of and above the view without tumbling, shrinking to their size, flash and settle; the
// subtitle and album fade in after them. When the information leaves, the title's glyphs fly off
// into the distance in the order they came.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle7Class();

}  // namespace mb
