// Isosurface extraction: the tetrahedron cases, and a sphere against its true area and against
// scikit-image's marching cubes of the same voxels. The full-grid builds are few and skipped under
// the sanitizers, where they would take minutes.
#include "MCIsosurface.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using V = MCIsosurface::Vertex;

bool Same(const V& a, const V& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(MCIsosurface, TetrahedronCases)
{
    const V p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    struct Case
    {
        const char* what;
        float f[4];
        std::vector<V> expected;
    };
    const Case cases[] = {
        {"all below", {0.1f, 0.2f, 0.3f, 0.4f}, {}},
        {"all above", {0.6f, 0.7f, 0.8f, 0.9f}, {}},
        // A flat region at the isovalue counts as above: no surface, not twelve vertices.
        {"all equal", {0.5f, 0.5f, 0.5f, 0.5f}, {}},
        {"one equal, three above", {0.5f, 0.9f, 0.9f, 0.9f}, {}},
        {"two equal, two above", {0.5f, 0.5f, 0.9f, 0.9f}, {}},
        {"one below", {0.0f, 1.0f, 1.0f, 1.0f}, {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}},
        {"one above", {0.0f, 1.0f, 0.0f, 0.0f}, {{0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}}},
        // Corners at the isovalue are crossed exactly where they lie.
        {"three equal, one below", {0.0f, 0.5f, 0.5f, 0.5f}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"two and two",
         {0.0f, 0.0f, 1.0f, 1.0f},
         {{0, 0.5f, 0}, {0, 0, 0.5f}, {0.5f, 0.5f, 0}, {0, 0, 0.5f}, {0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}}},
        {"quarter of the way", {0.0f, 2.0f, 2.0f, 2.0f}, {{0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<V> out;
        MCIsosurface::ProcessTetrahedron(p, c.f, 0.5f, out);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_TRUE(Same(out[i], c.expected[i])) << i << ": " << out[i].x << " " << out[i].y << " " << out[i].z;
    }
}

#ifndef QM_SANITIZED
double Area(const MCIsosurface& surface)
{
    double area = 0;
    const V* v = surface.GetVertices();
    for (uint64_t t = 0; t + 2 < surface.GetVertexCount(); t += 3)
    {
        // Back to voxel units: the grid has 256 x 256 x 128 cells.
        const double a[3] = {(v[t + 1].x - v[t].x) * 256.0, (v[t + 1].y - v[t].y) * 256.0, (v[t + 1].z - v[t].z) * 128.0};
        const double b[3] = {(v[t + 2].x - v[t].x) * 256.0, (v[t + 2].y - v[t].y) * 256.0, (v[t + 2].z - v[t].z) * 128.0};
        const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return area;
}

TEST(MCIsosurface, SphereAreaAgreesWithTruthAndMarchingCubesWithOneOrEightWorkers)
{
    // 257 x 257 x 129 voxels put one voxel on every grid corner; the value falls linearly with the
    // distance from the centre and crosses 0.5 at radius 40.
    const size_t W = 257, H = 257, D = 129;
    const double r = 40;
    std::vector<float> volume(W * H * D);
    for (size_t k = 0; k < D; ++k)
        for (size_t j = 0; j < H; ++j)
            for (size_t i = 0; i < W; ++i)
            {
                const double d = std::sqrt((i - 128.0) * (i - 128.0) + (j - 128.0) * (j - 128.0) + (k - 64.0) * (k - 64.0));
                volume[(k * H + j) * W + i] = float(std::clamp(0.5 + (r - d) / 80.0, 0.0, 1.0));
            }

    MCIsosurface eight, one;
    ASSERT_TRUE(eight.Build(volume.data(), W, H, D, 0.5f));
    ASSERT_TRUE(one.Build(volume.data(), W, H, D, 0.5f, 1));
    ASSERT_GT(eight.GetVertexCount(), 0u);
    ASSERT_EQ(eight.GetVertexCount() % 3, 0u);
    ASSERT_EQ(one.GetVertexCount(), eight.GetVertexCount());
    EXPECT_EQ(std::memcmp(one.GetVertices(), eight.GetVertices(), eight.GetVertexCount() * sizeof(V)), 0);

    const double area = Area(eight);
    const double truth = 4 * std::numbers::pi * r * r;
    EXPECT_NEAR(area / truth, 1.0, 0.02) << area << " vs " << truth;

    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteWholeFile(
        dir.File("v.f32"), std::string(reinterpret_cast<const char*>(volume.data()), volume.size() * 4)));
    const auto py = testsupport::Run({testsupport::kPython, "-c",
                                      "import sys, numpy as np\n"
                                      "from skimage import measure\n"
                                      "v = np.fromfile(sys.argv[1], np.float32).reshape(129, 257, 257)\n"
                                      "verts, faces, _, _ = measure.marching_cubes(v, 0.5)\n"
                                      "print(measure.mesh_surface_area(verts, faces))\n",
                                      dir.File("v.f32")});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    const double cubes = std::stod(py.out);
    EXPECT_NEAR(area / cubes, 1.0, 0.02) << area << " vs " << cubes;

    // A cap below the surface's size fails the build and leaves nothing.
    MCIsosurface capped;
    capped.SetMaxVertices(1000);
    EXPECT_FALSE(capped.Build(volume.data(), W, H, D, 0.5f));
    EXPECT_EQ(capped.GetVertexCount(), 0u);
}

TEST(MCIsosurface, IsovalueZeroOnZerosGivesNothing)
{
    const std::vector<float> zeros(4 * 3 * 2, 0.0f);
    MCIsosurface surface;
    EXPECT_TRUE(surface.Build(zeros.data(), 4, 3, 2, 0.0f));
    EXPECT_EQ(surface.GetVertexCount(), 0u);
}
#endif
} // namespace
