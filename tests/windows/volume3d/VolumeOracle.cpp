/*
 * Renders reference pictures of a voxel box on the CPU, one ray per pixel. RenderMip and
 * RenderTransfer supply a start state, a per-sample step and a final colour; March drives them
 * over the picture, asking CastRay for the ray's entry and exit points and walking from the one
 * towards the other. From CastRay on, points are in box units, 0 to 1 on each axis; Sample turns
 * them into voxel positions and reads zeros beyond the edges through Voxel. The object keeps a
 * reference to the caller's voxels, so that vector must outlive it.
 */
#include "VolumeOracle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
using V3 = std::array<float, 3>;

// Turns a vector by angle about one axis, the way a row vector times the axis' rotation matrix does.
V3 Turn(const V3& v, int axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // The other two axes in cyclic order, so one formula serves the three rotations: about axis 2,
    // a quarter turn takes {1, 0, 0} to {0, 1, 0}.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    V3 r = v;
    r[size_t(a)] = v[size_t(a)] * c - v[size_t(b)] * s;
    r[size_t(b)] = v[size_t(a)] * s + v[size_t(b)] * c;
    return r;
}

// From world to model: undo Rz, Ry, Rx (applied in that order to a model point), then the scale.
V3 ToModel(V3 v, const OracleCamera& c, bool point)
{
    // The inverse takes the rotations in reverse order with negated angles. Points then move by
    // 0.5, from a box centred on the origin to one spanning 0 to 1; a direction has no position
    // and must not be shifted.
    v = Turn(v, 2, -c.rotationZ);
    v = Turn(v, 1, -c.rotationY);
    v = Turn(v, 0, -c.rotationX);
    v = {v[0] / c.scaleX, v[1] / c.scaleY, v[2] / c.scaleZ};
    if (point)
        for (float& x : v)
            x += 0.5f;
    return v;
}
} // namespace

float VolumeOracle::Voxel(long i, long j, long k) const
{
    if (i < 0 || j < 0 || k < 0 || i >= long(m_w) || j >= long(m_h) || k >= long(m_d)) return 0.0f;
    // x runs fastest, then y, then z.
    return m_v[(size_t(k) * m_h + size_t(j)) * m_w + size_t(i)];
}

float VolumeOracle::Sample(float x, float y, float z) const
{
    // Voxel centres sit at (i + 0.5) / size, hence the half. At x = 0 with 32 voxels u is -0.5, so
    // floor gives i = -1 and fu = 0.5: half border, half voxel 0. A plain cast would truncate to 0
    // and leave a negative weight.
    const float u = x * float(m_w) - 0.5f, v = y * float(m_h) - 0.5f, w = z * float(m_d) - 0.5f;
    const long i = long(std::floor(u)), j = long(std::floor(v)), k = long(std::floor(w));
    const float fu = u - float(i), fv = v - float(j), fw = w - float(k);
    float s = 0;
    for (int c = 0; c < 8; ++c)
    {
        const int a = c & 1, b = (c >> 1) & 1, e = (c >> 2) & 1;
        s += Voxel(i + a, j + b, k + e) * (a ? fu : 1 - fu) * (b ? fv : 1 - fv) * (e ? fw : 1 - fw);
    }
    return s;
}

bool VolumeOracle::CastRay(const OracleCamera& camera, int px, int py, int width, int height, Ray& ray) const
{
    // Half of a 45 degree vertical field of view; the width follows from the aspect ratio.
    const float t = std::tan(std::numbers::pi_v<float> / 8);
    const float nx = 2.0f * (float(px) + 0.5f) / float(width) - 1.0f;
    const float ny = 1.0f - 2.0f * (float(py) + 0.5f) / float(height);
    // Left-handed camera at (0, 0, distance) looking along +z.
    const V3 dir = ToModel({nx * t * float(width) / float(height), ny * t, 1.0f}, camera, false);
    const V3 eye = ToModel({0, 0, camera.distance}, camera, true);
    float near = -1e30f, far = 1e30f;
    for (int a = 0; a < 3; ++a)
    {
        // A ray parallel to a pair of faces has no crossing to divide for: it is between them all
        // along or misses the box.
        if (std::fabs(dir[size_t(a)]) < 1e-12f)
        {
            if (eye[size_t(a)] < 0 || eye[size_t(a)] > 1) return false;
            continue;
        }
        // The ray is inside where the three axes' intervals overlap, from the latest entry to the
        // earliest exit. Unrotated at distance -2 and scale 1, the eye is at z = -1.5, which gives
        // 1.5 and 2.5 on z.
        float t0 = (0 - eye[size_t(a)]) / dir[size_t(a)], t1 = (1 - eye[size_t(a)]) / dir[size_t(a)];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    if (near >= far || far <= 0) return false;
    for (int a = 0; a < 3; ++a)
    {
        ray.front[size_t(a)] = eye[size_t(a)] + near * dir[size_t(a)];
        ray.back[size_t(a)] = eye[size_t(a)] + far * dir[size_t(a)];
    }
    return true;
}

template <class State, class Step, class Colour>
std::vector<std::array<float, 3>> VolumeOracle::March(const OracleCamera& camera, const OracleEffect& effect,
                                                      int width, int height, const State& start, Step step,
                                                      Colour colour) const
{
    std::vector<std::array<float, 3>> out(size_t(width * height), {0, 0, 0});
    // 55 iterations give 78 samples, 1/55 apart. They span about sqrt(2) of the box, less than its
    // diagonal of sqrt(3), so a ray from corner to corner ends before the exit.
    const int n = int(std::floor(float(effect.iterations) * std::sqrt(2.0f) + 0.5f));
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
        {
            Ray ray;
            if (!CastRay(camera, px, py, width, height, ray)) continue;
            V3 d{ray.back[0] - ray.front[0], ray.back[1] - ray.front[1], ray.back[2] - ray.front[2]};
            const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (l == 0) continue;
            V3 p = ray.front;
            State state = start;
            for (int i = 0; i < n; ++i)
            {
                if (!step(state, p)) break;
                for (int a = 0; a < 3; ++a)
                    p[size_t(a)] += d[size_t(a)] / l / float(effect.iterations);
                // Only coordinates above 1 end the walk. A ray leaving through a face at 0 goes on
                // to the sample limit through the zero border, which still adds colour when table
                // entry 0 is not transparent.
                if (p[0] > 1 || p[1] > 1 || p[2] > 1) break;
            }
            out[size_t(py * width + px)] = colour(state);
        }
    return out;
}

std::vector<std::array<float, 3>> VolumeOracle::RenderMip(const OracleCamera& camera, const OracleEffect& effect,
                                                          int width, int height) const
{
    return March(
        camera, effect, width, height, 0.0f,
        [&](float& best, const V3& p)
        {
            // The threshold applies to the brightened, clipped value: 0.09 at brightness 1.2 is
            // 0.108 and passes a threshold of 0.1. Without a passing sample the pixel keeps the
            // start value 0.
            const float v = std::min(Sample(p[0], p[1], p[2]) * effect.brightness, 1.0f);
            if (v >= effect.threshold) best = std::max(best, v);
            return true;
        },
        [](float best) { return std::array<float, 3>{best, best, best}; });
}

std::vector<std::array<float, 3>> VolumeOracle::RenderTransfer(const OracleCamera& camera,
                                                               const OracleEffect& effect, int width,
                                                               int height) const
{
    const float r = float(6 - effect.smoothness), e = 1.0f + effect.opacityStrength;
    const float diffusion = 0.7f;
    const float f = ((1.0f + diffusion / 1.5f) * (effect.brightness + 0.5f)) / (2.0f + diffusion);
    // The light of the view-fixed direction (1, 1, 1) in the model's frame: the rows of Rx Ry Rz summed.
    const V3 ex = Turn(Turn(Turn({1, 0, 0}, 0, camera.rotationX), 1, camera.rotationY), 2, camera.rotationZ);
    const V3 ey = Turn(Turn(Turn({0, 1, 0}, 0, camera.rotationX), 1, camera.rotationY), 2, camera.rotationZ);
    const V3 ez = Turn(Turn(Turn({0, 0, 1}, 0, camera.rotationX), 1, camera.rotationY), 2, camera.rotationZ);
    const V3 light{ex[0] + ex[1] + ex[2], ey[0] + ey[1] + ey[2], ez[0] + ez[1] + ez[2]};
    const V3 step{1.0f / float(m_w), 1.0f / float(m_h), 1.0f / float(m_d)};
    const auto& table = *effect.table;
    using Rgba = std::array<float, 4>;
    return March(
        camera, effect, width, height, Rgba{0, 0, 0, 0},
        [&](Rgba& dst, const V3& p)
        {
            const float s = Sample(p[0], p[1], p[2]);
            // Shaded lookups round down, flat ones to the nearest entry: a sample of 0.5 is 255.5,
            // so entry 255 shaded and 256 flat.
            const int index = std::clamp(int(std::floor(effect.shades ? s * 511.0f : s * 511.0f + 0.5f)), 0, 511);
            std::array<float, 4> src = table[size_t(index)];
            if (effect.shades)
            {
                V3 g;
                for (int a = 0; a < 3; ++a)
                {
                    V3 q = p;
                    q[size_t(a)] = std::min(q[size_t(a)] + step[size_t(a)], 1.0f);
                    const float hi = Sample(q[0], q[1], q[2]);
                    // The low point is two steps back from the high one after its clamping. With
                    // 32 voxels and p at 0.99 the pair is 1.0 and 0.9375, not centred on p.
                    q[size_t(a)] = std::max(q[size_t(a)] - 2 * step[size_t(a)], 0.0f);
                    g[size_t(a)] = (hi - Sample(q[0], q[1], q[2])) * r;
                }
                const float dot = g[0] * light[0] + g[1] * light[1] + g[2] * light[2];
                for (int c = 0; c < 3; ++c)
                    src[size_t(c)] = std::clamp((dot * src[size_t(c)] + src[size_t(c)]) * f, 0.0f, 1.0f);
            }
            else
                for (int c = 0; c < 3; ++c)
                    src[size_t(c)] = std::clamp(src[size_t(c)] * (effect.brightness + 0.5f), 0.0f, 1.0f);
            src[3] = std::pow(std::fabs(src[3]), e);
            // Front to back: a sample only fills what the nearer ones left open. Two samples of
            // opacity 0.5 add 0.5 and 0.25.
            const float a = (1 - dst[3]) * src[3];
            for (int c = 0; c < 3; ++c)
                dst[size_t(c)] += a * src[size_t(c)];
            dst[3] += a;
            // Only shaded rays stop once nearly opaque; flat ones take their remaining samples.
            return !(effect.shades && dst[3] >= 0.95f);
        },
        [](const Rgba& dst)
        { return std::array<float, 3>{std::min(dst[0], 1.0f), std::min(dst[1], 1.0f), std::min(dst[2], 1.0f)}; });
}
