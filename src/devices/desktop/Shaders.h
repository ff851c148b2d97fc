#pragma once
// The renderer's shader programs. Each body is written once, in the common subset of GLSL 3.30
// core and GLSL ES 3.00; only the header differs between the desktop and an OpenGL ES build.
#include <string>
#include <string_view>

namespace devices {

enum class GlslDialect { Desktop330, Es300 };
enum class ShaderStage { Vertex, Fragment };

/// A complete shader: the dialect's version line (and, for ES, default precisions) then the body.
std::string ShaderSource(GlslDialect dialect, ShaderStage stage, std::string_view body);

namespace shaders {
/// Lit meshes, drawn instanced: position and normal per vertex; model matrix, normal matrix,
/// colour and lit flag per instance; the light as uniforms.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
/// Coloured geometry in world or screen space (trails, particles, interface): position, texture
/// coordinate and colour per vertex; `uMode` picks flat, round-dot or textured.
extern const char* const kColorVertex;
extern const char* const kColorFragment;
/// The edge filter: a triangle over the whole picture (no vertex input, from gl_VertexID) drawn
/// twice. The mask stage copies every pixel that lies on no edge (luma contrast of its neighbours)
/// and discards the others; the filter stage, drawn where the mask stage discarded (a stencil
/// test), blends each edge pixel along its edge, smoothing the stair steps of a picture drawn
/// without multisampling.
extern const char* const kEdgeFilterVertex;
extern const char* const kEdgeMaskFragment;
extern const char* const kEdgeFilterFragment;
} // namespace shaders

} // namespace devices
