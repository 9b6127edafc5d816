// The logo effect: per-strip fades driven by the sync index, drawn as
// textured quads in normalised device coordinates with additive blending.
#include "effects/logo.h"

#include <GL/gl.h>

#include "effects/effect_support.h"
#include "script/cursors.h"

namespace {

constexpr float FADE = 0.015f;  // 67 steps from dark to full

constexpr int GROWS_AFTER = 0;  // the logo grows once sync_index passes this

// Which strips fade in (+) or out (-) once sync_index passes `after`; the
// rows apply in order every step, later rows overriding earlier ones.
struct fade_rule {
    int after;
    int count;
    struct {
        int strip;
        float fade;
    } set[4];
    const char* what;  // for the timeline's list of reactions
};
const fade_rule FADE_RULES[] = {
    {0, 1, {{2, FADE}}, "logo strip 2 fades in"},                                         // "plum1"
    {1, 1, {{1, FADE}}, "logo strip 1 fades in"},                                         // "plum2"
    {2, 1, {{3, FADE}}, "logo strip 3 fades in"},                                         // "plum3"
    {3, 1, {{0, FADE}}, "logo strip 0 fades in"},                                         // "plum4"
    {4, 4, {{3, -FADE}, {7, FADE}, {0, -FADE}, {4, FADE}}, "the outer strips swap"},      // "plum5"
    {5, 4, {{2, -FADE}, {6, FADE}, {1, -FADE}, {5, FADE}}, "the inner strips swap"},      // "plum6"
    {6, 4, {{4, -FADE}, {5, -FADE}, {6, -FADE}, {7, -FADE}}, "the second picture fades out"},  // "plum7"
};

}  // namespace

void efekt_01::load() {
    logo = load_effect_texture("DATA\\DAVUDEMO.PNG", GL_LINEAR);
    second_picture = load_effect_texture("DATA\\GOODLUCK.PNG", GL_LINEAR);
}

void efekt_01::unload() {
    logo.reset();
    second_picture.reset();
    unloaded_ = true;
}

void efekt_01::rewind() {
    EFEKT::rewind();
    if (unloaded_) {
        load();
        unloaded_ = false;
    }
}

void efekt_01::start() {
    started = true;
    left = -0.84f;
    top = 0.7f;
    strip_width = 0.4f;
    height = 1.6f;
    gap = 0.0f;
    for (int k = 0; k < STRIPS; ++k) {
        level[k] = 0.0f;
        fade[k] = 0.0f;
    }
    for (int i = 0; i < 4; ++i) strip_x[i] = i * (strip_width + gap) + left;
    scale = 1.0f;
    width_scale = 1.0f;

    set_additive_textured_state();
}

void efekt_01::tick() {
    for (int k = 0; k < STRIPS; ++k) {
        if (fade[k] > 0.0f) {
            if (level[k] < 1.0f - fade[k])
                level[k] += fade[k];
            else
                level[k] = 1.0f;
        } else if (fade[k] < 0.0f) {
            if (level[k] > -fade[k])
                level[k] += fade[k];
            else
                level[k] = 0.0f;
        }
    }

    const int s = sync_index;
    if (s > GROWS_AFTER) {
        scale += 0.0005f;
        width_scale += 0.0012f;
    }
    for (const fade_rule& rule : FADE_RULES) {
        if (s <= rule.after) break;
        for (int i = 0; i < rule.count; ++i) fade[rule.set[i].strip] = rule.set[i].fade;
    }
}

std::vector<effect_reaction> efekt_01::reactions() const {
    std::vector<effect_reaction> r;
    for (const fade_rule& rule : FADE_RULES) r.push_back({rule.after + 1, rule.what});
    // The growth joins the fade that starts with it.
    for (effect_reaction& x : r)
        if (x.index == GROWS_AFTER + 1) {
            x.what += ", the logo grows";
            return r;
        }
    r.push_back({GROWS_AFTER + 1, "the logo grows"});
    return r;
}

void efekt_01::draw_strips(ogl_texture* texture, int first) {
    if (texture)
        texture->bind();
    else
        glBindTexture(GL_TEXTURE_2D, 0);  // unloaded: untextured strips
    for (int k = first; k < first + 4; ++k) {
        const float x0 = scale * strip_x[k - first];
        const float x1 = x0 + strip_width;
        const float y0 = scale * top - height;
        const float y1 = scale * top;
        const float s0 = 0.25f * k;  // 1.0 .. 1.75 for the second picture: the same columns under repeat
        const float s1 = s0 + 0.25f;
        glBegin(GL_QUADS);
        glColor3f(level[k], level[k], level[k]);
        glTexCoord2f(s0, 0.0f);
        glVertex2f(x0, y0);
        glTexCoord2f(s1, 0.0f);
        glVertex2f(x1, y0);
        glTexCoord2f(s1, 1.0f);
        glVertex2f(x1, y1);
        glTexCoord2f(s0, 1.0f);
        glVertex2f(x0, y1);
        glEnd();
    }
}

int efekt_01::render(double t) {
    catch_up(t);

    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    strip_width = width_scale * 0.4f;
    draw_strips(logo.get(), 0);
    draw_strips(second_picture.get(), 4);
    return 1;
}
