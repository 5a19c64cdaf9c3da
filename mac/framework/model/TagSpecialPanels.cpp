#include "TagSpecialPanels.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Blanks and NULs around a stored value are padding, not part of it.
std::string Trimmed(const std::string& text)
{
    const auto pad = [](char c) { return c == ' ' || c == '\0'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && pad(text[begin])) ++begin;
    while (end > begin && pad(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

long IndexOf(const std::vector<std::string>& items, const std::string& text, long otherwise)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (Trimmed(items[i]) == text) return long(i);
    return otherwise;
}

const std::vector<std::string> kOneSample = {"MONOCHROME1 ", "MONOCHROME2 ", "PALETTE COLOR "};
const std::vector<std::string> kThreeSamples = {"RGB ", "YBR_FULL", "YBR_FULL_422", "YBR_PARTIAL_422"};
const std::vector<std::string> kFourSamples = {"ARGB", "CMYK"};
} // namespace

std::string PixelChoiceList::selectedText() const
{
    return hasSelection() ? items[std::size_t(selected)] : std::string();
}

int PixelChoiceList::selectedNumber() const
{
    const std::string text = Trimmed(selectedText());
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// ---------------------------------------------------------------------------------------------------------

PixelModuleLists::PixelModuleLists() { bitsAllocated.items = {"16", "12", "8"}; }

void PixelModuleLists::load()
{
    nSamplesPerPixel = long(nFileSamplesPerPixel) - 1;
    nHighBit = nFileHighBit;
    nBitsStored = 0;
    const long index = nFileBitsAllocated == 8 ? 2 : nFileBitsAllocated == 12 ? 1 : 0;
    chooseBitsAllocated(index);
}

void PixelModuleLists::chooseBitsAllocated(long index)
{
    bitsAllocated.select(index);
    if (!bitsAllocated.hasSelection()) return;
    const int allocated = bitsAllocated.selectedNumber();
    const int fileStored = nFileBitsStored;
    if (allocated == 8)
    {
        bitsStored.items = {"8"};
        nBitsStored = 0;
        nHighBit = 7;
        bitsStored.enabled = false;
        pixelRepresentation.items = {"0"};
        samplesPerPixel.items = {"1", "3", "4"};
        samplesPerPixel.enabled = true;
        const long fileSamples = nFileSamplesPerPixel == 1 ? 0
                                 : nFileSamplesPerPixel == 3 ? 1
                                 : nFileSamplesPerPixel == 4 ? 2
                                                             : nSamplesPerPixel;
        samplesPerPixel.select(fileSamples);
    }
    else
    {
        // A bits stored these lists do not offer keeps the current index and high bit.
        if (allocated == 16)
        {
            bitsStored.items = {"16", "12", "10"};
            if (fileStored == 8 || fileStored == 16)
            {
                nBitsStored = 0;
                nHighBit = 15;
            }
            else if (fileStored == 12)
            {
                nBitsStored = 1;
                nHighBit = 11;
            }
            else if (fileStored == 10)
            {
                nBitsStored = 2;
                nHighBit = 9;
            }
        }
        else
        {
            bitsStored.items = {"12", "10"};
            if (fileStored == 8 || fileStored == 12 || fileStored == 16)
            {
                nBitsStored = 0;
                nHighBit = 11;
            }
            else if (fileStored == 10)
            {
                nBitsStored = 1;
                nHighBit = 9;
            }
        }
        bitsStored.enabled = true;
        pixelRepresentation.items.clear();
        if (nFilePixelRepresentation == 0 || nFilePixelRepresentation == 1)
            pixelRepresentation.items = {nFilePixelRepresentation ? "1" : "0"};
        samplesPerPixel.items = {"1"};
        samplesPerPixel.enabled = false;
        samplesPerPixel.select(0);
    }
    bitsStored.select(nBitsStored);
    pixelRepresentation.select(0);
    pixelRepresentation.enabled = false;
    chooseSamplesPerPixel(samplesPerPixel.selected);
}

void PixelModuleLists::chooseBitsStored(long index)
{
    bitsStored.select(index);
    if (!bitsStored.hasSelection()) return;
    nBitsStored = index;
    const int allocated = bitsAllocated.selectedNumber();
    const int stored = bitsStored.selectedNumber();
    if (allocated == 16 || allocated == 12)
    {
        if ((stored == 16 && allocated == 16) || stored == 12 || stored == 10) nHighBit = stored - 1;
    }
    else
        nHighBit = 7;
}

void PixelModuleLists::chooseSamplesPerPixel(long index)
{
    samplesPerPixel.select(index);
    if (samplesPerPixel.hasSelection())
    {
        nSamplesPerPixel = index;
        RebuildForSamples();
    }
    photometricInterpretation.select(nPhotometricInterpretation);
}

void PixelModuleLists::RebuildForSamples()
{
    const int samples = samplesPerPixel.selectedNumber();
    // The file's photometric interpretation counts only while the chosen samples are the file's; its
    // padding is ignored, so a value stored with a trailing blank is still found.
    const std::string file = Trimmed(strFilePhotometricInterpretation);
    const bool fileSamples = samples == nFileSamplesPerPixel;
    if (samples == 1)
    {
        planarConfiguration.items = {"Not applicable"};
        planarConfiguration.select(0);
        planarConfiguration.enabled = false;
        photometricInterpretation.items = kOneSample;
        nPhotometricInterpretation = fileSamples ? IndexOf(kOneSample, file, 1) : 1;
        return;
    }
    planarConfiguration.items = {"Color by pixel", "Color by plane"};
    planarConfiguration.select(nFileSamplesPerPixel >= 2 ? nFilePlanarConfiguration : 0);
    planarConfiguration.enabled = true;
    photometricInterpretation.items = samples == 3 ? kThreeSamples : kFourSamples;
    nPhotometricInterpretation = fileSamples ? IndexOf(photometricInterpretation.items, file, 0) : 0;
}

std::string PixelModuleLists::missingChoice() const
{
    if (!bitsAllocated.hasSelection()) return "Please choose the Bits Allocated.";
    if (!bitsStored.hasSelection()) return "Please choose the Bits Stored.";
    if (!samplesPerPixel.hasSelection()) return "Please choose the Samples per Pixel.";
    if (!photometricInterpretation.hasSelection()) return "Please choose the Photometric Interpretation.";
    return {};
}

bool PixelModuleLists::accept()
{
    if (!missingChoice().empty()) return false;
    nFileBitsAllocated = bitsAllocated.selectedNumber();
    nFileBitsStored = bitsStored.selectedNumber();
    nFileSamplesPerPixel = samplesPerPixel.selectedNumber();
    nFilePixelRepresentation = pixelRepresentation.selectedNumber();
    nFileHighBit = int(nHighBit);
    nFilePlanarConfiguration = planarConfiguration.selected > 0 ? int(planarConfiguration.selected) : 0;
    strFilePhotometricInterpretation = photometricInterpretation.selectedText();
    return true;
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
// x + 0.5 with its fraction cut off, held within what the panel's fields and steppers can show, so huge
// or broken input never wraps.
std::uint64_t Rounded(double x)
{
    if (!(x > 0)) return 0;
    const double r = std::trunc(x + 0.5);
    return r >= double(INT_MAX) ? std::uint64_t(INT_MAX) : std::uint64_t(r);
}

// new ÷ current, 0 for a current size of 0.
double Ratio(std::uint64_t size, std::uint64_t current)
{
    return current ? double(size) / double(current) : 0.0;
}
} // namespace

void ImageSizeChoice::setImage(std::uint64_t width, std::uint64_t height, double bytesPerPixel)
{
    nCurrentWidth = nNewWidth = width;
    nCurrentHeight = nNewHeight = height;
    nWidthProp = nHeightProp = 100;
    dBytesPerPixel = bytesPerPixel;
}

void ImageSizeChoice::setNewWidth(std::uint64_t width)
{
    nNewWidth = width;
    const double r = Ratio(width, nCurrentWidth);
    nWidthProp = Rounded(100.0 * r);
    if (!constrain) return;
    nHeightProp = nWidthProp;
    nNewHeight = Rounded(r * double(nCurrentHeight));
}

void ImageSizeChoice::setWidthProp(std::uint64_t percent)
{
    nWidthProp = percent;
    nNewWidth = Rounded(double(nCurrentWidth) * (double(percent) / 100.0));
    if (!constrain) return;
    nHeightProp = percent;
    nNewHeight = Rounded(double(percent) / 100.0 * double(nCurrentHeight));
}

void ImageSizeChoice::setNewHeight(std::uint64_t height)
{
    nNewHeight = height;
    const double r = Ratio(height, nCurrentHeight);
    nHeightProp = Rounded(100.0 * r);
    if (!constrain) return;
    nWidthProp = nHeightProp;
    nNewWidth = Rounded(r * double(nCurrentWidth));
}

void ImageSizeChoice::setHeightProp(std::uint64_t percent)
{
    nHeightProp = percent;
    nNewHeight = Rounded(double(nCurrentHeight) * (double(percent) / 100.0));
    if (!constrain) return;
    nWidthProp = percent;
    nNewWidth = Rounded(double(percent) / 100.0 * double(nCurrentWidth));
}

std::string ImageSizeChoice::sizeTitle(const char* label, std::uint64_t width, std::uint64_t height,
                                       double bytesPerPixel)
{
    const double kb = double(width) * double(height) * bytesPerPixel / 1000.0;
    char number[64];
    const auto end = std::to_chars(number, number + sizeof number, kb, std::chars_format::fixed, 2);
    return std::string(label) + ": " + (end.ec == std::errc() ? std::string(number, end.ptr) : "?") + " KB";
}

long ImageSizeChoice::methodFromStored(long long stored)
{
    return stored > 0 && stored <= kMethodCount ? long(stored - 1) : 1;
}

// ---------------------------------------------------------------------------------------------------------

void TransferSyntaxChoice::build(bool supportRLE, bool supportLossless)
{
    vcSyntax.clear();
    tablePositions.clear();
    for (int i = 0; i < GetSyntaxTagsCount(); ++i)
    {
        const _UIDTAGS& record = syntax[i];
        if (!supportRLE && std::strstr(record.name, "RLE")) continue;
        if (!supportLossless && std::strstr(record.name, "JPEG Lossless")) continue;
        vcSyntax.push_back(record);
        tablePositions.push_back(i);
    }
}

long TransferSyntaxChoice::itemOfTablePosition(long tablePosition) const
{
    for (std::size_t i = 0; i < tablePositions.size(); ++i)
        if (tablePositions[i] == tablePosition) return long(i);
    return -1;
}

long TransferSyntaxChoice::tablePosition(const std::string& uid)
{
    const std::string value = Trimmed(uid);
    if (value.empty()) return -1;
    for (int i = 0; i < GetSyntaxTagsCount(); ++i)
        if (value == syntax[i].UID) return i;
    return -1;
}

std::string TransferSyntaxChoice::uid(long item) const
{
    return item >= 0 && item < long(vcSyntax.size()) ? std::string(vcSyntax[std::size_t(item)].UID) : "";
}

std::string TransferSyntaxChoice::name(long item) const
{
    return item >= 0 && item < long(vcSyntax.size()) ? std::string(vcSyntax[std::size_t(item)].name) : "";
}
