/*
 * Builds row-vector matrices: rows 0 to 2 hold the images of the axes and row 3 the translation.
 * Each builder starts from the identity and overwrites the entries it needs. Products read left to
 * right, so p x (A * B) applies A first, then B.
 */
#include "GLMatrix.h"

#include <cmath>

namespace
{
std::array<float, 3> Normalize(std::array<float, 3> v)
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0)
        for (float& c : v)
            c /= l;
    return v;
}

// A rotation by angle in the plane of axes a and b (row vectors: a turns towards b).
GLMatrix PlaneRotation(int a, int b, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    GLMatrix r;
    r(a, a) = c;
    r(a, b) = s;
    r(b, a) = -s;
    r(b, b) = c;
    return r;
}

std::array<float, 3> Cross(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
} // namespace

GLMatrix GLMatrix::Translation(float x, float y, float z)
{
    GLMatrix r;
    r(3, 0) = x;
    r(3, 1) = y;
    r(3, 2) = z;
    return r;
}

GLMatrix GLMatrix::Scaling(float x, float y, float z)
{
    GLMatrix r;
    r(0, 0) = x;
    r(1, 1) = y;
    r(2, 2) = z;
    return r;
}

GLMatrix GLMatrix::RotationX(float angle)
{
    return PlaneRotation(1, 2, angle);
}

GLMatrix GLMatrix::RotationY(float angle)
{
    // The axis order (2, 0) turns z towards x; swapping the two would reverse the angle.
    return PlaneRotation(2, 0, angle);
}

GLMatrix GLMatrix::RotationZ(float angle)
{
    return PlaneRotation(0, 1, angle);
}

GLMatrix GLMatrix::LookToLH(const std::array<float, 3>& eye, const std::array<float, 3>& direction,
                            const std::array<float, 3>& up)
{
    const auto z = Normalize(direction);
    const auto x = Normalize(Cross(up, z));
    // z and x are perpendicular unit vectors, so y needs no normalizing. up must not be parallel
    // to direction, or x and y become zero.
    const auto y = Cross(z, x);
    GLMatrix r;
    for (int i = 0; i < 3; ++i)
    {
        r(i, 0) = x[size_t(i)];
        r(i, 1) = y[size_t(i)];
        r(i, 2) = z[size_t(i)];
    }
    // Moves the eye to the origin: with eye (0, 0, -5) looking along +z, the world origin lands at
    // z = 5.
    r(3, 0) = -Dot(x, eye);
    r(3, 1) = -Dot(y, eye);
    r(3, 2) = -Dot(z, eye);
    return r;
}

GLMatrix GLMatrix::PerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ)
{
    const float h = 1.0f / std::tan(fovY / 2);
    const float w = h / aspect;
    // With near 1 and far 3, range is 1.5 and r(3, 2) is -1.5: z = 1 gives 0 / 1 = 0 and z = 3
    // gives 3 / 3 = 1 after the division by w.
    const float range = farZ / (farZ - nearZ);
    GLMatrix r;
    r(0, 0) = w;
    r(1, 1) = h;
    r(2, 2) = range;
    r(2, 3) = 1;
    r(3, 2) = -range * nearZ;
    r(3, 3) = 0;
    return r;
}

GLMatrix GLMatrix::operator*(const GLMatrix& o) const
{
    GLMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += (*this)(i, k) * o(k, j);
            r(i, j) = s;
        }
    return r;
}

std::array<float, 4> GLMatrix::Transform(const std::array<float, 4>& p) const
{
    // w is returned undivided, so a caller that projects a point divides by it.
    std::array<float, 4> r{};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            r[size_t(j)] += p[size_t(k)] * (*this)(k, j);
    return r;
}
