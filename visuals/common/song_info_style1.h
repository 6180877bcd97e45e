// Song-information style 1: the title's glyphs turn into view about their vertical axis one
// after another, flash with a glow dot and settle; the subtitle and album fade in after them. When
// the information leaves, the title's glyphs turn away in the order they came.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle1Class();

}  // namespace mb
