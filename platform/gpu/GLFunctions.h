/*
 * Lists the GL functions once and derives the rest from that list by macro expansion. Here the
 * list becomes extern pointer declarations in gpu::gl; GLFunctions.cpp expands it twice more, for
 * the definitions and for the body of load. Backend code then calls a pointer with the syntax of
 * an ordinary function, as in glUseProgram(id). The pointers are shared by the whole process and
 * are null until load has run, so the order is: create a context, make it current, call load,
 * check its result, and only then construct buffers, textures, effects or anything else that calls
 * GL.
 */
#pragma once
// The OpenGL 3.3 core entry points the GL backend uses, loaded through SDL
// once a context is current.
#include <GL/glcorearb.h>

// Each entry pairs a pointer type from glcorearb.h with the function's exact name. The name is
// also turned into the string given to SDL, so a misspelling compiles as long as nobody calls it
// and shows up as a missing function at load. The type must belong to the same function: load
// casts the address with reinterpret_cast, so a wrong pairing gets no compiler error there and
// calls would pass wrong arguments. To add a function, add one line; a name listed twice fails to
// compile as a redefinition. Every line but the last needs its trailing backslash, or the list
// ends early.
#define ORVANE_GL_FUNCTIONS(X)                                                   \
    X(PFNGLGETSTRINGPROC, glGetString)                                           \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                         \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                       \
    X(PFNGLGETFLOATVPROC, glGetFloatv)                                           \
    X(PFNGLGETERRORPROC, glGetError)                                             \
    X(PFNGLVIEWPORTPROC, glViewport)                                             \
    X(PFNGLSCISSORPROC, glScissor)                                               \
    X(PFNGLENABLEPROC, glEnable)                                                 \
    X(PFNGLDISABLEPROC, glDisable)                                               \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                           \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                           \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                                           \
    X(PFNGLBLENDCOLORPROC, glBlendColor)                                         \
    X(PFNGLCULLFACEPROC, glCullFace)                                             \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                           \
    X(PFNGLPOLYGONMODEPROC, glPolygonMode)                                       \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                         \
    X(PFNGLCLEARDEPTHPROC, glClearDepth)                                         \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                                     \
    X(PFNGLCLEARPROC, glClear)                                                   \
    X(PFNGLCOLORMASKPROC, glColorMask)                                           \
    X(PFNGLFINISHPROC, glFinish)                                                 \
    X(PFNGLFLUSHPROC, glFlush)                                                   \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                         \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                       \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                         \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                   \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                         \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                         \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                   \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)               \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)             \
    X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)                       \
    X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                                 \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                         \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)                       \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)                 \
    X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC, glDrawElementsInstancedBaseVertex) \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                       \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                 \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                       \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                   \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                         \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                   \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                     \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                   \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                       \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                 \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                       \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                           \
    X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)                           \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                         \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                               \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                     \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                             \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                       \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                             \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                       \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                               \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                     \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                             \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                   \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                       \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                           \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                   \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                         \
    X(PFNGLBINDFRAGDATALOCATIONPROC, glBindFragDataLocation)                     \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                         \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                           \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                             \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                           \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                           \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                         \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                         \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                         \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                         \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                         \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                             \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)

namespace gpu {
namespace gl {
// For X(PFNGLCLEARPROC, glClear) this yields "extern PFNGLCLEARPROC glClear;", while
// GLFunctions.cpp yields the matching definition set to nullptr. Without extern each source file
// including this header would define its own copy and linking would fail on duplicate symbols. The
// namespace keeps the pointers apart from functions of the same names that a system GL library
// exports, which is why users write gl:: or a using directive. The helper macro is undefined right
// after use, but the list itself stays defined because GLFunctions.cpp still needs it.
#define ORVANE_GL_DECLARE(type, name) extern type name;
// These are plain variables, so load can run again and overwrite them, for instance after the
// context was recreated. On some platforms, Windows among them, an address is only good for the
// context it was fetched from or one like it, so there is one set of pointers for one kind of
// context. Nothing here locks them, so load has to finish before another thread calls GL. A
// pointer that is not null is no proof of support either, as some drivers return an address for
// names they do not implement; the context's version decides that.
ORVANE_GL_FUNCTIONS(ORVANE_GL_DECLARE)
#undef ORVANE_GL_DECLARE

// Loads every entry point from the current context; false when one is missing.
bool load();
}  // namespace gl
}  // namespace gpu
