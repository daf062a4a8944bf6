#pragma once
// The windows and the printouts ask for "Arial" and "Arial Narrow". Where those are not installed,
// the free fonts made to the same metrics stand in for them, so that texts keep the widths the
// layouts were made for (a wider stand-in runs printed columns into each other).

namespace lumetra {

// Registers the stand-ins with Qt's font matching; call once the application object exists.
void SustituyeFuentesArial();

}  // namespace lumetra
