/*
 * Each frame is drawn in the offscreen target scene_, brought into resolved_ by a blit or by the
 * edge filter, and from there copied to the window by Present or to memory by ReadPicture. Init
 * must have succeeded, with the GL context current, before the drawing calls do anything, and
 * Present and ReadPicture need at least one Render before them. Meshes are cached on the GPU by
 * uid and version and drawn instanced, while trails, particles and interface items collect
 * triangles in the shared batch_, which FlushColor draws and empties. Whoever changes the texture,
 * the scissor or the blending has to flush that batch first, or triangles already collected are
 * drawn under the wrong state.
 */
#include "devices/desktop/GlRenderer.h"

// The OpenGL renderer: the scenes and the interface drawn offscreen, then shown letter-boxed.
//
// Index:
//   shaders and programs .................. Compile, ClosedOutward, BuildProgram, CheckPrograms, Init
//   targets ............................... FreeTargets, EnsureTargets
//   meshes ................................ Resolve, Upload, EvictMeshes
//   frame ................................. Render, DrawCamera, DrawMeshes, DrawTrails, DrawParticles
//   interface ............................. DrawInterface, AddImage, AddSprite, AddRing, ClipInterface, AddText
//   out ................................... Present, ReadPicture

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "devices/desktop/GlFunctions.h"
#include "devices/desktop/SpritePictures.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "engine/ui/ImageGeometry.h"
#include "engine/ui/RoundedRect.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "engine/world/Particles.h"

namespace devices {
namespace {

constexpr float kPi = 3.14159265358979f;

// Returns 0 on failure, with the shader object already deleted and the driver's message appended
// to log. Appending rather than assigning lets one log gather the errors of several shaders; log
// may be null.
unsigned int Compile(GLenum stage, const std::string& source, std::string* log) {
    GLuint s = gl::CreateShader(stage);
    const char* text = source.c_str();
    gl::ShaderSource(s, 1, &text, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed, so it is a valid empty string even if the driver writes nothing; a message
        // longer than 2047 characters is cut.
        char buf[2048] = {};
        gl::GetShaderInfoLog(s, sizeof buf, nullptr, buf);
        if (log) *log += std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + buf + "\n";
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// Whether a mesh's back faces are hidden whatever the view: every edge (by position, so split
// vertices of a hard edge or a seam meet) is shared by two triangles running it in opposite
// directions, and each triangle's winding agrees with its vertex normals (its outward side is
// cross(b - a, c - a)).
bool ClosedOutward(const engine::Mesh& mesh) {
    const auto& pos = mesh.positions();
    const auto& nrm = mesh.normals();
    const auto& idx = mesh.indices();
    // Whatever cannot be judged counts as open, which only costs the culling. The normals must
    // match the positions in number because both are read with the same index below.
    if (idx.empty() || idx.size() % 3 != 0 || nrm.size() != pos.size()) return false;
    using Key = std::array<int64_t, 3>;
    auto key = [&](uint32_t i) {
        const glm::vec3& p = pos[i];
        // Positions are compared on a grid of 0.00001 units, so tiny rounding differences between
        // split vertices vanish: 0.5 and 0.500001 both become 50000.
        auto q = [](float x) { return static_cast<int64_t>(std::llround(static_cast<double>(x) * 1e5)); };
        return Key{q(p.x), q(p.y), q(p.z)};
    };
    std::vector<std::pair<Key, Key>> edges, reversed;
    // Three indices make three edges, so there are at most as many edges as indices.
    edges.reserve(idx.size());
    reversed.reserve(idx.size());
    for (size_t t = 0; t < idx.size(); t += 3) {
        const uint32_t v[3] = {idx[t], idx[t + 1], idx[t + 2]};
        // Checked before the first pos[v[...]] below, so a bad index makes the mesh open instead
        // of reading past the end.
        for (uint32_t i : v)
            if (i >= pos.size()) return false;
        const glm::vec3 face = glm::cross(pos[v[1]] - pos[v[0]], pos[v[2]] - pos[v[0]]);
        const float len = glm::length(face);
        // A triangle of almost no area has no usable direction, so it skips the winding test,
        // though its edges still count. The limit 0.05 is the cosine of about 87 degrees: the face
        // has to lean at least slightly towards its normals.
        if (len > 1e-12f && glm::dot(face / len, glm::normalize(nrm[v[0]] + nrm[v[1]] + nrm[v[2]])) < 0.05f)
            return false;
        for (int e = 0; e < 3; ++e) {
            const Key a = key(v[e]), b = key(v[(e + 1) % 3]);
            if (a == b) continue; // a degenerate edge bounds nothing
            edges.push_back({a, b});
            reversed.push_back({b, a});
        }
    }
    // Once sorted, the two lists are equal exactly when each directed edge occurs as often as its
    // opposite. A lone triangle abc gives ab, bc, ca against ba, cb, ac, which differ, so it is
    // open.
    std::sort(edges.begin(), edges.end());
    std::sort(reversed.begin(), reversed.end());
    return edges == reversed;
}

// Layers outside 0 to 31 belong to no mask, and the range test comes first because shifting an int
// by a negative count or by 32 is undefined. With mask 5 (binary 101), layer 2 tests 5 & 4 and is
// in, layer 1 tests 5 & 2 and is out.
bool InLayers(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

} // namespace

// Needs the GL context still current, since everything here is released by GL calls. A renderer
// whose Init did not finish makes none of them.
GlRenderer::~GlRenderer() {
    if (!ready_) return;
    for (auto& [uid, m] : meshes_) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
    }
    FreeTargets();
    gl::DeleteVertexArrays(1, &colorVao_);
    gl::DeleteBuffers(1, &colorVbo_);
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteTextures(1, &whiteTexture_);
    // A zero here stands for a name that gave no picture (see SpriteTexture), so there is nothing
    // to delete.
    for (auto& [name, texture] : spriteTextures_)
        if (texture) gl::DeleteTextures(1, &texture);
    gl::DeleteProgram(meshProgram_.id);
    gl::DeleteProgram(colorProgram_.id);
    // These exist only if Init set up the edge filter; otherwise their ids are still zero.
    if (filterProgram_.id) gl::DeleteProgram(filterProgram_.id);
    if (maskProgram_.id) gl::DeleteProgram(maskProgram_.id);
    if (filterVao_) gl::DeleteVertexArrays(1, &filterVao_);
}

// Compiles both stages before looking at either result, so the log holds the errors of both. On
// failure out is left as it was and every GL object made on the way is deleted.
bool GlRenderer::BuildProgram(GlslDialect dialect, const char* vertex, const char* fragment, Program& out,
                              std::string* log) {
    GLuint vs = Compile(GL_VERTEX_SHADER, ShaderSource(dialect, ShaderStage::Vertex, vertex), log);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, ShaderSource(dialect, ShaderStage::Fragment, fragment), log);
    if (!vs || !fs) {
        if (vs) gl::DeleteShader(vs);
        if (fs) gl::DeleteShader(fs);
        return false;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, vs);
    gl::AttachShader(p, fs);
    gl::LinkProgram(p);
    // A shader attached to a program is only marked for deletion and goes when the program does,
    // so this is fine before the link result is read.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        gl::GetProgramInfoLog(p, sizeof buf, nullptr, buf);
        if (log) *log += std::string("link: ") + buf + "\n";
        gl::DeleteProgram(p);
        return false;
    }
    out.id = p;
    // A name the program doesn't use gives -1, and GL ignores uniform calls on -1. That is what
    // lets one Program layout serve the mesh, colour and filter shaders alike.
    auto loc = [p](const char* name) { return gl::GetUniformLocation(p, name); };
    out.viewProjection = loc("uViewProjection");
    out.lightDirection = loc("uLightDirection");
    out.lightColor = loc("uLightColor");
    out.ambient = loc("uAmbient");
    out.cameraPosition = loc("uCameraPosition");
    out.mode = loc("uMode");
    out.texture = loc("uTexture");
    return true;
}

// A trial build of the four programs for a dialect: they are deleted again and the renderer's own
// programs are not touched. It needs a current GL context but no Init.
bool GlRenderer::CheckPrograms(GlslDialect dialect, std::string* log) {
    Program a, b, c, d;
    bool ok = BuildProgram(dialect, shaders::kMeshVertex, shaders::kMeshFragment, a, log);
    // The call stands before "&& ok" so that it runs even after an earlier failure; the other way
    // round, the log would stop at the first broken program.
    ok = BuildProgram(dialect, shaders::kColorVertex, shaders::kColorFragment, b, log) && ok;
    ok = BuildProgram(dialect, shaders::kEdgeFilterVertex, shaders::kEdgeFilterFragment, c, log) && ok;
    ok = BuildProgram(dialect, shaders::kEdgeFilterVertex, shaders::kEdgeMaskFragment, d, log) && ok;
    for (const Program* p : {&a, &b, &c, &d})
        if (p->id) gl::DeleteProgram(p->id);
    return ok;
}

// Shaders that do not build make it return false with the reason in error. A font that does not
// load is only logged: textReady_ stays false, AddText returns at once and the rest is drawn as
// usual.
bool GlRenderer::Init(GlslDialect dialect, int samples, const std::string& fontPath, std::string* error,
                      bool edgeFilter) {
    dialect_ = dialect;
    std::string log;
    if (!BuildProgram(dialect, shaders::kMeshVertex, shaders::kMeshFragment, meshProgram_, &log) ||
        !BuildProgram(dialect, shaders::kColorVertex, shaders::kColorFragment, colorProgram_, &log)) {
        if (error) *error = "shaders did not build: " + log;
        return false;
    }
    GLint maxSamples = 0;
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Fits the request to the driver: asking for 8 samples where 4 is the most gives 4, and a
    // negative request gives 0.
    samples_ = std::clamp(samples, 0, static_cast<int>(maxSamples));
    edgeFilter_ = edgeFilter;
    // Multisampling wins over the filter: if samples are left after the clamp, the filter's
    // programs are not built at all.
    if (edgeFilter_ && samples_ == 0) {
        if (!BuildProgram(dialect, shaders::kEdgeFilterVertex, shaders::kEdgeFilterFragment, filterProgram_, &log) ||
            !BuildProgram(dialect, shaders::kEdgeFilterVertex, shaders::kEdgeMaskFragment, maskProgram_, &log)) {
            if (error) *error = "shaders did not build: " + log;
            return false;
        }
        filterTexel_ = gl::GetUniformLocation(filterProgram_.id, "uTexel");
        maskTexel_ = gl::GetUniformLocation(maskProgram_.id, "uTexel");
        // Stays without attributes. The filter passes draw three vertices with no buffer behind
        // them, so the vertex shader has to place them by their index, but a core context still
        // wants some vertex array bound for the draw.
        gl::GenVertexArrays(1, &filterVao_);
    }

    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(1, &colorVao_);
    gl::GenBuffers(1, &colorVbo_);
    // The vertex array remembers both the layout and colorVbo_ as its source, so FlushColor only
    // has to refill that buffer. The numbers 0, 1 and 2 must agree with the attribute locations in
    // the colour shader.
    gl::BindVertexArray(colorVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, colorVbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                            reinterpret_cast<void*>(offsetof(ColorVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                            reinterpret_cast<void*>(offsetof(ColorVertex, uv)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                            reinterpret_cast<void*>(offsetof(ColorVertex, color)));
    gl::BindVertexArray(0);

    // Bound by FlushColor for batches without a texture, so the sampler never sees whatever
    // texture was left from an earlier draw.
    const unsigned char white[4] = {255, 255, 255, 255};
    gl::GenTextures(1, &whiteTexture_);
    gl::BindTexture(GL_TEXTURE_2D, whiteTexture_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Set before the text is tried, as labels are optional; from here on the destructor releases
    // what was made above.
    ready_ = true;
    std::string textError;
    textReady_ = text_.Init(fontPath, &textError);
    if (!textReady_) engine::Log::Error("Renderer: labels are not drawn: " + textError);
    return true;
}

// ---------------------------------------------------------------- targets

void GlRenderer::FreeTargets() {
    // Zero handles are skipped because a target has its colour either in a texture or in a
    // renderbuffer, and depth and stencil only where they were asked for.
    for (Target* t : {&scene_, &resolved_}) {
        if (t->fbo) gl::DeleteFramebuffers(1, &t->fbo);
        if (t->color) gl::DeleteRenderbuffers(1, &t->color);
        if (t->texture) gl::DeleteTextures(1, &t->texture);
        if (t->depth) gl::DeleteRenderbuffers(1, &t->depth);
        if (t->stencil) gl::DeleteRenderbuffers(1, &t->stencil);
        *t = Target{};
    }
    // A zero size makes the next EnsureTargets rebuild, and until then Present and ReadPicture
    // return without doing anything.
    targetSize_ = {0, 0};
}

// Does nothing while the size stays the same; on a change it throws both targets away and makes
// them anew. That leaves a different framebuffer bound, so Render binds scene_ after this call,
// not before.
void GlRenderer::EnsureTargets(glm::ivec2 size) {
    if (size == targetSize_) return;
    FreeTargets();
    // All attachments of one framebuffer need the same number of samples, and a texture made here
    // has one, so a target with a texture must be asked for with samples 0. Zero samples in the
    // multisample storage calls means plain storage.
    auto make = [&](Target& t, int samples, bool depth, bool texture, bool stencil) {
        gl::GenFramebuffers(1, &t.fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        if (texture) {
            gl::GenTextures(1, &t.texture);
            gl::BindTexture(GL_TEXTURE_2D, t.texture);
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The default minifying filter expects mipmaps, and with level 0 alone a texture
            // larger than one pixel would count as incomplete and not be sampled properly.
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // A lookup just outside the picture then gets the nearest border pixel instead of one
            // from the opposite side.
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        } else {
            gl::GenRenderbuffers(1, &t.color);
            gl::BindRenderbuffer(GL_RENDERBUFFER, t.color);
            gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
        }
        if (depth) {
            gl::GenRenderbuffers(1, &t.depth);
            gl::BindRenderbuffer(GL_RENDERBUFFER, t.depth);
            gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
        if (stencil) {
            gl::GenRenderbuffers(1, &t.stencil);
            gl::BindRenderbuffer(GL_RENDERBUFFER, t.stencil);
            gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_STENCIL_INDEX8, size.x, size.y);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.stencil);
        }
        // Only logged. The new size is recorded all the same, so the message comes once per change
        // of size and not once per frame.
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            engine::Log::Error("Renderer: the offscreen picture could not be made");
    };
    // The scene needs depth, and its colour is a texture only when the filter's shaders have to
    // read it.
    make(scene_, samples_, true, edgeFilter(), false);
    // The finished picture is single-sampled and needs no depth; its stencil is there for the mask
    // pass in Render.
    make(resolved_, 0, false, false, edgeFilter());
    targetSize_ = size;
}

// ---------------------------------------------------------------- meshes

const std::shared_ptr<const engine::Mesh>& GlRenderer::Resolve(const engine::MeshRef& ref) {
    // What comes back is a reference, into the MeshRef itself or into builtins_, and DrawMeshes
    // keeps its address until the end of the pass. So builtins_ must be a container whose elements
    // stay put while others are inserted.
    if (ref.kind == engine::MeshKind::Custom) return ref.custom;
    bool torus = ref.kind == engine::MeshKind::Torus;
    // The radii count for a torus only. Two refs of another kind with radii 1 and 2 both get the
    // key (kind, 0, 0) and share one mesh, while each different torus gets its own.
    auto key = std::make_tuple(static_cast<int>(ref.kind), torus ? ref.majorRadius : 0.f, torus ? ref.minorRadius : 0.f);
    auto it = builtins_.find(key);
    if (it == builtins_.end()) it = builtins_.emplace(key, engine::MeshBuilder::ForRef(ref)).first;
    return it->second;
}

// Finds the GPU copy by the mesh's uid and refills its buffers when the version has moved on; an
// unchanged mesh costs one lookup. After an upload no vertex array is bound, so callers bind the
// one they need after this call.
GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<const engine::Mesh>& shared) {
    const engine::Mesh& mesh = *shared;
    auto it = meshes_.find(mesh.uid());
    if (it != meshes_.end() && it->second.version == mesh.version()) return &it->second;
    GpuMesh* g;
    if (it == meshes_.end()) {
        g = &meshes_[mesh.uid()];
        // Held weakly: the cache does not keep a mesh alive, and EvictMeshes can tell when the
        // last owner has let go.
        g->owner = shared;
        gl::GenVertexArrays(1, &g->vao);
        gl::GenBuffers(1, &g->vbo);
        gl::GenBuffers(1, &g->ibo);
        gl::BindVertexArray(g->vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g->vbo);
        gl::EnableVertexAttribArray(0);
        // Each vertex is six floats in a row, position then normal, in the order the interleaving
        // loop below writes them.
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                reinterpret_cast<void*>(3 * sizeof(float)));
        // per-instance attributes; DrawMeshes points them into the instance buffer for each run
        for (GLuint loc = 2; loc <= 10; ++loc) {
            // Locations 2 to 5 take the model matrix by columns, 6 to 8 the normal matrix, 9 the
            // colour and 10 the lit flag. The divisor of 1 moves them on once per instance instead
            // of once per vertex.
            gl::EnableVertexAttribArray(loc);
            gl::VertexAttribDivisor(loc, 1);
        }
        // The element buffer binding is part of the vertex array's state, so it has to be made
        // while g->vao is bound; DrawMeshes relies on it and binds no index buffer itself.
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    } else {
        g = &it->second;
        gl::BindVertexArray(g->vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g->vbo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    }
    std::vector<float> interleaved;
    interleaved.reserve(mesh.vertexCount() * 6);
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const glm::vec3& p = mesh.positions()[i];
        // Positions and normals are read with one index, so a mesh must bring a normal for every
        // vertex.
        const glm::vec3& n = mesh.normals()[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                   interleaved.data(), GL_STATIC_DRAW);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                   mesh.indices().data(), GL_STATIC_DRAW);
    // Unbound so that a later element buffer binding, such as that of another mesh, cannot change
    // this vertex array.
    gl::BindVertexArray(0);
    g->indexCount = static_cast<int>(mesh.indices().size());
    g->version = mesh.version();
    // The test sorts every edge of the mesh, so its answer is kept with the uploaded version
    // rather than worked out for each draw.
    g->closed = ClosedOutward(mesh);
    return g;
}

// Runs from Render on every 60th frame, so the buffers of a dropped mesh may outlive it by up to
// that many frames.
void GlRenderer::EvictMeshes() {
    // a mesh nobody holds any more can never be drawn again
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            gl::DeleteVertexArrays(1, &it->second.vao);
            gl::DeleteBuffers(1, &it->second.vbo);
            gl::DeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- frame

void GlRenderer::Render(glm::ivec2 size, glm::ivec2 logical) {
    // The order is fixed: cameras from low depth to high, then the screen interface over them,
    // then the step into resolved_. The parameter size is the picture in pixels, logical the units
    // in which the interface is laid out.
    if (!ready_) return;
    // At least one pixel each way, so a window shrunk to nothing neither asks for an empty target
    // nor divides by zero in the texel size below.
    size = glm::max(size, glm::ivec2(1));
    // The interface code divides by this when it converts logical units to pixels.
    logical_ = glm::max(logical, glm::ivec2(1));
    ++frame_;
    stats_ = Stats{};
    EnsureTargets(size);
    gl::BindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    gl::Viewport(0, 0, size.x, size.y);
    // Clearing obeys both the scissor and the depth mask, so both must be back to normal before
    // the first clear of the frame.
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);

    // Collected once for the frame; each camera then picks its share by its culling mask.
    engine::CollectRenderables(list_);
    // the interface in its own order: world-space canvases go with the cameras, the rest over all
    ui_ = engine::UI::DrawList();
    // These two lists hold pointers into ui_, so ui_ must not change until they are cleared at the
    // end of the frame.
    screenUi_.clear();
    worldUi_.clear();
    for (auto& item : ui_) {
        engine::Canvas* c = item.canvas.get();
        // An item whose canvas or graphic is gone is dropped here, so rootCanvas() is asked only
        // of a live canvas.
        if (!c || !item.graphic.get()) continue;
        (c->rootCanvas().renderMode() == engine::RenderMode::WorldSpace ? worldUi_ : screenUi_).push_back(&item);
    }

    cameras_ = engine::Camera::allCameras();
    // by depth, equal depths in their list's order (an insertion sort: a stable sort's buffer would be
    // an allocation a frame, and there are a handful of cameras)
    for (size_t i = 1; i < cameras_.size(); ++i)
        for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    if (cameras_.empty()) {
        if (!warnedNoCamera_) {
            warnedNoCamera_ = true;
            engine::Log::Warning("Renderer: no camera is enabled; only the interface is drawn");
        }
        // Normally the first camera clears the picture; without one it has to be done here, or the
        // last frame would show through.
        gl::ClearColor(0.f, 0.f, 0.f, 1.f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < cameras_.size(); ++i)
        DrawCamera(*cameras_[i], i == 0);
    stats_.cameras = static_cast<int>(cameras_.size());

    // Logical (0, 0) lands in the bottom left corner of the picture and logical_ in the top right,
    // with y growing upwards.
    glm::mat4 ortho = glm::ortho(0.f, static_cast<float>(logical_.x), 0.f, static_cast<float>(logical_.y), -1.f, 1.f);
    DrawInterface(screenUi_, ortho, true, logical_);

    if (edgeFilter()) {
        // the edge filter reads the picture and writes the finished one, in two passes: the mask
        // pass copies the pixels off edges and marks them in the stencil, the filter pass shades
        // only the unmarked ones (the edges, a small share of the picture)
        gl::BindFramebuffer(GL_FRAMEBUFFER, resolved_.fbo);
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_BLEND);
        gl::Disable(GL_SCISSOR_TEST);
        gl::Enable(GL_STENCIL_TEST);
        // Every pixel starts at 0, "not yet copied". The scissor is off at this point, so the
        // clear reaches the whole picture.
        gl::Clear(GL_STENCIL_BUFFER_BIT);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, scene_.texture);
        gl::BindVertexArray(filterVao_);
        // The step from one pixel to the next in texture coordinates: 0.001 for a picture 1000
        // pixels wide.
        const float tx = 1.f / static_cast<float>(size.x), ty = 1.f / static_cast<float>(size.y);
        // The test passes everywhere and REPLACE writes 1 wherever the mask shader lets its pixel
        // through; a pixel it discards keeps its 0.
        gl::StencilFunc(GL_ALWAYS, 1, 0xFF);
        gl::StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        gl::UseProgram(maskProgram_.id);
        gl::Uniform1i(maskProgram_.texture, 0);
        gl::Uniform2f(maskTexel_, tx, ty);
        gl::DrawArrays(GL_TRIANGLES, 0, 3);
        // Now only pixels still at 0 are shaded, and KEEP leaves the marks alone so that the pass
        // cannot disturb its own test.
        gl::StencilFunc(GL_EQUAL, 0, 0xFF);
        gl::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl::UseProgram(filterProgram_.id);
        gl::Uniform1i(filterProgram_.texture, 0);
        gl::Uniform2f(filterTexel_, tx, ty);
        gl::DrawArrays(GL_TRIANGLES, 0, 3);
        gl::BindVertexArray(0);
        gl::Disable(GL_STENCIL_TEST);
        gl::Enable(GL_DEPTH_TEST);
    } else {
        // resolve the multisampled picture
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
        // A multisampled source can only be copied at its own size, hence equal rectangles;
        // scaling to the window waits for Present. A blit also obeys the scissor, which
        // DrawInterface has switched off by now.
        gl::BlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);

    // nothing of this frame's scene is held until the next (the lists keep their capacity)
    ui_.clear();
    // These point into ui_, which was just emptied, so they must not outlive it.
    screenUi_.clear();
    worldUi_.clear();
    seenUi_.clear();
    cameras_.clear();
    opaque_.clear();
    blended_.clear();
    if (textReady_) text_.EndFrame();
    if (frame_ % 60 == 0) EvictMeshes();
}

// Opaque meshes come first because everything blended after them is tested against their depth.
// Only the first camera of a frame clears the colour.
void GlRenderer::DrawCamera(const engine::Camera& camera, bool first) {
    if (first) {
        glm::vec4 bg = camera.backgroundColor;
        // The alpha starts at 1 whatever the camera's own colour says, since FlushColor uses the
        // picture's alpha to mark what the edge filter should leave alone.
        gl::ClearColor(bg.x, bg.y, bg.z, 1.f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Kept for Present, which paints the bars around the picture with them; without a gradient
        // both are the same colour.
        barTop_ = bg;
        barBottom_ = bg;
        // An alpha of 0 in the bottom colour means there is no gradient.
        if (camera.backgroundColorBottom.w > 0.f) {
            // a vertical gradient over the whole view, behind everything
            const glm::vec4 top(glm::vec3(bg), 1.f), bottom(glm::vec3(camera.backgroundColorBottom), 1.f);
            barBottom_ = bottom;
            // The quad's corners are already in clip space, from -1 to 1, so they need no
            // transform.
            const glm::mat4 identity(1.f);
            gl::UseProgram(colorProgram_.id);
            gl::UniformMatrix4fv(colorProgram_.viewProjection, 1, GL_FALSE, glm::value_ptr(identity));
            gl::Uniform1i(colorProgram_.texture, 0);
            gl::Disable(GL_DEPTH_TEST);
            gl::Disable(GL_BLEND);
            ColorVertex a{{-1.f, -1.f, 0.f}, {0, 0}, bottom}, b{{1.f, -1.f, 0.f}, {1, 0}, bottom},
                c{{1.f, 1.f, 0.f}, {1, 1}, top}, d{{-1.f, 1.f, 0.f}, {0, 1}, top};
            batch_.insert(batch_.end(), {a, b, c, a, c, d});
            // FlushColor sets only the mode and the texture, so the program, its matrix and the
            // blend state have to be in place by now.
            FlushColor(0, 0);
            gl::Enable(GL_DEPTH_TEST);
        }
    } else {
        // The colour of the cameras before stays, but their depth goes, so nothing they drew can
        // hide what this camera sees.
        gl::Clear(GL_DEPTH_BUFFER_BIT);
    }
    glm::mat4 vp = camera.GLProjectionViewMatrix();
    DrawMeshes(camera, vp);
    DrawTrails(camera, vp);
    DrawParticles(camera, vp);
    // world-space canvases belong to the world this camera sees
    seenUi_.clear();
    for (const engine::UIDrawItem* item : worldUi_)
        if (InLayers(camera.cullingMask, item->graphic->gameObject().layer())) seenUi_.push_back(item);
    // Passing false for screenSpace takes the corners from the world and keeps the depth test on,
    // so meshes in front can cover the canvas.
    DrawInterface(seenUi_, vp, false, logical_);
}

// Sorts the visible meshes into an opaque and a blended list, writes all their instances into one
// buffer in that order, then draws stretches of it with one call each. The lists and the buffer
// must stay in step, since a draw finds its instances by position alone.
void GlRenderer::DrawMeshes(const engine::Camera& camera, const glm::mat4& vp) {
    using Item = MeshItem;
    std::vector<Item>& opaque = opaque_;
    std::vector<Item>& blended = blended_;
    opaque.clear();
    blended.clear();
    glm::mat4 view = camera.worldToCameraMatrix();
    for (auto& d : list_.meshes) {
        if (!InLayers(camera.cullingMask, d.layer)) continue;
        const auto& mesh = Resolve(d.renderer->mesh);
        if (!mesh || mesh->triangleCount() == 0) continue;
        if (d.renderer->color.w <= 0.f) continue;
        // Measured at the object's origin, the translation column of its matrix, not at its
        // nearest point. It grows away from the camera.
        float depth = (view * d.model[3]).z;
        // A negative determinant means the matrix mirrors the mesh, as the scale (-1, 1, 1) does
        // with -1. That turns the winding of its triangles round, so it cannot share a draw with
        // unmirrored copies.
        bool mirrored = glm::determinant(glm::mat3(d.model)) < 0.f;
        // An alpha just short of 1 counts as opaque, which keeps such meshes in the cheaper pass
        // that writes depth.
        std::vector<Item>& to = d.renderer->color.w < 0.999f ? blended : opaque;
        // The last field is the item's index in its own list, taken before it is added; it settles
        // ties, as std::sort does not keep equal items in order.
        to.push_back({&d, &mesh, depth, mirrored, static_cast<uint32_t>(to.size())});
    }
    // opaque: one instanced draw per mesh (and winding), its instances nearest first so that hidden
    // parts of farther ones fail the depth test before they are shaded; blended: farthest first,
    // runs of one mesh. Ties keep the collection order (the index).
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
        uint64_t ua = (*a.mesh)->uid(), ub = (*b.mesh)->uid();
        if (ua != ub) return ua < ub;
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    // Depth outranks the mesh here, since blending is right only from back to front. Mesh A at
    // depth 9, B at 7 and A at 5 therefore take three draws, even though two of them share a mesh.
    std::sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    if (opaque.empty() && blended.empty()) return;

    instances_.clear();
    for (const std::vector<Item>* list : {&opaque, &blended})
        for (const Item& it : *list) {
            Instance in;
            in.model = it.draw->model;
            // Normals need the inverse transpose to stay perpendicular under uneven scaling: with
            // the scale (2, 1, 1) their x is multiplied by 0.5, not by 2.
            in.normal = glm::transpose(glm::inverse(glm::mat3(it.draw->model)));
            in.color = it.draw->renderer->color;
            in.lit = it.draw->renderer->lit ? 1.f : 0.f;
            instances_.push_back(in);
        }
    // Opaque instances fill the buffer from 0 and blended ones from opaque.size(); the two calls
    // of runs below count on it.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                   instances_.data(), GL_STREAM_DRAW);

    const Program& p = meshProgram_;
    gl::UseProgram(p.id);
    gl::UniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
    // The light's direction must not be a zero vector, which has no unit length to be brought to.
    glm::vec3 towards = glm::normalize(light.towardsLight);
    gl::Uniform3f(p.lightDirection, towards.x, towards.y, towards.z);
    gl::Uniform3f(p.lightColor, light.color.x, light.color.y, light.color.z);
    gl::Uniform3f(p.ambient, light.ambient.x, light.ambient.y, light.ambient.z);
    glm::vec3 eye = camera.transform().position();
    gl::Uniform3f(p.cameraPosition, eye.x, eye.y, eye.z);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    // Faces of open meshes (quads) are not culled: they are seen from both sides, and the facing
    // only picks the lit side. Closed meshes lose their back faces, about half of their triangles
    // and hidden anyway. The world is left-handed, so the outward side of a triangle
    // (cross(b - a, c - a) along its normals) winds clockwise on screen.
    gl::Disable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // Mirrors the state just set in GL, so that run switches culling only when a mesh differs from
    // the one before it.
    bool culling = false;

    // draws instances [first, first + count) of one mesh
    auto run = [&](const Item& it, size_t first, size_t count) {
        // Comes before the bindings below, because an upload changes the array buffer and leaves
        // no vertex array bound.
        GpuMesh* g = Upload(*it.mesh);
        // Unmirrored meshes have clockwise front faces; a mirrored matrix reverses that, and
        // without the switch a closed mesh would lose its front instead of its back.
        gl::FrontFace(it.mirrored ? GL_CCW : GL_CW);
        if (g->closed != culling) {
            culling = g->closed;
            if (culling)
                gl::Enable(GL_CULL_FACE);
            else
                gl::Disable(GL_CULL_FACE);
        }
        gl::BindVertexArray(g->vao);
        // An attribute pointer remembers the buffer bound at the moment of the call, so the
        // instance buffer must be bound before the pointers are set.
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // The draw call starts at instance 0, so the run's start is put into the pointers instead:
        // with first = 5 they begin five Instance sizes into the buffer.
        auto at = [&](size_t offset) { return reinterpret_cast<void*>(first * sizeof(Instance) + offset); };
        // A matrix attribute takes one location per column, so column c of the model starts c * 16
        // bytes into that member.
        for (int c = 0; c < 4; ++c)
            gl::VertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                    at(offsetof(Instance, model) + c * sizeof(glm::vec4)));
        for (int c = 0; c < 3; ++c)
            gl::VertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                    at(offsetof(Instance, normal) + c * sizeof(glm::vec3)));
        gl::VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
        gl::VertexAttribPointer(10, 1, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, lit)));
        gl::DrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++stats_.drawCalls;
        stats_.meshDraws += static_cast<int>(count);
        // Widened to 64 bits before multiplying. A cube of 36 indices drawn 100 times counts 12 *
        // 100 = 1200 triangles.
        stats_.triangles += static_cast<int64_t>(g->indexCount / 3) * static_cast<int64_t>(count);
    };
    // Joins neighbours with the same mesh and winding into one draw. For A, A, B it calls run with
    // base and 2, then with base + 2 and 1.
    auto runs = [&](const std::vector<Item>& items, size_t base) {
        for (size_t i = 0; i < items.size();) {
            size_t j = i + 1;
            while (j < items.size() && items[j].mesh->get() == items[i].mesh->get() &&
                   items[j].mirrored == items[i].mirrored)
                ++j;
            run(items[i], base + i, j - i);
            i = j;
        }
    };

    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    runs(opaque, 0);
    if (!blended.empty()) {
        gl::Enable(GL_BLEND);
        // The alpha has its own factors so that an opaque picture stays opaque: 0.5 blended over 1
        // gives 0.5 + 1 * 0.5 = 1.
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces test depth but do not write it, or they would hide the trails,
        // particles and canvases drawn behind them later. It must be on again afterwards, as
        // clearing the depth obeys it too.
        gl::DepthMask(GL_FALSE);
        runs(blended, opaque.size());
        gl::DepthMask(GL_TRUE);
        gl::Disable(GL_BLEND);
    }
    gl::BindVertexArray(0);
    // Back to the GL defaults, because the flat strips and quads drawn next may wind either way
    // and must not be culled.
    gl::FrontFace(GL_CCW);
    gl::Disable(GL_CULL_FACE);
}

// Blended world-space strips and dots: depth-tested against the opaque scene, never writing depth.
void GlRenderer::FlushBlendedInWorld(int mode, const glm::mat4& vp) {
    if (batch_.empty()) return;
    gl::UseProgram(colorProgram_.id);
    gl::UniformMatrix4fv(colorProgram_.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    // This also empties batch_, so the trails' triangles are not drawn a second time along with
    // the particles.
    FlushColor(mode, 0);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
}

// Draws what has been collected and empties the batch. The caller must have the colour program in
// use with its matrix and blending set. The mode goes to the shader: 0 for the gradient and
// trails, 1 for particles, 2 for the interface.
void GlRenderer::FlushColor(int mode, unsigned int texture) {
    // An empty batch is harmless, so callers can flush whenever a texture or clip changes without
    // looking first.
    if (batch_.empty()) return;
    gl::BindVertexArray(colorVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, colorVbo_);
    // orphan the buffer each batch: the driver need not wait for the previous draw
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(ColorVertex)), batch_.data(),
                   GL_STREAM_DRAW);
    gl::Uniform1i(colorProgram_.mode, mode);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture ? texture : whiteTexture_);
    // labels and pictures are smooth already: under the edge filter they lower the picture's
    // alpha where they cover it, which the filter leaves alone (anything opaque over them raises it
    // back to 1)
    const bool mark = texture != 0 && edgeFilter();
    // The colour blends as before, but the alpha becomes the old one times (1 - source alpha): a
    // solid glyph pixel takes 1 to 0, one of alpha 0.25 takes it to 0.75.
    if (mark) gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    // Put back at once, since the caller set this blending once for all its batches.
    if (mark) gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::BindVertexArray(0);
    batch_.clear();
}

// Makes each trail a ribbon turned towards the eye that narrows and fades with age. All the trails
// of a camera go into one batch and one draw.
void GlRenderer::DrawTrails(const engine::Camera& camera, const glm::mat4& vp) {
    double now = engine::Time::timeAsDouble();
    glm::vec3 eye = camera.transform().position();
    glm::vec3 forward = camera.transform().forward();
    for (const engine::TrailRenderer* t : list_.trails) {
        if (!InLayers(camera.cullingMask, t->gameObject().layer())) continue;
        // the recorded points and, while emitting, the head (TrailRenderer::DrawPoints, without a
        // new list each frame)
        std::vector<engine::TrailRenderer::Point>& pts = trailPoints_;
        // assign reuses the memory kept from earlier trails.
        pts.assign(t->points().begin(), t->points().end());
        if (t->emitting) {
            glm::vec3 head = t->transform().position();
            // A head that still sits on the last recorded point is left out, as it would add a
            // segment of no length.
            if (pts.empty() || glm::length(head - pts.back().position) > 1e-6f) pts.push_back({head, now});
        }
        if (pts.size() < 2 || t->width <= 0.f) continue;
        // A lower bound, so a trail time of zero cannot divide by zero below.
        float life = std::max(t->time, 1e-4f);
        std::vector<std::pair<glm::vec3, glm::vec3>>& edges = trailEdges_;
        std::vector<float>& fade = trailFade_;
        edges.clear();
        fade.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            // The direction comes from the neighbours on both sides, and at the ends from the one
            // there is. With three points it is p1 - p0, p2 - p0 and p2 - p1, which smooths the
            // bends.
            glm::vec3 along = pts[std::min(i + 1, pts.size() - 1)].position - pts[i > 0 ? i - 1 : 0].position;
            // An orthographic camera looks the same way at every point, so its reversed forward
            // serves for all of them.
            glm::vec3 toEye = camera.orthographic ? -forward : eye - pts[i].position;
            glm::vec3 side = glm::cross(along, toEye);
            float len = glm::length(side);
            // The cross product vanishes when the trail runs straight at the eye or the
            // neighbouring points coincide. A zero side then pinches the ribbon there instead of
            // spreading NaN through the vertices.
            side = len > 1e-8f ? side / len : glm::vec3(0.f);
            // With a life of 2 seconds, a point 0.5 seconds old has f = 0.75, and a width of 0.4
            // leaves half = 0.15. The times are subtracted as doubles, so precision doesn't suffer
            // as the clock grows.
            float f = std::clamp(1.f - static_cast<float>(now - pts[i].time) / life, 0.f, 1.f);
            float half = 0.5f * t->width * f;
            edges.push_back({pts[i].position - side * half, pts[i].position + side * half});
            fade.push_back(f);
        }
        // Neighbouring segments share the edge computed for their common point, so no gaps open
        // between them.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            glm::vec4 c0 = t->color, c1 = t->color;
            c0.w *= fade[i];
            c1.w *= fade[i + 1];
            ColorVertex a{edges[i].first, {0, 0}, c0}, b{edges[i].second, {0, 1}, c0};
            ColorVertex c{edges[i + 1].first, {1, 0}, c1}, d{edges[i + 1].second, {1, 1}, c1};
            batch_.insert(batch_.end(), {a, b, d, a, d, c});
            ++stats_.trailSegments;
        }
    }
    FlushBlendedInWorld(0, vp);
}

// Each particle becomes a square facing the camera, built on the camera's right and up axes, which
// are the first two columns of its camera-to-world matrix.
void GlRenderer::DrawParticles(const engine::Camera& camera, const glm::mat4& vp) {
    glm::mat4 toWorld = camera.cameraToWorldMatrix();
    glm::vec3 right = glm::vec3(toWorld[0]), up = glm::vec3(toWorld[1]);
    for (const engine::ParticleSystem* ps : list_.particles) {
        if (!InLayers(camera.cullingMask, ps->gameObject().layer())) continue;
        for (const auto& particle : ps->Particles()) {
            if (particle.color.w <= 0.f || particle.size <= 0.f) continue;
            // Half the size each way: a particle of size 2 reaches 1 unit to either side of its
            // position.
            glm::vec3 r = right * (0.5f * particle.size), u = up * (0.5f * particle.size);
            glm::vec3 p = particle.position;
            ColorVertex a{p - r - u, {0, 0}, particle.color}, b{p + r - u, {1, 0}, particle.color};
            ColorVertex c{p + r + u, {1, 1}, particle.color}, d{p - r + u, {0, 1}, particle.color};
            batch_.insert(batch_.end(), {a, b, c, a, c, d});
            ++stats_.particles;
        }
    }
    // The coordinates run from 0 to 1 over each square, and mode 1 tells the shader that these are
    // particles, not strips.
    FlushBlendedInWorld(1, vp);
}

// ---------------------------------------------------------------- interface

void GlRenderer::DrawInterface(const std::vector<const engine::UIDrawItem*>& items, const glm::mat4& vp,
                               bool screenSpace, glm::ivec2 logical) {
    // Items are painted in list order, the later over the earlier, and batched for as long as
    // texture and clip stay the same. Depth is never written, so items of one world canvas cannot
    // hide each other through the depth buffer.
    if (items.empty()) return;
    gl::UseProgram(colorProgram_.id);
    gl::UniformMatrix4fv(colorProgram_.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
    gl::Uniform1i(colorProgram_.texture, 0);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (screenSpace)
        gl::Disable(GL_DEPTH_TEST);
    else
        gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    // 0 stands for the plain white texture. The batch itself is empty here, as each earlier user
    // flushed its own triangles.
    batchTexture_ = 0;
    for (const engine::UIDrawItem* item : items) {
        engine::Graphic* g = item->graphic.get();
        if (!g || item->color.w <= 0.f) continue;
        std::array<glm::vec3, 4> corners;
        if (screenSpace) {
            for (int i = 0; i < 4; ++i)
                corners[i] = glm::vec3(item->corners[i], 0.f);
        } else {
            auto* rt = g->GetComponent<engine::RectTransform>();
            if (!rt) continue;
            corners = rt->WorldCorners();
        }
        // Before the item's triangles are added, because a change of clip first draws the ones
        // collected under the old clip. World-space items are not clipped.
        if (screenSpace) ClipInterface(item);
        auto* rounded = dynamic_cast<engine::Image*>(g);
        // Rounded corners win over the sprite and the special materials, which AddRoundedImage
        // does not look at. A Filled image takes the AddImage path whatever its radius.
        if (dynamic_cast<engine::Text*>(g))
            AddText(*item, corners, screenSpace);
        else if (rounded && rounded->cornerRadius() > 0.f && rounded->type() != engine::Image::Type::Filled)
            AddRoundedImage(*item, corners);
        else
            AddImage(*item, corners);
        ++stats_.uiItems;
    }
    FlushColor(2, batchTexture_);
    // The scissor must not stay on: the picture's blit and the next clear would be cut to the last
    // clip.
    if (screenSpace) ClipInterface(nullptr);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_DEPTH_TEST);
}

// Chooses one look in a fixed order: a ring material, then a sprite, then the coin material, and
// otherwise plain triangles in one colour.
void GlRenderer::AddImage(const engine::UIDrawItem& item, const std::array<glm::vec3, 4>& corners) {
    // Triangles waiting with a texture are drawn first, since what is added here needs the white
    // one and must lie over them.
    if (batchTexture_ != 0) {
        FlushColor(2, batchTexture_);
        batchTexture_ = 0;
    }
    glm::vec4 color = item.color;
    auto* image = dynamic_cast<engine::Image*>(item.graphic.get());
    if (image) {
        const engine::Material& m = image->materialForRendering();
        // the interface shader tints by the material's colour, as the game's materials expect
        if (m.HasProperty("_Color")) color *= m.GetColor("_Color");
        // Matches any material name that begins with this text. Without an _R value the radius is
        // 0, and AddRing then adds nothing.
        if (m.name().rfind("UI/Ring", 0) == 0) {
            AddRing(corners, color, m.HasProperty("_R") ? m.GetFloat("_R") : 0.f);
            return;
        }
        // A sprite that has no texture falls through to the looks below instead of leaving a hole.
        if (!image->sprite().empty())
            if (unsigned int texture = SpriteTexture(image->sprite())) {
                AddSprite(item, corners, texture, color);
                return;
            }
        if (m.name() == "UI/Coin") {
            AddCoin(corners, color);
            return;
        }
    }
    // Tested again because the material's tint may have taken the alpha to 0 since DrawInterface
    // looked.
    if (color.w <= 0.f) return;
    // corners: bottom-left, top-left, top-right, bottom-right; a point of the rectangle from
    // its fractions u (left to right) and v (bottom to top)
    glm::vec3 origin = corners[0], ex = corners[3] - corners[0], ey = corners[1] - corners[0];
    imageTriangles_.clear();
    engine::AppendImageTriangles(image, imageTriangles_);
    // The point (0.5, 1) becomes the middle of the top edge. Working along the two edge vectors
    // keeps this right for rotated and world-space rectangles too.
    for (glm::vec2 uv : imageTriangles_)
        batch_.push_back({origin + ex * uv.x + ey * uv.y, {0, 0}, color});
}

// A name that gives no picture is stored as 0 as well, so it is not tried again each frame. The
// textures stay until the renderer is destroyed.
unsigned int GlRenderer::SpriteTexture(const std::string& name) {
    auto it = spriteTextures_.find(name);
    if (it != spriteTextures_.end()) return it->second;
    unsigned int texture = 0;
    if (std::optional<SpritePixels> pixels = DrawSprite(name)) {
        gl::GenTextures(1, &texture);
        gl::BindTexture(GL_TEXTURE_2D, texture);
        // Rows of four-byte pixels are multiples of 4 long, so this setting means no padding; it
        // is set in case other code changed it.
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels->width, pixels->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       pixels->rgba.data());
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    spriteTextures_.emplace(name, texture);
    return texture;
}

void GlRenderer::AddSprite(const engine::UIDrawItem&, const std::array<glm::vec3, 4>& corners,
                           unsigned int texture, glm::vec4 color) {
    if (color.w <= 0.f) return;
    // A batch can have only one texture, so a different one sends the waiting triangles off first.
    if (batchTexture_ != texture) {
        FlushColor(2, batchTexture_);
        batchTexture_ = texture;
    }
    // corners: bottom-left, top-left, top-right, bottom-right; the picture's rows run top first
    ColorVertex a{corners[0], {0, 1}, color}, b{corners[1], {0, 0}, color};
    ColorVertex c{corners[2], {1, 0}, color}, d{corners[3], {1, 1}, color};
    batch_.insert(batch_.end(), {a, d, c, a, c, b});
}

void GlRenderer::AddRing(const std::array<glm::vec3, 4>& corners, glm::vec4 color, float radius) {
    // the ring grows from the centre to the rectangle's edge and fades as it goes, a ripple's look
    radius = std::clamp(radius, 0.f, 1.f);
    // At a radius of 0.5 the colour keeps 0.75 of its alpha; at 1 nothing is left and the test
    // below ends the ring.
    color.w *= 1.f - radius * radius;
    if (radius <= 0.f || color.w <= 0.f) return;
    glm::vec3 centre = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
    // Half edges, so a radius of 1 just touches the sides; a rectangle that is not square gives an
    // ellipse.
    glm::vec3 ex = 0.5f * (corners[3] - corners[0]), ey = 0.5f * (corners[1] - corners[0]);
    // The band is 0.14 wide: a radius of 0.5 leaves a hole of 0.36, while below 0.14 there is no
    // hole yet and a full disc is drawn.
    const float outer = radius, inner = std::max(0.f, radius - 0.14f);
    constexpr int kSegments = 48;
    auto at = [&](float r, float a) { return centre + ex * (r * std::cos(a)) + ey * (r * std::sin(a)); };
    for (int i = 0; i < kSegments; ++i) {
        // The end of one segment is worked out just as the start of the next, so the 48 pieces of
        // 7.5 degrees meet without cracks.
        float a0 = 2 * kPi * i / kSegments, a1 = 2 * kPi * (i + 1) / kSegments;
        ColorVertex o0{at(outer, a0), {0, 0}, color}, o1{at(outer, a1), {0, 0}, color};
        ColorVertex i0{at(inner, a0), {0, 0}, color}, i1{at(inner, a1), {0, 0}, color};
        batch_.insert(batch_.end(), {o0, o1, i1, o0, i1, i0});
    }
}

// Sets the scissor for the items that follow; a null or unclipped item turns it off. Neighbours
// with the same clip return early and go on sharing a batch.
void GlRenderer::ClipInterface(const engine::UIDrawItem* item) {
    const bool on = item && item->clipped;
    if (on == clipOn_ && (!on || item->clip == clip_)) return;
    // Must come before any scissor change, as the waiting triangles belong to the old clip.
    FlushColor(2, batchTexture_);
    clipOn_ = on;
    if (!on) {
        gl::Disable(GL_SCISSOR_TEST);
        return;
    }
    clip_ = item->clip;
    // logical screen pixels to the picture's pixels
    const float kx = static_cast<float>(targetSize_.x) / static_cast<float>(std::max(logical_.x, 1));
    const float ky = static_cast<float>(targetSize_.y) / static_cast<float>(std::max(logical_.y, 1));
    // Rounded outwards so that a partly covered pixel is kept. At two pixels per logical unit, a
    // clip from 10.25 to 50.25 runs from 20.5 to 100.5 and becomes 20 to 101, a width of 81.
    const int x0 = static_cast<int>(std::floor(clip_.min.x * kx)), y0 = static_cast<int>(std::floor(clip_.min.y * ky));
    const int x1 = static_cast<int>(std::ceil(clip_.max.x * kx)), y1 = static_cast<int>(std::ceil(clip_.max.y * ky));
    gl::Enable(GL_SCISSOR_TEST);
    // GL rejects a negative width or height, so a clip turned inside out becomes empty and hides
    // its items.
    gl::Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GlRenderer::AddRoundedImage(const engine::UIDrawItem& item, const std::array<glm::vec3, 4>& corners) {
    if (batchTexture_ != 0) {
        FlushColor(2, batchTexture_);
        batchTexture_ = 0;
    }
    auto* image = dynamic_cast<engine::Image*>(item.graphic.get());
    auto* rt = image ? image->GetComponent<engine::RectTransform>() : nullptr;
    if (!image || !rt) return;
    glm::vec4 color = item.color;
    const engine::Material& m = image->materialForRendering();
    if (m.HasProperty("_Color")) color *= m.GetColor("_Color");
    if (color.w <= 0.f) return;
    glm::vec3 origin = corners[0], ex = corners[3] - corners[0], ey = corners[1] - corners[0];
    // The shape is made for the rectangle's local size and returned as fractions of it, so a
    // scaled or turned panel reuses the same triangles.
    for (const glm::vec2& uv : RoundedTriangles(rt->rect().size(), image->cornerRadius()))
        batch_.push_back({origin + ex * uv.x + ey * uv.y, {0, 0}, color});
}

// Finds the triangles by exact size and radius, building them on a miss. The reference holds only
// until the next call, which may move or erase the stored shapes.
const std::vector<glm::vec2>& GlRenderer::RoundedTriangles(glm::vec2 size, float radius) {
    for (const RoundedShape& s : roundedShapes_)
        if (s.size == size && s.radius == radius) return s.triangles;
    // a panel that grows frame by frame makes a shape per frame; the oldest go first
    constexpr size_t kKept = 64;
    if (roundedShapes_.size() >= kKept) roundedShapes_.erase(roundedShapes_.begin());
    // corners drawn as ten pieces each: smooth at the sizes the panels use
    roundedShapes_.push_back({size, radius, engine::RoundedRectTriangles(size, radius, 10)});
    return roundedShapes_.back().triangles;
}

// Takes the whole label as one texture from text_, places it in the rectangle by its alignment and
// adds it as a single quad, with a second one beneath it for the shadow.
void GlRenderer::AddText(const engine::UIDrawItem& item, const std::array<glm::vec3, 4>& corners, bool screenSpace) {
    if (!textReady_) return;
    auto* label = dynamic_cast<engine::Text*>(item.graphic.get());
    auto* rt = label ? label->GetComponent<engine::RectTransform>() : nullptr;
    if (!label || !rt || label->text().empty()) return;
    engine::Rect local = rt->rect();
    // An empty rectangle would divide by zero in the scales below.
    if (local.width() <= 0.f || local.height() <= 0.f) return;
    glm::vec3 ex = corners[3] - corners[0], ey = corners[1] - corners[0];
    float sx = glm::length(ex) / local.width(),
          sy = glm::length(ey) / local.height(); // output units per local unit
    // A label scaled to nothing has no edge direction, and dividing by its length would give NaN.
    if (sx <= 0.f || sy <= 0.f) return;
    glm::vec3 ux = ex / glm::length(ex), uy = ey / glm::length(ey);

    // raster pixels per local unit: for the screen, the canvas's scale times the picture's
    // resolution (a punch or a fade scale stretches the texture instead of re-rasterising it);
    // in the world, a fixed density
    float raster = 2.f;
    if (screenSpace) {
        engine::Canvas* canvas = item.canvas.get();
        float canvasScale = canvas ? canvas->rootCanvas().scaleFactor() : 1.f;
        // With a canvas scale of 0.5 and a picture 1920 high for 960 logical units this gives 1,
        // so a font of 32 is rasterised at 32 pixels.
        raster = std::max(canvasScale, 1e-3f) * static_cast<float>(targetSize_.y) / static_cast<float>(logical_.y);
    }
    using A = engine::Text::Anchor;
    A anchor = label->alignment();
    // The anchors count through a 3 by 3 grid row by row: 5 gives column 2 and row 1, right and
    // middle.
    int column = static_cast<int>(anchor) % 3; // left, centre, right
    int row = static_cast<int>(anchor) / 3;    // upper, middle, lower
    auto align = column == 0   ? TextCache::LineAlign::Left
                 : column == 1 ? TextCache::LineAlign::Center
                               : TextCache::LineAlign::Right;
    int pixelSize = static_cast<int>(std::lround(label->fontSize() * raster));
    // The cache breaks lines in raster pixels, so the local width is scaled the same way as the
    // font.
    int wrap = static_cast<int>(std::floor(local.width() * raster));
    const TextCache::Texture* tex = text_.Get(label->text(), pixelSize, wrap, align, label->bold());
    if (!tex) return;
    if (batchTexture_ != tex->id) {
        FlushColor(2, batchTexture_);
        batchTexture_ = tex->id;
    }
    float w = tex->width / raster, h = tex->height / raster; // local units
    // In a rectangle 200 wide, a text 120 wide starts at 0, 40 or 80 for left, centre or right.
    float x0 = column == 0 ? 0.f : column == 1 ? (local.width() - w) * 0.5f : local.width() - w;
    // y grows upwards, so the upper row is the one pushed up by the spare height.
    float y0 = row == 0 ? local.height() - h : row == 1 ? (local.height() - h) * 0.5f : 0.f;
    glm::vec3 base = corners[0] + ux * (x0 * sx) + uy * (y0 * sy);
    if (screenSpace && std::abs(ux.y) < 1e-4f && std::abs(uy.x) < 1e-4f) {
        // unrotated: land on whole picture pixels so the glyphs stay sharp
        float k = static_cast<float>(targetSize_.y) / static_cast<float>(logical_.y);
        // With two pixels per unit, 10.3 becomes 20.6, rounds to 21 and goes back to 10.5, exactly
        // on a pixel.
        base.x = std::round(base.x * k) / k;
        base.y = std::round(base.y * k) / k;
    }
    glm::vec3 dx = ux * (w * sx), dy = uy * (h * sy);
    glm::vec4 c = item.color;
    // Light bold labels (titles, numbers, button words) stand on a soft drop shadow, so they read
    // on bright faces and busy pictures alike; dark text on the cards needs none.
    const float lightness = 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
    if (label->bold() && lightness > 0.6f) {
        // Seven hundredths of the font size, but at least one local unit: 2.8 for a size of 40,
        // and 1 for a size of 10, where the share would be 0.7.
        const float drop = std::max(1.f, static_cast<float>(label->fontSize()) * 0.07f) * sy;
        const glm::vec3 o = -uy * drop;
        // Tied to the text's own alpha, so the shadow fades out together with the label.
        const glm::vec4 shade{0.02f, 0.03f, 0.10f, 0.45f * c.w};
        ColorVertex sa{base + o, {0, 1}, shade}, sb{base + o + dx, {1, 1}, shade},
            sd{base + o + dx + dy, {1, 0}, shade}, se{base + o + dy, {0, 0}, shade};
        // Added before the glyphs in the same batch, as triangles are drawn in order and the
        // shadow has to lie beneath.
        batch_.insert(batch_.end(), {sa, sb, sd, sa, sd, se});
    }
    // texture rows run top first
    ColorVertex a{base, {0, 1}, c}, b{base + dx, {1, 1}, c}, d{base + dx + dy, {1, 0}, c}, e{base + dy, {0, 0}, c};
    batch_.insert(batch_.end(), {a, b, d, a, d, e});
}

// ---------------------------------------------------------------- out

void GlRenderer::Present(glm::ivec4 viewport, glm::ivec2 drawable) {
    // Before the first Render there is no picture to show. The viewport holds x, y, width and
    // height in window pixels, counted from the bottom left.
    if (!ready_ || targetSize_.x == 0) return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, drawable.x, drawable.y);
    // Beyond the portrait picture (a taller or wider window) the background goes on: the bars above
    // and below take the colours of the picture's top and bottom, the side bars the middle of both.
    const glm::vec4 side = (barTop_ + barBottom_) * 0.5f;
    // The whole window gets the side colour first; the bars below and above then go over it, and
    // the picture last.
    gl::ClearColor(side.x, side.y, side.z, 1.f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    // A clear ignores the viewport but obeys the scissor, which is what keeps each bar to its own
    // strip.
    gl::Enable(GL_SCISSOR_TEST);
    if (viewport.y > 0) {
        gl::Scissor(0, 0, drawable.x, viewport.y);
        gl::ClearColor(barBottom_.x, barBottom_.y, barBottom_.z, 1.f);
        gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    // In a window 2000 high with the picture at y = 100 and 1800 high, the top bar starts at 1900
    // and is 2000 - 100 - 1800 = 100 high.
    if (viewport.y + viewport.w < drawable.y) {
        gl::Scissor(0, viewport.y + viewport.w, drawable.x, drawable.y - viewport.y - viewport.w);
        gl::ClearColor(barTop_.x, barTop_.y, barTop_.z, 1.f);
        gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    // Off before the blit, which would otherwise be cut to the last bar.
    gl::Disable(GL_SCISSOR_TEST);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, resolved_.fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At equal sizes the pixels are copied exactly; only a scaled picture is smoothed.
    bool same = viewport.z == targetSize_.x && viewport.w == targetSize_.y;
    gl::BlitFramebuffer(0, 0, targetSize_.x, targetSize_.y, viewport.x, viewport.y, viewport.x + viewport.z,
                        viewport.y + viewport.w, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Copies the finished picture to memory as RGBA, top row first. It returns false and leaves out
// untouched if nothing has been rendered yet.
bool GlRenderer::ReadPicture(Picture& out) {
    if (!ready_ || targetSize_.x == 0) return false;
    int w = targetSize_.x, h = targetSize_.y;
    // The cast comes first so that the whole product is computed as size_t and not as int.
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, resolved_.fbo);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    out.width = w;
    out.height = h;
    out.rgba.resize(raw.size());
    size_t row = static_cast<size_t>(w) * 4;
    // GL hands over the bottom row first, so the rows are turned round: in a picture 3 high,
    // output row 0 comes from raw row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * row,
                    raw.data() + static_cast<size_t>(h - 1 - y) * row, row);
    // The alpha read back may still carry the marks left for the edge filter, which mean nothing
    // to whoever uses the picture.
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255; // the picture is opaque
    return true;
}

} // namespace devices
