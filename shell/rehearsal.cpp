// Rehearsal mode: its clock, keys, loop, script watch and heads-up line.
#include "shell/rehearsal.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>

#include <sys/stat.h>

#include "effects/effect_support.h"
#include "platform/data_files.h"
#include "platform/read_file.h"
#include "platform/window.h"
#include "script/player.h"
#include "script/script_file.h"
#include "script/seek.h"
#include "shell/hires_clock.h"
#include "shell/hud_font.h"
#include "shell/hud_line.h"
#include "shell/show_session.h"

namespace {

struct state {
    bool on = false;
    rehearsal_config config;
    // Show time is base while held (paused, or the first frame after a
    // seek), else base plus the show clock since its last reset.
    double base = 0.0;
    bool paused = false;
    bool hold = false;       // the next frame is drawn at base, then the clock runs
    bool need_frame = false;  // paused, but a seek asks for its frame
    double last_drawn = 0.0;  // time of the frame on the screen
    show_run run;             // from the last seek
    bool looping = false;
    double loop_start = 0.0, loop_end = 0.0;
    bool hud = false;
    std::unique_ptr<ogl_texture> font;
    // Script watch: the file's bytes when it was last read. Its content is
    // compared, not its time stamp: the Windows runtime's file times have
    // whole seconds, and two saves within one second are two changes.
    std::string script_text;
    bool script_unread = false;  // read at the next check, changed or not
    int64_t next_check = 0;
    std::string script_error;
    int64_t notice_until = 0;  // a refused reload is shown until then, heads-up line or not
    // Frames per second over the last second of wall time.
    int64_t fps_since = 0;
    int frames = 0;
    int fps = 0;
};
state g;

double seconds_since(int64_t since) {
    return static_cast<double>(platform::counter() - since) / static_cast<double>(platform::counter_frequency());
}

// The schedule entry current at t (the first one before its start).
int entry_at(double t) {
    const schedule_entry* s = show_tables().schedule;
    int i = 0;
    while (s[i].effect && t >= s[i + 1].start) ++i;
    return i;
}

void music_pause() {
    if (g.config.music) platform::audio_pause_channel(g.config.music);
}

// The music from show time t on, playing.
void music_play_from(double t) {
    if (g.config.music) platform::audio_play_from(g.config.music, t);
}

void load_font() {
    FILE* f = platform::open_data_file(HUD_FONT_DATA_NAME, "rb");
    if (!f) {
        std::cout << "Rehearsal: no heads-up font (" << HUD_FONT_DATA_NAME << "); the heads-up line is not drawn"
                  << std::endl;
        return;
    }
    std::fclose(f);
    g.font = load_effect_texture(HUD_FONT_DATA_NAME, GL_NEAREST);
    if (!g.font->uploaded) {
        std::cout << "Rehearsal: the heads-up font " << HUD_FONT_DATA_NAME << " cannot be read" << std::endl;
        g.font.reset();
    }
}

// The script file's bytes; false when it cannot be read. A folder put in the
// file's place reads as empty, so that the reader names it on the line.
bool read_script_text(std::string& text) {
    struct stat st {};
    if (::stat(g.config.script_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        text.clear();
        return true;
    }
    return platform::read_file(g.config.script_path, text);
}

void pause() {
    if (g.paused) return;
    g.paused = true;
    g.base = g.last_drawn;  // the picture on the screen
    g.hold = false;
    music_pause();
    std::cout << "Rehearsal: paused at " << g.base << std::endl;
}

void resume() {
    if (!g.paused) return;
    g.paused = false;
    show_clock.reset();
    music_play_from(g.base);
    std::cout << "Rehearsal: playing from " << g.base << std::endl;
}

}  // namespace

void rehearsal_begin(const rehearsal_config& config, double start) {
    g = state{};
    g.on = true;
    g.config = config;
    if (g.config.fps <= 0) g.config.fps = FRAME_GRID_FPS;
    g.fps_since = platform::counter();
    // The watch starts from the file as it is now. One saved while the show started
    // up holds other tables than those read at the start: it is read at the first check.
    if (!g.config.script_path.empty() && read_script_text(g.script_text)) {
        show_script now;
        std::string error;
        g.script_unread = !parse_script(g.script_text, g.config.script_path, now, error) ||
                          format_script(now.tables()) != format_script(show_tables());
    }
    load_font();
    rehearsal_seek(start);
}

void rehearsal_end() {
    g.font.reset();
    g = state{};
}

bool rehearsing() { return g.on; }
bool rehearsal_paused() { return g.paused; }
bool rehearsal_looping() { return g.looping; }
bool rehearsal_hud_shown() { return g.hud; }
bool rehearsal_has_font() { return g.font != nullptr; }
const std::string& rehearsal_script_error() { return g.script_error; }

double rehearsal_frame_time() { return g.last_drawn; }

double rehearsal_time() { return g.paused || g.hold ? g.base : g.base + show_clock_seconds(); }

void rehearsal_seek(double t) {
    const int fps = g.config.fps;
    const double last = frame_time(std::max(0L, first_frame_at(show_end_time(show_tables()), fps) - 1), fps);
    t = std::min(std::max(t, 0.0), last);
    show_rewind();
    const long frame = g.run.start_at(t, fps);
    g.base = frame_time(frame, fps);
    g.last_drawn = g.base;
    g.hold = !g.paused;
    g.need_frame = true;
    // The music waits: while paused at the new place, else until its first frame.
    music_pause();
    if (g.paused && g.config.music) platform::audio_seek_seconds(g.config.music, g.base);
}

void rehearsal_key(int key) {
    if (!g.on) return;
    const double now = g.paused ? g.base : g.last_drawn;
    switch (key) {
    case 'p':
    case platform::KEY_PAUSE:
        if (g.paused)
            resume();
        else
            pause();
        break;
    case platform::KEY_LEFT: rehearsal_seek(now - 1.0); break;
    case platform::KEY_RIGHT: rehearsal_seek(now + 1.0); break;
    case platform::KEY_DOWN: rehearsal_seek(now - 10.0); break;
    case platform::KEY_UP: rehearsal_seek(now + 10.0); break;
    case platform::KEY_HOME: rehearsal_seek(0.0); break;
    case platform::KEY_PAGE_UP: {
        // The latest entry start before now (a little margin, so that a
        // press right after landing on a start goes one further back).
        const schedule_entry* s = show_tables().schedule;
        double target = 0.0;
        for (int i = 0; s[i].effect; ++i)
            if (s[i].start < now - 0.25) target = s[i].start;
        rehearsal_seek(target);
        break;
    }
    case platform::KEY_PAGE_DOWN: {
        const schedule_entry* s = show_tables().schedule;
        const int i = entry_at(now);
        rehearsal_seek(s[i].effect ? s[i + 1].start : now);
        break;
    }
    case 'l':
        if (g.looping) {
            g.looping = false;
            std::cout << "Rehearsal: loop off" << std::endl;
        } else {
            const schedule_entry* s = show_tables().schedule;
            const int i = entry_at(now);
            if (!s[i].effect) break;
            g.looping = true;
            g.loop_start = s[i].start;
            g.loop_end = s[i + 1].start;
            std::cout << "Rehearsal: looping " << script_effect_name(s[i].effect) << " from " << g.loop_start
                      << " to " << g.loop_end << std::endl;
        }
        break;
    case 'h':
        g.hud = !g.hud;
        if (g.hud && !g.font) std::cout << "Rehearsal: no heads-up font; the line is not drawn" << std::endl;
        if (g.paused) rehearsal_seek(g.base);  // the same frame again, with or without the line
        break;
    default:
        break;
    }
}

std::string rehearsal_hud_text(double t) {
    const player_tables& tables = show_tables();
    const EFEKT* effect = t < tables.schedule[0].start ? nullptr : tables.schedule[schedule_index].effect;
    const char* name = script_effect_name(effect);
    const int sync = std::min(std::max(sync_index, 0), tables.sync_count - 1);
    const overlay_cue& cue = current_overlay_cue(tables);
    char line[512];
    std::snprintf(line, sizeof line, "%.2f %s sync %d \"%s\" cue %d \"%s\" %d fps%s%s", t, name ? name : "?", sync,
                  tables.sync_events[sync].label, static_cast<int>(&cue - tables.cues), cue.label, g.fps,
                  g.paused ? " paused" : "", g.looping ? " loop" : "");
    std::string text = line;
    if (!g.script_error.empty()) text += "\nscript not reloaded: " + g.script_error;
    return text;
}

bool rehearsal_check_script() {
    if (!g.on || g.config.script_path.empty() || !g.config.script) return false;
    std::string text;
    if (!read_script_text(text)) return false;
    if (text == g.script_text && !g.script_unread) return false;
    g.script_text = std::move(text);
    g.script_unread = false;
    show_script fresh;
    std::string error;
    if (!read_script_file(g.config.script_path, fresh, error)) {
        g.script_error = error;
        g.notice_until = platform::counter() + 5 * platform::counter_frequency();
        std::cout << "Script not reloaded: " << error << std::endl;
        if (g.paused) rehearsal_seek(g.base);  // show the problem on the line
        return false;
    }
    const double now = g.paused ? g.base : rehearsal_time();
    *g.config.script = std::move(fresh);
    use_show_tables(g.config.script->tables());
    load_scheduled_effects(show_tables());
    g.script_error.clear();
    g.looping = false;
    std::cout << "Script reloaded: " << g.config.script_path << std::endl;
    rehearsal_seek(now);
    return true;
}

bool rehearsal_load_script(const std::string& path) {
    if (!g.on || !g.config.script) return false;
    g.config.script_path = path;
    g.script_unread = true;
    g.script_error.clear();
    if (rehearsal_check_script()) return true;
    if (g.script_error.empty()) g.script_error = path + ": cannot be read";
    return false;
}

int rehearsal_frame(void (*present)()) {
    if (platform::counter() >= g.next_check) {
        g.next_check = platform::counter() + platform::counter_frequency() / 2;
        rehearsal_check_script();
    }
    if (g.notice_until && platform::counter() >= g.notice_until) {
        g.notice_until = 0;
        if (g.paused && !g.hud) rehearsal_seek(g.base);  // the picture without it
    }
    if (g.paused && !g.need_frame) {
        platform::idle_wait();
        return FRAME_NOTHING_DRAWN;
    }
    double t = rehearsal_time();
    if (g.looping && !g.paused && t >= g.loop_end) {
        rehearsal_seek(g.loop_start);
        t = rehearsal_time();
    }
    // A seek that lands on a frame that draws nothing shows what a run from 0
    // shows there, the last frame it drew, with its line (and time t, where
    // the show stands, as the frame on the screen).
    const int r = g.run.step(t, [&](double shown_at) {
        g.last_drawn = t;
        if (g.hud && g.font)
            draw_hud_line(*g.font, rehearsal_hud_text(shown_at));
        else if (g.font && g.notice_until && !g.script_error.empty())
            draw_hud_line(*g.font, "script not reloaded: " + g.script_error);
        if (present) present();
    });
    if (r == FRAME_SHOW_OVER) {
        // The end: hold the last frame until a key says otherwise.
        if (!g.paused) {
            g.last_drawn = std::min(g.last_drawn, t);
            pause();
            std::cout << "Rehearsal: the end of the show; paused on the last frame (Escape ends)" << std::endl;
        }
        g.need_frame = false;
        return FRAME_NOTHING_DRAWN;
    }
    g.need_frame = false;
    if (r == FRAME_DRAWN) ++g.frames;
    if (g.hold && !g.paused) {
        g.hold = false;
        g.base = t;
        show_clock.reset();
        music_play_from(t);
    }
    const double wall = seconds_since(g.fps_since);
    if (wall >= 1.0) {
        g.fps = static_cast<int>(g.frames / wall + 0.5);
        g.frames = 0;
        g.fps_since = platform::counter();
    }
    return r;
}
