// A DICOM MPEG data set's stream put into a file of its own: the pixel data's fragments joined as they
// stand, after the stream's opening start code has been checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace MpegStreamFile
{
enum class Result
{
    Written,
    NoStream,     // no fragment, or an empty first fragment
    NoStartCode,  // the first fragment does not open with an MPEG start code
    CreateFailed, // the file exists already or cannot be made
    WriteFailed,  // the file was made but not completely written; it is removed
};

// True when the bytes open with an MPEG start code: 00 00 01 after at most two further zero bytes, as
// MPEG-1/2 system and video streams and H.264/H.265 byte streams do.
bool StartsWithStartCode(std::span<const uint8_t> bytes);

// Creates the file (which must not exist; mode 0600, never through a link) and writes every fragment in
// order. A file that fails part way is removed.
Result Write(const std::vector<std::span<const uint8_t>>& fragments, const std::string& path);
} // namespace MpegStreamFile
