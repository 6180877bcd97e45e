// What the tests of the glyph-entry classes read off an instance: its entries and an entry's
// animators in the order they were made.
#pragma once

#include <cstdint>
#include <vector>

#include "visuals/common/glyph_animation.h"

namespace mb::test {

// The records of an entry in the order they were made (its list runs newest first).
inline std::vector<GlyphAnimator*> animatorsOf(const SongInfoEntry* entry) {
  std::vector<GlyphAnimator*> made;
  for (GlyphAnimator* a = entry->animators; a; a = a->next) made.insert(made.begin(), a);
  return made;
}

inline int32_t entryCount(const GlyphClass* c) {
  int32_t n = 0;
  for (const SongInfoEntry* e = c->entries; e; e = e->next) ++n;
  return n;
}

}  // namespace mb::test
