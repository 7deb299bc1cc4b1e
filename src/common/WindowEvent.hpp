#pragma once
// One window event in the program's own terms: the kinds the Game routes and their arguments.
// Filled from the window library's event in one place (SfmlEvents); tests build them directly.
// Main thread only.
#include "common/Key.hpp"

struct WindowEvent {
    enum class Kind {
        Other,  // focus changes, text entry, the mouse wheel, the mouse entering or leaving, joysticks
        Closed,
        Resized,
        KeyPressed,
        KeyReleased,
        MouseButtonPressed,
        MouseButtonReleased,
        MouseMoved,
    };

    Kind kind = Kind::Other;
    // Key events: the key and the modifier flags held with it.
    Key key = Key::Unknown;
    bool alt = false;
    bool control = false;
    bool shift = false;
    // Mouse buttons as the window layer numbers them: Left 0, Right 1, Middle 2, then extra buttons.
    int button = 0;
    // Mouse events: window pixels from the top-left corner. Resized: the new width and height.
    int x = 0;
    int y = 0;
};
