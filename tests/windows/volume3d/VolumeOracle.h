// The tests' reference renderer of the volume windows' ray casting, written from the pictures'
// definition (camera rays, box entry and exit, trilinear samples with a black border) on the CPU.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct OracleCamera
{
    float rotationX = 0, rotationY = 0, rotationZ = 0, distance = -2;
    float scaleX = 1, scaleY = 1, scaleZ = 1;
};

struct OracleEffect
{
    int iterations = 0;
    float brightness = 1.0f;
    float threshold = 0.0f;
    float opacityStrength = 0.5f;
    int smoothness = 2;
    bool shades = true;
    const std::array<std::array<float, 4>, 512>* table = nullptr;
};

class VolumeOracle
{
  public:
    VolumeOracle(const std::vector<float>& voxels, size_t w, size_t h, size_t d) : m_v(voxels), m_w(w), m_h(h), m_d(d) {}

    // RGB pictures, top row first, each channel 0 to 1.
    std::vector<std::array<float, 3>> RenderMip(const OracleCamera& camera, const OracleEffect& effect, int width,
                                                int height) const;
    std::vector<std::array<float, 3>> RenderTransfer(const OracleCamera& camera, const OracleEffect& effect,
                                                     int width, int height) const;

    float Sample(float x, float y, float z) const;

  private:
    struct Ray
    {
        std::array<float, 3> front, back;
    };
    bool CastRay(const OracleCamera& camera, int px, int py, int width, int height, Ray& ray) const;
    // Each pixel's ray through the box, walked from its front in steps of 1/iterations of its direction
    // for at most iterations * sqrt(2) samples or until it leaves the box: step(state, point) takes each
    // sample into the pixel's state (made from `start`) and says whether to go on; colour(state) is the
    // pixel's colour after. A pixel whose ray misses the box, or has no length, stays black.
    template <class State, class Step, class Colour>
    std::vector<std::array<float, 3>> March(const OracleCamera& camera, const OracleEffect& effect, int width,
                                            int height, const State& start, Step step, Colour colour) const;
    float Voxel(long i, long j, long k) const;

    const std::vector<float>& m_v;
    size_t m_w, m_h, m_d;
};
