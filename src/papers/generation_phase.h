// The generation phase: index the bank, ask the run parameters, write every paper.
#pragma once

namespace vornex {

// Returns after the closing line "Test papers generated and saved in " and the name.
void run_generation_phase();

}  // namespace vornex
