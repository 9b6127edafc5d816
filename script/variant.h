// Which of the three programs is running: they differ in window settings and
// in how many greets the cloud effect shows.
#pragma once

enum class show_variant { console, fullscreen, windowed };

extern show_variant current_variant;

// The console program shows all twelve greets, one every 40 steps; the other
// two show six, one every 100 steps.
inline int greet_count(show_variant v) { return v == show_variant::console ? 12 : 6; }
inline int greet_spacing(show_variant v) { return v == show_variant::console ? 40 : 100; }
