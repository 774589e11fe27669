#pragma once
// How a text stands on the two rows of twenty characters: the 40 bytes the display shows.
#include <array>
#include <cstddef>

namespace driver {

constexpr size_t kRowWidth = 20;
constexpr size_t kFrameSize = 2 * kRowWidth;

using Frame = std::array<char, kFrameSize>;

// Line 1 centred on row 1; line 2 on row 2 and, when both fit with a space between them,
// line 3 right-aligned on row 2. Stops at the zero byte.
Frame LayOutText(const char* text);

}  // namespace driver
