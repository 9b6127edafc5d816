// State -> uniforms: the current state's variant made current and the values
// its uniforms take from the state sent, each only when it has changed since
// that program last had it.
#include <cmath>
#include <cstring>

#include "glff/internal.h"

namespace glff {

namespace {

// Caches each location's last values in the current program, so a switch of program never reuses
// another program's values. memcmp compares bits, so 0.0 then -0.0 counts as a change. A length
// change always resends: packed light arrays going from 3 lights (12 floats) to 2 (8) are sent
// again. Callers must have had use_program succeed first, since current_program() is dereferenced.
bool uniform_changed(GLint location, const float* v, size_t n) {
    if (location < 0) return false;
    std::vector<float>& last = current_program()->uniform_values[location];
    if (last.size() == n && std::memcmp(last.data(), v, n * sizeof(float)) == 0) return false;
    last.assign(v, v + n);
    return true;
}
// The int is cached as a float, which is exact for small values such as the texture unit 0.
void uniform1i(GLint location, int v) {
    const float f = static_cast<float>(v);
    if (uniform_changed(location, &f, 1)) glUniform1i(location, v);
}
void uniform1f(GLint location, float v) {
    if (uniform_changed(location, &v, 1)) glUniform1f(location, v);
}
void uniform3f(GLint location, float x, float y, float z) {
    const float v[3] = {x, y, z};
    if (uniform_changed(location, v, 3)) glUniform3f(location, x, y, z);
}
void uniform4fv(GLint location, int count, const float* v) {
    if (uniform_changed(location, v, 4 * static_cast<size_t>(count))) glUniform4fv(location, count, v);
}
void uniform_matrix3(GLint location, const float* v) {
    if (uniform_changed(location, v, 9)) glUniformMatrix3fv(location, 1, GL_FALSE, v);
}
void uniform_matrix4(GLint location, const float* v) {
    if (uniform_changed(location, v, 16)) glUniformMatrix4fv(location, 1, GL_FALSE, v);
}

}  // namespace

// Returns false, sending nothing, when the state's variant does not build. The texture is bound to
// the context only for textured variants, which keeps untextured draws from binding it.
bool load_uniforms() {
    const bool tex = texturing_active();
    program_info* P = use_program(variant_key(tex));
    if (!P) return false;
    if (tex) bind_texture_in_context();
    const mat4& mv = g.modelview.back();
    uniform_matrix4(P->u_modelview, mv.m);
    uniform_matrix4(P->u_projection, g.projection.back().m);
    if (g.lighting.enabled) {
        float nm[9];
        normal_matrix(mv, nm);
        uniform_matrix3(P->u_normal_matrix, nm);
        const material_state& m = g.lighting.front;
        float base[4];
        // For example, emission 0.1, model ambient 0.2 and material ambient 0.5 give 0.1 + 0.2 ×
        // 0.5 = 0.2. The alpha is summed too, though the shader uses only rgb.
        for (int i = 0; i < 4; ++i) base[i] = m.emission[i] + g.lighting.model_ambient[i] * m.ambient[i];
        uniform4fv(P->u_base, 1, base);
        uniform4fv(P->u_mat_ambient, 1, m.ambient);
        uniform4fv(P->u_mat_diffuse, 1, m.diffuse);
        uniform4fv(P->u_mat_specular, 1, m.specular);
        uniform1f(P->u_shininess, m.shininess);
        float amb[kLights * 4], dif[kLights * 4], spe[kLights * 4], pos[kLights * 4], spot[kLights * 4],
            att[kLights * 4];
        int n = 0;
        // Enabled lights are packed into slots 0 to n-1 in light order, which is the same count
        // that variant_key puts in LIGHT_COUNT.
        for (const light_state& l : g.lighting.lights) {
            if (!l.enabled) continue;
            std::memcpy(amb + 4 * n, l.ambient, sizeof l.ambient);
            std::memcpy(dif + 4 * n, l.diffuse, sizeof l.diffuse);
            std::memcpy(spe + 4 * n, l.specular, sizeof l.specular);
            std::memcpy(pos + 4 * n, l.position, sizeof l.position);
            std::memcpy(spot + 4 * n, l.spot_direction, sizeof l.spot_direction);
            // A cutoff of 180 becomes -2, below the -1 the shader treats as no spot. Any other
            // cutoff is sent as its cosine: 45 degrees gives about 0.7071, and the shader zeroes
            // light where the cosine to the axis falls below that.
            spot[4 * n + 3] = l.spot_cutoff == 180.0f ? -2.0f
                                                      : static_cast<float>(std::cos(l.spot_cutoff * 3.14159265358979 / 180.0));
            std::memcpy(att + 4 * n, l.attenuation, sizeof l.attenuation);
            att[4 * n + 3] = l.spot_exponent;
            ++n;
        }
        // With no enabled lights the arrays are not sent; the variant's LIGHT_COUNT is then 0 and
        // its loop never reads them.
        if (n > 0) {
            uniform4fv(P->u_l_ambient, n, amb);
            uniform4fv(P->u_l_diffuse, n, dif);
            uniform4fv(P->u_l_specular, n, spe);
            uniform4fv(P->u_l_position, n, pos);
            uniform4fv(P->u_l_spot, n, spot);
            uniform4fv(P->u_l_attenuation, n, att);
        }
    }
    if (tex) {
        uniform4fv(P->u_env_color, 1, g.texture.env_color);
        uniform1i(P->u_sampler, 0);
    }
    // Sent under the same test that sets FOG_MODE in the key, so the fog uniforms exist whenever
    // they are sent.
    if (fog_mode_index() != 0) {
        uniform3f(P->u_fog, g.fog.density, g.fog.start, g.fog.end);
        uniform4fv(P->u_fog_color, 1, g.fog.color);
    }
    return true;
}

// Takes the key and the values from the caller rather than from the state. It sends no lighting
// uniforms and binds no texture, so any texture a textured key samples must already be bound in
// the context.
bool load_unlit_uniforms(unsigned key, const mat4& modelview, const mat4& projection, const float fog[3],
                         const float fog_color[4], const float env_color[4]) {
    program_info* P = use_program(key);
    if (!P) return false;
    uniform_matrix4(P->u_modelview, modelview.m);
    uniform_matrix4(P->u_projection, projection.m);
    const variant v = unpack(key);
    if (v.texturing) {
        uniform4fv(P->u_env_color, 1, env_color);
        uniform1i(P->u_sampler, 0);
    }
    if (v.fog_mode != 0) {
        uniform3f(P->u_fog, fog[0], fog[1], fog[2]);
        uniform4fv(P->u_fog_color, 1, fog_color);
    }
    return true;
}

}  // namespace glff
