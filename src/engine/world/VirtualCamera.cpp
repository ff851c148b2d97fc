/*
 * Keeps a list of enabled virtual cameras per engine, picks the live one from it and works out
 * where a camera stands and looks. UpdateState calls ComputeRawState for body and aim, then lays
 * the CameraNoise offsets over that pose and stores the result for State(). Only the unshaken pose
 * is written back to the transform, so the shake never feeds into the next frame. The noise reads
 * PerlinNoise along a time that Advance moves, with a separate row of the noise field for each
 * channel.
 */
#include "engine/world/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

/// The enabled virtual cameras of the running engine, in the order they were enabled.
class VirtualCameraRegistry final : public EngineModule {
public:
    std::vector<Handle<VirtualCamera>> cameras;
    uint64_t nextOrder = 0;
};

// Gives null when no engine is current, so a camera disabled during shutdown does not reach for a
// missing engine. Callers treat null as an empty list.
VirtualCameraRegistry* FindRegistry() {
    return Engine::HasCurrent() ? Engine::Current().FindModule<VirtualCameraRegistry>() : nullptr;
}

// Ken Perlin's reference permutation (improved noise, 2002), repeated once so lookups need no wrap.
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps the index, so a sum as large as 255 + 255 + 1 = 511 stays inside the 256 entries.
int Perm(int i) { return kPermutation[i & 255]; }

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring noise cells join
// without a visible kink; Fade(0.5) is 0.125 * 4 = 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

// One of eight gradient directions (the axes and the diagonals), dotted with (x, y).
float Grad(int hash, float x, float y) {
    // Only the low three bits count: hash 10 gives 2, hence x - y.
    switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
    }
}

// Averages the live targets only; dead handles are skipped and do not pull the centre. With none
// left it returns zero and sets any to false, so the caller must check any before using the point.
glm::vec3 CentreOf(const std::vector<Handle<Transform>>& group, bool& any) {
    glm::vec3 sum(0.f);
    int n = 0;
    for (auto& h : group)
        if (Transform* t = h.get()) {
            sum += t->position();
            ++n;
        }
    any = n > 0;
    return n > 0 ? sum / static_cast<float>(n) : sum;
}

} // namespace

float PerlinNoise(float x, float y) {
    // Casting NaN or infinity to an integer is undefined, so such input gives 0 before the cast
    // below.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.f;
    float fx = std::floor(x), fy = std::floor(y);
    // Masking makes the pattern repeat every 256 units, below zero too: x = -0.5 floors to -1,
    // which becomes cell 255.
    int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    x -= fx;
    y -= fy;
    float u = Fade(x), v = Fade(y);
    // Hashes of the four cell corners: the first letter is the x side, the second the y side, b
    // being the far one.
    int aa = Perm(Perm(xi) + yi), ab = Perm(Perm(xi) + yi + 1);
    int ba = Perm(Perm(xi + 1) + yi), bb = Perm(Perm(xi + 1) + yi + 1);
    // Each gradient is dotted with the offset from its own corner, which is why the far corners
    // subtract 1.
    float lo = Mathf::LerpUnclamped(Grad(aa, x, y), Grad(ba, x - 1.f, y), u);
    float hi = Mathf::LerpUnclamped(Grad(ab, x, y - 1.f), Grad(bb, x - 1.f, y - 1.f), u);
    // the diagonal gradients reach about ±1; keep the promise of −1..1 exactly
    return std::clamp(Mathf::LerpUnclamped(lo, hi, v), -1.f, 1.f);
}

CameraState LerpCameraState(const CameraState& a, const CameraState& b, float t) {
    CameraState out;
    out.position = a.position + (b.position - a.position) * t;
    // Normalised because the blend can leave the quaternion slightly off unit length.
    out.rotation = glm::normalize(Mathf::SlerpUnclamped(a.rotation, b.rotation, t));
    out.fieldOfView = Mathf::LerpUnclamped(a.fieldOfView, b.fieldOfView, t);
    out.orthographicSize = Mathf::LerpUnclamped(a.orthographicSize, b.orthographicSize, t);
    return out;
}

// ---------------------------------------------------------------- virtual camera

void VirtualCamera::OnEnable() {
    auto& reg = Engine::Current().Module<VirtualCameraRegistry>();
    // Enabling a camera again gives it a new, higher number, so it wins ties against equals
    // enabled earlier.
    activationOrder_ = ++reg.nextOrder;
    reg.cameras.emplace_back(this);
}

void VirtualCamera::OnDisable() {
    if (VirtualCameraRegistry* reg = FindRegistry()) {
        ObjectId id = Id();
        // Also sweeps out handles whose camera is already gone.
        std::erase_if(reg->cameras, [id](const Handle<VirtualCamera>& h) { return h.Id() == id || !h; });
    }
}

// Handles are checked on each call, since a camera may have died or its object gone inactive while
// still listed. The pointers are plain ones and hold only as long as the cameras live.
std::vector<VirtualCamera*> VirtualCamera::AllCameras() {
    std::vector<VirtualCamera*> out;
    if (VirtualCameraRegistry* reg = FindRegistry())
        for (auto& h : reg->cameras)
            if (VirtualCamera* c = h.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

// With priorities 10, 10 and 11 enabled in that order the third wins; without it, the second does,
// by its higher activation order.
VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : AllCameras())
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationOrder_ > best->activationOrder_))
            best = c;
    return best;
}

// The body is settled before the aim because the look direction starts from the position the body
// chose. A missing follow or look-at target leaves that part of the pose at the camera's own
// transform.
CameraState VirtualCamera::ComputeRawState(const CameraState& lensDefaults) {
    Transform& self = transform();
    CameraState s;
    s.position = self.position();
    s.rotation = self.rotation();
    if (Transform* target = follow.get()) {
        switch (body) {
        case BodyKind::None: break;
        case BodyKind::WorldOffset: s.position = target->position() + followOffset; break;
        case BodyKind::TargetOffset: s.position = target->position() + target->rotation() * followOffset; break;
        case BodyKind::HeadingOffset: {
            glm::vec3 f = target->forward();
            // Height is left out, so the target's pitch does not tilt the offset. A target facing
            // +X has heading 90, which turns the offset (0, 0, -10) into (-10, 0, 0), still behind
            // it.
            float heading = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
            s.position = target->position() + Mathf::AngleAxis(heading, {0, 1, 0}) * followOffset;
            break;
        }
        }
    }
    bool aimed = false;
    glm::vec3 aimPoint(0.f);
    if (aim == AimKind::LookAt) {
        if (Transform* target = lookAt.get()) {
            aimPoint = target->position();
            aimed = true;
        }
    } else if (aim == AimKind::LookAtGroup) {
        aimPoint = CentreOf(lookAtGroup, aimed);
    }
    if (aimed) {
        glm::vec3 dir = aimPoint + trackedObjectOffset - s.position;
        // standing on the aim point leaves the rotation as it was rather than snapping to identity
        if (glm::dot(dir, dir) > 1e-12f) s.rotation = Mathf::LookRotation(dir, worldUp);
    }
    // Only the driven parts are written, so a camera without body or aim keeps the pose it was
    // given.
    if (body != BodyKind::None && follow) self.SetPosition(s.position);
    if (aimed) self.SetRotation(s.rotation);
    s.fieldOfView = controlsLens ? fieldOfView : lensDefaults.fieldOfView;
    s.orthographicSize = controlsLens ? orthographicSize : lensDefaults.orthographicSize;
    return s;
}

CameraState VirtualCamera::UpdateState(float deltaTime, const CameraState& lensDefaults) {
    CameraState s = ComputeRawState(lensDefaults);
    if (CameraNoise* noise = GetComponent<CameraNoise>(); noise && noise->isActiveAndEnabled()) {
        // Advancing first lets both offsets below read the same noise time.
        noise->Advance(deltaTime);
        // The offset is turned by the unshaken rotation, so this must come before the rotation is
        // changed.
        s.position += s.rotation * noise->PositionOffset();
        s.rotation = glm::normalize(s.rotation * noise->RotationOffset());
    }
    state_ = s;
    return s;
}

// ---------------------------------------------------------------- noise

void CameraNoise::Awake() {
    // each camera shakes differently unless a seed was authored
    if (seed == 0.f) seed = 17.37f * static_cast<float>(Id().index % 997u) + 0.5f;
}

// Zero, negative or non-finite steps leave the time as it is. The gain scales each step and not
// the total, so changing it alters the speed without a jump in the shake.
void CameraNoise::Advance(float deltaTime) {
    if (!std::isfinite(deltaTime) || deltaTime <= 0.f) return;
    time_ += deltaTime * frequencyGain;
    // stay where float steps are still fine; the noise repeats every 256 units anyway
    float period = 256.f / std::max(profile.frequency, 1e-6f);
    // At frequency 2 the period is 128: time 130 becomes 2, and the sample point moves from 260 to
    // 4, the same noise cell.
    if (time_ > period) time_ = std::fmod(time_, period);
}

// Channels share the time but read rows 31.1 apart, so the axes do not shake in step.
float CameraNoise::Channel(int index) const {
    return PerlinNoise(time_ * profile.frequency, seed + 31.1f * static_cast<float>(index));
}

glm::vec3 CameraNoise::PositionOffset() const {
    if (amplitudeGain == 0.f) return glm::vec3(0.f);
    glm::vec3 a = profile.positionAmplitude * amplitudeGain;
    return {a.x * Channel(0), a.y * Channel(1), a.z * Channel(2)};
}

// Uses channels 3 to 5, as 0 to 2 belong to the position. The angles are in degrees.
glm::quat CameraNoise::RotationOffset() const {
    if (amplitudeGain == 0.f) return Mathf::Identity();
    glm::vec3 a = profile.rotationAmplitude * amplitudeGain;
    return Mathf::Euler(a.x * Channel(3), a.y * Channel(4), a.z * Channel(5));
}

} // namespace engine
