/*
 * Prints images on a DICOM printer as one job over a single association. The static RequestPrint
 * connects and hands over to the member RequestPrint, which queries the printer, creates a film
 * session, then creates, fills, prints and deletes one film box per film, and finally deletes the
 * session and releases. The Send methods build a message and pass it to SendRequest; the Get
 * methods go through ReadResponse, which leaves the status in m_nLastStatus for the caller to
 * judge. Later requests are addressed with the UIDs the printer returned earlier, so the order of
 * the steps is fixed.
 */
#include "MCPrintSCU.h"

#include "ByteWriter.h"
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCNetAAssociate.h"
#include "MCNetNActionSCU.h"
#include "MCNetNCreateSCU.h"
#include "MCNetNDeleteSCU.h"
#include "MCNetNGetSCU.h"
#include "MCNetNSetSCU.h"
#include "MCServicePool.h"
#include "PlatformShims.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace
{
// In seconds. Atomic, as the setter and a running print job may be on different threads.
std::atomic<int> g_nPrintActionTimeOut{30};

constexpr const char* kGrayscaleMeta = "1.2.840.10008.5.1.1.9";
constexpr const char* kColorMeta = "1.2.840.10008.5.1.1.18";
constexpr const char* kFilmSessionClass = "1.2.840.10008.5.1.1.1";
constexpr const char* kFilmBoxClass = "1.2.840.10008.5.1.1.2";

// Indexed by the integer value of Reader, as are kAnswers and the table in AbortTextOf. A new or
// moved enumerator needs the same change in all three.
const char* const kLabels[] = {"NGetResponse",       "NCreateBasicFilmSessionResponse",
                               "NCreateBasicFilmBoxResponse", "NSetResponse",
                               "NActionResponse",    "NDeleteBasicFilmBoxResponse",
                               "NDeleteBasicFilmSessionResponse"};
const char* const kAnswers[] = {"N-GET-RSP",    "N-CREATE-RSP (Film Session)", "N-CREATE-RSP (Film Box)",
                                "N-SET-RSP",    "N-ACTION-RSP",                "N-DELETE-RSP",
                                "N-DELETE-RSP"};

// A text value without its padding.
CStringA Text(const MCNetField* field)
{
    // A missing field gives an empty string, so callers need to test only for an empty UID.
    if (!field || !field->GetData()) return CStringA();
    CStringA text((const char*)field->GetData(), (int)field->GetDataSize());
    // UIDs are padded to an even length with a NUL, which the string keeps because it is built
    // with an explicit length. A UID with the NUL left on would not match its plain form.
    while (!text.IsEmpty() && text.GetAt(text.GetLength() - 1) == '\0')
        text = text.Left(text.GetLength() - 1);
    text.Trim();
    return text;
}

// Reads a two-byte value of group 0028, low byte first: the bytes 00 02 give 512. An absent tag or
// one of another size gives the fallback, so each caller picks a fallback that suits its own
// check.
unsigned short US(const CDicomFile* file, unsigned short element, unsigned short fallback)
{
    const CDicomTag* tag = file->GetTag((unsigned short)0x0028, element);
    if (!tag || tag->GetDataSize() != 2 || !tag->GetData()) return fallback;
    return (unsigned short)(tag->GetData()[0] | (tag->GetData()[1] << 8));
}

void Element(ByteWriter& w, unsigned short group, unsigned short element, const char* vr,
             const std::vector<unsigned char>& value)
{
    w.WriteU16(group);
    w.WriteU16(element);
    w.WriteBytes(vr, 2);
    // In explicit VR the "O" types have two reserved bytes and a 32-bit length, the other types
    // written here a 16-bit one. A type such as SQ or UT also needs the long form and would have
    // to be added here before use.
    const bool longForm = vr[0] == 'O';
    if (longForm)
    {
        w.WriteU16(0);
        w.WriteU32((uint32_t)value.size());
    }
    else
        w.WriteU16((uint16_t)value.size());
    w.WriteBytes(value.data(), value.size());
}

std::vector<unsigned char> Bytes(const char* text)
{
    std::vector<unsigned char> v(text, text + strlen(text));
    // DICOM values have an even length. Text starting with '1' is taken for a UID and padded with
    // NUL, anything else with a space: the 19 characters of "1.2.840.10008.1.2.1" become 20, and
    // "RGB" becomes "RGB ".
    if (v.size() & 1) v.push_back(text[0] == '1' ? 0 : ' ');
    return v;
}

std::vector<unsigned char> Short(unsigned short value)
{
    return {(unsigned char)(value & 0xFF), (unsigned char)(value >> 8)};
}

// An 8-bit image in the other colour model than the job prints: a grey image for a colour job
// has its value repeated in three samples, a colour image for a grey job becomes its luminance.
// Null when the image needs no change or cannot be had; the caller deletes the new file.
std::unique_ptr<CDicomFile> InPrintModel(CDicomFile* file, bool colour)
{
    if (!file) return nullptr;
    const unsigned short samples = US(file, 0x0002, 1);
    // Equal sides mean that the image already fits the job: 3 samples for a colour job, or 1 for a
    // grey one. Images of another depth than 8 bits are not converted, as the loops below take one
    // byte per sample.
    if ((samples == 3) == colour || US(file, 0x0100, 8) != 8) return nullptr;
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(file->GetTag((unsigned short)0x7FE0, (unsigned short)0x0010));
    // The fallback 0 makes an image without its dimensions fail the count test below.
    const unsigned short rows = US(file, 0x0010, 0), columns = US(file, 0x0011, 0);
    const unsigned char* frame = pixels ? pixels->GetFrame(0) : nullptr;
    // Widened before the multiplication, since 65535 * 65535 does not fit an int.
    const size_t count = (size_t)rows * columns;
    // The frame has to cover all samples, for example 512 * 512 * 3 = 786432 bytes for a colour
    // image, or the loops would read past its end. A null pixels pointer is caught by the frame
    // test first.
    if (!frame || count == 0 || pixels->GetFrameSize(0) < count * samples) return nullptr;
    std::vector<unsigned char> out;
    // The extra byte leaves room for the padding added after the loops.
    out.reserve(count * (colour ? 3 : 1) + 1);
    if (colour)
        for (size_t i = 0; i < count; ++i)
            out.insert(out.end(), 3, frame[i]);
    else
    {
        // Planar data holds all red, then all green, then all blue values. In an image of 4
        // pixels, the green of pixel 1 is at 4 + 1 = 5 when planar and at 3 * 1 + 1 = 4 when
        // interleaved.
        const bool planar = US(file, 0x0006, 0) == 1;
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned r = planar ? frame[i] : frame[3 * i];
            const unsigned g = planar ? frame[count + i] : frame[3 * i + 1];
            const unsigned b = planar ? frame[2 * count + i] : frame[3 * i + 2];
            // The weights add up to 1000 and the 500 rounds to nearest, so the result cannot
            // exceed 255: white gives 255500 / 1000 = 255, pure red 76745 / 1000 = 76.
            out.push_back((unsigned char)((299 * r + 587 * g + 114 * b + 500) / 1000));
        }
    }
    if (out.size() & 1) out.push_back(0);
    ByteWriter w(ByteOrder::Little);
    // The new image is written as a complete DICOM file in memory, with preamble and prefix, so
    // that CDicomFile can read it like any other. The elements must stay in ascending tag order.
    w.WriteZeros(128);
    w.WriteBytes("DICM", 4);
    Element(w, 0x0002, 0x0010, "UI", Bytes("1.2.840.10008.1.2.1"));
    Element(w, 0x0028, 0x0002, "US", Short(colour ? 3 : 1));
    Element(w, 0x0028, 0x0004, "CS", Bytes(colour ? "RGB" : "MONOCHROME2"));
    // The value 0 matches the loop above, which writes the three samples of a pixel side by side.
    // A grey image has no planar configuration.
    if (colour) Element(w, 0x0028, 0x0006, "US", Short(0));
    Element(w, 0x0028, 0x0010, "US", Short(rows));
    Element(w, 0x0028, 0x0011, "US", Short(columns));
    Element(w, 0x0028, 0x0100, "US", Short(8));
    Element(w, 0x0028, 0x0101, "US", Short(8));
    Element(w, 0x0028, 0x0102, "US", Short(7));
    Element(w, 0x0028, 0x0103, "US", Short(0));
    Element(w, 0x7FE0, 0x0010, "OB", out);
    std::vector<unsigned char> bytes = w.Bytes();
    auto converted = std::make_unique<CDicomFile>();
    // If reading fails the result is null, and the caller goes on with the image it already had.
    if (!converted->ReadFile(bytes.data(), (unsigned long)bytes.size(), false)) return nullptr;
    return converted;
}
} // namespace

int DNL_GetPrintActionTimeOut()
{
    return g_nPrintActionTimeOut;
}

void DNL_SetPrintActionTimeOut(int seconds)
{
    // Zero and negative values become 1, so the wait for a printed film has a deadline that lies
    // ahead.
    g_nPrintActionTimeOut = std::max(seconds, 1);
}

bool DNL_RequestDICOMPrint(CStringA calledAETitle, CStringA host, unsigned port, bool tls,
                           std::vector<CDicomFile*>& files, MCNGetPrintData& settings)
{
    return MCPrintSCU::RequestPrint(calledAETitle, host, port, tls, files, settings);
}

MCPrintSCU::MCPrintSCU(CStringA calledAETitle, bool tls) : MCServiceCU(calledAETitle, tls)
{
    SetServiceName("PRINT");
    MCServicePool::UpdateActiveNetJobsLog(this);
}

MCPrintSCU::~MCPrintSCU()
{
    SetServiceName("PRINT");
}

bool MCPrintSCU::IsAcceptableStatus(unsigned short status)
{
    // Success, and the warnings of the print classes (attribute list and value warnings, and
    // the B6xx print warnings such as a memory allocation not supported).
    return status == 0x0000 || status == 0x0001 || status == 0x0107 || status == 0x0116 ||
           (status & 0xF000) == 0xB000;
}

bool MCPrintSCU::RequestPrint(CStringA calledAETitle, CStringA host, unsigned port, bool tls,
                              std::vector<CDicomFile*>& files, MCNGetPrintData& settings)
{
    MCPresentationContext context;
    context.m_nID = 1;
    context.m_strAbstractSyntax = settings.m_bColor ? kColorMeta : kGrayscaleMeta;
    // Implicit VR Little Endian is the one syntax proposed.
    context.m_vTransferSyntaxes = {"1.2.840.10008.1.2"};
    MCPrintSCU user(calledAETitle, tls);
    // The member RequestPrint is given just contexts and files, so the settings have to be in the
    // object beforehand.
    user.SetPrintData(settings);
    bool printed = false;
    if (user.Connect(host, port)) printed = user.RequestPrint({context}, files);
    // Runs on every outcome, also after the job has closed the connection itself. The pool is told
    // last, so that it sees the end state.
    user.Close();
    MCServicePool::UpdateServiceData(&user);
    return printed;
}

// Requests after the first get their own ID this way, which lets ReadResponse tell the awaited
// answer from one to an earlier request.
void MCPrintSCU::TakeNextMessageID()
{
    unsigned short id = 0;
    MCServicePool::GetNextMessageID(id);
    SetMessageID(id);
}

void MCPrintSCU::UpdateTransferSyntax()
{
    // The code the builders and parsers take: 0 for Implicit VR Little Endian, 1 for Explicit VR
    // Little Endian, 2 for Explicit VR Big Endian. Without an accepted context, or with another
    // syntax, it stays 1.
    m_nTransferSyntax = 1;
    const auto& accepted = GetAcceptedContexts();
    if (accepted.empty() || accepted.front().m_vTransferSyntaxes.empty()) return;
    const CStringA& ts = accepted.front().m_vTransferSyntaxes.front();
    if (ts == "1.2.840.10008.1.2")
        m_nTransferSyntax = 0;
    else if (ts == "1.2.840.10008.1.2.2")
        m_nTransferSyntax = 2;
}

// The common end of a failed job. It returns false whatever happens, so that callers can return
// its result directly. With release set, the printer is still answering and the association ends
// in order; without it, an abort is sent. In both cases the connection is closed.
bool MCPrintSCU::FailJob(const char* text, bool release)
{
    InsertLog(text);
    if (release && IsConnected())
        RequestARelease("PRINT");
    else if (IsConnected())
    {
        // A printer that stopped answering in the middle of the job is not waited for again.
        std::unique_ptr<MCNetData> abort(MCNetAAssociate::CreateAAbort(0, 0));
        // The result of this send is not looked at, because the connection is closed right after
        // it.
        if (abort) Send(abort->GetData(), (int)abort->GetDataSize(), 0);
        AppendLogMessage("# Sending A-ABORT-RQ...\r\n\r\n");
    }
    Close();
    SetServiceResult("Failed");
    SetServiceName("PRINT");
    UpdateSnapshot();
    return false;
}

bool MCPrintSCU::RequestPrint(std::vector<MCPresentationContext> contexts, std::vector<CDicomFile*>& files)
{
    SetServiceResult("");
    // TakeNextMessageID overwrites the ID for the requests after N-GET; the service's own one is
    // put back before the release.
    const unsigned short ownMessageID = GetMessageID();
    const unsigned char contextID = contexts.empty() ? 1 : contexts.front().m_nID;
    // The colour model follows from the proposed class, so the images are converted to what was
    // negotiated and not to a separate setting.
    const bool colour = !contexts.empty() && contexts.front().m_strAbstractSyntax == kColorMeta;
    std::vector<MCNetFieldArray> dataSets;

    InsertLog("Sending A-ASSOCIATE-RQ");
    if (!RequestAAssociate("PRINT", contexts)) return FailJob("A-ASSOCIATE-RQ was NOT sent", false);
    InsertLog("A-ASSOCIATE-RQ was sent");
    InsertLog("Receiving A-ASSOCIATE-AC");
    if (!GetAAssociateAC()) return FailJob("A-ASSOCIATE-AC was NOT received", false);
    InsertLog("A-ASSOCIATE-AC was received");
    // Without the print class accepted nothing can be asked.
    bool accepted = false;
    // A context counts as accepted when it has the proposed ID and at least one transfer syntax.
    for (const MCPresentationContext& c : GetAcceptedContexts())
        accepted = accepted || (c.m_nID == contextID && !c.m_vTransferSyntaxes.empty());
    if (!accepted)
    {
        AppendLogMessage("    - The printer did not accept the print management class\r\n\r\n");
        // The association itself is open here, so it is released and not aborted.
        return FailJob("The print management class was NOT accepted", true);
    }

    // Each step: request, answer, and an answer that reports a failure fails the job.
    auto step = [&](const char* request, bool sent, const char* answer, bool received) -> int
    {
        CStringA line;
        // The callers compute "received" as sent && Get...(), so no answer is awaited for a
        // request that never left.
        if (!sent)
        {
            line.Format("%s was NOT sent", request);
            FailJob(line, false);
            return 0;
        }
        if (!received)
        {
            line.Format("%s was NOT received", answer);
            FailJob(line, false);
            return 0;
        }
        // A failure status still proves that the printer is answering, hence the orderly release;
        // a missing answer above ends in an abort.
        if (!IsAcceptableStatus(m_nLastStatus))
        {
            line.Format("    - %s reported the failure 0x%04X\r\n\r\n", answer, m_nLastStatus);
            AppendLogMessage(line);
            line.Format("%s reported the failure 0x%04X", answer, m_nLastStatus);
            FailJob(line, true);
            return 0;
        }
        return 1;
    };

    InsertLog("Sending N-GET-RQ");
    // The N-GET goes out under the service's own message ID, so no new one is taken before it.
    const bool getSent = SendNGetRequest();
    InsertLog("Receiving N-GET-RSP");
    if (!step("N-GET-RQ", getSent, "N-GET-RSP", getSent && GetNGetResponse(dataSets))) return false;
    InsertLog("N-GET-RSP was received");

    TakeNextMessageID();
    InsertLog("Sending N-CREATE-RQ");
    const bool sessionSent = SendNCreateBasicFilmSessionRequest();
    if (!step("N-CREATE-RQ", sessionSent, "N-CREATE-RSP",
              sessionSent && GetNCreateBasicFilmSessionResponse(dataSets)))
        return false;
    InsertLog("N-CREATE-RSP was received");
    // The UID names the parent of the film boxes and the object of the final N-DELETE, so the job
    // cannot go on without it.
    if (m_strFilmSessionUID.IsEmpty()) return FailJob("The film session has no SOP Instance UID", true);

    const int perFilm = MCNGetPrintData::ImagesPerPage(m_nImageDisplayFormat);
    // Rounds up: 10 images at 4 per film give 2 + 1 = 3 films, 8 images give 2. Without files
    // there are no films, and the session is just created and deleted. The division needs
    // ImagesPerPage to return at least 1.
    const size_t films = files.size() / (size_t)perFilm + (files.size() % (size_t)perFilm ? 1 : 0);
    // Counts through the files over all films and is therefore not reset in the loop.
    size_t next = 0;
    for (size_t film = 0; film < films; ++film)
    {
        TakeNextMessageID();
        InsertLog("Sending N-CREATE-RQ");
        const bool boxSent = SendNCreateBasicFilmBoxRequest();
        CStringA filmBox;
        if (!step("N-CREATE-RQ", boxSent, "N-CREATE-RSP", boxSent && GetNCreateBasicFilmBoxResponse(filmBox, dataSets)))
            return false;
        InsertLog("N-CREATE-RSP was received");
        if (m_vImageBoxInstanceUIDs.size() == (size_t)perFilm && m_vImageBoxClassUIDs.size() == (size_t)perFilm)
        {
            // The second condition ends a film that is not full: with 10 images at 4 per film, the
            // third film gets 2 images and its last two boxes are not set.
            for (int box = 0; box < perFilm && next < files.size(); ++box, ++next)
            {
                // The image box takes the job's colour model.
                std::unique_ptr<CDicomFile> converted = InPrintModel(files[next], colour);
                // The converted file lives until the end of this pass, so the pointer is valid
                // through the N-SET and its answer. The caller's own files are never deleted here.
                CDicomFile* image = converted ? converted.get() : files[next];
                TakeNextMessageID();
                InsertLog("Sending N-SET-RQ");
                // Boxes are indexed from 0 but image positions count from 1, so box 0 goes out as
                // position 1.
                const bool setSent = SendNSetRequest(contextID, m_vImageBoxClassUIDs[(size_t)box],
                                                     m_vImageBoxInstanceUIDs[(size_t)box], image, box + 1);
                if (!step("N-SET-RQ", setSent, "N-SET-RSP", setSent && GetNSetResponse(dataSets))) return false;
                InsertLog("N-SET-RSP was received");
            }
        }
        else
        {
            CStringA line;
            line.Format("    - The printer offered %u image boxes for %d images: the film is printed as it is\r\n",
                        (unsigned)m_vImageBoxInstanceUIDs.size(), perFilm);
            AppendLogMessage(line);
        }

        TakeNextMessageID();
        InsertLog("Sending N-ACTION-RQ");
        const bool actionSent = SendNActionRequest(kFilmBoxClass, filmBox);
        InsertLog("Receiving N-ACTION-RSP");
        // Printing may take a while, but not for ever: past the deadline the association is
        // given up.
        const uint64_t deadline = GetTickCount() + (uint64_t)DNL_GetPrintActionTimeOut() * 1000;
        // Stays false when the request was not sent, the deadline passed or the answer could not
        // be read; step then ends the job.
        bool answered = false;
        if (actionSent)
        {
            // With the default of 30 the deadline lies 30000 ms ahead. It bounds the wait for the
            // first bytes; reading the answer is then up to GetNActionResponse.
            if (WaitForAnswer(deadline))
                answered = GetNActionResponse();
            else
            {
                CStringA line;
                line.Format("    - No N-ACTION-RSP came within %d seconds\r\n\r\n", DNL_GetPrintActionTimeOut());
                AppendLogMessage(line);
                SetServiceResult("Failed (time out)");
            }
        }
        if (!step("N-ACTION-RQ", actionSent, "N-ACTION-RSP", answered)) return false;
        InsertLog("N-ACTION-RSP was received");

        // The film box is deleted after its print request was answered and before the next one is
        // created, so the job keeps one film box at a time.
        TakeNextMessageID();
        InsertLog("Sending N-DELETE-RQ");
        const bool deleteSent = SendNDeleteBasicFilmBoxRequest(kFilmBoxClass, filmBox);
        if (!step("N-DELETE-RQ", deleteSent, "N-DELETE-RSP", deleteSent && GetNDeleteBasicFilmBoxResponse(dataSets)))
            return false;
        InsertLog("N-DELETE-RSP was received");
    }

    TakeNextMessageID();
    InsertLog("Sending N-DELETE-RQ");
    // The session goes last, as the film boxes were created beneath it.
    const bool sessionDeleted = SendNDeleteBasicFilmSessionRequest();
    if (!step("N-DELETE-RQ", sessionDeleted, "N-DELETE-RSP",
              sessionDeleted && GetNDeleteBasicFilmSessionResponse(dataSets)))
        return false;
    InsertLog("N-DELETE-RSP was received");

    SetMessageID(ownMessageID);
    // A release that fails turns the job into a failed one, even though each print step was
    // answered acceptably.
    if (!RequestARelease("PRINT"))
    {
        SetServiceResult("Failed");
        SetServiceName("PRINT");
        return false;
    }
    Close();
    SetServiceResult("Succeeded");
    SetServiceName("PRINT");
    return true;
}

// The deadline is a GetTickCount value in milliseconds, not a duration. A stop request gives false
// at once, which the caller handles like a missing answer.
bool MCPrintSCU::WaitForAnswer(uint64_t deadline)
{
    // Bytes the TLS layer holds already are out of the socket's sight.
    return !IsInterrupted() && (IsDataAvailable() || WaitForBytes(deadline));
}

// ---- requests ----

bool MCPrintSCU::SendRequest(const char* requestText, const char* answerText, MCNetData* built,
                             MCNetFieldArray& command, MCNetFieldArray* data)
{
    // Takes ownership before anything else, so each return below frees the message. A builder that
    // returned null ends as "not sent".
    std::unique_ptr<MCNetData> message(built);
    CStringA line;
    line.Format("# Sending %s to AE Title \"%s\"...\r\n", requestText, GetPeerAETitle().GetString());
    AppendLogMessage(line);
    if (!message || message->GetDataSize() == 0) return false;
    const int size = (int)message->GetDataSize();
    // A partly sent message counts as not sent, since the printer could not make sense of the rest
    // of the stream.
    if (Send(message->GetData(), size, 0) != size)
    {
        line.Format("    - %s was NOT sent\r\n\r\n", requestText);
        AppendLogMessage(line);
        return false;
    }
    line.Format("    - %s was sent\r\n", requestText);
    // The builder has filled the command and data fields for this listing; the bytes sent come
    // from the message alone.
    if (command.GetFieldCount() > 0) line += command.ToString() + "\r\n";
    // An image box's pixels are not listed.
    if (data && data->GetFieldCount() > 0 && !data->GetField(0x2020, 0x0110) && !data->GetField(0x2020, 0x0111))
        line += data->ToString() + "\r\n";
    CStringA waiting;
    waiting.Format("# Waiting for %s...\r\n", answerText);
    AppendLogMessage(line + waiting);
    return true;
}

bool MCPrintSCU::SendNGetRequest()
{
    if (!IsConnected()) return false;
    MCNetNGetSCU builder(GetMaximumPDULength());
    MCNetFieldArray command;
    // The builder fills command while the arguments are evaluated. SendRequest takes it by
    // reference and so finds it filled. An N-GET carries no data set, hence the null.
    return SendRequest("N-GET-RQ", "N-GET-RSP", builder.CreateNGetRQ(GetMessageID(), command), command, nullptr);
}

bool MCPrintSCU::SendNCreateBasicFilmSessionRequest()
{
    if (!IsConnected()) return false;
    MCNetNCreateSCU builder(*this, GetMaximumPDULength());
    MCNetFieldArray command, data;
    // Ownership of the raw pointer passes to SendRequest on the next line, so no return may be put
    // between the two.
    MCNetData* message = builder.CreateNCreateBasicFilmSessionRQ(m_nTransferSyntax, GetMessageID(), command, data);
    return SendRequest("N-CREATE-RQ (Film Session)", "N-CREATE-RSP (Film Session)", message, command, &data);
}

bool MCPrintSCU::SendNCreateBasicFilmBoxRequest()
{
    if (!IsConnected()) return false;
    MCNetNCreateSCU builder(*this, GetMaximumPDULength());
    MCNetFieldArray command, data;
    // The film box refers to its session by m_strFilmSessionUID, which is set when the answer to
    // the session's N-CREATE is read.
    MCNetData* message =
        builder.CreateNCreateBasicFilmBoxRQ(m_nTransferSyntax, GetMessageID(), m_strFilmSessionUID, command, data);
    return SendRequest("N-CREATE-RQ (Film Box)", "N-CREATE-RSP (Film Box)", message, command, &data);
}

bool MCPrintSCU::SendNSetRequest(unsigned char presentationContextID, CStringA imageBoxClassUID,
                                 CStringA imageBoxInstanceUID, CDicomFile* file, int imagePosition)
{
    if (!IsConnected()) return false;
    MCNetNSetSCU builder(GetMaximumPDULength());
    MCNetFieldArray command, data;
    // The context ID is passed in by the job and has to be the one checked as accepted after the
    // association was opened.
    MCNetData* message = builder.CreateNSetRQ(m_nTransferSyntax, GetMessageID(), presentationContextID,
                                              imageBoxClassUID, imageBoxInstanceUID, file, imagePosition, command,
                                              data);
    return SendRequest("N-SET-RQ", "N-SET-RSP", message, command, &data);
}

bool MCPrintSCU::SendNActionRequest(CStringA sopClassUID, CStringA sopInstanceUID)
{
    if (!IsConnected()) return false;
    MCNetNActionSCU builder(GetMaximumPDULength());
    MCNetFieldArray command;
    // RequestPrint passes the film box UID here, so the action prints one film and not the whole
    // session.
    return SendRequest("N-ACTION-RQ", "N-ACTION-RSP",
                       builder.CreateNActionRQ(GetMessageID(), sopClassUID, sopInstanceUID, command), command,
                       nullptr);
}

bool MCPrintSCU::SendNDeleteBasicFilmBoxRequest(CStringA sopClassUID, CStringA sopInstanceUID)
{
    if (!IsConnected()) return false;
    MCNetNDeleteSCU builder(GetMaximumPDULength());
    MCNetFieldArray command;
    return SendRequest("N-DELETE-RQ", "N-DELETE-RSP",
                       builder.CreateNDeleteRQ(GetMessageID(), sopClassUID, sopInstanceUID, command), command,
                       nullptr);
}

bool MCPrintSCU::SendNDeleteBasicFilmSessionRequest()
{
    if (!IsConnected()) return false;
    MCNetNDeleteSCU builder(GetMaximumPDULength());
    MCNetFieldArray command;
    // Unlike the film box variant this takes no UIDs: the class is fixed and the instance is the
    // one the printer returned for the session.
    return SendRequest("N-DELETE-RQ", "N-DELETE-RSP",
                       builder.CreateNDeleteRQ(GetMessageID(), kFilmSessionClass, m_strFilmSessionUID, command),
                       command, nullptr);
}

// ---- responses ----

MCServiceCU::AbortText MCPrintSCU::AbortTextOf(Reader reader)
{
    // In the order of Reader. N-CREATE and N-DELETE appear twice because session and film box have
    // separate readers.
    static const AbortText kAborts[] = {
    {"### N-GET request was aborted by the server\r\n", "N-GET request was aborted by the server"},
    {"### N-CREATE request was aborted by the server\r\n", "N-CREATE request was aborted by the server"},
    {"### N-CREATE request was aborted by the server\r\n", "N-CREATE request was aborted by the server"},
    {"### N-SET request was aborted by the server\r\n", "N-SET request was aborted by the server"},
    {"### N-ACTION request was aborted by the server\r\n", "N-ACTION request was aborted by the server"},
    {"### N-DELETE request was aborted by the server\r\n", "N-DELETE request was aborted by the server"},
    {"### N-DELETE request was aborted by the server\r\n", "N-DELETE request was aborted by the server"}};
    return kAborts[(int)reader];
}

bool MCPrintSCU::ReadResponse(Reader reader, std::vector<MCNetFieldArray>& dataSets, MCNetFieldArray& command)
{
    // Reads one answer and checks that it belongs to the current request. The outputs are emptied
    // first, so a failed read leaves nothing of an earlier answer. True says nothing about the
    // status: a failure reported by the printer is also a complete answer.
    dataSets.clear();
    command.Clear();
    const int index = (int)reader;
    const unsigned int length = GetMaximumPDULength();
    // The parsers are created outside the lambda, which refers to them and may be called more than
    // once for one answer.
    MCNetNGetSCU getParser(length);
    MCNetNCreateSCU createParser(*this, length);
    MCNetNSetSCU setParser(length);
    MCNetNActionSCU actionParser(length);
    MCNetNDeleteSCU deleteParser(length);
    const bool ok = ReceiveLoop(
        kLabels[index], AbortTextOf(reader),
        [&](const std::vector<unsigned char>& buffer)
        {
            // The answer to N-GET is the first to come through here, so this also sets the code
            // with which the later N-CREATE and N-SET requests are encoded.
            UpdateTransferSyntax();
            bool interrupted = IsInterrupted();
            unsigned char* bytes = const_cast<unsigned char*>(buffer.data());
            const unsigned long size = (unsigned long)buffer.size();
            // A partial parse may have left fields behind; without this a repeated parse could
            // list them twice.
            dataSets.clear();
            command.Clear();
            bool parsed = false, partial = false;
            // Session and film box share a parser; their readers differ only in the label, the
            // answer's name and the abort text. Each branch also fills m_nLastStatus.
            switch (reader)
            {
            case Reader::NGet:
                parsed = getParser.GetNGetRQResponse(bytes, size, interrupted, m_nTransferSyntax, command, dataSets,
                                                     m_nLastStatus);
                partial = getParser.IsPartialData();
                break;
            case Reader::NCreateSession:
            case Reader::NCreateFilmBox:
                parsed = createParser.GetNCreateRQResponse(bytes, size, interrupted, m_nTransferSyntax, command,
                                                           dataSets, m_nLastStatus);
                partial = createParser.IsPartialData();
                break;
            case Reader::NSet:
                parsed = setParser.GetNSetRQResponse(bytes, size, interrupted, m_nTransferSyntax, command, dataSets,
                                                     m_nLastStatus);
                partial = setParser.IsPartialData();
                break;
            case Reader::NAction:
                parsed = actionParser.GetNActionRQResponse(bytes, size, interrupted, m_nTransferSyntax, command,
                                                           dataSets, m_nLastStatus);
                partial = actionParser.IsPartialData();
                break;
            case Reader::NDeleteFilmBox:
            case Reader::NDeleteSession:
                parsed = deleteParser.GetNDeleteRQResponse(bytes, size, interrupted, m_nTransferSyntax, command,
                                                           dataSets, m_nLastStatus);
                partial = deleteParser.IsPartialData();
                break;
            }
            // An incomplete answer asks for more bytes unless a stop was requested; then it fails,
            // so that the job does not go on waiting.
            if (!parsed) return partial && !interrupted ? Parsed::Partial : Parsed::Failed;
            CStringA text;
            text.Format("    - %s was received from AE Title \"%s\"\r\n", kAnswers[index], GetPeerAETitle().GetString());
            if (command.GetFieldCount() > 0) text += command.ToString() + "\r\n";
            for (MCNetFieldArray& set : dataSets)
                if (set.GetFieldCount() > 0) text += set.ToString() + "\r\n";
            AppendLogMessage(text);
            return Parsed::Complete;
        });
    if (!ok) return false;
    // The answer must be to the request in hand.
    unsigned short answered = 0;
    // (0000,0120) is the ID of the message being answered. If request 7 is in hand, an answer to 6
    // is refused; an answer without the element is let through.
    if (command.GetUS(0x0000, 0x0120, answered) && answered != GetMessageID())
    {
        CStringA line;
        line.Format("    - The response answers message %u, not %u\r\n\r\n", answered, GetMessageID());
        AppendLogMessage(line);
        return false;
    }
    return true;
}

bool MCPrintSCU::GetNGetResponse(std::vector<MCNetFieldArray>& dataSets)
{
    MCNetFieldArray command;
    // True for any answer that was read and matched, whatever its status; RequestPrint judges
    // m_nLastStatus afterwards.
    return ReadResponse(Reader::NGet, dataSets, command);
}

bool MCPrintSCU::GetNCreateBasicFilmSessionResponse(std::vector<MCNetFieldArray>& dataSets)
{
    MCNetFieldArray command;
    if (!ReadResponse(Reader::NCreateSession, dataSets, command)) return false;
    static const struct
    {
        unsigned short status;
        const char* text;
    } kReported[] = {{0x0106, "# Error 0x0106: Invalid Attribute Value"},
                     {0x0213, "# Error 0x0213: Resource limitation"},
                     {0xB600, "# Error 0xB600: Memory allocation not supported"}};
    // This only puts known codes into the log and decides nothing. In RequestPrint, 0xB600 then
    // passes as a warning, while 0x0106 and 0x0213 end the job.
    for (const auto& r : kReported)
        if (m_nLastStatus == r.status)
        {
            InsertLog(r.text);
            AppendLogMessage(CStringA(r.text) + "\r\n");
        }
    // (0000,1000) is the UID the printer gave the new session. If it is missing the string is
    // empty, and RequestPrint stops there.
    m_strFilmSessionUID = Text(command.GetField(0x0000, 0x1000));
    return true;
}

bool MCPrintSCU::GetNCreateBasicFilmBoxResponse(CStringA& filmBoxUID, std::vector<MCNetFieldArray>& dataSets)
{
    MCNetFieldArray command;
    // Cleared before the read, so that the boxes of the previous film can never be filled again
    // after a failed answer.
    m_vImageBoxClassUIDs.clear();
    m_vImageBoxInstanceUIDs.clear();
    if (!ReadResponse(Reader::NCreateFilmBox, dataSets, command)) return false;
    filmBoxUID = Text(command.GetField(0x0000, 0x1000));
    for (MCNetFieldArray& set : dataSets)
        for (unsigned long i = 0; i < set.GetFieldCount(); ++i)
        {
            const MCNetField* sequence = set.GetField(i);
            // (2010,0510) is the Referenced Image Box Sequence, with one item per image box the
            // printer has laid out on the film.
            if (!sequence || sequence->GetGroup() != 0x2010 || sequence->GetElement() != 0x0510) continue;
            for (const MCNetField& item : sequence->GetItems())
            {
                CStringA classUID, instanceUID;
                for (const MCNetField& f : item.GetItems())
                {
                    if (f.GetGroup() == 0x0008 && f.GetElement() == 0x1150) classUID = Text(&f);
                    if (f.GetGroup() == 0x0008 && f.GetElement() == 0x1155) instanceUID = Text(&f);
                }
                // Both lists grow together, even if a UID was missing, so one index always names
                // the class and instance of the same box. The order of the items decides which
                // image goes where.
                m_vImageBoxClassUIDs.push_back(classUID);
                m_vImageBoxInstanceUIDs.push_back(instanceUID);
            }
        }
    // A failure status is the caller's to report; a successful film box must bring its boxes.
    if (IsAcceptableStatus(m_nLastStatus) && (m_vImageBoxClassUIDs.empty() || filmBoxUID.IsEmpty()))
    {
        SetServiceResult("failed");
        return false;
    }
    return true;
}

bool MCPrintSCU::GetNSetResponse(std::vector<MCNetFieldArray>& dataSets)
{
    MCNetFieldArray command;
    return ReadResponse(Reader::NSet, dataSets, command);
}

bool MCPrintSCU::GetNActionResponse(std::vector<MCNetFieldArray>& dataSets)
{
    MCNetFieldArray command;
    return ReadResponse(Reader::NAction, dataSets, command);
}

bool MCPrintSCU::GetNActionResponse()
{
    std::vector<MCNetFieldArray> dataSets;
    // The job needs no more than the status of this answer, so its data sets are read and dropped.
    return GetNActionResponse(dataSets);
}

bool MCPrintSCU::GetNDeleteBasicFilmBoxResponse(std::vector<MCNetFieldArray>& dataSets)
{
    MCNetFieldArray command;
    // The answer is parsed exactly as for the session's N-DELETE; the separate reader value
    // selects the label used while receiving.
    return ReadResponse(Reader::NDeleteFilmBox, dataSets, command);
}

bool MCPrintSCU::GetNDeleteBasicFilmSessionResponse(std::vector<MCNetFieldArray>& dataSets)
{
    MCNetFieldArray command;
    return ReadResponse(Reader::NDeleteSession, dataSets, command);
}
