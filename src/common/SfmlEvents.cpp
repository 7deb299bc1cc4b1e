/*
 * Translates the window library's key codes and events into the program's Key and WindowEvent, and
 * polls a window for them. pollEvent takes one pending event and hands it to translateEvent, which
 * picks the kind and fills the fields through keyEvent or mouseEvent. Each function has an SFML 3
 * branch, where an event is a variant queried with is and getIf, and an SFML 2 branch, where it is
 * a union tagged by type; the preprocessor keeps only one of them.
 */
#include "common/SfmlEvents.hpp"

#include <SFML/Config.hpp>
#include <SFML/Window/Window.hpp>

#include <optional>

namespace sfmladapter {

// A key inside one of the four runs is mapped by its distance from the run's first key, so our Key
// enumerators for each run must be contiguous and in the same order. Every other key goes through
// the switch.
Key translateKey(sf::Keyboard::Key code) {
    using SfKey = sf::Keyboard::Key;
    const int value = static_cast<int>(code);
    // Letters, digits, keypad digits and F1 to F15 are runs in the same order in every version.
    struct Run {
        SfKey first, last;
        Key ours;
    };
    for (const Run& run : {Run{SfKey::A, SfKey::Z, Key::A}, Run{SfKey::Num0, SfKey::Num9, Key::Num0},
                           Run{SfKey::Numpad0, SfKey::Numpad9, Key::Numpad0}, Run{SfKey::F1, SfKey::F15, Key::F1}}) {
        const int first = static_cast<int>(run.first);
        if (value >= first && value <= static_cast<int>(run.last)) {
            // Example: SfKey::C is two past SfKey::A, so it becomes Key::A plus two, which is
            // Key::C; F3 becomes Key::F1 plus two.
            return static_cast<Key>(static_cast<int>(run.ours) + value - first);
        }
    }
    switch (code) {
        case SfKey::Escape: return Key::Escape;
        case SfKey::Space: return Key::Space;
#if SFML_VERSION_MAJOR >= 3 || SFML_VERSION_MINOR >= 6
        case SfKey::Backspace: return Key::Backspace;  // named BackSpace before 2.6
#else
        case SfKey::BackSpace: return Key::Backspace;
#endif
        case SfKey::Comma: return Key::Comma;
        case SfKey::Period: return Key::Period;
        case SfKey::PageUp: return Key::PageUp;
        case SfKey::PageDown: return Key::PageDown;
        default: return Key::Unknown;
    }
}

namespace {
// A template because SFML 3 has separate KeyPressed and KeyReleased types, while SFML 2 has one
// key struct; each of them has code, alt, control and shift.
template <typename KeyEvent>
WindowEvent keyEvent(WindowEvent::Kind kind, const KeyEvent& key) {
    WindowEvent out;
    out.kind = kind;
    out.key = translateKey(key.code);
    out.alt = key.alt;
    out.control = key.control;
    out.shift = key.shift;
    return out;
}

WindowEvent mouseEvent(WindowEvent::Kind kind, int button, int x, int y) {
    WindowEvent out;
    out.kind = kind;
    out.button = button;
    out.x = x;
    out.y = y;
    return out;
}
}  // namespace

// A kind not matched below keeps the default-built WindowEvent, with every argument zero. A resize
// reports the new width in x and the new height in y.
WindowEvent translateEvent(const sf::Event& event) {
    using Kind = WindowEvent::Kind;
    WindowEvent out;
#if SFML_VERSION_MAJOR >= 3
    if (event.is<sf::Event::Closed>()) {
        out.kind = Kind::Closed;
    } else if (const auto* resized = event.getIf<sf::Event::Resized>()) {
        out.kind = Kind::Resized;
        out.x = static_cast<int>(resized->size.x);
        out.y = static_cast<int>(resized->size.y);
    } else if (const auto* pressed = event.getIf<sf::Event::KeyPressed>()) {
        out = keyEvent(Kind::KeyPressed, *pressed);
    } else if (const auto* released = event.getIf<sf::Event::KeyReleased>()) {
        out = keyEvent(Kind::KeyReleased, *released);
    } else if (const auto* down = event.getIf<sf::Event::MouseButtonPressed>()) {
        out = mouseEvent(Kind::MouseButtonPressed, static_cast<int>(down->button), down->position.x,
                         down->position.y);
    } else if (const auto* up = event.getIf<sf::Event::MouseButtonReleased>()) {
        out = mouseEvent(Kind::MouseButtonReleased, static_cast<int>(up->button), up->position.x, up->position.y);
    } else if (const auto* moved = event.getIf<sf::Event::MouseMoved>()) {
        // Moves carry button 0, which is also Left's number, so readers must check kind before
        // reading button.
        out = mouseEvent(Kind::MouseMoved, 0, moved->position.x, moved->position.y);
    }
#else
    switch (event.type) {
        case sf::Event::Closed: out.kind = Kind::Closed; break;
        case sf::Event::Resized:
            out.kind = Kind::Resized;
            out.x = static_cast<int>(event.size.width);
            out.y = static_cast<int>(event.size.height);
            break;
        case sf::Event::KeyPressed: out = keyEvent(Kind::KeyPressed, event.key); break;
        case sf::Event::KeyReleased: out = keyEvent(Kind::KeyReleased, event.key); break;
        case sf::Event::MouseButtonPressed:
            out = mouseEvent(Kind::MouseButtonPressed, static_cast<int>(event.mouseButton.button),
                             event.mouseButton.x, event.mouseButton.y);
            break;
        case sf::Event::MouseButtonReleased:
            out = mouseEvent(Kind::MouseButtonReleased, static_cast<int>(event.mouseButton.button),
                             event.mouseButton.x, event.mouseButton.y);
            break;
        case sf::Event::MouseMoved: out = mouseEvent(Kind::MouseMoved, 0, event.mouseMove.x, event.mouseMove.y); break;
        default: break;
    }
#endif
    return out;
}

// When nothing is pending, out is left as it was.
bool pollEvent(sf::Window& window, WindowEvent& out) {
#if SFML_VERSION_MAJOR >= 3
    const std::optional<sf::Event> event = window.pollEvent();
    if (!event) return false;
    out = translateEvent(*event);
#else
    sf::Event event;
    if (!window.pollEvent(event)) return false;
    out = translateEvent(event);
#endif
    return true;
}

}  // namespace sfmladapter
