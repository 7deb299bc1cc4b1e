#include "terrain/field/BlockOcclusion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/DrawingWay.hpp"
#include "common/GlCheck.hpp"
#include "support/OcclusionCounts.hpp"
#include "support/TestSupport.hpp"
#include "terrain/field/ViewFrustum.hpp"
#include "terrain/mesh/Block.hpp"
#include "terrain/mesh/DensityFunction.hpp"
#include "world/ViewMatrices.hpp"

// A small fixture for the hidden-block path: real blocks of the landscape seen from straight above,
// with a quad between them and the eye that fills the view, as the fine ring fills it from close
// by. Every block under the quad must be left out, and a block between the quad and the eye drawn.

namespace {

constexpr double centreX = 125.0, centreZ = 125.0;  // world units
constexpr double blockEdge = 250.0;

// The fixture draws into the test context's single-sampled buffer, where which blocks pass is the
// same question; it asks for the software way as a multisampled window gets it.
DriverFacts multisampled(DriverFacts facts) {
    facts.samples = 4;
    return facts;
}

double groundHeight(const DensityFunction& density, double x, double z) {
    double y = 1500.0;
    while (density.getDensity(x, y - 1.0, z, 0.0) < 0.0 && y > -1000.0) y -= 1.0;
    return y;
}

class BlockOcclusionDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        errorsBefore = glcheck::errorCount();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
        ASSERT_GT(width * height, 0);

        // The highest ground under the view, so that the quad lies above every block of the rings.
        double highest = -1e9;
        for (double x = centreX - 1.5 * blockEdge; x <= centreX + 1.5 * blockEdge; x += 25.0) {
            for (double z = centreZ - 1.5 * blockEdge; z <= centreZ + 1.5 * blockEdge; z += 25.0) {
                highest = std::max(highest, groundHeight(density, x, z));
            }
        }
        quadHeight = highest + 50.0;
        eyeHeight = quadHeight + 400.0;

        // The middle and coarse rings' blocks around the centre, each with its ring's density offset.
        for (int ring = 0; ring < 2; ++ring) {
            const double edge = ring == 0 ? blockEdge : 2.0 * blockEdge;
            const double offset = ring == 0 ? -10.0 : -25.0;
            std::vector<Block*>& blocks = ring == 0 ? middle : coarse;
            for (int i = -1; i <= 1; ++i) {
                for (int k = -1; k <= 1; ++k) {
                    for (double bottom = -edge; bottom < highest; bottom += edge) {
                        const double x = centreX + i * edge - edge / 2.0, z = centreZ + k * edge - edge / 2.0;
                        blocks.push_back(makeBlock(x, x + edge, bottom, bottom + edge, z, z + edge, offset));
                    }
                }
            }
        }
        // A block whose surface lies between the quad and the eye: the ground lifted by the offset.
        const double lift = quadHeight + 200.0 - groundHeight(density, centreX, centreZ);
        front = makeBlock(centreX - 20.0, centreX + 20.0, quadHeight + 20.0, eyeHeight - 20.0, centreZ - 20.0,
                          centreZ + 20.0, lift);
        ASSERT_GT(front->uploadedTriangleCount, 0);
        middle.push_back(front);

        const double eye[3] = {centreX, eyeHeight, centreZ};
        const double target[3] = {centreX + 0.001, 0.0, centreZ};
        const double up[3] = {0.0, 1.0, 0.0};
        const ViewMatrices matrices =
            ViewMatrices::compute(45.0, static_cast<double>(width) / height, 0.5, 10000.0, eye, target, up);
        view = std::make_unique<ViewFrustum>(matrices.frustum());
        matrices.load();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
    }

    void TearDown() override {
        for (Block* block : owned) delete block;
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(glcheck::errorCount(), errorsBefore) << "no OpenGL error on the way";
    }

    Block* makeBlock(double minX, double maxX, double minY, double maxY, double minZ, double maxZ, double offset) {
        GLuint names[2];
        glGenBuffers(2, names);
        buffers.insert(buffers.end(), names, names + 2);
        Block* block = new Block(&density, names[0], names[1], minX, maxX, minY, maxY, minZ, maxZ, offset, 8);
        block->wait();
        block->update(1.0);  // uploads the mesh; fully faded in
        owned.push_back(block);
        return block;
    }

    // One frame: the quad at height quadAt (red), then the middle and the coarse blocks (grey) through
    // the hidden-block path. Returns the view's pixels, RGBA, bottom row first. With
    // clearDepthBeforeDraws both rings are tested against the quad and then the depth is cleared
    // before their draws, so that any block drawn despite a count of zero shows over the quad.
    std::vector<unsigned char> frame(double quadAt, const DrawingWay& way, bool clearDepthBeforeDraws = false) {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3d(1.0, 0.0, 0.0);
        glBegin(GL_QUADS);
        glVertex3d(centreX - 5000.0, quadAt, centreZ - 5000.0);
        glVertex3d(centreX + 5000.0, quadAt, centreZ - 5000.0);
        glVertex3d(centreX + 5000.0, quadAt, centreZ + 5000.0);
        glVertex3d(centreX - 5000.0, quadAt, centreZ + 5000.0);
        GL_CHECK(glEnd());
        if (clearDepthBeforeDraws) {
            middleOcclusion.testHidden(middle, *view);
            coarseOcclusion.testHidden(coarse, *view);
            glClear(GL_DEPTH_BUFFER_BIT);
            middleOcclusion.drawVisible(middle, way);
            coarseOcclusion.drawVisible(coarse, way);
        } else {
            middleOcclusion.testHidden(middle, *view);
            middleOcclusion.drawVisible(middle, way);
            coarseOcclusion.testHidden(coarse, *view);
            coarseOcclusion.drawVisible(coarse, way);
        }
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::vector<unsigned char> centreOf(const std::vector<unsigned char>& pixels) const {
        const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
        return std::vector<unsigned char>(pixels.begin() + at, pixels.begin() + at + 4);
    }

    // Pixels that are not the quad's pure red.
    static size_t notRed(const std::vector<unsigned char>& pixels) {
        size_t count = 0;
        for (size_t n = 0; n < pixels.size(); n += 4) count += !(pixels[n] == 255 && pixels[n + 1] == 0 && pixels[n + 2] == 0);
        return count;
    }

    // The blocks of `blocks` that have a mesh and a box in view.
    int inView(const std::vector<Block*>& blocks) const {
        int count = 0;
        for (const Block* block : blocks) count += block->uploadedTriangleCount > 0 && !view->outside(block->drawnBox);
        return count;
    }

    void checkWay(const DrawingWay& way, const std::string& name) {
        const int middleInView = inView(middle), coarseInView = inView(coarse);
        ASSERT_GT(middleInView, 1) << "the view must hold middle blocks under the quad";
        ASSERT_GT(coarseInView, 0) << "the view must hold coarse blocks under the quad";

        // The quad above every block: in the first frame no block is known to add nothing, so all
        // are drawn and counted; in the second, every one is tested and left out. The depth is
        // cleared between the tests and the draws there, so a block drawn anyway would show.
        frame(eyeHeight - 10.0, way);
        EXPECT_EQ(notRed(frame(eyeHeight - 10.0, way, true)), 0u) << name << ": no hidden block drawn";
        EXPECT_EQ(blocksLeftOut(middleOcclusion), middleInView) << name << ": every hidden middle block";
        EXPECT_EQ(blocksLeftOut(coarseOcclusion), coarseInView) << name << ": every hidden coarse block";

        // The quad under the front block: that block passes its test and is drawn over the quad;
        // the others stay hidden and left out.
        const std::vector<unsigned char> centre = centreOf(frame(quadHeight, way));
        EXPECT_EQ(blocksLeftOut(middleOcclusion), middleInView - 1) << name;
        EXPECT_EQ(blocksLeftOut(coarseOcclusion), coarseInView) << name;
        EXPECT_EQ(centre[0], centre[1]) << name << ": the front block's grey, not the quad's red, at the centre";
        EXPECT_GT(centre[1], 0) << name;
        // Drawn again, so tested no more: drawn at once under its count.
        frame(quadHeight, way);
        EXPECT_EQ(blocksLeftOut(middleOcclusion), middleInView - 1) << name;
    }

    const DensityFunction density;
    std::vector<GLuint> buffers;
    std::vector<Block*> owned, middle, coarse;
    Block* front = nullptr;
    std::unique_ptr<ViewFrustum> view;
    BlockOcclusion middleOcclusion, coarseOcclusion;
    double quadHeight = 0.0, eyeHeight = 0.0;
    int width = 0, height = 0;
    unsigned errorsBefore = 0;
};

TEST_F(BlockOcclusionDisplay, BlocksUnderANearQuadAreLeftOutAndABlockInFrontOfItIsDrawn) {
    const DriverFacts facts = DrawingWay::currentFacts();
    ASSERT_TRUE(facts.queries);
    const DrawingWay way = DrawingWay::decide(DrawingKind::software, multisampled(facts), HiddenBlockCounts::readBack);
    ASSERT_TRUE(way.testHiddenBlocks());
    checkWay(way, "counts read back");
}

TEST_F(BlockOcclusionDisplay, ConditionalRenderingLeavesOutTheSameBlocks) {
    const DriverFacts facts = DrawingWay::currentFacts();
    if (!facts.conditionalRendering) GTEST_SKIP() << "the driver offers no conditional rendering";
    const DrawingWay way =
        DrawingWay::decide(DrawingKind::software, multisampled(facts), HiddenBlockCounts::conditionalRendering);
    ASSERT_TRUE(way.conditionalRendering());
    checkWay(way, "conditional rendering");
}

}  // namespace
