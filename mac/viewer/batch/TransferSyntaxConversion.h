// The work on one file of the four transfer-syntax windows: which files each one takes, and the
// conversion of one file to its output path (the source itself when converting in place). Each
// conversion is true only when the output was written; a file it cannot read, or that is already in
// the target coding, is left alone and gives false.
#pragma once

#include <string>

class CDicomFile;

namespace TransferSyntaxConversion
{
// The uncompressed window's choices, by item: explicit VR little endian (also for any other index),
// explicit VR big endian, implicit VR little endian.
const char* UncompressedSyntax(long item);

// What each window's scan keeps once the header has been read.
bool IsCompressedFile(CDicomFile& file);
bool IsUncompressedFile(CDicomFile& file);
bool IsNema2File(CDicomFile& file);
bool IsNotImplicitVRFile(CDicomFile& file);

// Frames decoded and re-coded in the chosen uncompressed syntax.
bool ConvertToUncompressed(const std::string& source, const std::string& output, long item);
// JPEG baseline at the quality, or JPEG lossless (first-order prediction); a file without preamble
// becomes a Part 10 file first.
bool ConvertToCompressed(const std::string& source, const std::string& output, bool lossy, int quality);
// A preamble and file meta information added; the pixel data stays as read.
bool ConvertNema2ToDicom3(const std::string& source, const std::string& output);
// The file meta information removed, the data set implicit VR little endian; frames re-coded only
// when they were compressed or big endian.
bool ConvertDicom3ToNema2(const std::string& source, const std::string& output);
} // namespace TransferSyntaxConversion
