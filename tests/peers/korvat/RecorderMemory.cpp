/*
 * Builds the simulated recorder's memory image for a transient test. The transient's sine samples
 * are converted to counts, then written through the builder between half-cycle RMS intervals, in
 * the order the recorder stores them.
 */
#include "RecorderMemory.h"

#include <cmath>
#include <numbers>

#include "fixtures/m620_image/M620ImageBuilder.h"

namespace lumetra::peers {

namespace {

constexpr double kRawUnitsPerVolt = 45.254833;
constexpr double kRawUnitsPerCount = 2.5;
constexpr int kSamples = 1280;
constexpr int kHalfCycleRms = 18;  // record type of the half-cycle RMS voltages of an interval

}  // namespace

int TransientCounts(double volts) {
    // Rounds to a whole multiple of 4 by rounding the quarter. For example, 230 V gives 230 ×
    // 45.254833 / 2.5 = 4163.44, a quarter of 1040.86, which rounds to 1041 and so 4164. lround
    // rounds halves away from zero, so negative samples mirror positive ones.
    return 4 * static_cast<int>(std::lround(volts * kRawUnitsPerVolt / kRawUnitsPerCount / 4));
}

std::vector<std::uint8_t> TransientMemory(double peakVolts) {
    auto sample = [peakVolts](int i) {
        // The period is kSamples / 2 = 640 samples, so the 1280 samples hold two cycles starting
        // at zero. Sample 160 is the positive peak, since sin(2π · 160 / 640) = 1.
        return TransientCounts(peakVolts * std::sin(2 * std::numbers::pi * i / (kSamples / 2.0)));
    };
    M620ImageBuilder b;
    auto interval = [&b] { b.Measured(kHalfCycleRms, 0, 1848, 1840, 1832); };  // about 230 V
    b.Mark({2026, 11, 4, 10, 0, 0});
    interval();
    interval();
    b.Full(21, 0, {2026, 11, 4, 10, 15, 30, 25});
    // The builder takes transient samples three at a time.
    for (int i = 0; i < kSamples; i += 3) b.TransientSamples(sample(i), sample(i + 1), sample(i + 2));
    interval();
    return b.Build();
}

}  // namespace lumetra::peers
