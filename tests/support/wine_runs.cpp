#include "support/wine_runs.h"

#include <algorithm>
#include <array>

namespace vornex {

namespace {

constexpr std::string_view shim_setting = "LD_PRELOAD=" VORNEX_FAULT_SHIM;

bool asks_for_shim(const ProgramRun& run) {
  return std::ranges::find(run.environment, shim_setting) != run.environment.end();
}

}  // namespace

std::string linux_only_reason(std::string_view part) {
  return "needs " + std::string(part) + ", which Wine's runs of the Windows program do not have";
}

bool faults_can_run(std::string_view call) {
  if (!windows_program) return true;
  // The calls the Windows program's fault seam fails as the shim does.
  constexpr std::array<std::string_view, 3> seam_calls = {"write", "fsync", "close"};
  return !std::string_view(VORNEX_FAULT_PROGRAM).empty() &&
         std::ranges::find(seam_calls, call) != seam_calls.end();
}

ProgramRun with_fault_seam(const ProgramRun& run) {
  if (!windows_program || !asks_for_shim(run)) return run;
  ProgramRun seam = run;
  std::erase(seam.environment, std::string(shim_setting));
  const auto faults_build = [](std::string& word) {
    if (word == VORNEX_BINARY) word = VORNEX_FAULT_PROGRAM;
  };
  faults_build(seam.program);
  std::ranges::for_each(seam.arguments, faults_build);
  return seam;
}

}  // namespace vornex
