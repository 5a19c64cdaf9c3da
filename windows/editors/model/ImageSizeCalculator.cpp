/*
 * Keeps the pixel sizes and percentages of a resize in step. The owner sets the new size and calls
 * Open, which takes it as the reference; after that, each handler starts from the field that
 * changed and derives the others from the old size and the aspect ratio.
 */
#include "ImageSizeCalculator.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <limits>

unsigned ImageSizeCalculator::Round(double x)
{
    // Written as a negation so that NaN also gives 0, like zero and negative numbers.
    if (!(x > 0)) return 0;
    const double r = x + 0.5;
    // Converting a double beyond the 32-bit range is undefined in C++, so large values stop at the
    // maximum.
    return r >= 4294967295.0 ? std::numeric_limits<unsigned>::max() : static_cast<unsigned>(r);
}

unsigned ImageSizeCalculator::PercentOf(unsigned size, unsigned oldSize)
{
    // An old size of 0 has no meaningful percentage and would divide by zero.
    if (oldSize == 0) return 0;
    const float ratio = static_cast<float>(size) / static_cast<float>(oldSize);
    return Round(static_cast<double>(ratio) * 100.0);
}

unsigned ImageSizeCalculator::SizeOf(unsigned percent, unsigned oldSize)
{
    // The product is kept in 32 bits, as the dialog always computed it.
    const uint32_t product = static_cast<uint32_t>(percent) * static_cast<uint32_t>(oldSize);
    // 50 percent of 301 is 15050 / 100 = 150.5, which rounds to 151.
    return Round(static_cast<double>(product) / 100.0);
}

void ImageSizeCalculator::Open()
{
    m_nOldHeight = m_nNewHeight;
    m_nOldWidth = m_nNewWidth;
    m_nHeightPercent = m_nWidthPercent = 100;
    // Width over height; 0 marks a missing ratio when the height is 0, and the width handlers test
    // for it before dividing.
    m_fAspectRatio = m_nOldHeight ? static_cast<float>(m_nOldWidth) / static_cast<float>(m_nOldHeight) : 0.0f;
}

void ImageSizeCalculator::WidthChanged()
{
    m_nWidthPercent = PercentOf(m_nNewWidth, m_nOldWidth);
    // Opened at 400 x 200 the ratio is 2, so a width of 300 gives 75 percent, a height of 150 and
    // again 75 percent.
    if (m_bConstrain && m_fAspectRatio != 0)
    {
        m_nNewHeight = Round(static_cast<float>(m_nNewWidth) / m_fAspectRatio);
        m_nHeightPercent = PercentOf(m_nNewHeight, m_nOldHeight);
    }
}

void ImageSizeCalculator::HeightChanged()
{
    m_nHeightPercent = PercentOf(m_nNewHeight, m_nOldHeight);
    if (m_bConstrain)
    {
        m_nNewWidth = Round(static_cast<float>(m_nNewHeight) * m_fAspectRatio);
        m_nWidthPercent = PercentOf(m_nNewWidth, m_nOldWidth);
    }
}

void ImageSizeCalculator::WidthPercentChanged()
{
    m_nNewWidth = SizeOf(m_nWidthPercent, m_nOldWidth);
    if (m_bConstrain && m_fAspectRatio != 0)
    {
        // The percentage is copied, but the height comes from the rounded new width and the ratio,
        // so it can differ slightly from that percentage of the old height.
        m_nHeightPercent = m_nWidthPercent;
        m_nNewHeight = Round(static_cast<float>(m_nNewWidth) / m_fAspectRatio);
    }
}

void ImageSizeCalculator::HeightPercentChanged()
{
    m_nNewHeight = SizeOf(m_nHeightPercent, m_nOldHeight);
    if (m_bConstrain)
    {
        m_nWidthPercent = m_nHeightPercent;
        m_nNewWidth = Round(static_cast<float>(m_nNewHeight) * m_fAspectRatio);
    }
}

void ImageSizeCalculator::Step(unsigned& value, int delta)
{
    // Computed in 64 bits so that going below 0 shows as a negative number: 5 with -1 gives 6, and
    // 0 with 1 gives -1, held at 0.
    const int64_t next = static_cast<int64_t>(value) - delta;
    value =
        next < 0 ? 0u : static_cast<unsigned>(std::min<int64_t>(next, std::numeric_limits<unsigned>::max()));
}

std::string ImageSizeCalculator::SizeText(const std::string& label, unsigned width, unsigned height) const
{
    char number[64];
    // Both factors become double first, since their product can exceed 32 bits; 1000 x 1000 at 3
    // bytes gives 3000.000.
    const double kb = static_cast<double>(width) * static_cast<double>(height) * m_dBytesPerPixel / 1000.0;
    std::snprintf(number, sizeof number, "%.3f", kb);
    // The platform's number format may use a comma; the dialog shows a point.
    for (char* p = number; *p; ++p)
        if (*p == ',') *p = '.';
    return label + " " + number + " KB";
}
