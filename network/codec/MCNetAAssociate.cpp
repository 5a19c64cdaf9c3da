#include "MCNetAAssociate.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "DICOMDefinitions.h"
#include "DicomNetSettings.h"

#include <cstdarg>
#include <cstring>

namespace
{
const char* const kUncompressed[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"};
const char* const kCompressed[] = {"1.2.840.10008.1.2.5",    "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51",
                                   "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91"};
// Transfer syntaxes whose data the core reads.
const char* const kDecodable[] = {"1.2.840.10008.1.2",      "1.2.840.10008.1.2.1",    "1.2.840.10008.1.2.2",
                                  "1.2.840.10008.1.2.5",    "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51",
                                  "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.80",
                                  "1.2.840.10008.1.2.4.81", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91"};

// The Storage SOP Classes of the standard's storage service class that lie outside the storage
// root: objects without pixels, filed like the others.
const char* const kOtherStorage[] = {
    "1.2.840.10008.5.1.4.34.7",  // RT Beams Delivery Instruction Storage
    "1.2.840.10008.5.1.4.34.10", // RT Brachy Application Setup Delivery Instruction Storage
    "1.2.840.10008.5.1.4.38.1",  // Hanging Protocol Storage
    "1.2.840.10008.5.1.4.39.1",  // Color Palette Storage
    "1.2.840.10008.5.1.4.43.1",  // Generic Implant Template Storage
    "1.2.840.10008.5.1.4.44.1",  // Implant Assembly Template Storage
    "1.2.840.10008.5.1.4.45.1",  // Implant Template Group Storage
};
// Storage classes under the storage root that the core's table of presentation contexts lacks but
// that a node sends back on a retrieve: structured reports and the newer image objects.
const char* const kMoreStorage[] = {
    "1.2.840.10008.5.1.4.1.1.88.11",    // Basic Text SR
    "1.2.840.10008.5.1.4.1.1.88.22",    // Enhanced SR
    "1.2.840.10008.5.1.4.1.1.88.33",    // Comprehensive SR
    "1.2.840.10008.5.1.4.1.1.88.34",    // Comprehensive 3D SR
    "1.2.840.10008.5.1.4.1.1.88.35",    // Extensible SR
    "1.2.840.10008.5.1.4.1.1.88.40",    // Procedure Log
    "1.2.840.10008.5.1.4.1.1.88.50",    // Mammography CAD SR
    "1.2.840.10008.5.1.4.1.1.88.59",    // Key Object Selection Document
    "1.2.840.10008.5.1.4.1.1.88.65",    // Chest CAD SR
    "1.2.840.10008.5.1.4.1.1.88.67",    // X-Ray Radiation Dose SR
    "1.2.840.10008.5.1.4.1.1.88.68",    // Radiopharmaceutical Radiation Dose SR
    "1.2.840.10008.5.1.4.1.1.88.69",    // Colon CAD SR
    "1.2.840.10008.5.1.4.1.1.88.70",    // Implantation Plan SR
    "1.2.840.10008.5.1.4.1.1.88.71",    // Acquisition Context SR
    "1.2.840.10008.5.1.4.1.1.88.72",    // Simplified Adult Echo SR
    "1.2.840.10008.5.1.4.1.1.88.73",    // Patient Radiation Dose SR
    "1.2.840.10008.5.1.4.1.1.88.74",    // Planned Imaging Agent Administration SR
    "1.2.840.10008.5.1.4.1.1.88.75",    // Performed Imaging Agent Administration SR
    "1.2.840.10008.5.1.4.1.1.88.76",    // Enhanced X-Ray Radiation Dose SR
    "1.2.840.10008.5.1.4.1.1.2.2",      // Legacy Converted Enhanced CT Image Storage
    "1.2.840.10008.5.1.4.1.1.4.3",      // Enhanced MR Color Image Storage
    "1.2.840.10008.5.1.4.1.1.4.4",      // Legacy Converted Enhanced MR Image Storage
    "1.2.840.10008.5.1.4.1.1.6.2",      // Enhanced US Volume Storage
    "1.2.840.10008.5.1.4.1.1.11.5",     // XA/XRF Grayscale Softcopy Presentation State Storage
    "1.2.840.10008.5.1.4.1.1.13.1.1",   // X-Ray 3D Angiographic Image Storage
    "1.2.840.10008.5.1.4.1.1.13.1.2",   // X-Ray 3D Craniofacial Image Storage
    "1.2.840.10008.5.1.4.1.1.13.1.3",   // Breast Tomosynthesis Image Storage
    "1.2.840.10008.5.1.4.1.1.13.1.4",   // Breast Projection X-Ray Image Storage - For Presentation
    "1.2.840.10008.5.1.4.1.1.13.1.5",   // Breast Projection X-Ray Image Storage - For Processing
    "1.2.840.10008.5.1.4.1.1.14.1",     // Intravascular OCT Image Storage - For Presentation
    "1.2.840.10008.5.1.4.1.1.14.2",     // Intravascular OCT Image Storage - For Processing
    "1.2.840.10008.5.1.4.1.1.30",       // Parametric Map Storage
    "1.2.840.10008.5.1.4.1.1.66.5",     // Surface Segmentation Storage
    "1.2.840.10008.5.1.4.1.1.77.1.5.4", // Ophthalmic Tomography Image Storage
    "1.2.840.10008.5.1.4.1.1.77.1.6",   // VL Whole Slide Microscopy Image Storage
    "1.2.840.10008.5.1.4.1.1.9.4.2",    // General Audio Waveform Storage
    "1.2.840.10008.5.1.4.1.1.9.5.1",    // Arterial Pulse Waveform Storage
    "1.2.840.10008.5.1.4.1.1.9.6.1",    // Respiratory Waveform Storage
    "1.2.840.10008.5.1.4.1.1.104.2",    // Encapsulated CDA Storage
    "1.2.840.10008.5.1.4.1.1.104.3",    // Encapsulated STL Storage
    "1.2.840.10008.5.1.4.1.1.128.1",    // Legacy Converted Enhanced PET Image Storage
    "1.2.840.10008.5.1.4.1.1.130",      // Enhanced PET Image Storage
    "1.2.840.10008.5.1.4.1.1.131",      // Basic Structured Display Storage
    // The rest of the current standard's storage classes: with them the list holds more than one
    // association can offer, and a C-GET takes what one association could not on a further one.
    "1.2.840.10008.5.1.4.1.1.104.4",    // Encapsulated OBJ Storage
    "1.2.840.10008.5.1.4.1.1.104.5",    // Encapsulated MTL Storage
    "1.2.840.10008.5.1.4.1.1.11.10",    // Segmented Volume Rendering Volumetric Presentation State Storage
    "1.2.840.10008.5.1.4.1.1.11.11",    // Multiple Volume Rendering Volumetric Presentation State Storage
    "1.2.840.10008.5.1.4.1.1.11.6",     // Grayscale Planar MPR Volumetric Presentation State Storage
    "1.2.840.10008.5.1.4.1.1.11.7",     // Compositing Planar MPR Volumetric Presentation State Storage
    "1.2.840.10008.5.1.4.1.1.11.8",     // Advanced Blending Presentation State Storage
    "1.2.840.10008.5.1.4.1.1.11.9",     // Volume Rendering Volumetric Presentation State Storage
    "1.2.840.10008.5.1.4.1.1.200.1",    // CT Defined Procedure Protocol Storage
    "1.2.840.10008.5.1.4.1.1.200.2",    // CT Performed Procedure Protocol Storage
    "1.2.840.10008.5.1.4.1.1.200.3",    // Protocol Approval Storage
    "1.2.840.10008.5.1.4.1.1.200.7",    // XA Defined Procedure Protocol Storage
    "1.2.840.10008.5.1.4.1.1.200.8",    // XA Performed Procedure Protocol Storage
    "1.2.840.10008.5.1.4.1.1.481.10",   // RT Physician Intent Storage
    "1.2.840.10008.5.1.4.1.1.481.11",   // RT Segment Annotation Storage
    "1.2.840.10008.5.1.4.1.1.481.12",   // RT Radiation Set Storage
    "1.2.840.10008.5.1.4.1.1.481.13",   // C-Arm Photon-Electron Radiation Storage
    "1.2.840.10008.5.1.4.1.1.481.14",   // Tomotherapeutic Radiation Storage
    "1.2.840.10008.5.1.4.1.1.481.15",   // Robotic-Arm Radiation Storage
    "1.2.840.10008.5.1.4.1.1.481.16",   // RT Radiation Record Set Storage
    "1.2.840.10008.5.1.4.1.1.481.17",   // RT Radiation Salvage Record Storage
    "1.2.840.10008.5.1.4.1.1.481.18",   // Tomotherapeutic Radiation Record Storage
    "1.2.840.10008.5.1.4.1.1.481.19",   // C-Arm Photon-Electron Radiation Record Storage
    "1.2.840.10008.5.1.4.1.1.481.20",   // Robotic Radiation Record Storage
    "1.2.840.10008.5.1.4.1.1.481.21",   // RT Radiation Set Delivery Instruction Storage
    "1.2.840.10008.5.1.4.1.1.481.22",   // RT Treatment Preparation Storage
    "1.2.840.10008.5.1.4.1.1.501.1",    // DICOS CT Image Storage
    "1.2.840.10008.5.1.4.1.1.501.2.1",  // DICOS Digital X-Ray Image Storage - For Presentation
    "1.2.840.10008.5.1.4.1.1.501.2.2",  // DICOS Digital X-Ray Image Storage - For Processing
    "1.2.840.10008.5.1.4.1.1.501.3",    // DICOS Threat Detection Report Storage
    "1.2.840.10008.5.1.4.1.1.501.4",    // DICOS 2D AIT Storage
    "1.2.840.10008.5.1.4.1.1.501.5",    // DICOS 3D AIT Storage
    "1.2.840.10008.5.1.4.1.1.501.6",    // DICOS Quadrupole Resonance (QR) Storage
    "1.2.840.10008.5.1.4.1.1.601.1",    // Eddy Current Image Storage
    "1.2.840.10008.5.1.4.1.1.601.2",    // Eddy Current Multi-frame Image Storage
    "1.2.840.10008.5.1.4.1.1.66.6",     // Tractography Results Storage
    "1.2.840.10008.5.1.4.1.1.68.1",     // Surface Scan Mesh Storage
    "1.2.840.10008.5.1.4.1.1.68.2",     // Surface Scan Point Cloud Storage
    "1.2.840.10008.5.1.4.1.1.77.1.5.5", // Wide Field Ophthalmic Photography Stereographic Projection Image Storage
    "1.2.840.10008.5.1.4.1.1.77.1.5.6", // Wide Field Ophthalmic Photography 3D Coordinates Image Storage
    "1.2.840.10008.5.1.4.1.1.77.1.5.7", // Ophthalmic Optical Coherence Tomography En Face Image Storage
    "1.2.840.10008.5.1.4.1.1.77.1.5.8", // Ophthalmic Optical Coherence Tomography B-scan Volume Analysis Storage
    "1.2.840.10008.5.1.4.1.1.77.1.7",   // Dermoscopic Photography Image Storage
    "1.2.840.10008.5.1.4.1.1.78.1",     // Lensometry Measurements Storage
    "1.2.840.10008.5.1.4.1.1.78.2",     // Autorefraction Measurements Storage
    "1.2.840.10008.5.1.4.1.1.78.3",     // Keratometry Measurements Storage
    "1.2.840.10008.5.1.4.1.1.78.4",     // Subjective Refraction Measurements Storage
    "1.2.840.10008.5.1.4.1.1.78.5",     // Visual Acuity Measurements Storage
    "1.2.840.10008.5.1.4.1.1.78.6",     // Spectacle Prescription Report Storage
    "1.2.840.10008.5.1.4.1.1.78.7",     // Ophthalmic Axial Measurements Storage
    "1.2.840.10008.5.1.4.1.1.78.8",     // Intraocular Lens Calculations Storage
    "1.2.840.10008.5.1.4.1.1.79.1",     // Macular Grid Thickness and Volume Report Storage
    "1.2.840.10008.5.1.4.1.1.80.1",     // Ophthalmic Visual Field Static Perimetry Measurements Storage
    "1.2.840.10008.5.1.4.1.1.81.1",     // Ophthalmic Thickness Map Storage
    "1.2.840.10008.5.1.4.1.1.82.1",     // Corneal Topography Map Storage
    "1.2.840.10008.5.1.4.1.1.9.6.2",    // Multi-channel Respiratory Waveform Storage
    "1.2.840.10008.5.1.4.1.1.9.7.1",    // Routine Scalp Electroencephalogram Waveform Storage
    "1.2.840.10008.5.1.4.1.1.9.7.2",    // Electromyogram Waveform Storage
    "1.2.840.10008.5.1.4.1.1.9.7.3",    // Electrooculogram Waveform Storage
    "1.2.840.10008.5.1.4.1.1.9.7.4",    // Sleep Electroencephalogram Waveform Storage
    "1.2.840.10008.5.1.4.1.1.9.8.1",    // Body Position Waveform Storage
    "1.2.840.10008.5.1.4.1.1.90.1",     // Content Assessment Results Storage
    "1.2.840.10008.5.1.4.1.1.91.1",     // Microscopy Bulk Simple Annotations Storage
};

template <size_t N> bool In(const CStringA& uid, const char* const (&list)[N])
{
    for (const char* u : list)
        if (uid == u) return true;
    return false;
}

void WriteItem(ByteWriter& w, uint8_t type, const CStringA& text)
{
    w.WriteU8(type);
    w.WriteU8(0);
    w.WriteU16((uint16_t)text.GetLength(), ByteOrder::Big);
    w.WriteBytes(text.GetString(), (size_t)text.GetLength());
}

// Writes a title into a 16-byte field, space padded.
void CopyTitle(char* field, const CStringA& title)
{
    memset(field, ' ', 16);
    CStringA t = title;
    t.Trim();
    memcpy(field, t.GetString(), (size_t)std::min(16, t.GetLength()));
}

CStringA Text(std::span<const uint8_t> bytes)
{
    CStringA t(reinterpret_cast<const char*>(bytes.data()), (unsigned long)bytes.size());
    t.TrimRight(" ");
    return t;
}

void WriteUserInformation(ByteWriter& w, unsigned int maximumLength, const CStringA& classUID,
                          const CStringA& versionName, const std::vector<MCRoleSelection>& roles)
{
    ByteWriter sub(ByteOrder::Big);
    sub.WriteU8(0x51);
    sub.WriteU8(0);
    sub.WriteU16(4);
    sub.WriteU32(maximumLength);
    WriteItem(sub, 0x52, classUID);
    for (const MCRoleSelection& r : roles)
    {
        sub.WriteU8(0x54);
        sub.WriteU8(0);
        sub.WriteU16((uint16_t)(r.m_strSOPClassUID.GetLength() + 4));
        sub.WriteU16((uint16_t)r.m_strSOPClassUID.GetLength());
        sub.WriteBytes(r.m_strSOPClassUID.GetString(), (size_t)r.m_strSOPClassUID.GetLength());
        sub.WriteU8(r.m_nSCURole);
        sub.WriteU8(r.m_nSCPRole);
    }
    WriteItem(sub, 0x55, versionName);
    w.WriteU8(0x50);
    w.WriteU8(0);
    w.WriteU16((uint16_t)sub.Size(), ByteOrder::Big);
    w.WriteBytes(sub.Bytes());
}

MCNetData* Small(uint8_t type, uint8_t a, uint8_t b, uint8_t c)
{
    const std::vector<uint8_t> bytes = {type, 0, 0, 0, 0, 4, 0, a, b, c};
    return new MCNetData(bytes);
}
} // namespace

MCNetAAssociate::MCNetAAssociate()
    : MCNetUtilities(0xFFFE), m_strApplicationContext("1.2.840.10008.3.1.1.1"),
      m_strImplementationClassUID("1.2.999.80261734.7238010.5.0.3.5.4"), m_strImplementationVersionName("QUILLMERE")
{
    m_bPartialData = true;
}

bool MCNetAAssociate::IsServedAbstractSyntax(const CStringA& uid, bool printEnabled)
{
    static const char* const kServed[] = {
        "1.2.840.10008.1.1",           // Verification
        "1.2.840.10008.5.1.4.1.2.1.1", // Patient Root FIND
        "1.2.840.10008.5.1.4.1.2.1.2", // Patient Root MOVE
        "1.2.840.10008.5.1.4.1.2.1.3", // Patient Root GET
        "1.2.840.10008.5.1.4.1.2.2.1", // Study Root FIND
        "1.2.840.10008.5.1.4.1.2.2.2", // Study Root MOVE
        "1.2.840.10008.5.1.4.1.2.2.3", // Study Root GET
    };
    if (In(uid, kServed)) return true;
    if (printEnabled && (uid == "1.2.840.10008.5.1.1.9" || uid == "1.2.840.10008.5.1.1.18")) return true;
    if (In(uid, kOtherStorage)) return true;
    // Storage: the core's storage classes, and any other under the storage root.
    return GetContextID(uid) != 0 || uid.Left(24) == "1.2.840.10008.5.1.4.1.1.";
}

std::vector<CStringA> MCNetAAssociate::StorageClasses()
{
    std::vector<CStringA> classes;
    for (int i = 0; i < GetPresentationContextCount(); ++i)
        classes.push_back(g_vPresentationContexts[i]);
    for (const char* uid : kMoreStorage)
        classes.emplace_back(uid);
    for (const char* uid : kOtherStorage)
        classes.emplace_back(uid);
    return classes;
}

std::vector<CStringA> MCNetAAssociate::ReadableTransferSyntaxes()
{
    // Uncompressed first, then lossless codings, lossy last: a peer that picks the first it can
    // send keeps the object's quality.
    return {"1.2.840.10008.1.2.1",    "1.2.840.10008.1.2",      "1.2.840.10008.1.2.2",
            "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.80",
            "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.5",    "1.2.840.10008.1.2.4.81",
            "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51"};
}

bool MCNetAAssociate::IsDecodableTransferSyntax(const CStringA& uid)
{
    return In(uid, kDecodable);
}

unsigned char MCNetAAssociate::NegotiateContext(const MCPresentationContext& context, bool acceptCompressed,
                                                bool printEnabled, CStringA& chosen)
{
    chosen.Empty();
    if (!IsServedAbstractSyntax(context.m_strAbstractSyntax, printEnabled)) return kAbstractSyntaxNotSupported;
    const auto& proposed = context.m_vTransferSyntaxes;
    if (acceptCompressed)
        for (const CStringA& ts : proposed)
            if (In(ts, kCompressed))
            {
                chosen = ts;
                return kAcceptance;
            }
    if (!acceptCompressed && context.m_strAbstractSyntax == "1.2.840.10008.5.1.4.31")
    {
        for (const char* ts : kUncompressed)
            for (const CStringA& p : proposed)
                if (p == ts)
                {
                    chosen = p;
                    return kAcceptance;
                }
    }
    for (const CStringA& ts : proposed)
        if (In(ts, kUncompressed))
        {
            chosen = ts;
            return kAcceptance;
        }
    // Nothing preferred: the first proposal the core can read at all.
    for (const CStringA& ts : proposed)
        if (IsDecodableTransferSyntax(ts))
        {
            chosen = ts;
            return kAcceptance;
        }
    return kTransferSyntaxesNotSupported;
}

bool MCNetAAssociate::CreateAAssociateRQ(CStringA& callingAETitle, CStringA& calledAETitle, _A_ASSOCIATE_RQ& head)
{
    memset(&head, 0, sizeof head);
    head.PDU_type = 0x01;
    head.PDU_length[3] = 68;
    head.protocol_version[1] = 1;
    memset(head.called_AE_title, ' ', 16);
    memset(head.calling_AE_title, ' ', 16);
    if (!IsValidAETitle(callingAETitle) || !IsValidAETitle(calledAETitle)) return false;
    CopyTitle(head.called_AE_title, calledAETitle);
    CopyTitle(head.calling_AE_title, callingAETitle);
    return true;
}

MCNetData* MCNetAAssociate::CreateAAssociateRQ(CStringA& callingAETitle, CStringA& calledAETitle,
                                               std::vector<MCPresentationContext> contexts)
{
    _A_ASSOCIATE_RQ head;
    if (!CreateAAssociateRQ(callingAETitle, calledAETitle, head)) return nullptr;
    ByteWriter w(ByteOrder::Big);
    w.WriteBytes(&head, sizeof head);
    WriteItem(w, 0x10, m_strApplicationContext);
    std::vector<MCRoleSelection> roles;
    for (const MCPresentationContext& c : contexts)
    {
        ByteWriter item(ByteOrder::Big);
        item.WriteU8(c.m_nID);
        item.WriteZeros(3);
        WriteItem(item, 0x30, c.m_strAbstractSyntax);
        for (const CStringA& ts : c.m_vTransferSyntaxes)
            WriteItem(item, 0x40, ts);
        w.WriteU8(0x20);
        w.WriteU8(0);
        w.WriteU16((uint16_t)item.Size());
        w.WriteBytes(item.Bytes());
        if (c.m_bHasRole)
        {
            bool seen = false;
            for (const MCRoleSelection& r : roles)
                seen = seen || r.m_strSOPClassUID == c.m_strAbstractSyntax;
            if (!seen) roles.push_back({c.m_strAbstractSyntax, c.m_nSCURole, c.m_nSCPRole});
        }
    }
    WriteUserInformation(w, m_nMaximumLength, m_strImplementationClassUID, m_strImplementationVersionName, roles);
    w.PatchU32(2, (uint32_t)(w.Size() - 6));
    return new MCNetData(w.Bytes());
}

void MCNetAAssociate::CreateAAssociateAC(_A_ASSOCIATE_AC& head)
{
    memset(&head, 0, sizeof head);
    head.PDU_type = 0x02;
    head.PDU_length[3] = 68;
    head.protocol_version[1] = 1;
}

MCNetData* MCNetAAssociate::CreateAAssociateAC(_A_ASSOCIATE_RQ& request, MCNetAssociationData& data)
{
    std::vector<unsigned char> results;
    const bool compressed = DNL_GetAcceptCompressed();
    const bool print = DNL_GetEnablePrintSCP();
    for (const MCPresentationContext& c : data.m_vContexts)
    {
        CStringA chosen;
        results.push_back(NegotiateContext(c, compressed, print, chosen));
    }
    return CreateAAssociateAC(request, data, results);
}

MCNetData* MCNetAAssociate::CreateAAssociateAC(_A_ASSOCIATE_RQ& request, MCNetAssociationData& data,
                                               const std::vector<unsigned char>& results)
{
    ByteWriter w(ByteOrder::Big);
    _A_ASSOCIATE_AC head = request;
    head.PDU_type = 0x02;
    head.reserved1 = 0;
    head.protocol_version[0] = 0;
    head.protocol_version[1] = 1;
    head.reserved2[0] = head.reserved2[1] = 0;
    w.WriteBytes(&head, sizeof head);
    WriteItem(w, 0x10, m_strApplicationContext);
    const bool compressed = DNL_GetAcceptCompressed();
    const bool print = DNL_GetEnablePrintSCP();
    for (size_t i = 0; i < data.m_vContexts.size(); ++i)
    {
        MCPresentationContext& c = data.m_vContexts[i];
        CStringA chosen;
        unsigned char result = NegotiateContext(c, compressed, print, chosen);
        if (i < results.size() && results[i] != kAcceptance) result = results[i];
        if (result != kAcceptance) chosen.Empty();
        c.m_nResult = result;
        c.m_vTransferSyntaxes.clear();
        if (result == kAcceptance) c.m_vTransferSyntaxes.push_back(chosen);
        w.WriteU8(0x21);
        w.WriteU8(0);
        w.WriteU16((uint16_t)(8 + chosen.GetLength()));
        w.WriteU8(c.m_nID);
        w.WriteU8(0);
        w.WriteU8(result);
        w.WriteU8(0);
        WriteItem(w, 0x40, chosen);
    }
    WriteUserInformation(w, m_nMaximumLength, m_strImplementationClassUID, m_strImplementationVersionName,
                         data.m_vRoles);
    w.PatchU32(2, (uint32_t)(w.Size() - 6));
    return new MCNetData(w.Bytes());
}

MCNetData* MCNetAAssociate::CreateAAssociateRJ(unsigned char result, unsigned char source, unsigned char reason)
{
    return Small(0x03, result, source, reason);
}

MCNetData* MCNetAAssociate::CreateAAbort(unsigned char source, unsigned char reason)
{
    return Small(0x07, 0, source, reason);
}

MCNetData* MCNetAAssociate::CreateAReleaseRQ()
{
    return Small(0x05, 0, 0, 0);
}

MCNetData* MCNetAAssociate::CreateAReleaseRP()
{
    return Small(0x06, 0, 0, 0);
}

bool MCNetAAssociate::IsAAssociateRQRejected(unsigned char* buffer, unsigned long size)
{
    return buffer && size > 0 && buffer[0] == 0x03;
}

bool MCNetAAssociate::IsAAssociateRQResponseMessage(unsigned char* buffer, unsigned long size)
{
    return !buffer || size == 0 || buffer[0] != 0x03;
}

bool MCNetAAssociate::GetAAssociateACMessage(unsigned char* buffer, unsigned long size, bool& stop,
                                             std::vector<MCPresentationContext>& accepted)
{
    m_bPartialData = true;
    m_bAssociateMsg = true;
    m_bRejected = false;
    accepted.clear();
    m_vAcceptedRoles.clear();
    auto fail = [this] {
        m_bPartialData = false;
        m_bAssociateMsg = false;
        return false;
    };
    if (!buffer || size == 0) return false;
    ByteReader r(buffer, size, ByteOrder::Big);
    uint8_t type = 0;
    uint32_t pduLength = 0;
    r.ReadU8(type);
    if (type == 0x03)
    {
        if (size < 10) return false;
        m_bPartialData = false;
        m_bRejected = true;
        m_nRejectResult = buffer[7];
        m_nRejectSource = buffer[8];
        m_nRejectReason = buffer[9];
        return false;
    }
    if (type != 0x02) return fail();
    if (!r.Skip(1) || !r.ReadU32(pduLength)) return false;
    if (pduLength > r.Remaining()) return false; // the rest has not arrived
    if (pduLength < 68) return fail();
    const size_t end = 6 + (size_t)pduLength;
    r.Seek(74);
    std::vector<MCRoleSelection> roles;
    bool sawContext = false, sawUser = false;
    while (r.Position() < end)
    {
        if (stop) return fail();
        uint8_t itemType = 0, reserved = 0;
        uint16_t itemLength = 0;
        if (!r.ReadU8(itemType) || !r.ReadU8(reserved) || !r.ReadU16(itemLength) || itemLength > end - r.Position())
            return fail();
        const size_t itemEnd = r.Position() + itemLength;
        if (itemType == 0x21)
        {
            sawContext = true;
            uint8_t id = 0, result = 0;
            if (itemLength < 4 || !r.ReadU8(id) || !r.Skip(1) || !r.ReadU8(result) || !r.Skip(1)) return fail();
            MCPresentationContext c;
            c.m_nID = id;
            c.m_nResult = result;
            while (r.Position() < itemEnd)
            {
                uint8_t sub = 0;
                uint16_t subLength = 0;
                std::span<const uint8_t> bytes;
                if (!r.ReadU8(sub) || !r.Skip(1) || !r.ReadU16(subLength) || subLength > itemEnd - r.Position() ||
                    !r.ReadSpan(subLength, bytes))
                    return fail();
                if (sub == 0x40 && subLength) c.m_vTransferSyntaxes.push_back(Text(bytes));
            }
            if (result == kAcceptance && !c.m_vTransferSyntaxes.empty()) accepted.push_back(c);
        }
        else if (itemType == 0x50)
        {
            sawUser = true;
            while (r.Position() < itemEnd)
            {
                uint8_t sub = 0;
                uint16_t subLength = 0;
                if (!r.ReadU8(sub) || !r.Skip(1) || !r.ReadU16(subLength) || subLength > itemEnd - r.Position())
                    return fail();
                const size_t subEnd = r.Position() + subLength;
                if (sub == 0x51 && subLength == 4)
                {
                    uint32_t max = 0;
                    r.ReadU32(max);
                    m_nMaximumLength = max;
                }
                else if (sub == 0x54)
                {
                    uint16_t uidLength = 0;
                    std::span<const uint8_t> uid;
                    MCRoleSelection role;
                    if (!r.ReadU16(uidLength) || uidLength + 2u > subEnd - r.Position() || !r.ReadSpan(uidLength, uid) ||
                        !r.ReadU8(role.m_nSCURole) || !r.ReadU8(role.m_nSCPRole))
                        return fail();
                    role.m_strSOPClassUID = Text(uid);
                    roles.push_back(role);
                }
                r.Seek(subEnd);
            }
        }
        r.Seek(itemEnd);
    }
    if (!sawContext || !sawUser) return fail();
    m_vAcceptedRoles = roles;
    if (end != size) return false; // bytes beyond the accept: not what a requester expects
    m_bPartialData = false;
    return true;
}

bool MCNetAAssociate::GetAAssociateRQMessage(unsigned char* buffer, unsigned long size, bool& stop,
                                             _A_ASSOCIATE_RQ& head, MCNetAssociationData& data,
                                             unsigned int& position)
{
    return ParseRQ(nullptr, buffer, size, stop, head, data, position);
}

bool MCNetAAssociate::GetAAssociateRQMessage(MCServiceLog* service, unsigned char* buffer, unsigned long size,
                                             bool& stop, _A_ASSOCIATE_RQ& head, MCNetAssociationData& data)
{
    unsigned int position = 0;
    return ParseRQ(service, buffer, size, stop, head, data, position);
}

bool MCNetAAssociate::ParseRQ(MCServiceLog* service, const unsigned char* buffer, unsigned long size,
                              const bool& stop, _A_ASSOCIATE_RQ& head, MCNetAssociationData& data,
                              unsigned int& position)
{
    auto log = [service](const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!service) return;
        va_list args;
        va_start(args, fmt);
        CStringA line;
        line.FormatV(fmt, args);
        va_end(args);
        service->InsertLog(line);
    };
    auto end = [&](bool ok) {
        log("---End of debug information---");
        log("%s", "");
        return ok;
    };
    log("%s", "");
    log("---Debug information---");
    data.Clear();
    position = 0;
    if (!buffer || size < 74)
    {
        if (buffer && size > 0 && buffer[0] == 0x01) m_bAssociateMsg = true;
        m_bPartialData = true;
        log("Error: the buffer size %lu is smaller than A_ASSOCIATE_RQ", size);
        return end(false);
    }
    if (buffer[0] != 0x01)
    {
        m_bPartialData = false;
        m_bAssociateMsg = false;
        log("Error: the buffer %02XH is is not A_ASSOCIATE_RQ_PDU", buffer[0]);
        return end(false);
    }
    m_bAssociateMsg = true;
    log("Copying A_ASSOCIATE_RQ");
    memcpy(&head, buffer, sizeof head);
    log("A_ASSOCIATE_RQ was copied");
    ByteReader r(buffer, size, ByteOrder::Big);
    uint32_t pduLength = 0;
    uint16_t version = 0;
    r.Seek(2);
    r.ReadU32(pduLength);
    r.ReadU16(version);
    log("Copying AE Titles");
    data.m_strCalledAETitle = CStringA(head.called_AE_title, 16);
    data.m_strCallingAETitle = CStringA(head.calling_AE_title, 16);
    log("AE Titles were copied");
    log("Trimming AE Titles");
    data.m_strCalledAETitle.Trim();
    data.m_strCallingAETitle.Trim();
    log("AE Titles were trimmed");
    log("PDU_length %u", pduLength);
    if ((uint64_t)pduLength + 6 > size)
    {
        m_bPartialData = true;
        log("Error: the buffer %lu is smaller than PDU_length %llu", size, (unsigned long long)pduLength + 6);
        return end(false);
    }
    data.m_nProtocolVersion = version;
    if ((version & 1) == 0 || pduLength < 68)
    {
        m_bPartialData = false;
        log("Error: the protocol version %d is not 1", version);
        return end(false);
    }
    const size_t pduEnd = 6 + (size_t)pduLength;
    r.Seek(74);
    m_bPartialData = false;
    auto bad = [&](const char* what) {
        position = (unsigned int)r.Position();
        log("Error: %s", what);
        return end(false);
    };
    bool sawApplication = false;
    while (r.Position() < pduEnd)
    {
        if (stop) return bad("interrupted");
        uint8_t itemType = 0;
        uint16_t itemLength = 0;
        if (pduEnd - r.Position() < 4 || !r.ReadU8(itemType) || !r.Skip(1) || !r.ReadU16(itemLength) ||
            itemLength > pduEnd - r.Position())
            return bad("an item does not fit in the PDU");
        const size_t itemEnd = r.Position() + itemLength;
        std::span<const uint8_t> bytes;
        if (itemType == 0x10)
        {
            log("Copying A_APPLICATION_CONTEXT_ITEM");
            r.ReadSpan(itemLength, bytes);
            data.m_strApplicationContext = Text(bytes);
            log("A_APPLICATION_CONTEXT_ITEM was copied");
            log("Application Context Item_length %u", itemLength);
            sawApplication = true;
        }
        else if (itemType == 0x20)
        {
            log("Parsing A_PRESENTATION_CONTEXT_ITEM_RQ_PDU");
            log("A_PRESENTATION_CONTEXT_ITEM_RQ Item_length %u", itemLength);
            MCPresentationContext c;
            if (itemLength < 4 || !r.ReadU8(c.m_nID) || !r.Skip(3)) return bad("a presentation context is too short");
            while (r.Position() < itemEnd)
            {
                uint8_t sub = 0;
                uint16_t subLength = 0;
                if (itemEnd - r.Position() < 4 || !r.ReadU8(sub) || !r.Skip(1) || !r.ReadU16(subLength) ||
                    subLength > itemEnd - r.Position() || !r.ReadSpan(subLength, bytes))
                    return bad("a presentation context sub-item does not fit");
                if (sub == 0x30)
                {
                    c.m_strAbstractSyntax = Text(bytes);
                    log("A_ABSTRACT_SYNTAX_SUB_ITEM Item_length %u", subLength);
                }
                else if (sub == 0x40)
                {
                    c.m_vTransferSyntaxes.push_back(Text(bytes));
                    log("A_TRANSFER_SYNTAX_SUB_ITEM Item_length %u", subLength);
                }
            }
            data.m_vContexts.push_back(c);
            log("A_PRESENTATION_CONTEXT_ITEM_RQ_PDU was parsed");
        }
        else if (itemType == 0x50)
        {
            log("Parsing USER_INFORMATION_ITEM");
            while (r.Position() < itemEnd)
            {
                uint8_t sub = 0;
                uint16_t subLength = 0;
                if (itemEnd - r.Position() < 4 || !r.ReadU8(sub) || !r.Skip(1) || !r.ReadU16(subLength) ||
                    subLength > itemEnd - r.Position())
                    return bad("a user information sub-item does not fit");
                const size_t subEnd = r.Position() + subLength;
                switch (sub)
                {
                case 0x51:
                {
                    uint32_t max = 0;
                    if (subLength != 4 || !r.ReadU32(max)) return bad("a maximum length sub-item is malformed");
                    data.m_nMaximumLength = max;
                    log("A_MAXIMUM_LENGTH Item_length %u", subLength);
                    break;
                }
                case 0x54:
                {
                    uint16_t uidLength = 0;
                    std::span<const uint8_t> uid;
                    MCRoleSelection role;
                    if (!r.ReadU16(uidLength) || uidLength + 2u > subEnd - r.Position() || !r.ReadSpan(uidLength, uid) ||
                        !r.ReadU8(role.m_nSCURole) || !r.ReadU8(role.m_nSCPRole))
                        return bad("a role selection sub-item is malformed");
                    role.m_strSOPClassUID = Text(uid);
                    data.m_vRoles.push_back(role);
                    log("SCP_SCU_ROLE_SELECTION Item_length %u", subLength);
                    break;
                }
                case 0x58:
                    data.m_bUserIdentity = true;
                    log("USER_IDENTITY Item_length %u", subLength);
                    break;
                default:
                    // Implementation UID and version, asynchronous window, extended negotiation and any
                    // sub-item we do not use: skipped by their length.
                    log("SUB_ITEM %02XH Item_length %u", sub, subLength);
                    break;
                }
                r.Seek(subEnd);
            }
            log("USER_INFORMATION_ITEM parsed");
        }
        r.Seek(itemEnd);
    }
    for (MCPresentationContext& c : data.m_vContexts)
        for (const MCRoleSelection& role : data.m_vRoles)
            if (role.m_strSOPClassUID == c.m_strAbstractSyntax)
            {
                c.m_bHasRole = true;
                c.m_nSCURole = role.m_nSCURole;
                c.m_nSCPRole = role.m_nSCPRole;
            }
    position = (unsigned int)r.Position();
    if (!sawApplication) return bad("no application context");
    if (data.m_vContexts.empty()) return bad("no presentation context");
    return end(position == size);
}
