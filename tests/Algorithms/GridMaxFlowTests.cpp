// The grid's minimum cut must cost what a plain max-flow says the minimum
// is, also when the terminal ties change between cuts and each cut starts
// from the flow the previous one left, when it is searched in blocks, and
// when it is made in the memory an earlier grid left.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc/detail/gcgraph.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Algorithms/GrabCut/GridMaxFlow.h"

using algorithms::grabcut::GridMaxFlow;

namespace {

struct Grid {
    int w, h;
    // Per pixel its four backward links, in GridMaxFlow::Link order.
    std::vector<double> links;
    std::vector<double> source, sink;

    double link(int x, int y, int l) const { return links[(size_t(y) * w + x) * 4 + l]; }
};

constexpr int kDy[4] = {-1, -1, -1, 0};
constexpr int kDx[4] = {-1, 0, 1, -1};

bool inside(const Grid& g, int x, int y) { return x >= 0 && y >= 0 && x < g.w && y < g.h; }

// What a labelling costs: a tie to the side a pixel is not on, and every
// link between pixels on different sides.
double costOf(const Grid& g, const std::vector<bool>& onSource) {
    double cost = 0;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            const size_t i = size_t(y) * g.w + x;
            cost += onSource[i] ? g.sink[i] : g.source[i];
            for (int l = 0; l < 4; ++l) {
                const int nx = x + kDx[l], ny = y + kDy[l];
                if (inside(g, nx, ny) && onSource[i] != onSource[size_t(ny) * g.w + nx]) cost += g.link(x, y, l);
            }
        }
    return cost;
}

double referenceMinimum(const Grid& g) {
    if (g.w * g.h == 1) return std::min(g.source[0], g.sink[0]);  // no links for GCGraph
    cv::detail::GCGraph<double> graph(unsigned(g.w * g.h), unsigned(8 * g.w * g.h));
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            const int v = graph.addVtx();
            graph.addTermWeights(v, g.source[size_t(v)], g.sink[size_t(v)]);
            for (int l = 0; l < 4; ++l) {
                const int nx = x + kDx[l], ny = y + kDy[l];
                if (inside(g, nx, ny)) graph.addEdges(v, ny * g.w + nx, g.link(x, y, l), g.link(x, y, l));
            }
        }
    return graph.maxFlow();
}

struct FlowCase {
    const char* name;
    int w, h;
    double linkScale;  // how strong the links are against the ties
    double zeroShare;  // how many ties are left at zero
    int block = 64;    // the side of the smallest blocks a cut searches
    friend void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }
};

// Four rounds of new ties on one grid of random links, each cut checked
// against the plain max-flow's minimum.
void expectMinimumCuts(const FlowCase& c) {
    cv::RNG rng(0xf10);
    Grid g{c.w, c.h, std::vector<double>(size_t(c.w) * c.h * 4), {}, {}};
    for (double& l : g.links) l = rng.uniform(0.0, c.linkScale);
    GridMaxFlow flow(c.w, c.h, c.block);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            for (int l = 0; l < 4; ++l) flow.setLink(x, y, GridMaxFlow::Link(l), g.link(x, y, l));

    for (int round = 0; round < 4; ++round) {
        g.source.assign(size_t(c.w) * c.h, 0);
        g.sink.assign(size_t(c.w) * c.h, 0);
        for (size_t i = 0; i < g.source.size(); ++i) {
            if (rng.uniform(0.0, 1.0) < c.zeroShare) continue;
            g.source[i] = rng.uniform(0.0, 10.0);
            g.sink[i] = rng.uniform(0.0, 10.0);
        }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const size_t i = size_t(y) * c.w + x;
                flow.setTerminals(x, y, g.source[i], g.sink[i]);
            }
        flow.cut();
        std::vector<bool> onSource(g.source.size());
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) onSource[size_t(y) * c.w + x] = flow.inSourceSegment(x, y);
        const double minimum = referenceMinimum(g);
        EXPECT_NEAR(costOf(g, onSource), minimum, 1e-9 * std::max(1.0, minimum)) << c.name << ", round " << round;
    }
}

class GridMaxFlowCut : public testing::TestWithParam<FlowCase> {};

TEST_P(GridMaxFlowCut, CostsTheMinimumCutRoundAfterRound) { expectMinimumCuts(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Grids, GridMaxFlowCut,
                         testing::Values(FlowCase{"onePixel", 1, 1, 1.0, 0.0}, FlowCase{"oneRow", 17, 1, 8.0, 0.1},
                                         FlowCase{"oneColumn", 1, 13, 8.0, 0.1},
                                         FlowCase{"weakLinks", 40, 30, 1.0, 0.0},
                                         FlowCase{"strongLinks", 40, 30, 30.0, 0.0},
                                         FlowCase{"manyFreePixels", 31, 23, 12.0, 0.7},
                                         // Blocks searched side by side, then merged up to the grid.
                                         FlowCase{"weakLinksInBlocksOf8", 40, 30, 1.0, 0.0, 8},
                                         FlowCase{"strongLinksInBlocksOf5", 43, 29, 30.0, 0.0, 5},
                                         FlowCase{"manyFreePixelsInBlocksOf4", 31, 23, 12.0, 0.7, 4},
                                         FlowCase{"oneRowInBlocksOf3", 17, 1, 8.0, 0.1, 3}),
                         [](const testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// A grid keeps the memory of the last one let go: a smaller grid, and one
// of another width, made in what a used grid left cut as well as the first.
TEST(GridMaxFlow, CutsInTheMemoryTheLastGridLeft) {
    expectMinimumCuts(FlowCase{"first", 40, 30, 30.0, 0.0, 8});
    expectMinimumCuts(FlowCase{"smaller", 31, 23, 12.0, 0.7, 4});
    expectMinimumCuts(FlowCase{"wider", 57, 9, 8.0, 0.1, 5});
}

// A tie turned from one side to the other, with nothing else changed, moves
// the pixel and only it.
TEST(GridMaxFlow, ATurnedTieMovesItsPixelOnTheNextCut) {
    GridMaxFlow flow(3, 1);
    flow.setLink(1, 0, GridMaxFlow::Left, 1);
    flow.setLink(2, 0, GridMaxFlow::Left, 1);
    flow.setTerminals(0, 0, 10, 0);
    flow.setTerminals(1, 0, 10, 0);
    flow.setTerminals(2, 0, 0, 10);
    flow.cut();
    EXPECT_TRUE(flow.inSourceSegment(0, 0));
    EXPECT_TRUE(flow.inSourceSegment(1, 0));
    EXPECT_FALSE(flow.inSourceSegment(2, 0));
    flow.setTerminals(1, 0, 0, 10);
    flow.cut();
    EXPECT_TRUE(flow.inSourceSegment(0, 0));
    EXPECT_FALSE(flow.inSourceSegment(1, 0));
    EXPECT_FALSE(flow.inSourceSegment(2, 0));
}

}  // namespace
