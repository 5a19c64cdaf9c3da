// Shared helpers of the codec tests: deterministic test frames and a peer that
// hands frames to DCMTK's tools through small DICOM files made by pydicom.
#pragma once

#include "FrameLayout.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace codectest
{
using Bytes = std::vector<unsigned char>;

inline FrameLayout Layout(unsigned rows, unsigned columns, unsigned samples, unsigned bits,
                          unsigned stored = 0, unsigned planar = 0, bool isSigned = false)
{
    FrameLayout f;
    f.rows = rows;
    f.columns = columns;
    f.samplesPerPixel = samples;
    f.bitsAllocated = bits;
    f.bitsStored = stored ? stored : bits;
    f.planarConfiguration = planar;
    f.isSigned = isSigned;
    return f;
}

// A smooth ramp with some noise and a flat band, so that every coder meets
// runs, literals and edges. Samples fit in the layout's bits stored.
inline Bytes MakeFrame(const FrameLayout& f, uint32_t seed = 1)
{
    Bytes out(f.FrameBytes());
    const unsigned precision = f.Precision();
    const uint32_t mask = precision >= 32 ? 0xFFFFFFFFu : (1u << precision) - 1;
    uint32_t state = seed * 2654435761u + 12345;
    const size_t pixels = f.PixelCount();
    const size_t bytes = f.BytesPerSample();
    for (size_t p = 0; p < pixels; ++p)
    {
        const size_t y = p / f.columns, x = p % f.columns;
        for (size_t s = 0; s < f.samplesPerPixel; ++s)
        {
            state = state * 1664525u + 1013904223u;
            uint32_t v = uint32_t((x * (s + 1) * mask) / (f.columns + 1) + (y * mask) / (4 * (f.rows + 1)));
            if (y % 8 >= 6)
                v = uint32_t(mask / 3); // flat band
            else
                v += (state >> 24) % 7;
            v &= mask;
            const size_t at =
                f.planarConfiguration ? (s * pixels + p) * bytes : (p * f.samplesPerPixel + s) * bytes;
            for (size_t b = 0; b < bytes; ++b)
                out[at + b] = uint8_t(v >> (8 * b));
        }
    }
    return out;
}

// Peak signal-to-noise ratio in dB of little-endian samples of `bytes` each.
inline double Psnr(const Bytes& a, const Bytes& b, size_t bytes, double peak)
{
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    const size_t n = a.size() / bytes;
    for (size_t i = 0; i < n; ++i)
    {
        double va = a[i * bytes], vb = b[i * bytes];
        if (bytes == 2)
        {
            va += 256.0 * a[i * bytes + 1];
            vb += 256.0 * b[i * bytes + 1];
        }
        sum += (va - vb) * (va - vb);
    }
    if (sum == 0) return 1000;
    return 10 * std::log10(peak * peak / (sum / double(n)));
}

inline int MaxDifference(const Bytes& a, const Bytes& b, size_t bytes)
{
    int worst = a.size() == b.size() ? 0 : 1 << 30;
    for (size_t i = 0; i + bytes <= std::min(a.size(), b.size()); i += bytes)
    {
        int va = a[i], vb = b[i];
        if (bytes == 2)
        {
            va |= a[i + 1] << 8;
            vb |= b[i + 1] << 8;
        }
        worst = std::max(worst, std::abs(va - vb));
    }
    return worst;
}

inline const char* Photometric(const FrameLayout& f)
{
    return f.samplesPerPixel == 3 ? "RGB" : "MONOCHROME2";
}

// Runs the external tools in a private folder.
class Peer
{
  public:
    const std::string& Dir() const { return m_dir.Path(); }

    // Runs a program and records its output on failure.
    bool Tool(const std::vector<std::string>& argv)
    {
        const auto r = testsupport::Run(argv);
        if (r.exitCode != 0)
        {
            ADD_FAILURE() << argv[0] << " failed (" << r.exitCode << "): " << r.err << r.out;
            return false;
        }
        return true;
    }

    // An uncompressed DICOM file holding the frames one after another.
    std::string MakeDicom(const std::string& name, const FrameLayout& f, const Bytes& frames,
                          unsigned count = 1)
    {
        const std::string raw = m_dir.File(name + ".raw"), dcm = m_dir.File(name + ".dcm");
        testsupport::WriteWholeFile(raw, std::string(frames.begin(), frames.end()));
        Tool({testsupport::kPython, Script(), "make", dcm, N(f.rows), N(f.columns), N(f.samplesPerPixel),
              N(f.bitsAllocated), N(f.Precision()), N(f.isSigned), Photometric(f), N(count), raw});
        return dcm;
    }

    // Compresses `frames` with a DCMTK tool (program and options) and returns each frame's bytes.
    std::vector<Bytes> Compress(const std::string& name, const FrameLayout& f, const Bytes& frames,
                                std::vector<std::string> tool, unsigned count = 1)
    {
        const std::string in = MakeDicom(name, f, frames, count), out = m_dir.File(name + "-c.dcm");
        tool.push_back(in);
        tool.push_back(out);
        std::vector<Bytes> result;
        if (!Tool(tool)) return result;
        const std::string prefix = m_dir.File(name + "-frame");
        if (!Tool({testsupport::kPython, Script(), "frames", out, prefix})) return result;
        for (unsigned i = 0; i < count; ++i)
        {
            const std::string bytes = testsupport::ReadWholeFile(prefix + std::to_string(i) + ".bin");
            result.emplace_back(bytes.begin(), bytes.end());
        }
        return result;
    }

    // Wraps our fragments as an encapsulated data set, decompresses it with a
    // DCMTK tool and returns the pixels pydicom reads from the result.
    Bytes Decompress(const std::string& name, const FrameLayout& f, const std::string& transferSyntax,
                     const std::string& photometric, const std::vector<Bytes>& fragments,
                     const std::string& tool)
    {
        std::vector<std::string> wrap = {
            testsupport::kPython,    Script(),         "wrap",        m_dir.File(name + ".dcm"),
            transferSyntax,          N(f.rows),        N(f.columns),  N(f.samplesPerPixel),
            N(f.bitsAllocated),      N(f.Precision()), N(f.isSigned), photometric,
            N(f.planarConfiguration)};
        for (size_t i = 0; i < fragments.size(); ++i)
        {
            Bytes padded = fragments[i];
            if (padded.size() % 2) padded.push_back(0);
            const std::string file = m_dir.File(name + "-frag" + std::to_string(i) + ".bin");
            testsupport::WriteWholeFile(file, std::string(padded.begin(), padded.end()));
            wrap.push_back(file);
        }
        if (!Tool(wrap)) return {};
        const std::string plain = m_dir.File(name + "-plain.dcm"), raw = m_dir.File(name + "-plain.raw");
        if (!Tool({tool, m_dir.File(name + ".dcm"), plain})) return {};
        if (!Tool({testsupport::kPython, Script(), "pixels", plain, raw})) return {};
        const std::string bytes = testsupport::ReadWholeFile(raw);
        return Bytes(bytes.begin(), bytes.end());
    }

  private:
    static std::string N(unsigned v) { return std::to_string(v); }
    static std::string Script() { return std::string(QM_SOURCE_DIR) + "/tests/core/pixel/codec_peer.py"; }
    testsupport::TempDir m_dir;
};
} // namespace codectest
