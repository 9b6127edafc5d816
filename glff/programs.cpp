// Key -> program: each variant compiled and linked at its first use in the
// current context, with its uniforms' locations looked up once.
#include <cstdio>

#include "glff/internal.h"

namespace glff {

namespace {

// By variant key; program 0: does not build.
std::unordered_map<unsigned, program_info> programs;
// The program made current by the last successful use_program, compared so that glUseProgram is
// called only on a change. Pointers to unordered_map elements stay valid when other keys are
// emplaced, so this one survives later builds; only forget_programs clears it.
program_info* current = nullptr;

// Header and source go in as two strings, so the header's #version line and switch defines come
// before the shader text. A failed compile only prints the log (cut to 2048 bytes) and still
// returns the shader, so the failure surfaces again as a link failure in build.
GLuint compile(GLenum kind, const char* header, const char* source) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {header, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::printf("glff: shader does not compile: %s\n", log);
        std::fflush(stdout);
    }
    return s;
}

// Fills info for key; false (info.program stays 0) when the shaders do not link.
bool build(unsigned key, program_info& info) {
    const shader_source source = variant_source(key);
    const GLuint vs = compile(GL_VERTEX_SHADER, source.header, source.vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, source.header, source.fragment);
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting here only flags the shaders: they stay attached to the program until it is deleted,
    // on either path below.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::printf("glff: shaders do not link: %s\n", log);
        std::fflush(stdout);
        glDeleteProgram(p);
        return false;
    }
    // A uniform that the variant's switches compile out gets location -1, which the uniform
    // helpers skip.
    info.program = p;
#define GLFF_UNIFORM(name) info.name = glGetUniformLocation(p, #name)
    GLFF_UNIFORM(u_modelview);
    GLFF_UNIFORM(u_projection);
    GLFF_UNIFORM(u_normal_matrix);
    GLFF_UNIFORM(u_base);
    GLFF_UNIFORM(u_mat_ambient);
    GLFF_UNIFORM(u_mat_diffuse);
    GLFF_UNIFORM(u_mat_specular);
    GLFF_UNIFORM(u_shininess);
    GLFF_UNIFORM(u_l_ambient);
    GLFF_UNIFORM(u_l_diffuse);
    GLFF_UNIFORM(u_l_specular);
    GLFF_UNIFORM(u_l_position);
    GLFF_UNIFORM(u_l_spot);
    GLFF_UNIFORM(u_l_attenuation);
    GLFF_UNIFORM(u_env_color);
    GLFF_UNIFORM(u_sampler);
    GLFF_UNIFORM(u_fog);
    GLFF_UNIFORM(u_fog_color);
#undef GLFF_UNIFORM
    return true;
}

}  // namespace

program_info* use_program(unsigned key) {
    auto found = programs.find(key);
    if (found == programs.end()) {
        // The entry is emplaced before building, so a key whose build fails keeps program 0 and is
        // never compiled again: later calls return null at the check below.
        found = programs.emplace(key, program_info{}).first;
        if (!build(key, found->second)) return nullptr;
    }
    program_info* info = &found->second;
    // Returning null here leaves current unchanged, so the previously used program stays current.
    if (info->program == 0) return nullptr;
    if (current != info) glUseProgram(info->program);
    current = info;
    return info;
}

program_info* current_program() { return current; }

// Drops every entry, with its cached uniform values, without calling glDeleteProgram; the next
// use_program of any key builds it afresh.
void forget_programs() {
    programs.clear();
    current = nullptr;
}

}  // namespace glff
