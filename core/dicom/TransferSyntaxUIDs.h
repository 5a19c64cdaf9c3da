// The transfer syntax UIDs that code names by hand, so each file need not spell them again.
#pragma once

namespace TransferSyntaxUID
{
inline constexpr const char* kImplicitLittle = "1.2.840.10008.1.2";
inline constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
inline constexpr const char* kExplicitBig = "1.2.840.10008.1.2.2";
inline constexpr const char* kDeflated = "1.2.840.10008.1.2.1.99";
inline constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";
inline constexpr const char* kJpegExtended = "1.2.840.10008.1.2.4.51";
inline constexpr const char* kJpegLosslessNonHierarchical = "1.2.840.10008.1.2.4.57";
inline constexpr const char* kJpegLossless = "1.2.840.10008.1.2.4.70";
inline constexpr const char* kJpegLsNearLossless = "1.2.840.10008.1.2.4.81";
inline constexpr const char* kJ2kLossless = "1.2.840.10008.1.2.4.90";
inline constexpr const char* kJ2k = "1.2.840.10008.1.2.4.91";
inline constexpr const char* kRle = "1.2.840.10008.1.2.5";
// Every compressed syntax of the JPEG families (JPEG, JPEG-LS, JPEG 2000, the video codings) begins so.
inline constexpr const char* kCompressedPrefix = "1.2.840.10008.1.2.4.";
// The MPEG-2, MPEG-4 and HEVC video codings.
inline constexpr const char* kVideo[] = {"1.2.840.10008.1.2.4.100", "1.2.840.10008.1.2.4.101",
                                         "1.2.840.10008.1.2.4.102", "1.2.840.10008.1.2.4.103",
                                         "1.2.840.10008.1.2.4.104", "1.2.840.10008.1.2.4.105",
                                         "1.2.840.10008.1.2.4.106", "1.2.840.10008.1.2.4.107",
                                         "1.2.840.10008.1.2.4.108"};
} // namespace TransferSyntaxUID
