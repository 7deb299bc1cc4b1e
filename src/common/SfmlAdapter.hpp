#pragma once
// Everything that differs between the SFML versions we build with (2.5, 2.6 and 3.x) lives here
// and only here: event polling and translation into our WindowEvent and Key, window and context
// creation, context settings, display modes, music looping, image pixels and writing sound files.
// The rest of the program, the tests, the benchmarks and the tools call these and never ask which
// version is installed. Inline so that the asset tools can use it without linking the program.
// Window, context and music calls belong to the main thread, like the objects they act on.
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Config.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>
#include <SFML/Window/ContextSettings.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <SFML/Window/Window.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Key.hpp"
#include "common/ScreenMode.hpp"
#include "common/WindowEvent.hpp"

#if SFML_VERSION_MAJOR >= 3
#include <SFML/Audio/SoundChannel.hpp>
#define QUILLMOOR_SFML3 1
#else
#define QUILLMOOR_SFML3 0
#endif

namespace sfmladapter {

// The window library's key code in our numbering; keys we do not act on become Key::Unknown.
inline Key translateKey(sf::Keyboard::Key code) {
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
            return static_cast<Key>(static_cast<int>(run.ours) + value - first);
        }
    }
    switch (code) {
        case SfKey::Escape: return Key::Escape;
        case SfKey::Space: return Key::Space;
#if QUILLMOOR_SFML3 || SFML_VERSION_MINOR >= 6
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

namespace detail {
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

inline WindowEvent mouseEvent(WindowEvent::Kind kind, int button, int x, int y) {
    WindowEvent out;
    out.kind = kind;
    out.button = button;
    out.x = x;
    out.y = y;
    return out;
}
}  // namespace detail

// The window library's event in our terms; kinds the Game does not route become Kind::Other.
inline WindowEvent translateEvent(const sf::Event& event) {
    using Kind = WindowEvent::Kind;
    WindowEvent out;
#if QUILLMOOR_SFML3
    if (event.is<sf::Event::Closed>()) {
        out.kind = Kind::Closed;
    } else if (const auto* resized = event.getIf<sf::Event::Resized>()) {
        out.kind = Kind::Resized;
        out.x = static_cast<int>(resized->size.x);
        out.y = static_cast<int>(resized->size.y);
    } else if (const auto* pressed = event.getIf<sf::Event::KeyPressed>()) {
        out = detail::keyEvent(Kind::KeyPressed, *pressed);
    } else if (const auto* released = event.getIf<sf::Event::KeyReleased>()) {
        out = detail::keyEvent(Kind::KeyReleased, *released);
    } else if (const auto* down = event.getIf<sf::Event::MouseButtonPressed>()) {
        out = detail::mouseEvent(Kind::MouseButtonPressed, static_cast<int>(down->button), down->position.x,
                                 down->position.y);
    } else if (const auto* up = event.getIf<sf::Event::MouseButtonReleased>()) {
        out = detail::mouseEvent(Kind::MouseButtonReleased, static_cast<int>(up->button), up->position.x,
                                 up->position.y);
    } else if (const auto* moved = event.getIf<sf::Event::MouseMoved>()) {
        out = detail::mouseEvent(Kind::MouseMoved, 0, moved->position.x, moved->position.y);
    }
#else
    switch (event.type) {
        case sf::Event::Closed: out.kind = Kind::Closed; break;
        case sf::Event::Resized:
            out.kind = Kind::Resized;
            out.x = static_cast<int>(event.size.width);
            out.y = static_cast<int>(event.size.height);
            break;
        case sf::Event::KeyPressed: out = detail::keyEvent(Kind::KeyPressed, event.key); break;
        case sf::Event::KeyReleased: out = detail::keyEvent(Kind::KeyReleased, event.key); break;
        case sf::Event::MouseButtonPressed:
            out = detail::mouseEvent(Kind::MouseButtonPressed, static_cast<int>(event.mouseButton.button),
                                     event.mouseButton.x, event.mouseButton.y);
            break;
        case sf::Event::MouseButtonReleased:
            out = detail::mouseEvent(Kind::MouseButtonReleased, static_cast<int>(event.mouseButton.button),
                                     event.mouseButton.x, event.mouseButton.y);
            break;
        case sf::Event::MouseMoved:
            out = detail::mouseEvent(Kind::MouseMoved, 0, event.mouseMove.x, event.mouseMove.y);
            break;
        default: break;
    }
#endif
    return out;
}

// Takes the window's next pending event into `out`; false when none is pending.
inline bool pollEvent(sf::Window& window, WindowEvent& out) {
#if QUILLMOOR_SFML3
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

// Context settings by depth bits, stencil bits and antialiasing level (samples, 0 for none).
inline sf::ContextSettings contextSettings(unsigned depthBits, unsigned stencilBits, unsigned antialiasingLevel = 0) {
    sf::ContextSettings settings;
    settings.depthBits = depthBits;
    settings.stencilBits = stencilBits;
#if QUILLMOOR_SFML3
    settings.antiAliasingLevel = antialiasingLevel;
#else
    settings.antialiasingLevel = antialiasingLevel;
#endif
    return settings;
}

inline void setAntialiasingLevel(sf::ContextSettings& settings, unsigned level) {
#if QUILLMOOR_SFML3
    settings.antiAliasingLevel = level;
#else
    settings.antialiasingLevel = level;
#endif
}

inline unsigned antialiasingLevel(const sf::ContextSettings& settings) {
#if QUILLMOOR_SFML3
    return settings.antiAliasingLevel;
#else
    return settings.antialiasingLevel;
#endif
}

// A context of its own, without a window, made current on the calling thread.
inline std::unique_ptr<sf::Context> makeContext(const sf::ContextSettings& settings, unsigned width, unsigned height) {
#if QUILLMOOR_SFML3
    return std::make_unique<sf::Context>(settings, sf::Vector2u(width, height));
#else
    return std::make_unique<sf::Context>(settings, width, height);
#endif
}

inline ScreenMode toScreenMode(const sf::VideoMode& mode) {
#if QUILLMOOR_SFML3
    return ScreenMode{mode.size.x, mode.size.y, mode.bitsPerPixel};
#else
    return ScreenMode{mode.width, mode.height, mode.bitsPerPixel};
#endif
}

inline sf::VideoMode toVideoMode(const ScreenMode& mode) {
#if QUILLMOOR_SFML3
    return sf::VideoMode(sf::Vector2u(mode.width, mode.height), mode.bitsPerPixel);
#else
    return sf::VideoMode(mode.width, mode.height, mode.bitsPerPixel);
#endif
}

inline ScreenMode desktopMode() { return toScreenMode(sf::VideoMode::getDesktopMode()); }

// The full-screen modes the display offers, best first, as the window library lists them.
inline std::vector<ScreenMode> fullscreenModes() {
    std::vector<ScreenMode> modes;
    for (const sf::VideoMode& mode : sf::VideoMode::getFullscreenModes()) modes.push_back(toScreenMode(mode));
    return modes;
}

// How a window is framed: Bare has no title bar or border (tests, tools), Decorated has a title
// bar and a close box, FullScreen covers the display without either.
enum class WindowFrame { Bare, Decorated, FullScreen };

// (Re)creates the window with the mode, frame and context settings; window.isOpen() tells success.
inline void createWindow(sf::Window& window, const ScreenMode& mode, const std::string& title, WindowFrame frame,
                         const sf::ContextSettings& settings) {
    std::uint32_t style = sf::Style::None;
    if (frame == WindowFrame::Decorated) style = sf::Style::Titlebar | sf::Style::Close;
#if QUILLMOOR_SFML3
    // SFML 3 selects full screen by state, not by style.
    const sf::State state = frame == WindowFrame::FullScreen ? sf::State::Fullscreen : sf::State::Windowed;
    window.create(toVideoMode(mode), title, style, state, settings);
#else
    if (frame == WindowFrame::FullScreen) style = sf::Style::Fullscreen;
    window.create(toVideoMode(mode), title, style, settings);
#endif
}

// Starts or resumes the stream. A stream that never opened a file stays stopped: SFML 2 refuses to
// play it (with a message on standard error), while SFML 3 would fail an assertion.
inline void play(sf::Music& music) {
    if (music.getChannelCount() == 0) return;
    music.play();
}

inline void setLooping(sf::Music& music, bool looping) {
#if QUILLMOOR_SFML3
    music.setLooping(looping);
#else
    music.setLoop(looping);
#endif
}

inline bool isLooping(const sf::Music& music) {
#if QUILLMOOR_SFML3
    return music.isLooping();
#else
    return music.getLoop();
#endif
}

// Makes the image width by height pixels of one colour.
inline void resizeImage(sf::Image& image, unsigned width, unsigned height, const sf::Color& colour) {
#if QUILLMOOR_SFML3
    image.resize(sf::Vector2u(width, height), colour);
#else
    image.create(width, height, colour);
#endif
}

// Makes the image width by height pixels copied from `pixels` (RGBA, rows from the top).
inline void resizeImage(sf::Image& image, unsigned width, unsigned height, const std::uint8_t* pixels) {
#if QUILLMOOR_SFML3
    image.resize(sf::Vector2u(width, height), pixels);
#else
    image.create(width, height, pixels);
#endif
}

// Pixel (x, y), x from the left and y from the top.
inline void setPixel(sf::Image& image, unsigned x, unsigned y, const sf::Color& colour) {
#if QUILLMOOR_SFML3
    image.setPixel(sf::Vector2u(x, y), colour);
#else
    image.setPixel(x, y, colour);
#endif
}

inline sf::Color pixel(const sf::Image& image, unsigned x, unsigned y) {
#if QUILLMOOR_SFML3
    return image.getPixel(sf::Vector2u(x, y));
#else
    return image.getPixel(x, y);
#endif
}

// Opens a sound file for writing 16-bit samples, channels interleaved; one channel is mono, two
// are front left and front right. The format follows the file name's extension.
inline bool openForWriting(sf::OutputSoundFile& file, const std::string& path, unsigned sampleRate,
                           unsigned channelCount) {
#if QUILLMOOR_SFML3
    std::vector<sf::SoundChannel> channels;
    if (channelCount == 1) {
        channels = {sf::SoundChannel::Mono};
    } else if (channelCount == 2) {
        channels = {sf::SoundChannel::FrontLeft, sf::SoundChannel::FrontRight};
    } else {
        channels.assign(channelCount, sf::SoundChannel::Unspecified);
    }
    return file.openFromFile(path, sampleRate, channelCount, channels);
#else
    return file.openFromFile(path, sampleRate, channelCount);
#endif
}

}  // namespace sfmladapter

#undef QUILLMOOR_SFML3
