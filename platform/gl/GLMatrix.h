// A 4 x 4 float matrix in the row-vector convention (a point p is transformed as p x M) with the
// left-handed camera and rotation matrices the volume windows are specified in.
#pragma once

#include <array>
#include <cstddef>

class GLMatrix
{
  public:
    GLMatrix() = default; // identity
    static GLMatrix Identity() { return GLMatrix(); }
    static GLMatrix Translation(float x, float y, float z);
    static GLMatrix Scaling(float x, float y, float z);
    static GLMatrix RotationX(float angle);
    static GLMatrix RotationY(float angle);
    static GLMatrix RotationZ(float angle);
    // Camera at eye looking along direction, with up; left-handed (+z into the screen).
    static GLMatrix LookToLH(const std::array<float, 3>& eye, const std::array<float, 3>& direction,
                             const std::array<float, 3>& up);
    // Perspective with vertical field of view fovY; depth 0 at the near plane, 1 at the far one.
    static GLMatrix PerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ);

    GLMatrix operator*(const GLMatrix& other) const;
    std::array<float, 4> Transform(const std::array<float, 4>& p) const;

    float& operator()(int row, int column) { return m[size_t(row * 4 + column)]; }
    float operator()(int row, int column) const { return m[size_t(row * 4 + column)]; }
    // Row by row, as uploaded with transposition so that shaders write p * M.
    const float* Data() const { return m.data(); }

  private:
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
