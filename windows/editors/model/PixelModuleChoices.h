// The lists of the pixel module dialog and how they follow one another, so that only pixel descriptions the
// viewer decodes can be chosen; High Bit is always derived from Bits Stored.
#pragma once

#include <string>
#include <vector>

class PixelModuleChoices
{
  public:
    // One drop-down list: its entries, the selected index (-1 none) and whether it can be changed.
    struct List
    {
        std::vector<std::string> entries;
        int selection = -1;
        bool enabled = true;
        // The selected entry, or "" without a valid selection.
        std::string Selected() const;
        // The number the selected entry reads as ("%d"); 0 for no selection or no number.
        int SelectedNumber() const;
    };

    // The pixel description the owner passes in and reads back after OK.
    int m_nBitsAllocated = 0;
    int m_nBitsStored = 0;
    int m_nHighBit = 0;
    int m_nSamplesPerPixel = 0;
    int m_nPixelRepresentation = 0;
    int m_nPlanarConfiguration = 0;
    std::string m_strPhotometric; // without trailing spaces on the way in

    List m_bitsAllocated, m_bitsStored, m_samples, m_photometric, m_pixelRepresentation, m_planar;
    int m_nHighBitShown = 0;
    // The single planar entry "Not applicable" is shown translated under 8 bits allocated only.
    bool m_bTranslatePlanar = false;

    // Builds every list from the values, as the dialog opens.
    void Open();
    // The handlers of the three lists the user drives; each rebuilds the lists that depend on it.
    void BitsAllocatedChanged();
    void SamplesChanged();
    void BitsStoredChanged();
    // Takes the chosen entries into the values. A list left without a selection (possible only for values
    // no entry offers) keeps its value, except Bits Allocated, which then reads 0.
    void Accept();
};
