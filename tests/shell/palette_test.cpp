// Palette entries of a colour-index format, including a component without bits.
#include <gtest/gtest.h>

#include "shell/shell.h"

TEST(PaletteTest, ComponentsScaleToFullRangeAndZeroBitsGiveZero) {
    struct { int index, bits, shift, expected; } cases[] = {
        {0, 3, 0, 0},   {7, 3, 0, 255}, {3, 3, 0, 109},  // 3 * 255 / 7 with integer division
        {0xC0, 2, 6, 255}, {0x40, 2, 6, 85}, {0x38, 3, 3, 255},
        {255, 0, 0, 0}, {255, 0, 5, 0},                  // no bits: no division by a zero maximum
    };
    for (const auto& c : cases)
        EXPECT_EQ(palette_component(c.index, c.bits, c.shift), c.expected)
            << c.index << " bits " << c.bits << " shift " << c.shift;
}
