/*
 * Checks that loadImagePixels gives the width, the height and the RGBA bytes with the top row
 * first. It also checks that a missing or undecodable file prints its message and gives an empty
 * image. Each test writes its files to paths from TextureImages, and CapturedStdout collects what
 * each call prints. A last check shows that createLayeredTexture returns zero for an empty list
 * without any message.
 */
#include "terrain/field/LayeredTexture.hpp"

#include <gtest/gtest.h>

#include "common/SfmlImage.hpp"
#include "support/TestSupport.hpp"
#include "terrain/field/TextureImages.hpp"

namespace {

TEST(LoadImagePixelsTest, GivesTheSizeAndTheRgbaPixelsTopRowFirst) {
    TextureImages images;
    sf::Image image;
    sfmladapter::resizeImage(image, 3, 2, sf::Color(10, 20, 30));
    sfmladapter::setPixel(image, 0, 0, sf::Color(200, 100, 50, 255));  // top-left
    const std::string path = images.missing("marked.png");  // lossless, so exact bytes can be compared
    ASSERT_TRUE(image.saveToFile(path));

    CapturedStdout out;
    const ImagePixels loaded = loadImagePixels(path);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(loaded.width, 3u);
    EXPECT_EQ(loaded.height, 2u);
    ASSERT_EQ(loaded.pixels.size(), 3u * 2u * 4u);
    // Bytes 0 to 3 are the top-left pixel set above; byte 4 starts the next pixel, which keeps the
    // fill colour, so its red is 10.
    EXPECT_EQ(loaded.pixels[0], 200);
    EXPECT_EQ(loaded.pixels[1], 100);
    EXPECT_EQ(loaded.pixels[2], 50);
    EXPECT_EQ(loaded.pixels[3], 255);
    EXPECT_EQ(loaded.pixels[4], 10);
    // 3 × 2 pixels × 4 bytes = 24, so byte 23 is the last pixel's alpha, which is 255 because the
    // fill colour leaves alpha at its default.
    EXPECT_EQ(loaded.pixels[23], 255);
}

TEST(LoadImagePixelsTest, MissingOrUnreadableFileGivesItsMessageAndAnEmptyImage) {
    TextureImages images;
    const std::string garbage = images.missing("garbage.jpg");
    { std::ofstream(garbage) << "not an image"; }
    // An absent file and a file holding text must fail the same way.
    for (const std::string& path : {images.missing("absent.jpg"), garbage}) {
        CapturedStdout out;
        const ImagePixels loaded = loadImagePixels(path);
        EXPECT_EQ(out.text(), "Error loading image data!\n") << path;
        EXPECT_EQ(loaded.width, 0u);
        EXPECT_EQ(loaded.height, 0u);
        EXPECT_TRUE(loaded.pixels.empty());
    }
}

// No OpenGL context exists in this test program, so any OpenGL call here would fail loudly.
TEST(CreateLayeredTextureTest, EmptyListGivesZeroWithoutMessageOrOpenGl) {
    CapturedStdout out;
    EXPECT_EQ(createLayeredTexture(true, true, {}), 0u);
    EXPECT_EQ(out.text(), "");
}

}  // namespace
