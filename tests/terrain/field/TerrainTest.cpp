/*
 * Builds a Terrain with a null position pointer and checks that it prints one error, stays inert
 * with nothing built, pending, allocated or drawable, and takes every call without effect; a
 * second test pins a few values of Terrain::cellIndex.
 */
#include "terrain/field/Terrain.hpp"

#include <gtest/gtest.h>

#include "support/TestSupport.hpp"
#include "terrain/field/TerrainDriver.hpp"

namespace {

// No OpenGL context exists in this test program: an inert Terrain must make no OpenGL call.
TEST(TerrainTest, NullPositionGivesAnInertTerrainThatDoesNothingHarmful) {
    CapturedStdout out;
    Terrain terrain(nullptr);
    // The constructor prints the error; it is captured here to check the exact text and, at the
    // end, that nothing more was printed.
    EXPECT_EQ(out.text(), "Error: Cannot initialize terrain with a NULL pointer.\n");
    EXPECT_FALSE(terrain.initialBuildPending.load());
    EXPECT_FALSE(terrain.updatePending.load());
    EXPECT_EQ(terrain.density, nullptr);
    EXPECT_EQ(terrain.texture, 0u);
    EXPECT_TRUE(terrain.vertexBufferPool.empty());
    EXPECT_FALSE(terrain.built()) << "an inert Terrain has nothing to draw";
    EXPECT_FALSE(terrain.everyBlockOpaque());

    terrain.update(1.0 / 60.0);
    terraintest::drawEveryBlock(terrain);
    terrain.setWireframe(true);
    const Imath::V3d oldPosition(0.0, 10.0, 10.0);
    const Imath::V3d newPosition(0.0, -500.0, 10.0);
    // With no field to sample, the move is returned as asked, even far below the old height.
    EXPECT_EQ(terrain.clampToGround(oldPosition, newPosition), newPosition);
    EXPECT_TRUE(terrain.allBlocks.empty());
    EXPECT_FALSE(terrain.updatePending.load());
    terrain.shutdown();
    // A second shutdown must also be harmless.
    terrain.shutdown();
    EXPECT_EQ(out.text(), "Error: Cannot initialize terrain with a NULL pointer.\n") << "the message is printed once";
}

TEST(TerrainTest, CellIndexIsTheRingsCellArithmetic) {
    EXPECT_EQ(Terrain::cellIndex(-500.0, 500.0), -2);
    // Negative zero must give the same cell as positive zero.
    EXPECT_EQ(Terrain::cellIndex(-0.0, 500.0), 0);
    EXPECT_EQ(Terrain::cellIndex(1000.0, 250.0), 4);
}

}  // namespace
