/*
 * Defines the key numbers shared by the feeding and reading sides of input, and the text name of
 * each key. The numbers serve directly as indexes into the service's key bitsets, so they must
 * stay small and non-negative. Count follows the last key and sets the size of those tables. A new
 * key needs both an enumerator before Count and an entry in the name list at the end.
 */
#pragma once
// Keyboard keys. Printable keys carry their ASCII code (lower case for
// letters), which is also SDL's keycode for them, so the window maps them
// by value; the rest start at 256.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Reflection.h"

namespace engine {

// The numbering has gaps, such as 1 to 7 and 128 to 255. Gap values have a slot in the tables but
// no name here, and the service's range check lets them through.
enum class KeyCode : int32_t {
    // Stands for no key: the service refuses to queue it and reports it as not held.
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Quote = 39,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    // The unnumbered names count up from 48, so Alpha9 is 57; their order must not change.
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Semicolon = 59,
    Equals = 61,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    BackQuote = 96,
    // Counts up from 97, so Z is 122. Upper-case codes 65 to 90 are not used.
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    // From here each name takes the next number: DownArrow is 257, F1 is 265, F12 is 276 and
    // KeypadEnter is 283. Inserting a key in the middle shifts all those after it.
    UpArrow = 256,
    DownArrow,
    LeftArrow,
    RightArrow,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    KeypadEnter,
    Count  // one past the last key; sizes the key tables
};

// Comes to 284 with the present list, giving valid indexes 0 to 283.
constexpr int kKeyCodeCount = int(KeyCode::Count);

}  // namespace engine

// Used outside the namespace, hence the fully qualified names. Each text matches its enumerator's
// spelling, and Count is left out because it is not a key.
KB_ENUM(engine::KeyCode,
        {engine::KeyCode::None, "None"}, {engine::KeyCode::Backspace, "Backspace"}, {engine::KeyCode::Tab, "Tab"},
        {engine::KeyCode::Return, "Return"}, {engine::KeyCode::Escape, "Escape"}, {engine::KeyCode::Space, "Space"},
        {engine::KeyCode::Quote, "Quote"}, {engine::KeyCode::Comma, "Comma"}, {engine::KeyCode::Minus, "Minus"},
        {engine::KeyCode::Period, "Period"}, {engine::KeyCode::Slash, "Slash"},
        {engine::KeyCode::Alpha0, "Alpha0"}, {engine::KeyCode::Alpha1, "Alpha1"}, {engine::KeyCode::Alpha2, "Alpha2"},
        {engine::KeyCode::Alpha3, "Alpha3"}, {engine::KeyCode::Alpha4, "Alpha4"}, {engine::KeyCode::Alpha5, "Alpha5"},
        {engine::KeyCode::Alpha6, "Alpha6"}, {engine::KeyCode::Alpha7, "Alpha7"}, {engine::KeyCode::Alpha8, "Alpha8"},
        {engine::KeyCode::Alpha9, "Alpha9"}, {engine::KeyCode::Semicolon, "Semicolon"},
        {engine::KeyCode::Equals, "Equals"}, {engine::KeyCode::LeftBracket, "LeftBracket"},
        {engine::KeyCode::Backslash, "Backslash"}, {engine::KeyCode::RightBracket, "RightBracket"},
        {engine::KeyCode::BackQuote, "BackQuote"},
        {engine::KeyCode::A, "A"}, {engine::KeyCode::B, "B"}, {engine::KeyCode::C, "C"}, {engine::KeyCode::D, "D"},
        {engine::KeyCode::E, "E"}, {engine::KeyCode::F, "F"}, {engine::KeyCode::G, "G"}, {engine::KeyCode::H, "H"},
        {engine::KeyCode::I, "I"}, {engine::KeyCode::J, "J"}, {engine::KeyCode::K, "K"}, {engine::KeyCode::L, "L"},
        {engine::KeyCode::M, "M"}, {engine::KeyCode::N, "N"}, {engine::KeyCode::O, "O"}, {engine::KeyCode::P, "P"},
        {engine::KeyCode::Q, "Q"}, {engine::KeyCode::R, "R"}, {engine::KeyCode::S, "S"}, {engine::KeyCode::T, "T"},
        {engine::KeyCode::U, "U"}, {engine::KeyCode::V, "V"}, {engine::KeyCode::W, "W"}, {engine::KeyCode::X, "X"},
        {engine::KeyCode::Y, "Y"}, {engine::KeyCode::Z, "Z"}, {engine::KeyCode::Delete, "Delete"},
        {engine::KeyCode::UpArrow, "UpArrow"}, {engine::KeyCode::DownArrow, "DownArrow"},
        {engine::KeyCode::LeftArrow, "LeftArrow"}, {engine::KeyCode::RightArrow, "RightArrow"},
        {engine::KeyCode::Insert, "Insert"}, {engine::KeyCode::Home, "Home"}, {engine::KeyCode::End, "End"},
        {engine::KeyCode::PageUp, "PageUp"}, {engine::KeyCode::PageDown, "PageDown"},
        {engine::KeyCode::F1, "F1"}, {engine::KeyCode::F2, "F2"}, {engine::KeyCode::F3, "F3"},
        {engine::KeyCode::F4, "F4"}, {engine::KeyCode::F5, "F5"}, {engine::KeyCode::F6, "F6"},
        {engine::KeyCode::F7, "F7"}, {engine::KeyCode::F8, "F8"}, {engine::KeyCode::F9, "F9"},
        {engine::KeyCode::F10, "F10"}, {engine::KeyCode::F11, "F11"}, {engine::KeyCode::F12, "F12"},
        {engine::KeyCode::LeftShift, "LeftShift"}, {engine::KeyCode::RightShift, "RightShift"},
        {engine::KeyCode::LeftControl, "LeftControl"}, {engine::KeyCode::RightControl, "RightControl"},
        {engine::KeyCode::LeftAlt, "LeftAlt"}, {engine::KeyCode::RightAlt, "RightAlt"},
        {engine::KeyCode::KeypadEnter, "KeypadEnter"});
