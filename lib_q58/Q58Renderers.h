#pragma once
// The renderers of the clamp-meter screen types: each checks the display mode and sub-mode, then draws its page.

#include "Q58Screen.h"

namespace lumetra::q58 {

void RenderVoltsAmps(Q58Screen& s);   // types 0 (Volts) and 1 (Amps)
void RenderWaveforms(Q58Screen& s);   // type 2
void RenderHarmonics(Q58Screen& s);   // type 3
void RenderPower(Q58Screen& s);       // types 4 (1 phase) and 5 (3 phase)
void RenderInrush(Q58Screen& s);      // type 6

}  // namespace lumetra::q58
