// Matting quality on the synthetic set. The table over the whole set is a
// report, not a check: run it with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "Algorithms/BayesianMatting.h"
#include "Algorithms/GlobalSamplingMatting.h"
#include "Algorithms/SharedSamplingMatting.h"
#include "tests/Algorithms/SyntheticMattingSet.h"

using namespace testing_support;

namespace {

// Solvers with different interfaces, and baselines that look at nothing but the trimap, can share
// one loop because each is wrapped to take the whole case and return just its alpha.
struct Method {
    const char* name;
    std::function<cv::Mat(const MattingCase&)> matte;
};

// Built on the first call and shared afterwards. The order matters: the first test picks entries 0
// and 1 by index, so a new method goes after them, and the table's columns follow the same order.
const std::vector<Method>& methods() {
    static const std::vector<Method> list = {
        {"global sampling",
         [](const MattingCase& c) {
             cv::Mat fg, alpha;
             algorithms::globalSamplingMatting(c.image, c.trimap, fg, alpha);
             return alpha;
         }},
        {"bayesian", [](const MattingCase& c) { return algorithms::BayesianMatting(c.image, c.trimap).solve(); }},
        {"shared sampling",
         [](const MattingCase& c) {
             algorithms::SharedSamplingMatting sm;
             sm.setImages(c.image, c.trimap);
             sm.computeMatte();
             // The object is local, but the returned cv::Mat shares its reference-counted pixels,
             // so they outlive it.
             return sm.matte;
         }},
        {"nearest label", [](const MattingCase& c) { return nearestKnownLabelMatte(c.trimap); }},
        {"alpha 0.5", [](const MattingCase& c) { return halfAlphaMatte(c.trimap); }},
    };
    return list;
}

}  // namespace

TEST(MattingQuality, BothSolversBeatTheBaselines) {
    const MattingCase c = makeMattingCase(MattingShape::SoftDisc, MattingBackground::Gradient, 8, cv::Size(120, 90));
    const double nearest = mattingError(nearestKnownLabelMatte(c.trimap), c.alpha, c.trimap).sad;
    for (const Method& m : {methods()[0], methods()[1]}) {
        testing::internal::CaptureStdout();  // the solvers' progress lines
        const cv::Mat alpha = m.matte(c);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(alpha.size(), c.alpha.size()) << m.name;
        // The bar is half the nearest-label error over the same trimap: a baseline SAD of 400
        // would demand less than 200.
        EXPECT_LT(mattingError(alpha, c.alpha, c.trimap).sad, 0.5 * nearest) << m.name;
    }
}

TEST(MattingQuality, DISABLED_Table) {
    std::vector<MattingCase> set;
    for (const std::string& name : syntheticMattingCaseNames()) set.push_back(syntheticMattingCase(name));
    std::printf("%-18s", "case");
    for (const Method& m : methods()) std::printf(" | %-24s", m.name);
    std::printf("\n");
    std::vector<MattingError> totals(methods().size());
    std::vector<double> seconds(methods().size());
    for (const MattingCase& c : set) {
        std::printf("%-18s", c.name.c_str());
        for (size_t i = 0; i < methods().size(); ++i) {
            // The capture encloses the solver call alone. Progress lines would otherwise break up
            // the row, while the cell printed further down has to reach the real output.
            testing::internal::CaptureStdout();
            const auto start = std::chrono::steady_clock::now();
            const cv::Mat alpha = methods()[i].matte(c);
            seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            testing::internal::GetCapturedStdout();
            const MattingError e = mattingError(alpha, c.alpha, c.trimap);
            // Each case adds its share, so the totals are already means when the loop ends: SADs
            // of 10 and 30 over two cases give 5 + 15 = 20. The seconds are summed raw and divided
            // when printed.
            totals[i].sad += e.sad / double(set.size());
            totals[i].mse += e.mse / double(set.size());
            std::printf(" | SAD %7.1f MSE %.5f", e.sad, e.mse);
        }
        std::printf("\n");
    }
    std::printf("%-18s", "mean");
    for (const MattingError& t : totals) std::printf(" | SAD %7.1f MSE %.5f", t.sad, t.mse);
    std::printf("\n%-18s", "seconds per case");
    for (double s : seconds) std::printf(" | %-24.3f", s / double(set.size()));
    std::printf("\n");
}
