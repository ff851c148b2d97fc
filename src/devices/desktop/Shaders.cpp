/*
 * Completes the renderer's GLSL programs and holds their bodies. ShaderSource puts a dialect
 * header in front of a body, and the bodies themselves carry no version line. Vertex and fragment
 * bodies are joined by the names and types of their out and in variables, so a change to one side
 * needs the same change on the other. The locations written in the vertex bodies are the numbers
 * the vertex setup has to use. Both edge filter passes paste in the same OnEdge text, so they
 * judge a pixel by one rule.
 */
#include "devices/desktop/Shaders.h"

namespace devices {

// The body is appended unchanged, so it must not bring a #version of its own: GLSL accepts that
// directive only ahead of all other code.
std::string ShaderSource(GlslDialect dialect, ShaderStage stage, std::string_view body) {
    std::string out;
    if (dialect == GlslDialect::Desktop330) {
        out = "#version 330 core\n";
    } else {
        out = "#version 300 es\n";
        // ES fragment shaders have no default float precision; high everywhere keeps depth-heavy
        // maths alike on both
        out += "precision highp float;\nprecision highp int;\n";
        // GLSL ES gives sampler2D a default of lowp, and this raises it to mediump. Only fragment
        // bodies sample textures here, so the vertex stage goes without the line.
        if (stage == ShaderStage::Fragment) out += "precision mediump sampler2D;\n";
    }
    out += body;
    return out;
}

namespace shaders {

// The model matrix arrives as four vec4 columns because one attribute location holds at most a
// vec4. Normals take their own matrix so that uneven scale keeps them at right angles to the
// surface: scaled by (2,1,1), the tangent (1,-1,0) becomes (2,-1,0) and the normal (1,1,0) becomes
// (0.5,1,0), whose dot product is still 0.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
// per instance: the model matrix by columns, the inverse transpose of its rotation and scale
// (for normals), the colour and whether it is lit
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in float iLit;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out float vLit;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vColor = iColor;
    vLit = iLit;
    gl_Position = uViewProjection * world;
}
)";

// Interpolation shortens normals, hence the normalize; on back faces the normal is flipped, so
// both sides of a thin mesh take light. uLightDirection is used as it comes and must have unit
// length. With h at 0.9 the five squarings give about 0.034, and a quarter of that is the
// highlight. A face turned from the light gets no highlight. vLit 0 leaves the plain colour, 1 the
// lit one, and alpha passes through untouched.
const char* const kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in float vLit;
uniform vec3 uLightDirection; // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, uLightDirection), 0.0);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    vec3 halfway = normalize(toEye + uLightDirection);
    // the 32nd power by squaring: the same highlight as pow(), five products instead of exp and log
    float h = max(dot(n, halfway), 0.0);
    h *= h;
    h *= h;
    h *= h;
    h *= h;
    h *= h;
    float specular = diffuse > 0.0 ? h * 0.25 : 0.0;
    vec3 lit = vColor.rgb * (uAmbient + uLightColor * diffuse) + uLightColor * specular;
    fragColor = vec4(mix(vColor.rgb, lit, vLit), vColor.a);
}
)";

// There is no model matrix: vertices arrive already placed, and only uViewProjection tells world
// space from screen space.
const char* const kColorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// For a dot, the texture coordinates must run 0..1 across the quad. At (0.925, 0.5) r is 0.85,
// halfway through the soft band, so alpha is halved; at the corners r is about 1.41 and alpha is
// 0. The discard keeps such invisible pixels from writing depth or stencil as well as colour. A
// uMode other than 1 or 2 draws flat.
const char* const kColorFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform int uMode; // 0 flat, 1 round dot with a soft edge, 2 textured (alpha from the texture)
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uMode == 1) {
        float r = length(vUv - vec2(0.5)) * 2.0;
        c.a *= 1.0 - smoothstep(0.7, 1.0, r);
    } else if (uMode == 2) {
        c *= texture(uTexture, vUv);
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

// Needs a draw of three vertices starting at 0. IDs 0, 1 and 2 give p = (0,0), (2,0) and (0,2);
// doubled and less one, these are the corners named below. The part inside the screen has vUv
// running 0..1, and a single triangle has no inner diagonal where pixels would be shaded twice.
const char* const kEdgeFilterVertex = R"(
out vec2 vUv;
void main() {
    // one triangle covering the picture: (-1,-1), (3,-1), (-1,3)
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// What both passes of the edge filter see of a pixel: it and its four diagonal neighbours, read
// unfiltered (one texel each), and whether it lies on an edge worth blending.
#define RINGBOARD_EDGE_FILTER_COMMON                                                                              \
    R"(
in vec2 vUv;
uniform sampler2D uTexture; // the picture, linearly filtered
uniform vec2 uTexel;        // one pixel in texture coordinates
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec4 m;
float nw, ne, sw, se, lo, hi;
bool OnEdge() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uTexture, 0) - 1;
    m = texelFetch(uTexture, at, 0);
    vec4 cnw = texelFetch(uTexture, clamp(at + ivec2(-1, 1), ivec2(0), last), 0);
    vec4 cne = texelFetch(uTexture, clamp(at + ivec2(1, 1), ivec2(0), last), 0);
    vec4 csw = texelFetch(uTexture, clamp(at + ivec2(-1, -1), ivec2(0), last), 0);
    vec4 cse = texelFetch(uTexture, clamp(at + ivec2(1, -1), ivec2(0), last), 0);
    nw = Luma(cnw.rgb);
    ne = Luma(cne.rgb);
    sw = Luma(csw.rgb);
    se = Luma(cse.rgb);
    float lm = Luma(m.rgb);
    lo = min(lm, min(min(nw, ne), min(sw, se)));
    hi = max(lm, max(max(nw, ne), max(sw, se)));
    // flat areas and faint gradients stay as they are; so do labels and pictures, which are smooth
    // already and mark the picture's alpha where they lie (alpha below 1)
    float marked = min(m.a, min(min(cnw.a, cne.a), min(csw.a, cse.a)));
    return !(hi - lo < max(0.0312, hi * 0.125) || marked < 0.99);
}
)"

// First pass: every pixel off an edge is copied as it is (and marked in the stencil by the
// renderer); edge pixels are left for the second pass.
const char* const kEdgeMaskFragment = RINGBOARD_EDGE_FILTER_COMMON R"(
void main() {
    if (OnEdge()) discard;
    fragColor = vec4(m.rgb, 1.0);
}
)";

// Second pass, on the unmarked (edge) pixels only: blend along the edge. Without a discard of its
// own, so that the stencil test can skip the rest of the picture before any shading.
const char* const kEdgeFilterFragment = RINGBOARD_EDGE_FILTER_COMMON R"(
void main() {
    if (!OnEdge()) {
        fragColor = vec4(m.rgb, 1.0);
        return;
    }
    // across the edge is the direction of the steepest luma change; blend along the edge
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uTexture, vUv - dir * (1.0 / 6.0)).rgb + texture(uTexture, vUv + dir * (1.0 / 6.0)).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(uTexture, vUv - dir * 0.5).rgb + texture(uTexture, vUv + dir * 0.5).rgb);
    float lb = Luma(b);
    fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

#undef RINGBOARD_EDGE_FILTER_COMMON

} // namespace shaders
} // namespace devices
