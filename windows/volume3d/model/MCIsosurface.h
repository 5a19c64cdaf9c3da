// The isosurface of a float volume: marching tetrahedra over a fixed 256 x 256 x 128 cell grid
// covering the volume's texture cube, split by x slabs across workers and joined in slab order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MCIsosurface
{
  public:
    static constexpr int kCellsX = 256, kCellsY = 256, kCellsZ = 128;
    static constexpr int kWorkers = 8;
    // The most vertices a surface may have: 12 bytes each must stay within a 2 GiB vertex buffer.
    static constexpr uint64_t kDefaultMaxVertices = (uint64_t(1) << 31) / 12;

    // A vertex: a volume texture coordinate in [0, 1]^3; every three make one triangle.
    struct Vertex
    {
        float x, y, z;
    };

    // Replaces the surface with the one at the isovalue. False when it could not be held (more
    // vertices than allowed, or no memory); the surface is then empty.
    bool Build(const float* volume, size_t width, size_t height, size_t depth, float isovalue,
               int workers = kWorkers);
    void Clear();

    const Vertex* GetVertices() const { return m_vertices.data(); }
    uint64_t GetVertexCount() const { return m_vertices.size(); }
    void SetMaxVertices(uint64_t max) { m_maxVertices = max; }

    // The triangles of one tetrahedron with corner positions p and values f: a corner whose value
    // equals the isovalue counts as above it, so a flat region yields no surface.
    static void ProcessTetrahedron(const Vertex p[4], const float f[4], float isovalue,
                                   std::vector<Vertex>& out);

  private:
    std::vector<Vertex> m_vertices;
    uint64_t m_maxVertices = kDefaultMaxVertices;
};
