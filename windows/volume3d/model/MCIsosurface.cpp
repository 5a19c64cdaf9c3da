/*
 * Extracts the surface where a volume crosses an isovalue, as a plain triangle list, by marching
 * tetrahedra over a fixed grid of cells. Build cuts the grid into slabs along x and gives each
 * worker its own slab and output vector, so the workers share only read-only input and one atomic
 * failure flag. Each cell is split into five tetrahedra, whose corners take the nearest voxel's
 * value and go to ProcessTetrahedron. After all workers have joined, the parts are checked against
 * the vertex limit and concatenated.
 */
#include "MCIsosurface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <thread>

namespace
{
using Vertex = MCIsosurface::Vertex;

// Cell corners in cell units.
constexpr int kCubeVert[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Two splits of a cell into five tetrahedra; alternating them between neighbouring cells makes the
// shared faces split the same way.
constexpr int kCubeTets[2][5][4] = {
    {{4, 0, 5, 7}, {0, 1, 5, 2}, {7, 3, 2, 0}, {7, 2, 6, 5}, {0, 5, 2, 7}},
    {{4, 6, 7, 3}, {1, 3, 6, 2}, {4, 0, 1, 3}, {4, 1, 5, 6}, {4, 1, 3, 6}},
};

// Linear interpolation along an edge: with fp = 0.2, fq = 0.6 and iso = 0.5, t is 0.75. The caller
// passes the corner below the isovalue as p and the other as q, so fq - fp is not zero, and
// tetrahedra sharing an edge compute the same point.
Vertex Cross(const Vertex& p, float fp, const Vertex& q, float fq, float iso)
{
    const float t = (iso - fp) / (fq - fp);
    return Vertex{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)};
}

struct Slabs
{
    const float* volume;
    size_t W, H, D;
    float iso;
    uint64_t maxVertices;
    std::atomic<bool>* failed;

    float At(const Vertex& v) const
    {
        // The nearest voxel; coordinate 1.0 reaches the last one.
        const size_t i = size_t(std::floor(float(W - 1) * v.x + 0.5f));
        const size_t j = size_t(std::floor(float(H - 1) * v.y + 0.5f));
        const size_t k = size_t(std::floor(float(D - 1) * v.z + 0.5f));
        // x varies fastest, then y, then z. The dimensions must not be 0, or the subtractions
        // would wrap; Build returns before that.
        return volume[(std::min(k, D - 1) * H + std::min(j, H - 1)) * W + std::min(i, W - 1)];
    }

    void Extract(int first, int end, std::vector<Vertex>& out) const
    {
        Vertex p[4];
        float f[4];
        for (int x = first; x < end; ++x)
        {
            // Tested once per x layer, so a failure in one worker soon stops the others. Relaxed
            // order is enough because Build reads the final value after the joins.
            if (failed->load(std::memory_order_relaxed)) return;
            for (int y = 0; y < MCIsosurface::kCellsY; ++y)
                for (int z = 0; z < MCIsosurface::kCellsZ; ++z)
                {
                    // Uses the grid-wide x, not one counted from the slab's start, so the splits
                    // also match across slab borders.
                    const int orientation = (x + y + z) % 2;
                    for (const auto& tet : kCubeTets[orientation])
                    {
                        for (int c = 0; c < 4; ++c)
                        {
                            const int* corner = kCubeVert[tet[c]];
                            p[c] = Vertex{float(x + corner[0]) / MCIsosurface::kCellsX,
                                          float(y + corner[1]) / MCIsosurface::kCellsY,
                                          float(z + corner[2]) / MCIsosurface::kCellsZ};
                            f[c] = At(p[c]);
                        }
                        MCIsosurface::ProcessTetrahedron(p, f, iso, out);
                    }
                }
            if (out.size() > maxVertices)
            {
                failed->store(true);
                return;
            }
        }
    }
};
} // namespace

// Appends 0, 3 or 6 vertices. A corner equal to the isovalue counts as above, the same test Build
// uses for its early exit.
void MCIsosurface::ProcessTetrahedron(const Vertex p[4], const float f[4], float isovalue,
                                      std::vector<Vertex>& out)
{
    int below[4], above[4];
    int nb = 0, na = 0;
    for (int c = 0; c < 4; ++c)
    {
        if (f[c] < isovalue)
            below[nb++] = c;
        else
            above[na++] = c;
    }
    auto cross = [&](int b, int a) { return Cross(p[b], f[b], p[a], f[a], isovalue); };
    if (nb == 0 || na == 0) return;
    if (nb == 2)
    {
        // Two corners on each side give a four-sided cut. v01 and v10 are opposite corners of it,
        // so both triangles share that diagonal.
        const Vertex v00 = cross(below[0], above[0]), v01 = cross(below[0], above[1]);
        const Vertex v10 = cross(below[1], above[0]), v11 = cross(below[1], above[1]);
        out.insert(out.end(), {v00, v01, v10, v01, v10, v11});
        return;
    }
    // One corner on its own side: one triangle through the three edges it touches.
    for (int b = 0; b < nb; ++b)
        for (int a = 0; a < na; ++a)
            out.push_back(cross(below[b], above[a]));
}

void MCIsosurface::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Vertex>().swap(m_vertices);
}

bool MCIsosurface::Build(const float* volume, size_t width, size_t height, size_t depth, float isovalue,
                         int workers)
{
    // Emptied first, so a false return leaves no old or partial surface behind. True with no
    // vertices means there is nothing to show.
    Clear();
    if (!volume || width == 0 || height == 0 || depth == 0) return true;
    // A volume wholly on one side of the isovalue has no surface: no need to walk the grid.
    bool below = false, above = false;
    for (size_t i = 0, n = width * height * depth; i < n && !(below && above); ++i)
        (volume[i] < isovalue ? below : above) = true;
    if (!below || !above) return true;
    // At most one worker per x layer, so no slab is empty.
    workers = std::clamp(workers, 1, kCellsX);
    std::atomic<bool> failed{false};
    const Slabs slabs{volume, width, height, depth, isovalue, m_maxVertices, &failed};
    std::vector<std::vector<Vertex>> parts(static_cast<size_t>(workers));
    auto run = [&](int w)
    {
        // Integer division leaves no gap or overlap: 100 layers and 3 workers would give 0-33,
        // 33-66 and 66-100, ends excluded.
        const int first = kCellsX * w / workers, end = kCellsX * (w + 1) / workers;
        try
        {
            slabs.Extract(first, end, parts[size_t(w)]);
        }
        catch (const std::bad_alloc&)
        {
            // An exception leaving a thread function would terminate the program, so running out
            // of memory becomes a failed build.
            failed.store(true);
        }
    };
    if (workers == 1)
        run(0);
    else
    {
        std::vector<std::thread> threads;
        try
        {
            for (int w = 0; w < workers; ++w)
                threads.emplace_back(run, w);
        }
        catch (const std::exception&)
        {
            // Thread creation can fail midway. The flag makes the threads already started stop
            // early, and they must still be joined below, since destroying a joinable thread
            // terminates the program.
            failed.store(true);
        }
        for (std::thread& t : threads)
            t.join();
    }
    uint64_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    // Extract limits only each worker's own output; this applies the limit to the sum.
    if (failed.load() || total > m_maxVertices) return false;
    try
    {
        // Reserving the full size here keeps the inserts below from allocating, so they need no
        // handler.
        m_vertices.reserve(size_t(total));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // Joined in slab order, so the triangles do not depend on how many workers ran.
    for (auto& part : parts)
    {
        m_vertices.insert(m_vertices.end(), part.begin(), part.end());
        // Frees each part once it is copied instead of keeping them all to the end.
        std::vector<Vertex>().swap(part);
    }
    return true;
}
