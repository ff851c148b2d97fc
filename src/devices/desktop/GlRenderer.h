#pragma once
// Draws the loaded scenes with OpenGL into an offscreen picture of the logical screen's shape:
// every enabled camera by depth (meshes lit by one directional light plus ambient, blended meshes
// farthest first, trails as camera-facing strips, particles as camera-facing dots), then the
// screen-space interface. The picture is then shown letter-boxed in the window, or read back for a
// screenshot. Needs a current GL context with the entry points loaded.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "devices/desktop/Png.h"
#include "devices/desktop/Shaders.h"
#include "devices/desktop/TextCache.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "engine/world/Render.h"

namespace engine {
class Camera;
} // namespace engine

namespace devices {

struct LightSettings {
    glm::vec3 towardsLight{-0.3f, 1.f, -0.5f}; // from the board up to the light (normalised when used)
    glm::vec3 color{0.6f, 0.6f, 0.6f};
    glm::vec3 ambient{0.45f, 0.45f, 0.47f};
};

class GlRenderer {
public:
    struct Stats {
        int cameras = 0;
        int meshDraws = 0; // mesh renderers drawn
        int drawCalls = 0; // instanced draws they took
        int64_t triangles = 0;
        int trailSegments = 0;
        int particles = 0;
        int uiItems = 0;
    };

    GlRenderer() = default;
    GlRenderer(const GlRenderer&) = delete;
    ~GlRenderer();

    /// Builds the programs and buffers; `samples` is the multisampling of the picture (0 for none).
    /// With no multisampling, `edgeFilter` smooths the finished picture's edges in one more pass
    /// over it (the screen-space filter of kEdgeFilterFragment) instead.
    bool Init(GlslDialect dialect, int samples, const std::string& fontPath, std::string* error, bool edgeFilter = false);
    /// Compiles and links every program in a dialect without keeping it (checks portability).
    static bool CheckPrograms(GlslDialect dialect, std::string* log);

    /// Draws a frame into the picture: `size` pixels for a logical screen of `logical` pixels.
    void Render(glm::ivec2 size, glm::ivec2 logical);
    /// Copies the picture into the window's framebuffer at a viewport (black bars around it).
    void Present(glm::ivec4 viewport, glm::ivec2 drawable);
    /// The last picture, rows top first.
    bool ReadPicture(Picture& out);
    /// The framebuffer of the finished picture (what ReadPicture reads and Present shows), for
    /// drawing over it.
    unsigned int pictureFramebuffer() const { return resolved_.fbo; }
    /// Samples per pixel in use (the asked-for count, at most what the driver offers).
    int samples() const { return samples_; }
    /// Whether the edge filter smooths the picture (asked for, and no multisampling).
    bool edgeFilter() const { return edgeFilter_ && samples_ == 0; }

    LightSettings light;
    const Stats& stats() const { return stats_; }
    size_t cachedMeshes() const { return meshes_.size(); }

private:
    struct Program {
        unsigned int id = 0;
        int viewProjection = -1, lightDirection = -1, lightColor = -1, ambient = -1, cameraPosition = -1,
            mode = -1, texture = -1;
    };
    struct GpuMesh {
        unsigned int vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        uint64_t version = 0;
        /// Closed, and every triangle wound with its outward side along its normals: its back
        /// faces can never be seen, so they are culled.
        bool closed = false;
        std::weak_ptr<const engine::Mesh> owner;
    };
    struct ColorVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    struct Instance {
        glm::mat4 model;
        glm::mat3 normal;
        glm::vec4 color;
        float lit;
    };
    struct Target {
        unsigned int fbo = 0, color = 0, depth = 0;
        unsigned int stencil = 0; // the edge filter's mask of the finished picture
        unsigned int texture = 0; // the colour as a texture instead of a renderbuffer (edge filter)
    };
    struct MeshItem {
        const engine::MeshDraw* draw;
        const std::shared_ptr<const engine::Mesh>* mesh;
        float depth;
        bool mirrored;  // a mirroring scale turns the winding round
        uint32_t order; // place in the frame's collection
    };
    /// A rounded image's triangles for one size and corner radius (fractions of its rectangle).
    struct RoundedShape {
        glm::vec2 size;
        float radius;
        std::vector<glm::vec2> triangles;
    };

    static bool BuildProgram(GlslDialect dialect, const char* vertex, const char* fragment, Program& out,
                             std::string* log);
    void EnsureTargets(glm::ivec2 size);
    void FreeTargets();
    const std::shared_ptr<const engine::Mesh>& Resolve(const engine::MeshRef& ref);
    GpuMesh* Upload(const std::shared_ptr<const engine::Mesh>& mesh);
    void DrawCamera(const engine::Camera& camera, bool first);
    void DrawMeshes(const engine::Camera& camera, const glm::mat4& viewProjection);
    void DrawTrails(const engine::Camera& camera, const glm::mat4& viewProjection);
    void DrawParticles(const engine::Camera& camera, const glm::mat4& viewProjection);
    void DrawInterface(const std::vector<const engine::UIDrawItem*>& items, const glm::mat4& viewProjection,
                       bool screenSpace, glm::ivec2 logical);
    void AddImage(const engine::UIDrawItem& item, const std::array<glm::vec3, 4>& corners);
    /// A simple image with rounded corners (Image::cornerRadius).
    void AddRoundedImage(const engine::UIDrawItem& item, const std::array<glm::vec3, 4>& corners);
    /// The triangles of a rounded rectangle, made once per size and radius.
    const std::vector<glm::vec2>& RoundedTriangles(glm::vec2 size, float radius);
    /// Clips the screen interface to a RectMask2D's rectangle (none: the whole picture).
    void ClipInterface(const engine::UIDrawItem* item);
    void AddText(const engine::UIDrawItem& item, const std::array<glm::vec3, 4>& corners, bool screenSpace);
    /// The ring material ("UI/Ring"): a ring of radius "_R" (0..1 of the half side) in the colour.
    void AddRing(const std::array<glm::vec3, 4>& corners, glm::vec4 color, float radius);
    /// An image naming one of the game's pictures (SpritePictures.h): the picture, tinted.
    void AddSprite(const engine::UIDrawItem& item, const std::array<glm::vec3, 4>& corners, unsigned int texture,
                   glm::vec4 color);
    /// The texture of a named picture, made when first asked for; 0 for a name without a picture.
    unsigned int SpriteTexture(const std::string& name);
    /// The coin material ("UI/Coin"): a gold coin filling the rectangle, tinted by the colour.
    void AddCoin(const std::array<glm::vec3, 4>& corners, glm::vec4 tint);
    void FlushColor(int mode, unsigned int texture);
    void FlushBlendedInWorld(int mode, const glm::mat4& viewProjection);
    void EvictMeshes();

    GlslDialect dialect_ = GlslDialect::Desktop330;
    bool ready_ = false;
    int samples_ = 0;
    bool edgeFilter_ = false;
    Program meshProgram_, colorProgram_, filterProgram_, maskProgram_;
    int filterTexel_ = -1, maskTexel_ = -1;
    unsigned int filterVao_ = 0;
    unsigned int colorVao_ = 0, colorVbo_ = 0, whiteTexture_ = 0, instanceVbo_ = 0;
    std::vector<Instance> instances_;
    Target scene_, resolved_;
    glm::ivec2 targetSize_{0};
    glm::ivec2 logical_{540, 960};
    TextCache text_;
    bool textReady_ = false;

    engine::RenderList list_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;                                          // by mesh uid
    std::map<std::tuple<int, float, float>, std::shared_ptr<const engine::Mesh>> builtins_; // by kind, radii
    std::vector<ColorVertex> batch_;
    std::vector<glm::vec2> imageTriangles_; // an image's shape in fractions of its rectangle
    std::vector<RoundedShape> roundedShapes_;
    // Per-frame lists, kept with their capacity so a frame in steady play allocates nothing here.
    std::vector<engine::UIDrawItem> ui_;
    std::vector<const engine::UIDrawItem*> screenUi_, worldUi_, seenUi_;
    std::vector<engine::Camera*> cameras_;
    std::vector<MeshItem> opaque_, blended_;
    std::vector<engine::TrailRenderer::Point> trailPoints_;
    std::vector<std::pair<glm::vec3, glm::vec3>> trailEdges_; // left, right of each point
    std::vector<float> trailFade_;
    unsigned int batchTexture_ = 0;
    std::unordered_map<std::string, unsigned int> spriteTextures_; // 0: the name has no picture
    bool clipOn_ = false;     // the screen interface is clipped to clip_ (logical pixels)
    engine::Rect clip_;
    uint64_t frame_ = 0;
    bool warnedNoCamera_ = false;
    Stats stats_;
    // the colours beyond the picture's top and bottom edges (the first camera's background)
    glm::vec4 barTop_{0.f, 0.f, 0.f, 1.f};
    glm::vec4 barBottom_{0.f, 0.f, 0.f, 1.f};
};

} // namespace devices
