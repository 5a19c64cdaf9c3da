// How closely a volume window's picture follows the reference renderer's, for the volume tests and the
// ray casting benchmark.
#pragma once

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

// The share of the picture's pixels whose channels all lie within two steps of the oracle's, and in
// `worst` the largest step of any channel. A picture of another size than the oracle's agrees nowhere
// (0, worst 255).
inline double Agreement(const QImage& picture, const std::vector<std::array<float, 3>>& oracle, int& worst)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    worst = 255;
    if (oracle.empty() || rgb.width() * rgb.height() != int(oracle.size())) return 0;
    worst = 0;
    size_t good = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
        {
            const QRgb p = rgb.pixel(x, y);
            const auto& o = oracle[size_t(y * rgb.width() + x)];
            const int d = std::max({std::abs(qRed(p) - int(std::lround(o[0] * 255))),
                                    std::abs(qGreen(p) - int(std::lround(o[1] * 255))),
                                    std::abs(qBlue(p) - int(std::lround(o[2] * 255)))});
            worst = std::max(worst, d);
            good += d <= 2;
        }
    return double(good) / double(oracle.size());
}

inline double Agreement(const QImage& picture, const std::vector<std::array<float, 3>>& oracle)
{
    int worst = 0;
    return Agreement(picture, oracle, worst);
}
