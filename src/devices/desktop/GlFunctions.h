/*
 * Makes a fixed set of OpenGL functions callable as function pointers in devices::gl, with one
 * macro table driving each step. The table applies whatever macro it is given to its rows, so the
 * same rows yield the declarations here, the definitions in GlFunctions.cpp and the assignments
 * inside Load. The pointers are shared by the whole program and start out null. The order is
 * therefore: make a context current, call Load, carry on only if it returned true, and then call
 * functions such as gl::Clear.
 */
#pragma once
// The OpenGL entry points the desktop renderer uses, loaded from the current context at start-up.
// Only functions that OpenGL ES 3.0 has too are listed, so the renderer stays portable: the web
// device builds the same renderer on WebGL2 through the OpenGL ES 3.0 header.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

// Each row pairs a pointer type with the function's name without its "gl" prefix. The name must
// match OpenGL's spelling exactly, because Load builds the lookup string from it: BindBuffer
// becomes "glBindBuffer". The type must match too, since the desktop path casts the looked-up
// address and the compiler cannot notice a wrong one. A new function needs just one new row, with
// a type that both headers above define. Every row but the last ends in a backslash; a line
// comment between rows would swallow the rest of the table. Row order only decides which absent
// function Load reports first.
#define RINGBOARD_GL_FUNCTIONS(X)                                                                                 \
    X(PFNGLGETSTRINGPROC, GetString)                                                                              \
    X(PFNGLGETERRORPROC, GetError)                                                                                \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                          \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                \
    X(PFNGLSCISSORPROC, Scissor)                                                                                  \
    X(PFNGLCLEARPROC, Clear)                                                                                      \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                            \
    X(PFNGLENABLEPROC, Enable)                                                                                    \
    X(PFNGLDISABLEPROC, Disable)                                                                                  \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                              \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                              \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                              \
    X(PFNGLCULLFACEPROC, CullFace)                                                                                \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                              \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                          \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                            \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                                            \
    X(PFNGLFINISHPROC, Finish)                                                                                    \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                            \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                      \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                            \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                            \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                      \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                  \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                            \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                  \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                  \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                          \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                                          \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                        \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                                      \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                            \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                        \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                        \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                      \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                          \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                        \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                      \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                        \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                          \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                        \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                              \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                            \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                            \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                              \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                              \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                              \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                              \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                              \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                                                \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                          \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                    \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                          \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                            \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                      \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                      \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                  \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                            \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                  \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                  \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                        \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                    \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                          \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                                    \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                                  \
    X(PFNGLSTENCILFUNCPROC, StencilFunc)                                                                          \
    X(PFNGLSTENCILOPPROC, StencilOp)

namespace devices::gl {

// The extern keeps this a declaration, so any number of sources can include the header while the
// one definition of each pointer stays in GlFunctions.cpp; without it every including source would
// define the pointers again and linking would fail. The semicolon belongs to this helper because
// the table puts nothing between its rows, which also lets Load pass a helper made of whole
// statements. The helper is undefined again after use so its name does not reach including files,
// while the table's own macro stays defined because GlFunctions.cpp expands it again.
#define RINGBOARD_GL_DECLARE(type, name) extern type name;
// Expands to one declaration per row: X(PFNGLCLEARPROC, Clear) becomes "extern PFNGLCLEARPROC
// Clear;", a variable that is called like a function, as in gl::Clear(mask). The namespace matters
// here, as short names such as Enable, Finish or Scissor would easily clash at global scope. All
// the declarations land on this one source line, so a compiler error about a bad row may point
// here as well as at the table. Because declarations and definitions come from the same rows, a
// pointer cannot be declared here and then forgotten in GlFunctions.cpp or in Load.
RINGBOARD_GL_FUNCTIONS(RINGBOARD_GL_DECLARE)
#undef RINGBOARD_GL_DECLARE

/// Loads every entry point from the current context; false (with the missing name) when one is
/// absent.
bool Load(void* (*getProcAddress)(const char*), const char** missing);

} // namespace devices::gl
