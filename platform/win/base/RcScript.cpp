/*
 * Turns the text of a resource script into dialogs and menus in two stages. Tokenize splits the
 * text into Line objects, which hold the tokens of one source line, a read position and the line's
 * number. Parse then walks the lines with an index that ParseMenuItems shares and moves on. The
 * Take methods of Line check the next token, step over it and convert it, so a statement is read
 * by a chain of calls in the order of its fields. The first failure ends the parse: false travels
 * up through the callers and the message stays in one string.
 */
#include "RcScript.h"

#include "CString.h"
#include "WinTypes.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace
{
// For a Number, text keeps the spelling and number the value. For a String, text is the content
// with quotes and escapes already resolved, still in UTF-8. In the other kinds number is 0 and
// unused.
struct Token
{
    enum Kind
    {
        Number,
        String,
        Name,
        Comma,
        Pipe
    } kind;
    std::string text;
    long long number = 0;
};

// One table serves window styles, extended styles and the menu flags, since TakeFlags looks up
// names from all of them here. GRAYED and CHECKED carry the values of RC_MENU_GRAYED and
// RC_MENU_CHECKED and must stay equal to them. A name missing from the table makes the script fail
// with "unknown style", so a style newly used in a template has to be added first.
const std::map<std::string, uint32_t, std::less<>>& StyleNames()
{
    static const std::map<std::string, uint32_t, std::less<>> names = {
        {"WS_OVERLAPPED", WS_OVERLAPPED},
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
        {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER},
        {"WS_DLGFRAME", WS_DLGFRAME},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_THICKFRAME", WS_THICKFRAME},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
        {"WS_EX_TOPMOST", WS_EX_TOPMOST},
        {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
        {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
        {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
        {"WS_EX_RIGHT", WS_EX_RIGHT},
        {"WS_EX_RTLREADING", WS_EX_RTLREADING},
        {"WS_EX_APPWINDOW", WS_EX_APPWINDOW},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"BS_OWNERDRAW", BS_OWNERDRAW},
        {"BS_LEFT", BS_LEFT},
        {"BS_RIGHT", BS_RIGHT},
        {"BS_CENTER", BS_CENTER},
        {"BS_MULTILINE", BS_MULTILINE},
        {"BS_BITMAP", BS_BITMAP},
        {"BS_FLAT", BS_FLAT},
        {"BS_ICON", BS_ICON},
        {"BS_PUSHLIKE", BS_PUSHLIKE},
        {"SS_LEFT", SS_LEFT},
        {"SS_CENTER", SS_CENTER},
        {"SS_RIGHT", SS_RIGHT},
        {"SS_ICON", SS_ICON},
        {"SS_BLACKFRAME", SS_BLACKFRAME},
        {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
        {"SS_OWNERDRAW", SS_OWNERDRAW},
        {"SS_ETCHEDHORZ", SS_ETCHEDHORZ},
        {"SS_ETCHEDVERT", SS_ETCHEDVERT},
        {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
        {"SS_NOPREFIX", SS_NOPREFIX},
        {"SS_NOTIFY", SS_NOTIFY},
        {"SS_CENTERIMAGE", SS_CENTERIMAGE},
        {"SS_SUNKEN", SS_SUNKEN},
        {"ES_LEFT", ES_LEFT},
        {"ES_CENTER", ES_CENTER},
        {"ES_RIGHT", ES_RIGHT},
        {"ES_MULTILINE", ES_MULTILINE},
        {"ES_UPPERCASE", ES_UPPERCASE},
        {"ES_PASSWORD", ES_PASSWORD},
        {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_NOHIDESEL", ES_NOHIDESEL},
        {"ES_READONLY", ES_READONLY},
        {"ES_WANTRETURN", ES_WANTRETURN},
        {"ES_NUMBER", ES_NUMBER},
        {"CBS_SIMPLE", CBS_SIMPLE},
        {"CBS_DROPDOWN", CBS_DROPDOWN},
        {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
        {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
        {"CBS_SORT", CBS_SORT},
        {"CBS_HASSTRINGS", CBS_HASSTRINGS},
        {"CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL},
        {"LBS_NOTIFY", LBS_NOTIFY},
        {"LBS_SORT", LBS_SORT},
        {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
        {"PBS_SMOOTH", PBS_SMOOTH},
        {"TBS_AUTOTICKS", TBS_AUTOTICKS},
        {"TBS_BOTH", TBS_BOTH},
        {"TBS_NOTICKS", TBS_NOTICKS},
        {"UDS_WRAP", UDS_WRAP},
        {"UDS_SETBUDDYINT", UDS_SETBUDDYINT},
        {"UDS_ALIGNRIGHT", UDS_ALIGNRIGHT},
        {"UDS_ALIGNLEFT", UDS_ALIGNLEFT},
        {"UDS_AUTOBUDDY", UDS_AUTOBUDDY},
        {"UDS_ARROWKEYS", UDS_ARROWKEYS},
        {"UDS_HORZ", UDS_HORZ},
        {"UDS_NOTHOUSANDS", UDS_NOTHOUSANDS},
        {"LVS_REPORT", LVS_REPORT},
        {"LVS_SINGLESEL", LVS_SINGLESEL},
        {"LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS},
        {"LVS_NOSORTHEADER", LVS_NOSORTHEADER},
        {"TVS_HASBUTTONS", TVS_HASBUTTONS},
        {"TVS_HASLINES", TVS_HASLINES},
        {"TVS_LINESATROOT", TVS_LINESATROOT},
        {"TVS_DISABLEDRAGDROP", TVS_DISABLEDRAGDROP},
        {"TVS_SHOWSELALWAYS", TVS_SHOWSELALWAYS},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_FIXEDSYS", DS_FIXEDSYS},
        {"DS_CENTER", DS_CENTER},
        {"DS_3DLOOK", DS_3DLOOK},
        {"DS_SHELLFONT", DS_SHELLFONT},
        {"GRAYED", 0x1},
        {"CHECKED", 0x8}};
    return names;
}

// What a short statement such as PUSHBUTTON implies and a CONTROL line spells out: the window
// class and the default style bits. The two flags tell ParseControl which fields the line has.
struct StatementShape
{
    const char* windowClass;
    uint32_t style;
    // False for EDITTEXT, COMBOBOX and LISTBOX, whose first field is the id instead of a quoted
    // text.
    bool hasText;
    bool iconSize; // ICON: the size is optional
};

// CONTROL is absent because it names its own class and has another field order; ParseControl
// handles it before looking here. WS_CHILD and WS_VISIBLE are absent too, as ParseControl gives
// them to every control.
const std::map<std::string, StatementShape, std::less<>>& Statements()
{
    static const std::map<std::string, StatementShape, std::less<>> shapes = {
        {"DEFPUSHBUTTON", {"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true, false}},
        {"PUSHBUTTON", {"Button", BS_PUSHBUTTON | WS_TABSTOP, true, false}},
        {"LTEXT", {"Static", SS_LEFT | WS_GROUP, true, false}},
        {"CTEXT", {"Static", SS_CENTER | WS_GROUP, true, false}},
        {"RTEXT", {"Static", SS_RIGHT | WS_GROUP, true, false}},
        {"GROUPBOX", {"Button", BS_GROUPBOX, true, false}},
        {"CHECKBOX", {"Button", BS_CHECKBOX | WS_TABSTOP, true, false}},
        {"AUTOCHECKBOX", {"Button", BS_AUTOCHECKBOX | WS_TABSTOP, true, false}},
        {"RADIOBUTTON", {"Button", BS_RADIOBUTTON | WS_TABSTOP, true, false}},
        {"AUTORADIOBUTTON", {"Button", BS_AUTORADIOBUTTON | WS_TABSTOP, true, false}},
        {"ICON", {"Static", SS_ICON, true, true}},
        {"EDITTEXT", {"Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false, false}},
        {"COMBOBOX", {"ComboBox", WS_TABSTOP, false, false}},
        {"LISTBOX", {"ListBox", LBS_NOTIFY | WS_BORDER | WS_TABSTOP, false, false}},
    };
    return shapes;
}

// A cursor over the tokens of one line. A Take method that finds the wrong kind of token leaves
// the position alone, fills the error and returns false. The position only moves forward, so a
// line is read once.
class Line
{
  public:
    Line(std::vector<Token> tokens, int number) : m_tokens(std::move(tokens)), m_number(number) {}

    bool AtEnd() const { return m_pos >= m_tokens.size(); }
    int Number() const { return m_number; }
    // Null at the end of the line; otherwise a pointer into m_tokens, which lives as long as this
    // Line does.
    const Token* Peek() const { return AtEnd() ? nullptr : &m_tokens[m_pos]; }
    bool PeekName(std::string_view name) const
    {
        const Token* t = Peek();
        return t && t->kind == Token::Name && t->text == name;
    }

    bool TakeName(std::string& out, std::string& error)
    {
        if (AtEnd() || m_tokens[m_pos].kind != Token::Name) return Fail("a keyword expected", error);
        out = m_tokens[m_pos++].text;
        return true;
    }
    bool TakeNumber(int& out, std::string& error)
    {
        if (AtEnd() || m_tokens[m_pos].kind != Token::Number) return Fail("a number expected", error);
        const long long v = m_tokens[m_pos++].number;
        // Accepts both the signed and the unsigned 32-bit range, so an id can be written either
        // way: 0xFFFFFFFF and -1 both pass and both give -1 after the casts below.
        if (v < -2147483648LL || v > 0xFFFFFFFFLL) return Fail("number out of range", error);
        out = static_cast<int>(static_cast<uint32_t>(v));
        return true;
    }
    bool TakeString(std::u16string& out, std::string& error)
    {
        if (AtEnd() || m_tokens[m_pos].kind != Token::String) return Fail("a quoted text expected", error);
        // The UTF-8 to UTF-16 conversion happens here, not in Tokenize, so tokens stay in the
        // encoding of the source.
        out = CString::FromUtf8(m_tokens[m_pos++].text).str();
        return true;
    }
    bool TakeComma(std::string& error)
    {
        if (AtEnd() || m_tokens[m_pos].kind != Token::Comma) return Fail("',' expected", error);
        ++m_pos;
        return true;
    }
    // Tells whether an optional field follows. A missing comma is no error, but once one has been
    // taken the caller must read a field after it, so a trailing comma fails there.
    bool TakeCommaIfAny()
    {
        if (!AtEnd() && m_tokens[m_pos].kind == Token::Comma)
        {
            ++m_pos;
            return true;
        }
        return false;
    }
    // flags := term ('|' term)*; term := number | NAME | NOT NAME
    bool TakeFlags(uint32_t& value, std::string& error)
    {
        // The value is changed in place, so whatever the caller put there acts as the default: the
        // terms add bits to it and NOT takes them away. For a PUSHBUTTON, "NOT WS_TABSTOP" clears
        // the tab stop that its StatementShape set and leaves the other bits.
        bool first = true;
        while (true)
        {
            if (!first)
            {
                // The list ends at the first token that is not '|', which stays unread; it is
                // usually the comma before the next field. After a '|' another term is required.
                if (AtEnd() || m_tokens[m_pos].kind != Token::Pipe) return true;
                ++m_pos;
            }
            first = false;
            bool remove = false;
            if (PeekName("NOT"))
            {
                remove = true;
                ++m_pos;
            }
            // Needed before the token is fetched: the line may be empty here, or end after '|' or
            // NOT.
            if (AtEnd()) return Fail("a style expected", error);
            const Token& t = m_tokens[m_pos++];
            uint32_t bits = 0;
            if (t.kind == Token::Number)
                bits = static_cast<uint32_t>(t.number);
            else if (t.kind == Token::Name)
            {
                const auto it = StyleNames().find(t.text);
                if (it == StyleNames().end()) return Fail("unknown style " + t.text, error);
                bits = it->second;
            }
            else
                return Fail("a style expected", error);
            // Terms apply from left to right, so with the same bit named twice the later term
            // wins.
            value = remove ? (value & ~bits) : (value | bits);
        }
    }
    // Closes a statement; without this call extra fields after a complete statement would be
    // ignored silently.
    bool ExpectEnd(std::string& error)
    {
        return AtEnd() ? true : Fail("unexpected text at the end of the line", error);
    }
    // Returns false in all cases so that callers can write "return Fail(...)". It replaces a
    // message already in error, which the BEGIN checks use to put their own wording over that of
    // TakeName.
    bool Fail(const std::string& what, std::string& error) const
    {
        error = "line " + std::to_string(m_number) + ": " + what;
        return false;
    }

  private:
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_number;
};

// Lines without tokens, blank or holding just a comment, produce no Line. An index into lines is
// therefore not a source line number, and messages take theirs from the number stored in the Line.
bool Tokenize(std::string_view text, std::vector<Line>& lines, std::string& error)
{
    int lineNo = 1;
    std::vector<Token> tokens;
    size_t i = 0;
    // Reads lineNo by reference, so it has to run before the number is increased. The clear after
    // the move puts the vector back into a known empty state for the next line.
    auto endLine = [&]()
    {
        if (!tokens.empty()) lines.emplace_back(std::move(tokens), lineNo);
        tokens.clear();
    };
    while (i < text.size())
    {
        const char c = text[i];
        if (c == '\n')
        {
            endLine();
            ++lineNo;
            ++i;
        }
        else if (c == ' ' || c == '\t' || c == '\r')
            ++i;
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            // Stops at the line break without taking it, so the main loop still ends the line and
            // counts it. A "//" inside quotes never gets here, because the branch for '"' reads
            // the whole text.
            while (i < text.size() && text[i] != '\n')
                ++i;
        }
        else if (c == ',')
        {
            tokens.push_back({Token::Comma, ",", 0});
            ++i;
        }
        else if (c == '|')
        {
            tokens.push_back({Token::Pipe, "|", 0});
            ++i;
        }
        else if (c == '"')
        {
            std::string s;
            ++i;
            bool closed = false;
            // A text cannot run over a line break; reaching one leaves closed false and gives the
            // "unterminated text" error.
            while (i < text.size() && text[i] != '\n')
            {
                const char d = text[i++];
                if (d == '"')
                {
                    // A doubled quote stands for one quote and does not end the text: "a""b" gives
                    // a"b.
                    if (i < text.size() && text[i] == '"')
                    {
                        s.push_back('"');
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                // The character after the backslash is taken together with it, so \" does not
                // close the text. An escape outside the list below is an error and is not copied
                // as it stands.
                if (d == '\\' && i < text.size())
                {
                    const char e = text[i++];
                    switch (e)
                    {
                    case 'n':
                        s.push_back('\n');
                        break;
                    case 'r':
                        s.push_back('\r');
                        break;
                    case 't':
                        s.push_back('\t');
                        break;
                    case '\\':
                        s.push_back('\\');
                        break;
                    case '"':
                        s.push_back('"');
                        break;
                    default:
                        error = "line " + std::to_string(lineNo) + ": unknown escape";
                        return false;
                    }
                    continue;
                }
                s.push_back(d);
            }
            if (!closed)
            {
                error = "line " + std::to_string(lineNo) + ": unterminated text";
                return false;
            }
            tokens.push_back({Token::String, std::move(s), 0});
        }
        else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))))
        {
            // Takes letters as well as digits, so 0x1F is one token, and 12ab is one bad number,
            // not a number followed by a name. Starting at i + 1 steps over a leading minus.
            size_t j = i + 1;
            while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j])))
                ++j;
            const std::string number(text.substr(i, j - i));
            char* end = nullptr;
            // Base 0 lets the prefix choose: 16 is decimal, 0x10 is hexadecimal and 010 is octal
            // 8.
            const long long v = std::strtoll(number.c_str(), &end, 0);
            // The end pointer must have reached the terminator, or part of the token was not a
            // number. The limit of 12 characters keeps the value far inside long long, so strtoll
            // cannot saturate; it still has room for 0xFFFFFFFF (10) and -2147483648 (11).
            if (!end || *end != '\0' || number.size() > 12)
            {
                error = "line " + std::to_string(lineNo) + ": bad number " + number;
                return false;
            }
            tokens.push_back({Token::Number, number, v});
            i = j;
        }
        else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            size_t j = i;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                ++j;
            tokens.push_back({Token::Name, std::string(text.substr(i, j - i)), 0});
            i = j;
        }
        else
        {
            error = "line " + std::to_string(lineNo) + ": unexpected character";
            return false;
        }
    }
    // The last line may lack a line break, and its tokens would be lost without this call.
    endLine();
    return true;
}

// Reads the rest of a control line whose keyword the caller has already taken. On false, c may be
// partly filled and the caller drops it.
bool ParseControl(Line& line, const std::string& keyword, RcScript::Control& c, std::string& error)
{
    c.statement = keyword;
    // Defaults set before any flags are read, so that "NOT WS_VISIBLE" in the script can make a
    // control start hidden.
    c.style = WS_CHILD | WS_VISIBLE;
    if (keyword == "CONTROL")
    {
        std::u16string cls;
        // The || chain stops at the first field that fails, which keeps that field's message. Here
        // the style is required and comes before the position, unlike in the short statements.
        if (!line.TakeString(c.text, error) || !line.TakeComma(error) || !line.TakeNumber(c.id, error) ||
            !line.TakeComma(error) || !line.TakeString(cls, error) || !line.TakeComma(error) ||
            !line.TakeFlags(c.style, error) || !line.TakeComma(error) || !line.TakeNumber(c.x, error) ||
            !line.TakeComma(error) || !line.TakeNumber(c.y, error) || !line.TakeComma(error) ||
            !line.TakeNumber(c.cx, error) || !line.TakeComma(error) || !line.TakeNumber(c.cy, error))
            return false;
        c.windowClass = CString(cls).ToUtf8();
        if (line.TakeCommaIfAny() && !line.TakeFlags(c.exStyle, error)) return false;
        return line.ExpectEnd(error);
    }
    const auto it = Statements().find(keyword);
    if (it == Statements().end()) return line.Fail("unknown statement " + keyword, error);
    const StatementShape& shape = it->second;
    c.windowClass = shape.windowClass;
    // The shape's bits join WS_CHILD and WS_VISIBLE before the optional style field is read, so
    // the script can remove them too.
    c.style |= shape.style;
    if (shape.hasText && (!line.TakeString(c.text, error) || !line.TakeComma(error))) return false;
    if (!line.TakeNumber(c.id, error) || !line.TakeComma(error) || !line.TakeNumber(c.x, error) ||
        !line.TakeComma(error) || !line.TakeNumber(c.y, error))
        return false;
    // ICON "x", 5, 10, 20 ends here with id 5, x 10, y 20 and a size of 0 by 0. If a comma follows
    // y, both cx and cy must come after it.
    if (shape.iconSize && !line.TakeCommaIfAny()) return line.ExpectEnd(error);
    if (!shape.iconSize && !line.TakeComma(error)) return false;
    if (!line.TakeNumber(c.cx, error) || !line.TakeComma(error) || !line.TakeNumber(c.cy, error))
        return false;
    if (line.TakeCommaIfAny())
    {
        // The extended style can only follow a style; a line that needs just the extended one can
        // give 0 as the style, which adds no bits.
        if (!line.TakeFlags(c.style, error)) return false;
        if (line.TakeCommaIfAny() && !line.TakeFlags(c.exStyle, error)) return false;
    }
    return line.ExpectEnd(error);
}

// Works by recursion, one call for each nested POPUP. The index i is shared by reference, so when
// a call returns true it stands just after that level's END and the outer call goes on from there.
bool ParseMenuItems(std::vector<Line>& lines, size_t& i, std::vector<RcScript::MenuItem>& items,
                    std::string& error)
{
    // The caller has consumed BEGIN; read up to the matching END.
    while (i < lines.size())
    {
        // The reference stays valid through the recursion because lines is not resized once
        // Tokenize has filled it.
        Line& line = lines[i++];
        std::string keyword;
        if (!line.TakeName(keyword, error)) return false;
        if (keyword == "END") return line.ExpectEnd(error);
        RcScript::MenuItem item;
        if (keyword == "MENUITEM")
        {
            if (line.PeekName("SEPARATOR"))
            {
                std::string dummy;
                // Cannot fail, as PeekName has just seen the name; the call only steps over it.
                line.TakeName(dummy, error);
                // The value of RC_MENU_SEPARATOR. A separator keeps an empty text and id 0.
                item.flags = 0x800;
                if (!line.ExpectEnd(error)) return false;
            }
            else
            {
                if (!line.TakeString(item.text, error) || !line.TakeComma(error) ||
                    !line.TakeNumber(item.id, error))
                    return false;
                if (line.TakeCommaIfAny() && !line.TakeFlags(item.flags, error)) return false;
                if (!line.ExpectEnd(error)) return false;
            }
        }
        else if (keyword == "POPUP")
        {
            if (!line.TakeString(item.text, error)) return false;
            // The value of RC_MENU_POPUP, set before the optional flags so that they are added to
            // it: a POPUP with GRAYED ends up as 0x11. A popup has no id field and keeps id 0.
            item.flags = 0x10;
            if (line.TakeCommaIfAny() && !line.TakeFlags(item.flags, error)) return false;
            if (!line.ExpectEnd(error)) return false;
            std::string begin;
            // The bounds test must come first, since the POPUP may be the last line. The message
            // then names the line found in place of BEGIN, or the POPUP line if nothing follows.
            if (i >= lines.size() || !lines[i].TakeName(begin, error) || begin != "BEGIN")
                return (i < lines.size() ? lines[i] : line).Fail("BEGIN expected", error);
            // The index moves past BEGIN only here, which gives the recursive call the position it
            // expects.
            if (!lines[i++].ExpectEnd(error)) return false;
            if (!ParseMenuItems(lines, i, item.children, error)) return false;
        }
        else
            return line.Fail("unknown menu statement " + keyword, error);
        items.push_back(std::move(item));
    }
    // No line is left to blame, so this message carries no line number.
    error = "END expected at the end of the file";
    return false;
}
} // namespace

// Each call starts afresh. After false, dialogs and menus may still hold the blocks completed
// before the error, so the result counts only when true is returned. The tokens copy their text,
// so the view need not outlive the call.
bool RcScript::Parse(std::string_view text)
{
    dialogs.clear();
    menus.clear();
    m_error.clear();
    std::vector<Line> lines;
    if (!Tokenize(text, lines, m_error)) return false;
    size_t i = 0;
    while (i < lines.size())
    {
        Line& head = lines[i++];
        int id = 0;
        std::string keyword;
        if (!head.TakeNumber(id, m_error) || !head.TakeName(keyword, m_error)) return false;
        if (keyword == "MENU")
        {
            Menu menu;
            menu.id = id;
            if (!head.ExpectEnd(m_error)) return false;
            std::string begin;
            if (i >= lines.size() || !lines[i].TakeName(begin, m_error) || begin != "BEGIN")
                return head.Fail("BEGIN expected after MENU", m_error);
            if (!lines[i++].ExpectEnd(m_error) || !ParseMenuItems(lines, i, menu.items, m_error))
                return false;
            menus.push_back(std::move(menu));
            continue;
        }
        if (keyword != "DIALOGEX") return head.Fail("DIALOGEX or MENU expected", m_error);
        Dialog d;
        d.id = id;
        if (!head.TakeNumber(d.x, m_error) || !head.TakeComma(m_error) || !head.TakeNumber(d.y, m_error) ||
            !head.TakeComma(m_error) || !head.TakeNumber(d.cx, m_error) || !head.TakeComma(m_error) ||
            !head.TakeNumber(d.cy, m_error) || !head.ExpectEnd(m_error))
            return false;
        // Options up to BEGIN.
        bool begun = false;
        // Options may come in any order. The styles start from 0, with no bits implied as there
        // are for controls, and a second STYLE line adds to the first, while a second CAPTION
        // replaces it.
        while (i < lines.size() && !begun)
        {
            Line& line = lines[i++];
            std::string option;
            if (!line.TakeName(option, m_error)) return false;
            if (option == "BEGIN")
            {
                begun = true;
                if (!line.ExpectEnd(m_error)) return false;
            }
            else if (option == "STYLE")
            {
                if (!line.TakeFlags(d.style, m_error) || !line.ExpectEnd(m_error)) return false;
            }
            else if (option == "EXSTYLE")
            {
                if (!line.TakeFlags(d.exStyle, m_error) || !line.ExpectEnd(m_error)) return false;
            }
            else if (option == "CAPTION")
            {
                if (!line.TakeString(d.caption, m_error) || !line.ExpectEnd(m_error)) return false;
            }
            else if (option == "FONT")
            {
                if (!line.TakeNumber(d.fontSize, m_error) || !line.TakeComma(m_error) ||
                    !line.TakeString(d.fontFace, m_error))
                    return false;
                if (line.TakeCommaIfAny())
                {
                    // Once a weight is given, italic must follow; charset is optional, and is read
                    // only to be checked as a number, then dropped. FONT 8, "Arial" alone keeps
                    // weight 400 and no italic.
                    int italic = 0, charset = 0;
                    if (!line.TakeNumber(d.fontWeight, m_error) || !line.TakeComma(m_error) ||
                        !line.TakeNumber(italic, m_error))
                        return false;
                    d.italic = italic != 0;
                    if (line.TakeCommaIfAny() && !line.TakeNumber(charset, m_error)) return false;
                }
                if (!line.ExpectEnd(m_error)) return false;
            }
            else
                return line.Fail("unknown dialog option " + option, m_error);
        }
        // The lines ran out among the options, so the message points at the dialog's header line.
        if (!begun) return head.Fail("BEGIN expected", m_error);
        bool ended = false;
        while (i < lines.size() && !ended)
        {
            Line& line = lines[i++];
            std::string statement;
            if (!line.TakeName(statement, m_error)) return false;
            if (statement == "END")
            {
                ended = true;
                if (!line.ExpectEnd(m_error)) return false;
                continue;
            }
            Control c;
            if (!ParseControl(line, statement, c, m_error)) return false;
            d.controls.push_back(std::move(c));
        }
        if (!ended) return head.Fail("END expected", m_error);
        // Dialog ids must be unique in a script. The message names the header of the second dialog
        // with the id, and that dialog is not added.
        for (const Dialog& other : dialogs)
            if (other.id == d.id) return head.Fail("dialog id used twice", m_error);
        dialogs.push_back(std::move(d));
    }
    return true;
}
