/*
 * Checks the thin layer between the program's own key, screen-mode, context-settings and image
 * types and the window library's types. Each test drives one family of sfmladapter functions and
 * compares with known values. Key translation is checked as a whole mapping and by sample pairs,
 * screen modes by a round trip, and images by filling, writing and reading pixels back at given
 * coordinates.
 */
#include "common/SfmlEvents.hpp"
#include "common/SfmlImage.hpp"
#include "common/SfmlWindow.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Every key of ours comes from exactly one of the window library's keys, whatever that version
// calls it (Backspace was BackSpace before SFML 2.6), and the rest become Key::Unknown.
TEST(SfmlAdapterKeys, EveryKeyOfOursComesFromExactlyOneLibraryKey) {
    // For each of our keys, counts how many library key codes translate to it; a missing entry
    // starts at 0 by value-initialisation.
    std::map<Key, int> sources;
    // Starting at -1 takes in the library's Unknown code, which sits below the first real key;
    // KeyCount itself is left out.
    for (int code = -1; code < static_cast<int>(sf::Keyboard::KeyCount); ++code) {
        ++sources[sfmladapter::translateKey(static_cast<sf::Keyboard::Key>(code))];
    }
    // Walks our Key enum as a contiguous run from A to PageDown: a count of 0 catches an unmapped
    // key and a count of 2 a key mapped twice.
    for (int ours = static_cast<int>(Key::A); ours <= static_cast<int>(Key::PageDown); ++ours) {
        EXPECT_EQ(sources[static_cast<Key>(ours)], 1) << "key " << ours;
    }
    // Library keys with no counterpart of ours (Tab, the shift keys and so on) all land on
    // Unknown, so it gathers at least one.
    EXPECT_GT(sources[Key::Unknown], 0);
}

TEST(SfmlAdapterKeys, NamedKeysKeepTheirMeaning) {
    using SfKey = sf::Keyboard::Key;
    const struct {
        SfKey library;
        Key ours;
    } cases[] = {{SfKey::A, Key::A},           {SfKey::W, Key::W},           {SfKey::Z, Key::Z},
                 {SfKey::Num0, Key::Num0},     {SfKey::Num9, Key::Num9},     {SfKey::Numpad0, Key::Numpad0},
                 {SfKey::Numpad9, Key::Numpad9}, {SfKey::F1, Key::F1},       {SfKey::F4, Key::F4},
                 {SfKey::F12, Key::F12},       {SfKey::Escape, Key::Escape}, {SfKey::Space, Key::Space},
                 {SfKey::Comma, Key::Comma},   {SfKey::Period, Key::Period}, {SfKey::PageUp, Key::PageUp},
                 {SfKey::PageDown, Key::PageDown}, {SfKey::Tab, Key::Unknown}, {SfKey::LShift, Key::Unknown},
                 {SfKey::Unknown, Key::Unknown}};
    for (const auto& c : cases) {
        EXPECT_EQ(sfmladapter::translateKey(c.library), c.ours) << static_cast<int>(c.library);
    }
}

TEST(SfmlAdapterModes, ScreenModesSurviveTheRoundTripThroughTheLibrary) {
    // The all-zero mode checks that zero sizes and depth come back unchanged rather than replaced
    // by some default.
    for (const ScreenMode& mode : {ScreenMode{800, 600, 32}, ScreenMode{1280, 1024, 24}, ScreenMode{0, 0, 0}}) {
        const ScreenMode back = sfmladapter::toScreenMode(sfmladapter::toVideoMode(mode));
        EXPECT_EQ(back.width, mode.width);
        EXPECT_EQ(back.height, mode.height);
        EXPECT_EQ(back.bitsPerPixel, mode.bitsPerPixel);
    }
}

TEST(SfmlAdapterContext, SettingsCarryDepthStencilAndAntialiasing) {
    sf::ContextSettings settings = sfmladapter::contextSettings(24, 8, 2);
    EXPECT_EQ(settings.depthBits, 24u);
    EXPECT_EQ(settings.stencilBits, 8u);
    EXPECT_EQ(sfmladapter::antialiasingLevel(settings), 2u);
    sfmladapter::setAntialiasingLevel(settings, 4);
    EXPECT_EQ(sfmladapter::antialiasingLevel(settings), 4u);
    // The two-argument form leaves antialiasing at 0.
    EXPECT_EQ(sfmladapter::antialiasingLevel(sfmladapter::contextSettings(32, 8)), 0u);
}

TEST(SfmlAdapterImages, PixelsAreAddressedFromTheTopLeft) {
    sf::Image image;
    sfmladapter::resizeImage(image, 3, 2, sf::Color(10, 20, 30));
    ASSERT_EQ(image.getSize(), sf::Vector2u(3, 2));
    sfmladapter::setPixel(image, 2, 1, sf::Color(200, 100, 50, 128));
    EXPECT_EQ(sfmladapter::pixel(image, 2, 1), sf::Color(200, 100, 50, 128));
    EXPECT_EQ(sfmladapter::pixel(image, 0, 0), sf::Color(10, 20, 30));
    // The buffer is row-major RGBA with row 0 at the top: (row 1 * width 3 + column 2) * 4 = byte
    // 20 holds the red of the pixel set above.
    EXPECT_EQ(image.getPixelsPtr()[(1 * 3 + 2) * 4], 200);  // row 1, column 2

    // Two pixels of four bytes each, taken in order: the first four fill row 0 and the next four
    // row 1 of the 1 by 2 image.
    const std::vector<std::uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    sfmladapter::resizeImage(image, 1, 2, rgba.data());
    ASSERT_EQ(image.getSize(), sf::Vector2u(1, 2));
    EXPECT_EQ(sfmladapter::pixel(image, 0, 0), sf::Color(1, 2, 3, 4));
    EXPECT_EQ(sfmladapter::pixel(image, 0, 1), sf::Color(5, 6, 7, 8));
}
}  // namespace
