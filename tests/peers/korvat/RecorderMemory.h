#pragma once
// Memory contents of a simulated RQM620 recorder, encoded as the recorder encodes what it caught.

#include <cstdint>
#include <vector>

namespace lumetra::peers {

// The counts a recorder sends for a transient sample of `volts`. A count is 2.5 raw units at the
// download's PT 1 and ST 1000 (PT x 2500 / ST), and 45.254833 raw units make a volt; the 14-bit
// samples stand left-aligned in 16 bits, so the counts are multiples of 4.
int TransientCounts(double volts);

// A memory holding a recording started on 2026-11-04 at 10:00 with 10-minute intervals: L1's
// half-cycle RMS voltages at 10:00, 10:10 and 10:20, and between the last two a transient on L1
// caught at 10:15:30.25, two cycles of a mains wave of `peakVolts` in the recorder's 1280 samples
// from zero.
std::vector<std::uint8_t> TransientMemory(double peakVolts);

}  // namespace lumetra::peers
