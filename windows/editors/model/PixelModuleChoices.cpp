/*
 * Keeps six drop-down lists in step with a pixel description held in plain numbers and one string.
 * Control runs one way: Open picks Bits Allocated and calls its handler, which rebuilds Bits
 * Stored, Pixel Representation and Samples and then calls SamplesChanged, which rebuilds Planar
 * and Photometric. The held values act as the preferred choice at each rebuild, and Accept copies
 * the selections back into them. BitsStoredChanged is the exception, since it writes its value at
 * once.
 */
#include "PixelModuleChoices.h"

#include <cstdlib>

namespace
{
std::string TrimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

int IndexOf(const std::vector<std::string>& entries, const std::string& text)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text) return static_cast<int>(i);
    return -1;
}
} // namespace

std::string PixelModuleChoices::List::Selected() const
{
    // Both ends of the range are checked because entries can be replaced by a shorter list while
    // an old selection remains.
    return selection >= 0 && selection < static_cast<int>(entries.size()) ? entries[size_t(selection)]
                                                                          : std::string();
}

int PixelModuleChoices::List::SelectedNumber() const
{
    return std::atoi(Selected().c_str());
}

void PixelModuleChoices::Open()
{
    m_samples.selection = m_nSamplesPerPixel - 1;
    m_nHighBitShown = m_nHighBit;
    m_bitsAllocated.entries = {"16", "12", "8"};
    m_bitsAllocated.enabled = true;
    // For a value not listed here the selection stays as it was, -1 in a new object; the handler
    // then reads 0 and takes its 8 bit branch.
    if (m_nBitsAllocated == 16)
        m_bitsAllocated.selection = 0;
    else if (m_nBitsAllocated == 12)
        m_bitsAllocated.selection = 1;
    else if (m_nBitsAllocated == 8)
        m_bitsAllocated.selection = 2;
    BitsAllocatedChanged();
}

void PixelModuleChoices::BitsAllocatedChanged()
{
    const int allocated = m_bitsAllocated.SelectedNumber();
    if (allocated == 16 || allocated == 12)
    {
        m_bitsStored.enabled = true;
        if (allocated == 16)
        {
            m_bitsStored.entries = {"16", "12", "10"};
            // The high bit follows as stored bits minus 1. A stored value of 8, kept from 8 bits
            // allocated, moves up to 16 with high bit 15.
            if (m_nBitsStored == 8 || m_nBitsStored == 16)
                m_bitsStored.selection = 0, m_nHighBitShown = 15;
            else if (m_nBitsStored == 12)
                m_bitsStored.selection = 1, m_nHighBitShown = 11;
            else if (m_nBitsStored == 10)
                m_bitsStored.selection = 2, m_nHighBitShown = 9;
        }
        else
        {
            m_bitsStored.entries = {"12", "10"};
            // 16 stored bits do not fit into 12 allocated ones, so they drop to 12 with high bit
            // 11.
            if (m_nBitsStored == 8 || m_nBitsStored == 12 || m_nBitsStored == 16)
                m_bitsStored.selection = 0, m_nHighBitShown = 11;
            else if (m_nBitsStored == 10)
                m_bitsStored.selection = 1, m_nHighBitShown = 9;
        }
        m_pixelRepresentation.entries.clear();
        // The single entry is the present value, so the list offers no change; a value other than
        // 0 or 1 leaves it empty, and Accept then keeps that value.
        if (m_nPixelRepresentation == 0 || m_nPixelRepresentation == 1)
            m_pixelRepresentation.entries = {std::to_string(m_nPixelRepresentation)};
        m_pixelRepresentation.selection = 0;
        m_samples.entries = {"1"};
        m_samples.selection = 0;
        m_samples.enabled = false;
    }
    else
    {
        m_bitsStored.entries = {"8"};
        m_bitsStored.selection = 0;
        m_bitsStored.enabled = false;
        m_nHighBitShown = 7;
        m_pixelRepresentation.entries = {"0"};
        m_pixelRepresentation.selection = 0;
        m_samples.entries = {"1", "3", "4"};
        m_samples.enabled = true;
        if (m_nSamplesPerPixel == 1)
            m_samples.selection = 0;
        else if (m_nSamplesPerPixel == 3)
            m_samples.selection = 1;
        else if (m_nSamplesPerPixel == 4)
            m_samples.selection = 2;
    }
    m_pixelRepresentation.enabled = false;
    // Runs last, since it reads the samples entry and the bits allocated settled above.
    SamplesChanged();
}

void PixelModuleChoices::SamplesChanged()
{
    const std::string chosen = m_samples.Selected();
    if (chosen.empty()) return;
    if (chosen == "1")
    {
        m_planar.entries = {"Not applicable"};
        m_planar.selection = 0;
        m_planar.enabled = false;
        m_bTranslatePlanar = m_bitsAllocated.SelectedNumber() == 8;
        m_photometric.entries = {"MONOCHROME1 ", "MONOCHROME2 ", "PALETTE COLOR "};
        m_photometric.selection = 1;
        if (m_nSamplesPerPixel == 1)
        {
            // Accept stores the padded entry, such as "MONOCHROME1 ", so the value can carry a
            // trailing space on a later rebuild.
            const std::string p = TrimRight(m_strPhotometric);
            if (p == "MONOCHROME1")
                m_photometric.selection = 0;
            else if (p == "PALETTE COLOR")
                m_photometric.selection = 2;
        }
        return;
    }
    m_planar.entries = {"Color by pixel", "Color by plane"};
    m_planar.enabled = true;
    m_bTranslatePlanar = false;
    // The value doubles as the list index, 0 by pixel and 1 by plane; coming from one sample the
    // list starts at 0.
    m_planar.selection = m_nSamplesPerPixel >= 2 ? m_nPlanarConfiguration : 0;
    if (chosen == "3")
    {
        m_photometric.entries = {"RGB ", "YBR_FULL", "YBR_FULL_422", "YBR_PARTIAL_422"};
        const int at = m_nSamplesPerPixel == 3 ? IndexOf(m_photometric.entries, m_strPhotometric) : -1;
        // Not found (-1) and found first (0) both select "RGB ", so an unpadded "RGB" lands there
        // too.
        m_photometric.selection = at > 0 ? at : 0;
    }
    else
    {
        m_photometric.entries = {"ARGB", "CMYK"};
        m_photometric.selection = m_nSamplesPerPixel == 4 && m_strPhotometric == "CMYK" ? 1 : 0;
    }
}

void PixelModuleChoices::BitsStoredChanged()
{
    // Written before Accept so that a later switch of Bits Allocated prefers it: 10 chosen under
    // 16 is selected again under 12.
    m_nBitsStored = m_bitsStored.SelectedNumber();
    const int allocated = m_bitsAllocated.SelectedNumber();
    if (allocated == 16 || allocated == 12)
    {
        if (m_nBitsStored == 16 && allocated == 16)
            m_nHighBitShown = 15;
        else if (m_nBitsStored == 12)
            m_nHighBitShown = 11;
        else if (m_nBitsStored == 10)
            m_nHighBitShown = 9;
    }
    else
        m_nHighBitShown = 7;
}

void PixelModuleChoices::Accept()
{
    m_nBitsAllocated = m_bitsAllocated.SelectedNumber();
    if (!m_bitsStored.Selected().empty()) m_nBitsStored = m_bitsStored.SelectedNumber();
    if (!m_samples.Selected().empty()) m_nSamplesPerPixel = m_samples.SelectedNumber();
    if (!m_pixelRepresentation.Selected().empty())
        m_nPixelRepresentation = m_pixelRepresentation.SelectedNumber();
    m_nHighBit = m_nHighBitShown;
    // "Not applicable" is the first entry and stands for 0, as colour by pixel does.
    if (!m_planar.Selected().empty()) m_nPlanarConfiguration = m_planar.selection;
    if (!m_photometric.Selected().empty()) m_strPhotometric = m_photometric.Selected();
}
