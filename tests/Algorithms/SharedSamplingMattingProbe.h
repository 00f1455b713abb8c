#pragma once
// Test access to the phases of SharedSamplingMatting. The class befriends
// this probe so that tests can hand one phase made-up inputs (labels,
// tuples, refined samples) and read exactly what it leaves, without the
// phases before it in between. Nothing here changes how a phase computes.

#include <opencv2/core.hpp>

#include <vector>

#include "Algorithms/SharedSamplingMatting.h"

namespace algorithms {

struct SharedSamplingMattingProbe {
    using Matting = SharedSamplingMatting;
    using Position = Matting::PixelPosition;
    using Positions = std::vector<Position>;

    // Expansion alone: the labels it leaves and how many pixels stay unknown.
    static cv::Mat expand(Matting& m, size_t* unknownCount) {
        m.resetWork();
        m.expandKnownPixels();
        *unknownCount = m.unknownPixels.size();
        return labels(m);
    }

    // The labels exactly as the trimap gives them, every unknown pixel
    // listed in row-major order: what expansion leaves when it finds nothing.
    static void takeLabelsAsRead(Matting& m) {
        m.resetWork();
        const int channels = m.trimap.channels();
        for (int r = 0; r < m.height; ++r)
            for (int c = 0; c < m.width; ++c) {
                m.labelTable[r][c] = m.trimap.ptr<uchar>(r)[c * channels];
                if (m.labelTable[r][c] != 0 && m.labelTable[r][c] != 255) m.unknownPixels.push_back({r, c});
            }
    }

    static cv::Mat labels(const Matting& m) {
        cv::Mat out(m.height, m.width, CV_32S);
        for (int r = 0; r < m.height; ++r)
            for (int c = 0; c < m.width; ++c) out.at<int>(r, c) = m.labelTable[r][c];
        return out;
    }

    static const Positions& unknownPixels(const Matting& m) { return m.unknownPixels; }

    // The candidates of every listed unknown pixel, in list order.
    static void candidates(const Matting& m, std::vector<Positions>& foreground, std::vector<Positions>& background) {
        m.sampleUnknownPixels(foreground, background);
    }

    static double pathEnergy(const Matting& m, Position from, Position to) {
        return m.pathEnergy(from.row, from.column, to.row, to.column);
    }
    static double foregroundProbability(const Matting& m, Position p, const Positions& foreground,
                                        const Positions& background) {
        return m.foregroundProbability(p, foreground, background);
    }
    static double neighbourhoodDistortion(const Matting& m, Position p, const Matting::Color& f,
                                          const Matting::Color& b) {
        return m.neighbourhoodDistortion(p.row, p.column, f, b);
    }
    static double localColorVariance(const Matting& m, Position q) { return m.localColorVariance(q); }

    // Gathering over the current labels; one tuple per unknown pixel.
    static std::vector<Matting::SampleTuple> gather(Matting& m) {
        m.gatherSamples();
        return m.sampleTuples;
    }

    // Refinement from the given tuples (one per unknown pixel, in list
    // order); the refined sample of every pixel, row-major.
    static std::vector<Matting::RefinedSample> refine(Matting& m, const std::vector<Matting::SampleTuple>& tuples) {
        m.sampleTuples = tuples;
        for (size_t i = 0; i < m.unknownPixels.size(); ++i)
            m.sampleIndexTable[m.unknownPixels[i].row][m.unknownPixels[i].column] = int32_t(i);
        m.refineSamples();
        return m.refinedSamples;
    }

    // Smoothing from the given refined samples (one per pixel, row-major);
    // the alpha table it leaves.
    static cv::Mat smooth(Matting& m, const std::vector<Matting::RefinedSample>& refined) {
        m.refinedSamples = refined;
        for (auto& row : m.alphaTable) std::fill(row.begin(), row.end(), -1);
        m.smoothLocally();
        cv::Mat out(m.height, m.width, CV_32S);
        for (int r = 0; r < m.height; ++r)
            for (int c = 0; c < m.width; ++c) out.at<int>(r, c) = m.alphaTable[r][c];
        return out;
    }
};

}  // namespace algorithms
