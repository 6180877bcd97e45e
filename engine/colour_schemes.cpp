// The thirteen colour schemes and the fixed palette.
#include "engine/colours.h"

namespace mb {

namespace {

// Row: the seven variants of one shade, evenly spread starts.
constexpr ColourSchemeRecord row(uint8_t set, uint8_t shade, int32_t base, int32_t spread) {
  return {kColourRecordRow, set, shade, 0, base, spread, 0, 0, 0};
}

// Column: shades 0, 2 and 1 of one variant, at base, base + plusMinus and base - plusMinus.
constexpr ColourSchemeRecord column(uint8_t set, uint8_t variant, int32_t base, int32_t plusMinus) {
  return {kColourRecordColumn, set, 0, variant, base, 0, plusMinus, plusMinus, 0};
}

constexpr ColourSchemeRecord cell(uint8_t set, uint8_t shade, uint8_t variant, int32_t base, int32_t spread,
                                  int32_t period) {
  return {kColourRecordCell, set, shade, variant, base, spread, 0, 0, period};
}

// The column lists of schemes 7 to 12 name their variants in this order.
constexpr uint8_t kV0 = 0, kV1 = 3, kV2 = 6, kV3 = 1, kV4 = 4, kV5 = 2, kV6 = 5;

#define MB_COLUMNS_0_TO_6(set, pm, c0, c1, c2, c3, c4, c5, c6)                                    \
  column(set, 0, c0, pm), column(set, 1, c1, pm), column(set, 2, c2, pm), column(set, 3, c3, pm), \
      column(set, 4, c4, pm), column(set, 5, c5, pm), column(set, 6, c6, pm)

#define MB_COLUMNS_MIXED(set, pm, c0, c1, c2, c3, c4, c5, c6)                                             \
  column(set, kV0, c0, pm), column(set, kV1, c1, pm), column(set, kV2, c2, pm), column(set, kV3, c3, pm), \
      column(set, kV4, c4, pm), column(set, kV5, c5, pm), column(set, kV6, c6, pm)

constexpr ColourSchemeRecord kBasicBlack[] = {
    row(0, 0, 0x201828, 0x151515),
    row(0, 1, 0x050405, 0x020202),
    row(0, 2, 0x565668, 0x202020),
    MB_COLUMNS_0_TO_6(2, 0x606060, 0xF0F0B0, 0xEAB530, 0xFE9310, 0xFE2121, 0x11BB11, 0x2222FF, 0xFF33FF),
    MB_COLUMNS_0_TO_6(1, 0x404040, 0x6495ED, 0x6CC57E, 0xE0E051, 0xEE6E5E, 0xCC60A9, 0xDDDDDD, 0x9988AA),
    row(3, 0, 0xF0F0E0, 0x252515),
    row(3, 1, 0x252525, 0x151515),
    cell(3, 2, 0, 0x6495ED, 0, 0),
    cell(3, 2, 1, 0x6CC57E, 0, 0),
    cell(3, 2, 2, 0xE0E051, 0, 0),
    cell(3, 2, 3, 0xEE6E5E, 0, 0),
    cell(3, 2, 4, 0xCC60A9, 0, 0),
    cell(3, 2, 5, 0xDDDDDD, 0, 0),
    cell(3, 2, 6, 0x9988AA, 0, 0),
};

constexpr ColourSchemeRecord kBasicBlue[] = {
    row(0, 0, 0x050570, 0x00003A),
    row(0, 1, 0x050550, 0x000015),
    row(0, 2, 0x3333BB, 0x151540),
};

constexpr ColourSchemeRecord kBasicGreen[] = {
    row(0, 0, 0x054510, 0x002000),
    row(0, 1, 0x032005, 0x001000),
    row(0, 2, 0x258430, 0x153015),
};

constexpr ColourSchemeRecord kBasicRed[] = {
    row(0, 0, 0x600000, 0x2A0000),
    row(0, 1, 0x2A0000, 0x150000),
    row(0, 2, 0xBB3333, 0x401515),
};

constexpr ColourSchemeRecord kBasicSilver[] = {
    row(0, 0, 0x858585, 0x3A3A3A),
    row(0, 1, 0x4A4A4A, 0x151515),
    row(0, 2, 0xDBDBDB, 0x404040),
};

constexpr ColourSchemeRecord kBasicGold[] = {
    row(0, 0, 0xB08000, 0x3A2A00),
    row(0, 1, 0x6A4020, 0x151010),
    row(0, 2, 0xF0D040, 0x401515),
};

#define MB_ILLUSION_SHADE(shade, base, spread)                                                                       \
  cell(0, shade, 0, base, spread, 20), cell(0, shade, 1, base, spread, 20), cell(0, shade, 2, base, spread, 20),     \
      cell(0, shade, 3, base, spread, 20), cell(0, shade, 4, base, spread, 20), cell(0, shade, 5, base, spread, 20), \
      cell(0, shade, 6, base, spread, 20)

constexpr ColourSchemeRecord kBasicIllusion[] = {
    MB_ILLUSION_SHADE(0, 0x606060, 0x404040),
    MB_ILLUSION_SHADE(2, 0xAAAAAA, 0x303030),
    MB_ILLUSION_SHADE(1, 0x303030, 0x101010),
};

constexpr ColourSchemeRecord kHappiness[] = {
    row(0, 0, 0x002000, 0x001000),
    row(0, 1, 0x001000, 0x001000),
    row(0, 2, 0xAB4444, 0x303030),
    MB_COLUMNS_MIXED(1, 0x404040, 0x802020, 0x701515, 0x601010, 0x208020, 0x157015, 0xB0B0B0, 0xA0A0A0),
    MB_COLUMNS_MIXED(2, 0x404040, 0x800000, 0x700000, 0x808000, 0x008000, 0x007000, 0x808080, 0x707070),
};

constexpr ColourSchemeRecord kEllegance[] = {
    row(0, 0, 0x353575, 0x101010),
    row(0, 1, 0x202050, 0x101010),
    row(0, 2, 0x8080BB, 0x303030),
    MB_COLUMNS_MIXED(1, 0x404040, 0xD0D0D0, 0xC0C0C0, 0xA0A0A0, 0x202080, 0x151570, 0xB0B030, 0xA0A030),
    MB_COLUMNS_MIXED(2, 0x404040, 0xE0E0E0, 0xD0D0D0, 0xB0B0B0, 0x101080, 0x050570, 0xB0B030, 0xA0A030),
};

constexpr ColourSchemeRecord kBreezing[] = {
    row(0, 0, 0x207090, 0x101010),
    row(0, 1, 0x306050, 0x101010),
    row(0, 2, 0x80BB80, 0x303030),
    MB_COLUMNS_MIXED(1, 0x404040, 0xD0D0D0, 0xC0C0C0, 0xA0A0A0, 0x30B0E0, 0x15A0B0, 0x55E065, 0x44C055),
    MB_COLUMNS_MIXED(2, 0x404040, 0xD0D0D0, 0xC0C0C0, 0xA0A0A0, 0x30B0E0, 0x15A0B0, 0x55E065, 0x44C055),
};

constexpr ColourSchemeRecord kPassion[] = {
    row(0, 0, 0x722020, 0x101010),
    row(0, 1, 0x501010, 0x101010),
    row(0, 2, 0x804040, 0x303030),
    MB_COLUMNS_MIXED(1, 0x404040, 0xE00000, 0xA00000, 0x800000, 0xE08000, 0xA06000, 0xA03080, 0x802060),
    MB_COLUMNS_MIXED(2, 0x404040, 0xE00000, 0xA00000, 0x800000, 0xE08000, 0xA06000, 0xA03080, 0x802060),
};

constexpr ColourSchemeRecord kPurple[] = {
    row(0, 0, 0x500860, 0x241024),
    row(0, 1, 0x40104A, 0x151015),
    row(0, 2, 0xA020C0, 0x401540),
};

constexpr ColourSchemeRecord kRose[] = {
    row(0, 0, 0x825555, 0x201010),
    row(0, 1, 0x402030, 0x151010),
    row(0, 2, 0xB07585, 0x301010),
    MB_COLUMNS_MIXED(1, 0x404040, 0xD0D0D0, 0xC0C0C0, 0xA0A0A0, 0xE0A0A0, 0xB07070, 0xD055F0, 0xB044D0),
    MB_COLUMNS_MIXED(2, 0x404040, 0xD0D0D0, 0xC0C0C0, 0xA0A0A0, 0xE0A0A0, 0xB07070, 0xD055F0, 0xB044D0),
};

#undef MB_COLUMNS_0_TO_6
#undef MB_COLUMNS_MIXED
#undef MB_ILLUSION_SHADE

template <int32_t N>
constexpr ColourScheme scheme(const char* name, const ColourSchemeRecord (&records)[N]) {
  return {name, N, records};
}

}  // namespace

const ColourScheme kColourSchemes[kColourSchemeCount] = {
    scheme("basic_black", kBasicBlack),
    scheme("basic_blue", kBasicBlue),
    scheme("basic_green", kBasicGreen),
    scheme("basic_red", kBasicRed),
    scheme("basic_silver", kBasicSilver),
    scheme("basic_gold", kBasicGold),
    scheme("basic_illusion", kBasicIllusion),
    scheme("happiness", kHappiness),
    scheme("ellegance", kEllegance),
    scheme("breezing", kBreezing),
    scheme("passion", kPassion),
    scheme("purple", kPurple),
    scheme("rose", kRose),
};

const Material kFixedPalette[kFixedPaletteSize] = {
    // Fully transparent black and white.
    {1.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    // Opaque.
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 1.0f, 1.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.3f, 0.3f, 0.9f},
    {0.0f, 0.3f, 0.9f, 0.3f},
    {0.0f, 0.9f, 0.9f, 0.3f},
    {0.0f, 0.9f, 0.3f, 0.9f},
    {0.0f, 0.9f, 0.6f, 0.3f},
    {0.0f, 0.6f, 0.6f, 0.9f},
    {0.0f, 0.5f, 0.5f, 0.5f},
    {0.0f, 0.0f, 0.0f, 0.5f},
    {0.0f, 0.0f, 0.5f, 0.0f},
    {0.0f, 0.5f, 0.0f, 0.0f},
    // Half transparent: the colours of entries 2 to 16.
    {0.5f, 0.0f, 0.0f, 0.0f},
    {0.5f, 1.0f, 1.0f, 1.0f},
    {0.5f, 1.0f, 0.0f, 0.0f},
    {0.5f, 0.0f, 1.0f, 0.0f},
    {0.5f, 0.0f, 0.0f, 1.0f},
    {0.5f, 0.3f, 0.3f, 0.9f},
    {0.5f, 0.3f, 0.9f, 0.3f},
    {0.5f, 0.9f, 0.9f, 0.3f},
    {0.5f, 0.9f, 0.3f, 0.9f},
    {0.5f, 0.9f, 0.6f, 0.3f},
    {0.5f, 0.6f, 0.6f, 0.9f},
    {0.5f, 0.5f, 0.5f, 0.5f},
    {0.5f, 0.0f, 0.0f, 0.5f},
    {0.5f, 0.0f, 0.5f, 0.0f},
    {0.5f, 0.5f, 0.0f, 0.0f},
};

}  // namespace mb
