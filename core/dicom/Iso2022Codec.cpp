/*
 * Converts DICOM text between its ISO 2022 byte form and UTF-8. Both directions first turn the
 * character set value into a Plan, then walk the input while tracking which graphic sets are
 * designated to G0 and G1, falling back to the plan's initial state at delimiters and control
 * characters. Decode gathers characters of one set into runs for iconv, so a run must be flushed
 * before anything is written directly to the output. Encode works one character at a time and
 * emits an escape only when the set changes. Results are built locally and appended to the
 * caller's string at the end.
 */
#include "Iso2022Codec.h"

#include "DicomCharsetTable.h"
#include "IconvConverter.h"

#include <cstring>
#include <vector>

using namespace dicomcharset;

namespace
{
constexpr unsigned char kEsc = 0x1B;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

// The views point into charset, which must outlive them. A blank charset gives no values at all,
// while a leading backslash gives an empty first value: "\ISO 2022 IR 87" yields "" and "ISO 2022
// IR 87".
std::vector<std::string_view> SplitValues(const char* charset)
{
    std::vector<std::string_view> values;
    std::string_view rest = charset ? charset : "";
    if (Trim(rest).empty()) return values;
    for (;;)
    {
        size_t pos = rest.find('\\');
        values.push_back(Trim(rest.substr(0, pos)));
        if (pos == std::string_view::npos) break;
        rest.remove_prefix(pos + 1);
    }
    return values;
}

// Both spellings lead to the same entry: "ISO_IR 100" and "ISO 2022 IR 100" are each looked up as
// "100". Anything else, an empty value included, gives null.
const CodeExtensionTerm* FindTerm(std::string_view value)
{
    std::string_view number;
    if (value.starts_with("ISO 2022 IR "))
        number = value.substr(12);
    else if (value.starts_with("ISO_IR "))
        number = value.substr(7);
    else
        return nullptr;
    for (const auto& term : kCodeExtensionTerms)
        if (number == term.number) return &term;
    return nullptr;
}

// The sets now in G0 (bytes below 80) and G1 (bytes from 80 up), as indexes into kGraphicSets. G1
// may be kNoSet, which must not be used as an index.
struct Designations
{
    int g0 = kAscii;
    int g1 = kNoSet;
    bool operator==(const Designations&) const = default;
};

// What a character set declares: the state each value and line starts in, the sets it may use.
struct Plan
{
    Designations initial;
    int fallbackG1 = kNoSet;   // for GR bytes that arrive without a G1 designation
    std::vector<int> declared; // the sets of the values, in value order
};

Plan MakePlan(const char* charset)
{
    Plan plan;
    auto values = SplitValues(charset);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const CodeExtensionTerm* term = FindTerm(values[i]);
        if (!term) continue; // an empty or unknown value leaves the default repertoire
        if (i == 0)
        {
            // A double-byte set cannot be the initial G0; the default repertoire stands in for it.
            plan.initial.g0 = kGraphicSets[term->g0].bytesPerChar == 1 ? term->g0 : kAscii;
            plan.initial.g1 = term->g1;
        }
        // The first value that brings a G1 set wins, even when it is not the first value of the
        // character set.
        if (plan.fallbackG1 == kNoSet) plan.fallbackG1 = term->g1;
        plan.declared.push_back(term->g0);
        if (term->g1 != kNoSet) plan.declared.push_back(term->g1);
    }
    return plan;
}

// Control characters are not asked about here; Decode and Encode treat them as delimiters in every
// mode.
bool IsDelimiter(unsigned char b, Iso2022Codec::Delimiters delimiters)
{
    switch (delimiters)
    {
    case Iso2022Codec::Delimiters::ControlsOnly:
        return false;
    case Iso2022Codec::Delimiters::Values:
        return b == '\\';
    case Iso2022Codec::Delimiters::PersonName:
        return b == '\\' || b == '^' || b == '=';
    }
    return false;
}

// The 94 positions a byte of a double-byte character may take; space and DEL are outside.
bool IsGL(unsigned char b)
{
    return b >= 0x21 && b <= 0x7E;
}
bool IsGR(unsigned char b)
{
    return b >= 0xA1 && b <= 0xFE;
}

// The first table entry that matches wins. An escape sequence cut off by the end of the data
// matches nothing.
int MatchEscape(std::string_view afterEsc)
{
    for (int i = 0; i < kGraphicSetCount; ++i)
        if (afterEsc.starts_with(kGraphicSets[i].escape)) return i;
    return kNoSet;
}

// Collects the bytes of consecutive characters of one set and decodes them in one iconv call.
class RunDecoder
{
  public:
    explicit RunDecoder(std::string& out) : m_out(out) {}

    // b2 is -1 for a single-byte character. False means the previous run, of another set, could
    // not be converted; the new character is then not added.
    bool Add(int set, unsigned char b1, int b2 = -1)
    {
        if (set != m_set && !Flush()) return false;
        m_set = set;
        const GraphicSet& g = kGraphicSets[set];
        switch (g.form)
        {
        case RunForm::AsIs:
            m_run += static_cast<char>(b1);
            if (b2 >= 0) m_run += static_cast<char>(b2);
            break;
        case RunForm::EucJpPlane2:
            m_run += static_cast<char>(0x8F);
            // In EUC-JP each character of this plane carries an 8F prefix, so it is added per
            // character, not per run.
            [[fallthrough]];
        case RunForm::HighBit:
            // The data may hold the character in GL, while iconv expects it in GR: 30 21 becomes
            // B0 A1.
            m_run += static_cast<char>(b1 | 0x80);
            if (b2 >= 0) m_run += static_cast<char>(b2 | 0x80);
            break;
        }
        return true;
    }

    bool Flush()
    {
        // This also keeps the initial kNoSet from being used as an index, since a run holds bytes
        // only after Add has chosen a set.
        if (m_run.empty()) return true;
        bool ok = IconvConverter::Convert(kGraphicSets[m_set].iconvName, "UTF-8", m_run, m_out);
        // Cleared on failure too, so a run that cannot be converted is not tried again by the next
        // flush.
        m_run.clear();
        return ok;
    }

    void Discard() { m_run.clear(); }

  private:
    std::string& m_out;
    std::string m_run;
    int m_set = kNoSet;
};

// Length of the UTF-8 sequence that starts with b, or 0 for a byte that cannot start one.
size_t Utf8Length(unsigned char b)
{
    // Continuation bytes, C0, C1 and F5 upward give 0. The bytes that follow are not checked here;
    // iconv refuses a malformed sequence in EncodeChar.
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// The bytes of one character in a graphic set as they appear in the data (GL or GR), or false.
bool EncodeChar(int set, std::string_view utf8Char, std::string& bytes)
{
    // The reverse of RunDecoder::Add. The length and range checks turn away characters that the
    // iconv encoding can express but this set's form cannot, and bytes is left alone in that case.
    const GraphicSet& g = kGraphicSets[set];
    std::string enc;
    if (!IconvConverter::Convert("UTF-8", g.iconvName, utf8Char, enc)) return false;
    auto at = [&](size_t i) { return static_cast<unsigned char>(enc[i]); };
    switch (g.form)
    {
    case RunForm::AsIs:
        if (g.bytesPerChar == 1 && enc.size() == 1 && at(0) >= 0xA0) break;
        if (g.bytesPerChar == 2 && enc.size() == 2 && IsGR(at(0)) && IsGR(at(1))) break;
        return false;
    case RunForm::HighBit:
        if (enc.size() != 2 || !IsGR(at(0)) || !IsGR(at(1))) return false;
        enc[0] = static_cast<char>(at(0) & 0x7F);
        enc[1] = static_cast<char>(at(1) & 0x7F);
        break;
    case RunForm::EucJpPlane2:
        if (enc.size() != 3 || at(0) != 0x8F || !IsGR(at(1)) || !IsGR(at(2))) return false;
        enc = {static_cast<char>(at(1) & 0x7F), static_cast<char>(at(2) & 0x7F)};
        break;
    }
    bytes = enc;
    return true;
}

// Writes the escape and updates the state together, so that state always matches what a decoder
// has seen at this point of the output.
void Designate(int set, Designations& state, std::string& out)
{
    const GraphicSet& g = kGraphicSets[set];
    out += static_cast<char>(kEsc);
    out += g.escape;
    (g.element == 0 ? state.g0 : state.g1) = set;
}

// Back to the first value's sets. A G1 that the first value leaves empty cannot be undesignated;
// the next character of another set designates again, as DICOM's own examples do.
void ReturnToInitial(const Plan& plan, Designations& state, std::string& out)
{
    if (state.g0 != plan.initial.g0) Designate(plan.initial.g0, state, out);
    if (state.g1 != plan.initial.g1)
    {
        if (plan.initial.g1 != kNoSet)
            Designate(plan.initial.g1, state, out);
        else
            state.g1 = kNoSet;
    }
}
} // namespace

Iso2022Codec::Delimiters Iso2022Codec::DelimitersForVR(const char* vr)
{
    std::string_view v = vr ? vr : "";
    // An unknown VR is split like a person name, the mode with the most delimiters.
    if (v.empty() || v == "PN") return Delimiters::PersonName;
    // In these VRs a backslash is ordinary text, not a value separator.
    if (v == "LT" || v == "ST" || v == "UT" || v == "UR") return Delimiters::ControlsOnly;
    return Delimiters::Values;
}

bool Iso2022Codec::UsesCodeExtensions(const char* charset)
{
    auto values = SplitValues(charset);
    if (values.empty()) return false;
    // A stand-alone first value rules out extensions whatever follows it. Otherwise several values
    // mean extensions, and a single one does only when it starts with "ISO 2022": "ISO_IR 100"
    // gives false.
    for (const char* standAlone : kStandAloneTerms)
        if (values[0] == standAlone) return false;
    if (values.size() > 1) return true;
    return values[0].starts_with("ISO 2022");
}

bool Iso2022Codec::Decode(std::string_view bytes, const char* charset, Delimiters delimiters,
                          std::string& utf8)
{
    const Plan plan = MakePlan(charset);
    const bool personName = delimiters == Delimiters::PersonName;
    Designations state = plan.initial;
    std::string out;
    RunDecoder runs(out);
    size_t groupStart = 0; // where the current person-name group begins in out
    bool allDecoded = true;
    size_t i = 0;
    const size_t n = bytes.size();

    // Pending runs must be flushed or discarded first, or their text would land after the
    // delimiter.
    auto startGroup = [&](unsigned char delimiter)
    {
        out += static_cast<char>(delimiter);
        state = plan.initial;
        groupStart = out.size();
    };
    // A person name keeps its other component groups: this group becomes empty and decoding goes on
    // at the next "=" or "\" from the failing byte.
    auto recover = [&]()
    {
        allDecoded = false;
        runs.Discard();
        if (!personName) return false;
        // groupStart moves past every delimiter, "^" included, so text is erased back to the last
        // one only: "A=B^", a bad byte, then "C=D" gives "A=B^=D".
        out.resize(groupStart);
        size_t next = bytes.find_first_of("=\\", i);
        if (next == std::string_view::npos)
        {
            i = n;
            return true;
        }
        startGroup(static_cast<unsigned char>(bytes[next]));
        i = next + 1;
        return true;
    };

    while (i < n)
    {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // The 0 used at the end of the data is in neither GL nor GR, so a double-byte character
        // missing its second byte fails.
        const unsigned char next = i + 1 < n ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        bool ok = true;
        size_t advance = 1;
        if (b == kEsc)
        {
            // A known escape is followed even when the character set does not declare its set; an
            // unknown one is a failure.
            const int set = MatchEscape(bytes.substr(i + 1));
            ok = set != kNoSet && runs.Flush();
            if (ok)
            {
                (kGraphicSets[set].element == 0 ? state.g0 : state.g1) = set;
                advance += std::strlen(kGraphicSets[set].escape);
            }
        }
        else if (b < 0x20)
        {
            // Every control character other than ESC ends the extent of the designations.
            ok = runs.Flush();
            if (ok) startGroup(b);
        }
        else if (b < 0x80)
        {
            const GraphicSet& g0 = kGraphicSets[state.g0];
            // Space and DEL belong to no double-byte set, so they pass through even while one is
            // in G0. The designations stay in force.
            if (b == ' ' || b == 0x7F)
            {
                ok = runs.Flush();
                if (ok) out += static_cast<char>(b);
            }
            else if (g0.bytesPerChar == 1 && IsDelimiter(b, delimiters))
            {
                // While a double-byte set is in G0, 5C, 5E and 3D are halves of characters, so
                // they delimit only under a single-byte one.
                ok = runs.Flush();
                if (ok) startGroup(b);
            }
            else if (g0.bytesPerChar == 1)
                ok = runs.Add(state.g0, b);
            else
            {
                ok = IsGL(next) && runs.Add(state.g0, b, next);
                advance = 2;
            }
        }
        else
        {
            const int g1 = state.g1 != kNoSet ? state.g1 : plan.fallbackG1;
            if (g1 == kNoSet)
                ok = false;
            else if (kGraphicSets[g1].bytesPerChar == 1)
                ok = runs.Add(g1, b);
            else
            {
                ok = IsGR(b) && IsGR(next) && runs.Add(g1, b, next);
                advance = 2;
            }
        }
        if (ok)
            i += advance;
        else if (!recover())
            return false;
    }
    // The last run is converted only here, so a bad final group shows up after the loop.
    if (!runs.Flush())
    {
        allDecoded = false;
        if (!personName) return false;
        out.resize(groupStart);
    }
    // A person name is appended even when parts of it were lost, with false as the result; in the
    // other modes a failure has returned earlier and utf8 is unchanged.
    utf8 += out;
    return allDecoded;
}

bool Iso2022Codec::Encode(std::string_view utf8, const char* charset, Delimiters delimiters,
                          std::string& bytes)
{
    const Plan plan = MakePlan(charset);
    Designations state = plan.initial;
    std::string out;
    std::string encoded;
    for (size_t i = 0; i < utf8.size();)
    {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const size_t len = Utf8Length(b);
        if (len == 0 || i + len > utf8.size()) return false;
        if (len == 1)
        {
            if (b == kEsc) return false; // a raw ESC would corrupt the designations
            // Decode resets its state at these same bytes, so the initial sets must be designated
            // again before the byte is written.
            if (b < 0x20 || b == 0x7F || IsDelimiter(b, delimiters))
                ReturnToInitial(plan, state, out);
            else if (kGraphicSets[state.g0].bytesPerChar != 1)
                Designate(plan.initial.g0, state, out);
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::string_view ch = utf8.substr(i, len);
        // The sets in force come first, so a run of characters from one set needs a single escape;
        // then the declared ones in value order.
        std::vector<int> candidates = {state.g1, state.g0};
        candidates.insert(candidates.end(), plan.declared.begin(), plan.declared.end());
        bool done = false;
        for (int set : candidates)
        {
            // EncodeChar accepts single-byte codes from A0 up only, which belong to G1, so
            // single-byte G0 sets are passed over.
            if (set == kNoSet || (kGraphicSets[set].element == 0 && kGraphicSets[set].bytesPerChar == 1))
                continue;
            if (!EncodeChar(set, ch, encoded)) continue;
            const GraphicSet& g = kGraphicSets[set];
            if ((g.element == 0 ? state.g0 : state.g1) != set) Designate(set, state, out);
            out += encoded;
            done = true;
            break;
        }
        if (!done) return false;
        i += len;
    }
    // The text ends in its initial state, so whatever is appended after it starts from there.
    ReturnToInitial(plan, state, out);
    bytes += out;
    return true;
}
