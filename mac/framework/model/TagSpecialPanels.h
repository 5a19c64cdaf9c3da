// What the panels of the header editors' special elements decide without a window: the dependent lists
// of the pixel description, the arithmetic of a new image size and the transfer syntaxes offered.
#pragma once

#include "DICOMDefinitions.h"

#include <cstdint>
#include <string>
#include <vector>

// One choice list of the pixel description panel: its item texts, the selected item (-1 none) and
// whether the user can change it.
struct PixelChoiceList
{
    std::vector<std::string> items;
    long selected = -1;
    bool enabled = true;

    bool hasSelection() const { return selected >= 0 && selected < long(items.size()); }
    // The selected item's text; empty without a selection.
    std::string selectedText() const;
    // The selected item's text read as a decimal number; 0 without a selection or without a number.
    int selectedNumber() const;
    // Selects index, or nothing when it lies outside the items.
    void select(long index) { selected = index >= 0 && index < long(items.size()) ? index : -1; }
};

// Bits allocated decides bits stored, high bit, pixel representation and samples per pixel; samples per
// pixel decides planar configuration and photometric interpretation. Only combinations these lists
// offer can be chosen; the high bit follows from bits stored.
class PixelModuleLists
{
  public:
    PixelModuleLists();

    // The file's values before load(); the chosen ones after accept().
    int nFileBitsAllocated = 0;
    int nFileBitsStored = 0;
    int nFileHighBit = 0;
    int nFileSamplesPerPixel = 1;
    int nFilePixelRepresentation = 0;
    int nFilePlanarConfiguration = 0;
    std::string strFilePhotometricInterpretation;

    PixelChoiceList bitsAllocated, bitsStored, pixelRepresentation, samplesPerPixel, planarConfiguration,
        photometricInterpretation;
    // Working state that each choice recomputes.
    long nSamplesPerPixel = 0;
    long nPhotometricInterpretation = 0;
    long nBitsStored = 0;
    long nHighBit = 0;

    // Builds every list from the file's values, as the window opens.
    void load();
    // The user's choices in the three lists that others depend on (index into the list's items).
    void chooseBitsAllocated(long index);
    void chooseBitsStored(long index);
    void chooseSamplesPerPixel(long index);

    // Empty when accept() can take the choices; else the prompt that asks for the missing one. Bits
    // allocated, bits stored, samples per pixel and photometric interpretation must each be chosen, so
    // that no 0 or empty value replaces the file's.
    std::string missingChoice() const;
    // Takes the chosen items into the nFile / strFile values. False, changing nothing, while
    // missingChoice() has a prompt.
    bool accept();

  private:
    void RebuildForSamples();
};

// The new size of an image in pixels or in whole percent of the current size, optionally in proportion.
// Every derived number is the fraction of x + 0.5 cut off, in double precision; the proportional side is
// scaled with the unrounded ratio.
class ImageSizeChoice
{
  public:
    // The current size; the new size starts equal to it, both percentages at 100.
    void setImage(std::uint64_t width, std::uint64_t height, double bytesPerPixel);

    void setNewWidth(std::uint64_t width);
    void setWidthProp(std::uint64_t percent);
    void setNewHeight(std::uint64_t height);
    void setHeightProp(std::uint64_t percent);

    // OK is possible exactly when both new sizes are non-zero.
    bool canAccept() const { return nNewWidth != 0 && nNewHeight != 0; }
    // "<label>: %.2f KB" of width × height × bytes per pixel ÷ 1000, with a point under any locale.
    static std::string sizeTitle(const char* label, std::uint64_t width, std::uint64_t height,
                                 double bytesPerPixel);
    // The method to select from the stored "Resample Method" value (position + 1; 0 or nothing stored,
    // or a value no method has, gives bilinear interpolation), and the value that stores a position.
    static long methodFromStored(long long stored);
    static long long storedFromMethod(long position) { return position < 0 ? 0 : position + 1; }
    static constexpr long kMethodCount = 3;

    bool constrain = true;
    std::uint64_t nCurrentWidth = 0, nCurrentHeight = 0;
    std::uint64_t nNewWidth = 0, nNewHeight = 0;
    std::uint64_t nWidthProp = 100, nHeightProp = 100;
    double dBytesPerPixel = 0;
};

// The transfer syntaxes the core knows, less RLE when it is not allowed and the lossless JPEG syntaxes
// when those are not.
class TransferSyntaxChoice
{
  public:
    // Copies the offered records of the core's syntax table, in table order.
    void build(bool supportRLE, bool supportLossless);
    // The offered item that holds the table record at tablePosition; -1 when that record was left out
    // or lies outside the table.
    long itemOfTablePosition(long tablePosition) const;
    // The position in the core's table of a UID, blanks and NULs around it ignored; -1 when absent.
    static long tablePosition(const std::string& uid);

    std::size_t count() const { return vcSyntax.size(); }
    std::string uid(long item) const;
    std::string name(long item) const;

    // Copies of the offered records and, beside each, its position in the core's table.
    std::vector<_UIDTAGS> vcSyntax;
    std::vector<long> tablePositions;
};
