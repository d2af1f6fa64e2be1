#pragma once
// The showcase: a lit wooden table with a 10 x 10 board and its pieces casting
// soft shadows, a camera circling slowly above it, and a panel with texts in
// three scripts, a button and a slider. It stands in for the start-up scene
// until the game's scenes exist, and is what the window test photographs.

#include "engine/core/color.hpp"
#include "engine/core/context.hpp"
#include "engine/core/math.hpp"

namespace sobremesa::scenes {

// Where things are, for whoever checks the picture.
namespace showcase {
inline constexpr float SQUARE = 0.05f;           // side of a board square, metres
inline constexpr float TABLE_TOP = 0.75f;        // height of the table's top face
inline constexpr float BOARD_TOP = TABLE_TOP + 0.025f;  // height of the squares' top faces
inline constexpr engine::Color LIGHT_SQUARE{0.93f, 0.86f, 0.70f, 1.0f};
inline constexpr engine::Color DARK_SQUARE{0.20f, 0.36f, 0.22f, 1.0f};
inline constexpr engine::Color LIGHT_PIECE{0.95f, 0.93f, 0.88f, 1.0f};
inline constexpr engine::Color DARK_PIECE{0.55f, 0.08f, 0.07f, 1.0f};
inline constexpr float ORBIT_DEGREES_PER_SECOND = 4.0f;
// The centre of square (row, column) on the board's top face.
engine::Vec3 SquareCenter(int row, int column);
// The panel: a canvas with this name; "Panel" under it holds the texts, the
// "Button" (its clicks counted on "Clicks") and the "Slider" (the camera's
// degrees per second, 0 ... 30, shown on "Speed").
inline constexpr const char* PANEL_CANVAS = "Showcase Canvas";
inline constexpr engine::Color PANEL_COLOR{0.07f, 0.08f, 0.11f, 0.85f};
inline constexpr engine::Color BUTTON_COLOR{0.78f, 0.50f, 0.18f, 1.0f};
inline constexpr engine::Color SLIDER_FILL_COLOR{0.86f, 0.62f, 0.25f, 1.0f};
// The texts of the panel.
inline constexpr const char* LATIN_TEXT = "Damas y Conecta 4 · Ğğ İı ąę łń";
inline constexpr const char* CYRILLIC_TEXT = "Шашки и четыре в ряд";
inline constexpr const char* CJK_TEXT = "跳棋 · チェッカー · 체커";
}  // namespace showcase

// Builds the showcase into the context's world (a scene builder).
void BuildShowcase(engine::Context& context);

}  // namespace sobremesa::scenes
