/*
 * Holds the program's single set of OpenGL function pointers, null at first, and fills them in
 * Load, which has to succeed before anything calls through them.
 */
#include "devices/desktop/GlFunctions.h"

namespace devices::gl {

#define RINGBOARD_GL_DEFINE(type, name) type name = nullptr;
RINGBOARD_GL_FUNCTIONS(RINGBOARD_GL_DEFINE)
#undef RINGBOARD_GL_DEFINE

bool Load(void* (*getProcAddress)(const char*), const char** missing) {
#ifdef __EMSCRIPTEN__
    // WebGL2's entry points are the ES 3.0 functions themselves, linked in.
    (void)getProcAddress;
    (void)missing;
#define RINGBOARD_GL_LINK(type, name) name = &gl##name;
    RINGBOARD_GL_FUNCTIONS(RINGBOARD_GL_LINK)
#undef RINGBOARD_GL_LINK
    return true;
#endif
// Stops at the first name that is not found: pointers before it are already set, later ones keep
// their old value. Clear, for example, is looked up as "glClear". On success missing is left
// untouched.
#define RINGBOARD_GL_LOAD(type, name)                                                                             \
    name = reinterpret_cast<type>(getProcAddress("gl" #name));                                                    \
    if (!name) {                                                                                                  \
        if (missing) *missing = "gl" #name;                                                                       \
        return false;                                                                                             \
    }
    RINGBOARD_GL_FUNCTIONS(RINGBOARD_GL_LOAD)
#undef RINGBOARD_GL_LOAD
    return true;
}

} // namespace devices::gl
