#include "platform/xkb/xkb_key_codes.h"

#include <array>
#include <utility>

namespace Platform::XkbKeyCodes {

namespace {

// {xkbcommon key code, virtual key code} for a pc105 keyboard under the evdev rules.
constexpr std::pair<std::uint8_t, std::uint16_t> table[] = {
    {9, 53},    {10, 18},   {11, 19},   {12, 20},   {13, 21},   {14, 23},   {15, 22},   {16, 26},
    {17, 28},   {18, 25},   {19, 29},   {20, 27},   {21, 24},   {22, 51},   {23, 48},   {24, 12},
    {25, 13},   {26, 14},   {27, 15},   {28, 17},   {29, 16},   {30, 32},   {31, 34},   {32, 31},
    {33, 35},   {34, 33},   {35, 30},   {36, 36},   {37, 59},   {38, 0},    {39, 1},    {40, 2},
    {41, 3},    {42, 5},    {43, 4},    {44, 38},   {45, 40},   {46, 37},   {47, 41},   {48, 39},
    {49, 50},   {50, 56},   {51, 42},   {52, 6},    {53, 7},    {54, 8},    {55, 9},    {56, 11},
    {57, 45},   {58, 46},   {59, 43},   {60, 47},   {61, 44},   {62, 60},   {63, 67},   {64, 58},
    {65, 49},   {66, 57},   {67, 122},  {68, 120},  {69, 99},   {70, 118},  {71, 96},   {72, 97},
    {73, 98},   {74, 100},  {75, 101},  {76, 109},  {77, 71},   {79, 89},   {80, 91},   {81, 92},
    {82, 78},   {83, 86},   {84, 87},   {85, 88},   {86, 69},   {87, 83},   {88, 84},   {89, 85},
    {90, 82},   {91, 65},   {94, 10},   {95, 103},  {96, 111},  {97, 94},   {104, 76},  {105, 62},
    {106, 75},  {108, 61},  {110, 115}, {111, 126}, {112, 116}, {113, 123}, {114, 124}, {115, 119},
    {116, 125}, {117, 121}, {118, 114}, {119, 117}, {121, 74},  {122, 73},  {123, 72},  {125, 81},
    {129, 95},  {132, 93},  {133, 55},  {134, 54},  {191, 105}, {192, 107}, {193, 113}, {194, 106},
    {195, 64},  {196, 79},  {197, 80},  {198, 90},
};

struct Maps {
    std::array<std::uint16_t, 256> toVirtual{};
    std::array<std::uint8_t, 128> toX{};
    constexpr Maps() {
        for (std::size_t x = 0; x < toVirtual.size(); ++x)
            toVirtual[x] = static_cast<std::uint16_t>(unmappedBase + x);
        for (auto [x, v] : table) {
            toVirtual[x] = v;
            toX[v] = x;
        }
    }
};

constexpr Maps maps;

} // namespace

std::uint16_t virtualKeyCode(std::uint8_t xkbKeyCode) {
    return maps.toVirtual[xkbKeyCode];
}

std::uint8_t xkbKeyCode(std::uint16_t virtualKeyCode) {
    if (virtualKeyCode < maps.toX.size()) return maps.toX[virtualKeyCode];
    if (virtualKeyCode >= unmappedBase && virtualKeyCode < unmappedBase + 256)
        return static_cast<std::uint8_t>(virtualKeyCode - unmappedBase);
    return 0;
}

} // namespace Platform::XkbKeyCodes
