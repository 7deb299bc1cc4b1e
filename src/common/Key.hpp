#pragma once
// The keys the program tells apart, in its own numbering: the window layer's key codes are
// translated into these once, as events arrive (SfmlEvents), so nothing else depends on how the
// installed window library names or numbers its keys. Letters, digits, keypad digits and function
// keys each form one run, in order, so a key's place in its run is its offset from the first.
enum class Key {
    Unknown,  // every key the program does not act on
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
    Escape,
    Space,
    Backspace,
    Comma,
    Period,
    PageUp,
    PageDown,
};

// A key's offset from the first key of its run (`Key::A`, `Key::Num0`, ...).
constexpr int keyOffset(Key key, Key first) { return static_cast<int>(key) - static_cast<int>(first); }
