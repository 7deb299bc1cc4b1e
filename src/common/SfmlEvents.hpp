#pragma once
// Keys and events from the window library in our terms (Key, WindowEvent): the one place that knows
// how SFML 2.5, 2.6 and 3.x name keys and shape events. Main thread, like the window polled.
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include "common/Key.hpp"
#include "common/WindowEvent.hpp"

namespace sf {
class Window;
}

namespace sfmladapter {

// The window library's key code in our numbering; keys we do not act on become Key::Unknown.
Key translateKey(sf::Keyboard::Key code);

// The window library's event in our terms; kinds the Game does not route become Kind::Other.
WindowEvent translateEvent(const sf::Event& event);

// Takes the window's next pending event into `out`; false when none is pending.
bool pollEvent(sf::Window& window, WindowEvent& out);

}  // namespace sfmladapter
