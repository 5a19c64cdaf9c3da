// The modality table: DICOM modality codes, their descriptions and the storage SOP class for new objects.
#pragma once

// The look-ups are static and work on clDicomModalities, so no instance is needed to call them.
class CDicomModality
{
  public:
    // One table row. The texts sit in fixed arrays inside the object, so a row owns its strings
    // and copying a row copies them.
    class CDicomModalityData
    {
      public:
        enum Modality
        {
            // The numbers follow the row order of clDicomModalities, so a new entry goes at the
            // end of both and the array bound grows with it.
            MODALITY_NONE = 0,
            MODALITY_CR = 1,
            MODALITY_CT = 2,
            MODALITY_MR = 3,
            MODALITY_NM = 4,
            MODALITY_US = 5,
            MODALITY_OT = 6,
            MODALITY_SC = 7,
            MODALITY_SR = 8,
            MODALITY_PR = 9,
            MODALITY_BI = 10,
            MODALITY_CD = 11,
            MODALITY_DD = 12,
            MODALITY_DG = 13,
            MODALITY_ES = 14,
            MODALITY_LS = 15,
            MODALITY_MA = 16,
            MODALITY_MS = 17,
            MODALITY_PT = 18,
            MODALITY_RG = 19,
            MODALITY_ST = 20,
            MODALITY_TG = 21,
            MODALITY_XA = 22,
            MODALITY_RF = 23,
            MODALITY_RT = 24,
            MODALITY_RTIMAGE = 25,
            MODALITY_RTDOSE = 26,
            MODALITY_RTSTRUCT = 27,
            MODALITY_RTPLAN = 28,
            MODALITY_RTRECORD = 29,
            MODALITY_HC = 30,
            MODALITY_DX = 31,
            MODALITY_MG = 32,
            MODALITY_IO = 33,
            MODALITY_PX = 34,
            MODALITY_GM = 35,
            MODALITY_SM = 36,
            MODALITY_XC = 37,
            MODALITY_AU = 38,
            MODALITY_ECG = 39,
            MODALITY_EPS = 40,
            MODALITY_HD = 41,
            MODALITY_IVUS = 42,
            MODALITY_DS = 43,
            MODALITY_CF = 44,
            MODALITY_DF = 45,
            MODALITY_VF = 46,
            MODALITY_AS = 47,
            MODALITY_CS = 48,
            MODALITY_EC = 49,
            MODALITY_LP = 50,
            MODALITY_FA = 51,
            MODALITY_CP = 52,
            MODALITY_DM = 53,
            MODALITY_FS = 54
        };

        CDicomModalityData(Modality modality, const char* code, const char* description,
                           const char* sopClassUID);
        virtual ~CDicomModalityData() {}

        Modality m_nModality;
        // Room for 23 characters and the terminating zero; the constructor cuts anything longer.
        // The two arrays below hold 128 characters each.
        char m_szModality[24];
        char m_szDescription[129];
        char m_szSOPClassUID[129];
    };
    using Modality = CDicomModalityData::Modality;

    virtual ~CDicomModality() {}

    static unsigned int GetModalityCount();
    // The enumerator of the first row whose code equals code ignoring case; 0 for null or no match.
    static Modality GetModality(const char* code);
    // The code text of the row with that enumerator, or null.
    static const char* GetModality(Modality value);
    // Matches code as GetModality does, ignoring case, and gives null for a null or unknown code.
    // The text belongs to the table.
    static const char* GetModalityDescription(const char* code);

    // The bound has to be changed together with the definition, which must supply exactly this
    // number of rows.
    static const CDicomModalityData clDicomModalities[55];
};

extern CDicomModality g_clDicomModalities;
