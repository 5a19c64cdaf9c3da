// Builds the virtual printer's N-CREATE responses for a film session and a film box.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetUtilities.h"

class MCNetNCreateSCP : public MCNetUtilities
{
  public:
    // Film boxes offer image boxes of the colour class when color is set (a colour print association).
    MCNetNCreateSCP(CStringA instanceUID, unsigned maximumLength, bool color = false);

    // On entry data holds the request's data set; on return the response data set (empty for a
    // film session).
    MCNetData* CreateNCreateRSP(unsigned char nTransferSyntax, MCNetFieldArray request,
                                unsigned char presentationContextID, MCNetFieldArray& command, MCNetFieldArray& data);
    // The film box answer: one image box per image the display format asks for.
    MCNetData* CreateNCreateRSPData2010(unsigned char nTransferSyntax, MCNetFieldArray& data, CStringA filmBoxUID,
                                        int imageBoxes = 2);
    bool GetNCreateRQ(unsigned char* pdu, unsigned size, MCNetFieldArray& command, unsigned char& presentationContextID);
    bool IsNCreateRQ() const { return m_bNCreateRQ; }

    // Images of a display format: columns × rows for STANDARD\c,r, the sum of the numbers of a
    // ROW or COL list; 1 for anything else, at most 256.
    static int ImageBoxCount(const CStringA& displayFormat);

    CStringA m_strInstanceUID;
    bool m_bColor = false;

  private:
    bool m_bNCreateRQ = false;
};
