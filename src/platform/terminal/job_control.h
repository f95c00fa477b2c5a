// Job control: the stop (Ctrl+Z), the resume and the resize that the signal handlers
// record, carried out at the next key wait or display call, where the terminal can be
// given back and taken again safely.
#pragma once

namespace vornex {

// Carries out a pending stop or resume: for Ctrl+Z the terminal is given back (modes,
// colours, cursor) and the process stops; after it goes on, the raw modes are set again
// and terminal_modes().repaint_needed is set.
void take_job_control_events();

}  // namespace vornex
