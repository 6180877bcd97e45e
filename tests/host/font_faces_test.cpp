// The installed faces as the platform enumerates them for the options dialog: fontconfig
// natively, GDI under wine (whose prefix holds DejaVu Sans and VL Gothic).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform.h"
#include "host/frame_buffer.h"

namespace mb {
namespace {

struct Visit {
  std::string face;
  uint32_t type;
};

void record(const char* face, uint32_t type, void* visits) {
  static_cast<std::vector<Visit>*>(visits)->push_back(Visit{face, type});
}

TEST(FontFaces, EveryInstalledFaceIsVisitedWithItsType) {
  ASSERT_TRUE(createFrameBuffer(nullptr, DrawRect{0, 0, 4, 4}));
  std::vector<Visit> visits;
  fontServices().enumerateFaces(fontDC(), record, &visits);
  int dejaVu = 0;
  for (const Visit& v : visits) {
    EXPECT_LT(v.face.size(), 32u) << v.face;
    if (v.face == "DejaVu Sans") {
      ++dejaVu;
      EXPECT_TRUE(v.type & kTrueTypeFontType);
    }
  }
  // The system may name a face once for each of its character sets and styles.
  EXPECT_GE(dejaVu, 1);
  std::printf("%d faces visited, DejaVu Sans %d times\n", static_cast<int>(visits.size()), dejaVu);

  std::vector<Visit> none;
  fontServices().enumerateFaces(nullptr, record, &none);
  EXPECT_TRUE(none.empty());
  releaseFrameBuffer();
}

}  // namespace
}  // namespace mb
