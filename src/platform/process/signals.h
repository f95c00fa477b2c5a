// The signals the program answers: which ones, and the handlers that record them.
//
// Handlers only set flags; the work a signal calls for (stopping for Ctrl+Z, raw mode
// again after a resume, a repaint after a resize) is done by the key wait and the
// display at their next call.
#pragma once

namespace vornex {

// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGXCPU set break_requested; SIGPIPE and SIGXFSZ
// are ignored. With `job_control`, Ctrl+Z stops the program cleanly and SIGCONT brings it
// back; with `watch_size`, SIGWINCH sets size_changed.
//
// SIGHUP, SIGINT, SIGQUIT and SIGTSTP that the program was started with ignored stay
// ignored, as the standard tools leave them: `nohup` ignores SIGHUP, and a shell without job
// control ignores SIGINT and SIGQUIT in a job it starts in the background. SIGTERM ends the
// run however it was started.
void install_signal_handlers(bool job_control, bool watch_size);
// Gives SIGTSTP, SIGCONT and SIGWINCH back what they had before the handlers (at the end).
void drop_job_control();

}  // namespace vornex
