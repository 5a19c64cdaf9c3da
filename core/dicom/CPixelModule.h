// The pixel description of a data set (matrix, bit layout, palettes, per-frame window and rescale) kept
// in plain members as a cache of the data set's elements.
#pragma once

#include <cstdint>
#include <vector>

class CDicomTag;

class CPixelModule
{
  public:
    struct tagWINDOW_DATA
    {
        bool bExist;
        int32_t nCenter;
        int32_t nDefCenter;
        int32_t nMinCenter;
        int32_t nMaxCenter;
        int32_t nWidth;
        int32_t nDefWidth;
        int32_t nMinWidth;
        int32_t nMaxWidth;
    };

    struct tagRESCALE_DATA
    {
        bool bHasRescale;
        double dIntercept;
        double dSlope;
        int16_t nType;
    };

    // Per-frame records beyond this count are not kept: a frame count read from a file must not be able
    // to demand gigabytes of records.
    static constexpr int32_t kMaxFrameRecords = 1 << 20;

    CPixelModule();
    CPixelModule(const CPixelModule&) = delete;
    virtual ~CPixelModule();
    CPixelModule& operator=(const CPixelModule& other);

    void Clear();
    // frameBound: the most frames the data can hold (a declared count above it is cut to it); -1 takes
    // the bound from the pixel data in the list, or none when the list has no pixel data.
    void SetPixelModule(std::vector<CDicomTag*>& list, int64_t frameBound = -1);
    // The matrix, bit layout and declared frame count alone, without the per-frame records.
    void SetPixelDescription(std::vector<CDicomTag*>& list);
    // SetPixelModule for a list whose pixel description was just set from it.
    void SetPixelModuleAfterDescription(std::vector<CDicomTag*>& list, int64_t frameBound = -1);
    // Frames the list's pixel data holds: frames split by the reader, fragments of encapsulated data,
    // or whole frames in a plain value (a short last one counts); -1 without pixel data.
    int64_t FramesPresent(const std::vector<CDicomTag*>& list) const;
    // Bytes of one native frame as the pixel description gives it; 0 when it describes none.
    uint64_t NativeFrameSize() const;
    void UpdatePixelModule(CDicomTag* element);
    bool UpdateTransferSyntaxModule(CDicomTag* element);
    void UpdateWindowModule(std::vector<CDicomTag*>& list);

    static CDicomTag* GetTag(const std::vector<CDicomTag*>& list, unsigned short group,
                             unsigned short element);
    static int GetWindowCenterFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame);
    static int GetWindowWidthFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame);
    static double GetRescaleSlopeFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame);
    static double GetRescaleInterceptFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame);
    static int GetRescaleTypeFromHeader(const std::vector<CDicomTag*>& list, unsigned long frame);
    static int GetSamplePerPixelFromHeader(const std::vector<CDicomTag*>& list);

    bool FillPalettes(std::vector<CDicomTag*>& list);
    // New malloc'ed tables of one byte per entry; the caller frees them.
    unsigned char* GetRedPalette() const;
    unsigned char* GetGreenPalette() const;
    unsigned char* GetBluePalette() const;

    bool WindowExist(unsigned long frame) const;
    int GetWindowCenter(unsigned long frame) const;
    int GetWindowWidth(unsigned long frame) const;
    void SetWindowCenter(unsigned long frame, int center);
    void SetWindowWidth(unsigned long frame, int width);
    bool HasRescale(unsigned long frame) const;
    void SetHasRescale(unsigned long frame, bool has);
    double GetRescaleSlope(unsigned long frame) const;
    void SetRescaleSlope(unsigned long frame, double slope);
    double GetRescaleIntercept(unsigned long frame) const;
    void SetRescaleIntercept(unsigned long frame, double intercept);

    int32_t m_nFrames = 0;
    int32_t m_nInstanceNumber = 0;
    int32_t m_nRows = 0;
    int32_t m_nColumns = 0;
    double m_dFrameTime = 0;
    int16_t m_nBitsAllocated = 0;
    int16_t m_nBitsStored = 0;
    int16_t m_nHighBit = 0;
    uint16_t m_nSamplesPerPixel = 0;
    double m_dSpacingRatio = 0;
    double m_dAspectRatio = 0;
    char m_szCompression[48] = {};
    int8_t m_nPlanarConfiguration = 0;
    int8_t m_nPixelRepresentation = 0;
    int32_t m_nRedEntries = 0;
    int16_t m_nRedBits = 0;
    int32_t m_nGreenEntries = 0;
    int16_t m_nGreenBits = 0;
    int32_t m_nBlueEntries = 0;
    int16_t m_nBlueBits = 0;
    unsigned char* m_pRedData = nullptr;
    int32_t m_nRedDataSize = 0;
    unsigned char* m_pGreenData = nullptr;
    int32_t m_nGreenDataSize = 0;
    unsigned char* m_pBlueData = nullptr;
    int32_t m_nBlueDataSize = 0;
    std::vector<tagWINDOW_DATA> m_vWindowData;
    std::vector<tagRESCALE_DATA> m_vRescaleData;

  private:
    void SetCompression(const char* name);
    void UpdateRatio(CDicomTag* element, bool spacing);
};
