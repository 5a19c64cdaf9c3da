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
inline constexpr const char* kJpegLossless = "1.2.840.10008.1.2.4.70";
inline constexpr const char* kJ2kLossless = "1.2.840.10008.1.2.4.90";
inline constexpr const char* kJ2k = "1.2.840.10008.1.2.4.91";
} // namespace TransferSyntaxUID
