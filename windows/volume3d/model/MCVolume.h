// The float volume the 3D view draws: one range of a series' frames normalised to [0, 1], with the
// histogram of its values and the relative extents of its three axes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CDicomSeries;

class MCVolume
{
  public:
    static constexpr size_t kHistogramBins = 8192;

    MCVolume();
    ~MCVolume();
    MCVolume(const MCVolume&) = delete;
    MCVolume& operator=(const MCVolume&) = delete;

    // Rebuilds the volume from the series' current volume range; the extents are the physical
    // width, height and depth of that range (only their ratios matter).
    bool CreateFromSeries(CDicomSeries* series, float widthExtent, float heightExtent, float depthExtent,
                          bool downscale, bool filter);
    // Halves the resolution, then smooths.
    void Downscale();
    // Averages every inner voxel with its neighbourhood.
    void Filter();

    float* GetData() const { return m_pData; }
    size_t GetVoxelCount() const { return m_nVoxels; }
    size_t GetWidth() const { return m_nWidth; }
    size_t GetHeight() const { return m_nHeight; }
    size_t GetDepth() const { return m_nDepth; }
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }
    float GetScaleZ() const { return m_fScaleZ; }

    // Voxels per bin of the value before downscaling and filtering; 32 bits wide so that large
    // volumes never wrap a bin.
    std::array<uint32_t, kHistogramBins> m_histogram{};

    float* m_pData = nullptr;

  private:
    void Free();

    size_t m_nVoxels = 0;
    size_t m_nWidth = 0, m_nHeight = 0, m_nDepth = 0;
    float m_fScaleX = 0, m_fScaleY = 0, m_fScaleZ = 0;
};
