/*
 * Tests the decision functions of the drawing way without any OpenGL context. automaticDrawingKind
 * maps renderer and vendor strings to a kind. chosenDrawingKind lets a variable's value override
 * that choice and reports unknown values. DrawingWay::decide turns a kind, DriverFacts and a
 * HiddenBlockCounts request into a set of flags. contextVersionAtLeast compares a GL_VERSION
 * string with a major and minor number.
 */
#include "common/DrawingWay.hpp"

#include <gtest/gtest.h>

namespace {

// A renderer and vendor pair and the kind expected for it.
struct DriverCase {
    const char* renderer;
    const char* vendor;
    DrawingKind expected;
};

// Renderer and vendor strings as drivers report them.
TEST(DrawingWayTest, SoftwareRasterisersGetTheSoftwareWayAndEveryOtherDriverTheGpuWay) {
    const DriverCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", DrawingKind::software},
        {"llvmpipe (LLVM 19.1.7, 256 bits)", "Mesa", DrawingKind::software},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", "VMware, Inc.", DrawingKind::software},
        {"softpipe", "Mesa", DrawingKind::software},
        {"Software Rasterizer", "Mesa Project", DrawingKind::software},
        {"Mesa X11 swrast", "Brian Paul", DrawingKind::software},
        {"Google SwiftShader", "Google Inc.", DrawingKind::software},
        {"GDI Generic", "Microsoft Corporation", DrawingKind::software},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", "AMD",
         DrawingKind::gpu},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", DrawingKind::gpu},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation", DrawingKind::gpu},
        {"NV167", "Mesa", DrawingKind::gpu},
        {"virgl (Intel(R) Xe Graphics (TGL GT2))", "Mesa", DrawingKind::gpu},
        {"zink Vulkan 1.3(NVIDIA GeForce GTX 1650 (NVIDIA_PROPRIETARY))", "Collabora Ltd", DrawingKind::gpu},
        {"", "", DrawingKind::gpu},
    };
    // Every listed software rasteriser must map to software; every hardware or virtualised driver,
    // and the empty strings, must map to gpu.
    for (const DriverCase& c : cases) {
        EXPECT_EQ(automaticDrawingKind(c.renderer, c.vendor), c.expected) << c.renderer << " / " << c.vendor;
    }
}

TEST(DrawingWayTest, TheVariableForcesAWayAndAnUnknownValueComplainsAndKeepsTheAutomaticChoice) {
    struct ForcedCase {
        const char* value;
        const char* renderer;
        DrawingKind expected;
        bool complains;
    };
    const ForcedCase cases[] = {
        {nullptr, "llvmpipe (LLVM 15.0.6, 256 bits)", DrawingKind::software, false},
        {"", "AMD Radeon RX 6600", DrawingKind::gpu, false},
        {"reference", "llvmpipe (LLVM 15.0.6, 256 bits)", DrawingKind::reference, false},
        {"gpu", "llvmpipe (LLVM 15.0.6, 256 bits)", DrawingKind::gpu, false},
        {"software", "AMD Radeon RX 6600", DrawingKind::software, false},
        {"GPU", "llvmpipe (LLVM 15.0.6, 256 bits)", DrawingKind::software, true},
        {"fast", "AMD Radeon RX 6600", DrawingKind::gpu, true},
    };
    for (const ForcedCase& c : cases) {
        // The complaint starts non-empty, so a case that expects no complaint proves the call
        // clears it.
        std::string complaint = "left over";
        // A null value (unset) and an empty value keep the automatic choice. Values are
        // case-sensitive: "GPU" is unknown, so llvmpipe keeps software and a complaint is written.
        EXPECT_EQ(chosenDrawingKind(c.value, c.renderer, "Mesa", complaint), c.expected) << (c.value ? c.value : "unset");
        if (c.complains) {
            // The complaint quotes the rejected value and fits on one line.
            EXPECT_NE(complaint.find(c.value), std::string::npos) << complaint;
            EXPECT_EQ(complaint.find('\n'), std::string::npos) << "one line: " << complaint;
        } else {
            EXPECT_EQ(complaint, "") << (c.value ? c.value : "unset");
        }
    }
}

// What each way decides, and how a way falls back when the driver lacks what it calls.
TEST(DrawingWayTest, EachWayDecidesForWhatTheDriverOffers) {
    // Facts of a capable driver: 4 samples, occlusion queries and core conditional rendering.
    DriverFacts full;
    full.samples = 4;
    full.queries = true;
    full.conditionalRendering = true;

    const DrawingWay reference = DrawingWay::decide(DrawingKind::reference, full);
    // The reference way only clears colour inside the view; every other flag stays off.
    EXPECT_TRUE(reference.clearColourInsideView());
    EXPECT_FALSE(reference.skyUnblended() || reference.cullOutsideView() || reference.opaqueTerrainUnblended() ||
                 reference.lateDepthTest() || reference.testHiddenBlocks() || reference.topRowInLayers());

    // Nothing that reads back, stalls or turns off early depth testing.
    const DrawingWay gpu = DrawingWay::decide(DrawingKind::gpu, full);
    EXPECT_TRUE(gpu.clearColourInsideView());
    EXPECT_TRUE(gpu.skyUnblended() && gpu.cullOutsideView() && gpu.opaqueTerrainUnblended());
    EXPECT_FALSE(gpu.lateDepthTest() || gpu.testHiddenBlocks() || gpu.conditionalRendering());

    const DrawingWay software = DrawingWay::decide(DrawingKind::software, full);
    EXPECT_FALSE(software.clearColourInsideView());
    EXPECT_TRUE(software.cullOutsideView() && software.lateDepthTest() && software.testHiddenBlocks());
    EXPECT_TRUE(software.conditionalRendering()) << "the driver uses the counts where it can";

    // Without multisampling a hidden fragment is rejected before shading: nothing to save.
    DriverFacts single = full;
    // Zero samples turns off the late depth test, the hidden-block tests and conditional
    // rendering.
    single.samples = 0;
    const DrawingWay softwareSingle = DrawingWay::decide(DrawingKind::software, single);
    EXPECT_FALSE(softwareSingle.lateDepthTest() || softwareSingle.testHiddenBlocks() ||
                 softwareSingle.conditionalRendering());
    EXPECT_FALSE(softwareSingle.clearColourInsideView());

    // No queries (below OpenGL 1.5): no hidden-block tests, and so no conditional rendering.
    DriverFacts noQueries = full;
    noQueries.queries = false;
    // Conditional rendering is cleared too, since it cannot exist without queries.
    noQueries.conditionalRendering = false;
    const DrawingWay softwareNoQueries = DrawingWay::decide(DrawingKind::software, noQueries);
    EXPECT_FALSE(softwareNoQueries.testHiddenBlocks() || softwareNoQueries.conditionalRendering());
    EXPECT_TRUE(softwareNoQueries.lateDepthTest());

    // No conditional rendering: the counts are read back.
    DriverFacts noConditional = full;
    noConditional.conditionalRendering = false;
    // Without conditional rendering, the hidden-block tests still run and their counts are read
    // back.
    EXPECT_FALSE(DrawingWay::decide(DrawingKind::software, noConditional).conditionalRendering());
    EXPECT_TRUE(DrawingWay::decide(DrawingKind::software, noConditional).testHiddenBlocks());
}

// The use of the counts that tests and benchmarks ask for by name: only the software way with
// hidden-block tests has counts to use, and conditional rendering only where the driver offers it.
TEST(DrawingWayTest, TheUseOfTheCountsIsAskedForByNameAndNeverBreaksTheRules) {
    DriverFacts full;
    full.samples = 4;
    full.queries = true;
    full.conditionalRendering = true;
    // Only the NV extension name is offered, so conditional rendering must go through it.
    full.conditionalRenderingNv = true;  // no OpenGL 3.0

    // A readBack request keeps the hidden-block tests but turns conditional rendering off even
    // where the driver offers it.
    const DrawingWay readBack = DrawingWay::decide(DrawingKind::software, full, HiddenBlockCounts::readBack);
    EXPECT_TRUE(readBack.testHiddenBlocks());
    EXPECT_FALSE(readBack.conditionalRendering() || readBack.conditionalRenderingNv());
    const DrawingWay conditional =
        DrawingWay::decide(DrawingKind::software, full, HiddenBlockCounts::conditionalRendering);
    EXPECT_TRUE(conditional.conditionalRendering() && conditional.conditionalRenderingNv());

    // Every way, from every combination of facts, with every request.
    for (int bits = 0; bits < 16; ++bits) {
        // Bits 0 to 3 select samples, queries, conditional rendering and the NV name. For example,
        // bits = 6 means queries and conditional rendering but no samples, so no hidden-block
        // tests may be chosen.
        DriverFacts facts;
        facts.samples = (bits & 1) ? 4 : 0;
        facts.queries = (bits & 2) != 0;
        facts.conditionalRendering = (bits & 4) != 0;
        facts.conditionalRenderingNv = (bits & 8) != 0;
        for (DrawingKind kind : {DrawingKind::reference, DrawingKind::gpu, DrawingKind::software}) {
            for (HiddenBlockCounts counts : {HiddenBlockCounts::automatic, HiddenBlockCounts::readBack,
                                             HiddenBlockCounts::conditionalRendering}) {
                const DrawingWay way = DrawingWay::decide(kind, facts, counts);
                const std::string what = std::string(drawingKindName(kind)) + ", facts " + std::to_string(bits) +
                                         ", request " + std::to_string(static_cast<int>(counts));
                EXPECT_EQ(way.kind(), kind) << what;
                // Hidden-block tests need the software way, more than one sample and queries;
                // conditional rendering needs those tests and the driver's support; the NV name
                // implies conditional rendering; the late depth test needs software and
                // multisampling.
                EXPECT_TRUE(!way.testHiddenBlocks() || (kind == DrawingKind::software && facts.samples > 1 && facts.queries))
                    << what;
                EXPECT_TRUE(!way.conditionalRendering() || (way.testHiddenBlocks() && facts.conditionalRendering))
                    << what;
                EXPECT_TRUE(!way.conditionalRenderingNv() || way.conditionalRendering()) << what;
                EXPECT_TRUE(!way.lateDepthTest() || (kind == DrawingKind::software && facts.samples > 1)) << what;
                if (counts == HiddenBlockCounts::readBack) EXPECT_FALSE(way.conditionalRendering()) << what;
            }
        }
    }
}

// Versions as GL_VERSION reports them; the decisions on queries and conditional rendering rest on
// them, so a 2.1 context must never pass for 1.5's or 3.0's absence or presence the wrong way.
TEST(DrawingWayTest, TheContextVersionIsReadFromTheVersionString) {
    struct VersionCase {
        const char* version;
        int major, minor;
        bool atLeast;
    };
    // "1.4 (2.1 Mesa 7.0.4)" counts as 1.4, below 1.5. "10.0" beats 3.0 as a number, not as text.
    // "OpenGL ES 3.2", the empty string and "2" with no minor all yield false.
    const VersionCase cases[] = {
        {"2.1 Mesa 22.3.6", 3, 0, false},
        {"2.1 Mesa 22.3.6", 1, 5, true},
        {"2.1 Mesa 22.3.6", 2, 1, true},
        {"2.1 Mesa 22.3.6", 2, 2, false},
        {"1.4 (2.1 Mesa 7.0.4)", 1, 5, false},
        {"3.0 Mesa 10.1.3", 3, 0, true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 3, 0, true},
        {"4.6.0 NVIDIA 535.113.01", 3, 0, true},
        {"10.0 Future", 3, 0, true},
        {"OpenGL ES 3.2 Mesa 22.3.6", 1, 5, false},
        {"", 1, 0, false},
        {"2", 1, 5, false},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(contextVersionAtLeast(c.version, c.major, c.minor), c.atLeast)
            << "\"" << c.version << "\" at least " << c.major << "." << c.minor;
    }
}

}  // namespace
