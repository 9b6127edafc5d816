// Loading the show, starting it at a show time and drawing its frames.
#include "shell/show_session.h"

#include "platform/data_files.h"
#include "platform/runtime_random.h"
#include "platform/window.h"
#include "script/player.h"
#include "script/seek.h"
#include "shell/show_data.h"

bool show_load(const show_setup& setup) {
    current_variant = setup.variant;
    // The data folder is chosen before check_data_files opens any file.
    platform::choose_data_dir(setup.data_dir, setup.program_path);
    // One random sequence for the whole run.
    show_srand(setup.seeded ? setup.seed : static_cast<uint32_t>(platform::counter()));
    if (!check_data_files()) return false;
    show_init();
    if (setup.warm_up_fps > 0) show_warm_up(setup.warm_up_fps);
    return true;
}

long show_run::start_at(double t, int fps) {
    fps_ = fps;
    // show_replay fills last_drawn_ with the last frame drawn before the start, or -1.
    first_ = show_replay(t, fps, &last_drawn_);
    return first_;
}

int show_run::step(double t, const std::function<void(double)>& present) {
    const int r = show_frame(t);
    if (r == FRAME_DRAWN) {
        present(t);
    } else if (r == FRAME_NOTHING_DRAWN && first_ >= 0 && last_drawn_ >= 0) {
        const double shown_at = frame_time(last_drawn_, fps_);
        show_redraw_last(last_drawn_, first_, t, fps_, [&] { present(shown_at); });
    }
    // first_ is cleared after every step, so a start redraws at most once.
    first_ = -1;
    return r;
}
