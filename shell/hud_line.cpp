// Drawing the heads-up line with the legacy GL calls the show uses.
#include "shell/hud_line.h"

#include <GL/gl.h>

#include <algorithm>

#include "ogl/texture.h"
#include "shell/hud_font.h"

// Breaks the text to fit the viewport first, then draws in pixel units: a black band sized to the
// broken text, then one textured quad per byte, added onto the band.
void draw_hud_line(ogl_texture& font, const std::string& line) {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // The glyph scale is one more for each whole 480 pixels of viewport height, never below 1: a
    // viewport 1080 high gives 1080 / 480 = 2, so 16 x 32 glyphs.
    const int scale = std::max(1, vp[3] / 480);
    // Lines longer than the window are broken at their last space that fits (else where the window ends).
    const size_t columns = static_cast<size_t>(std::max(8, (vp[2] - 4 * scale) / (HUD_GLYPH_W * scale)));
    std::string text = line;
    // Each pass looks at one line of text; a line too long is broken at its last space at or
    // before the column limit, or else cut hard at the limit, and the next pass starts after that
    // break. With 8 columns, "abc defghij" becomes "abc\ndefghij", and "defghij" then fits.
    for (size_t start = 0, nl; start < text.size(); start = nl + 1) {
        nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (nl - start <= columns) continue;
        const size_t space = text.rfind(' ', start + columns);
        if (space != std::string::npos && space > start) {
            text[space] = '\n';
            nl = space;
        } else {
            text.insert(start + columns, 1, '\n');
            nl = start + columns;
        }
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top 0 and bottom at the viewport's height make y grow downward, so (0, 0) is the window's
    // top left corner.
    glOrtho(0, vp[2], vp[3], 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

    // One band per line of text.
    int lines = 1, longest = 0, run = 0;
    // The band is sized from the text after breaking: one glyph height per line and one glyph
    // width per byte of the longest line.
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    const int gw = HUD_GLYPH_W * scale, gh = HUD_GLYPH_H * scale, pad = 2 * scale;
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(longest * gw + 2 * pad, 0);
    glVertex2i(longest * gw + 2 * pad, lines * gh + 2 * pad);
    glVertex2i(0, lines * gh + 2 * pad);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    font.bind();
    glEnable(GL_BLEND);
    // Additive blending lets the font's black cells add nothing, so only the white strokes show
    // over the black band.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    int x = pad, y = pad;
    for (char ch : text) {
        if (ch == '\n') {
            x = pad;
            y += gh;
            continue;
        }
        // Bytes from 128 up, such as each byte of a UTF-8 sequence, are drawn as '?', one glyph
        // per byte.
        const int c = static_cast<unsigned char>(ch) < 128 ? static_cast<unsigned char>(ch) : '?';
        const float s0 = static_cast<float>(c % HUD_FONT_COLUMNS) / HUD_FONT_COLUMNS;
        const float s1 = s0 + 1.0f / HUD_FONT_COLUMNS;
        // The picture's cell rows count from the top, and t counts from the picture's bottom. For
        // 'A' (65): column 1 and row 4, so s runs from 0.0625 to 0.125 and t from 0.5 down to
        // 0.375.
        const float t0 = 1.0f - static_cast<float>(c / HUD_FONT_COLUMNS) / HUD_FONT_ROWS;  // the cell's top
        const float t1 = t0 - 1.0f / HUD_FONT_ROWS;
        glTexCoord2f(s0, t0);
        glVertex2i(x, y);
        glTexCoord2f(s1, t0);
        glVertex2i(x + gw, y);
        glTexCoord2f(s1, t1);
        glVertex2i(x + gw, y + gh);
        glTexCoord2f(s0, t1);
        glVertex2i(x, y + gh);
        x += gw;
    }
    glEnd();

    // The matrices are popped with their own modes selected, before glPopAttrib restores the
    // matrix mode and the enables, blend function and colour changed above.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
