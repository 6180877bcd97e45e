// A song font for the tests that is the same on every target: outlines copied from the built-in
// outline library into the container they are asked for in, as the host builds them. Printable
// ASCII comes from row 0; the Shift-JIS double-byte characters of row 4's text
// "オプションの変更（順次選択）" from row 4; any other character has no outline. Every text asked
// for is logged.
#pragma once

#include <string>
#include <vector>

#include "engine/host_services.h"

namespace mb {
struct EngineContext;
}

namespace mb::test {

// The host services of the test font; buildGlyphOutline gives no outline without a font.
const HostServices* testGlyphHost();
// A font of empty outlines for tests of placement and timing: every character has an outline
// without points of advance 1, 'W' of advance 2, and '?' has none.
const HostServices* boxGlyphHost();
// A font handle for the context's songFont.
SongFont* testSongFont();
// The texts buildGlyphOutline was asked for since the log was last cleared.
std::vector<std::string>& askedGlyphs();

// Installs a test font's services for its lifetime.
class TestGlyphSource {
 public:
  explicit TestGlyphSource(const HostServices* host = testGlyphHost()) { setHostServices(host); }
  ~TestGlyphSource() { setHostServices(nullptr); }
  TestGlyphSource(const TestGlyphSource&) = delete;
  TestGlyphSource& operator=(const TestGlyphSource&) = delete;
};

// The context's song: track name, artist and album (stream title empty), in the test font.
void setTestSong(EngineContext* context, const char* name, const char* artist, const char* album);

// A title of row 4's first five characters, "オプション", in Shift-JIS.
inline constexpr char kJapaneseTitle[] = "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93";

}  // namespace mb::test
