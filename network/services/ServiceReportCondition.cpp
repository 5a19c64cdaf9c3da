/*
 * Turns a condition typed as text into SQL with placeholders and a separate list of values.
 * Parse() drives a Scanner over the text, taking column, operator and literal in turn until the
 * text ends or a piece does not fit. Only listed column names and fixed operators reach the SQL
 * text, while literals go to the value list. The caller must bind those values in the order they
 * are kept.
 */
#include "ServiceReportCondition.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
// These names are copied into the SQL as they stand, so this list decides which identifiers can
// appear there. They must be upper case, because Word() raises its result before the comparison.
constexpr const char* kColumns[] = {"SERVICE_PRKEY",    "SERVICE_ID",        "SERVICE",
                                    "SERVICE_ROLE",     "AE_TITLE",          "PEER_AE_TITLE",
                                    "SERVICE_RESULT",   "SERVICE_DATE",      "SERVICE_TIME",
                                    "SERVICE_DURATION", "SERVICE_TEXT_SIZE", "SERVICE_MESSAGE"};

// A cursor over text it does not own, which must outlive it. A failed Word() or Operator()
// consumes blanks at most; a failed Literal() may stop midway, so parsing cannot go on after it.
class Scanner
{
  public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && std::isspace((unsigned char)m_text[m_pos]))
            ++m_pos;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return m_pos >= m_text.size();
    }

    // A word of letters, digits and underscores starting with a letter or underscore.
    bool Word(std::string& out)
    {
        SkipBlanks();
        const size_t start = m_pos;
        if (m_pos >= m_text.size() || !(std::isalpha((unsigned char)m_text[m_pos]) || m_text[m_pos] == '_'))
            return false;
        while (m_pos < m_text.size() && (std::isalnum((unsigned char)m_text[m_pos]) || m_text[m_pos] == '_'))
            ++m_pos;
        out.assign(m_text.substr(start, m_pos - start));
        for (char& c : out)
            c = (char)std::toupper((unsigned char)c);
        return true;
    }

    bool Operator(std::string& out)
    {
        SkipBlanks();
        // Longer operators come first: were "<" tried before "<=", then "<=5" would leave "=5" for
        // the literal, which would refuse it.
        static constexpr const char* kOperators[] = {"<=", ">=", "<>", "!=", "==", "=", "<", ">"};
        for (const char* op : kOperators)
            if (m_text.substr(m_pos, std::strlen(op)) == op)
            {
                m_pos += std::strlen(op);
                out = op;
                return true;
            }
        // The whole word is read before it is compared, so "LIKEX" is not taken for LIKE, and the
        // position goes back.
        const size_t save = m_pos;
        std::string word;
        if (Word(word) && word == "LIKE")
        {
            out = "LIKE";
            return true;
        }
        m_pos = save;
        return false;
    }

    bool Literal(ServiceReportCondition::Value& out)
    {
        SkipBlanks();
        if (m_pos >= m_text.size()) return false;
        if (m_text[m_pos] == '\'')
        {
            std::string value;
            for (++m_pos; m_pos < m_text.size(); ++m_pos)
            {
                if (m_text[m_pos] != '\'')
                {
                    value += m_text[m_pos];
                    continue;
                }
                // Two quotes in a row are one quote of the value, so 'a''b' gives a'b, while ''
                // alone closes at once and gives an empty text.
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'')
                {
                    value += '\'';
                    ++m_pos;
                    continue;
                }
                ++m_pos;
                out = CStringA(value.c_str());
                return true;
            }
            return false; // no closing quote
        }
        const size_t start = m_pos;
        if (m_text[m_pos] == '-' || m_text[m_pos] == '+') ++m_pos;
        const size_t digits = m_pos;
        while (m_pos < m_text.size() && std::isdigit((unsigned char)m_text[m_pos]))
            ++m_pos;
        // A sign without digits is refused. Eighteen digits always fit in an int64_t, whose
        // largest value has nineteen, so strtoll cannot overflow.
        if (m_pos == digits || m_pos - digits > 18) return false;
        // A number runs into the next blank or the end, never into letters or symbols.
        if (m_pos < m_text.size() && !std::isspace((unsigned char)m_text[m_pos])) return false;
        out = (int64_t)std::strtoll(std::string(m_text.substr(start, m_pos - start)).c_str(), nullptr, 10);
        return true;
    }

  private:
    std::string_view m_text;
    size_t m_pos = 0;
};

bool IsColumn(const std::string& word)
{
    for (const char* column : kColumns)
        if (word == column) return true;
    return false;
}
} // namespace

// The result is built in locals and stored only at the end, so a refusal at any point leaves both
// members empty. An empty text is refused too, as it has no column.
bool ServiceReportCondition::Parse(const CStringA& text)
{
    m_strSQL.Empty();
    m_vValues.clear();
    // A NUL inside the text would hide what follows it from the scanner.
    if (std::strlen(text.GetString()) != (size_t)text.GetLength()) return false;
    Scanner scanner(std::string_view(text.GetString(), (size_t)text.GetLength()));
    std::string sql;
    std::vector<Value> values;
    for (;;)
    {
        std::string column, op;
        Value value;
        if (!scanner.Word(column) || !IsColumn(column) || !scanner.Operator(op) || !scanner.Literal(value))
            return false;
        if (op == "==") op = "=";
        if (!sql.empty()) sql += " AND ";
        // For example, "service_id = 5 and ae_title like 'A%'" becomes "SERVICE_ID = ? AND
        // AE_TITLE LIKE ?" with the values 5 and A%.
        sql += column + " " + op + " ?";
        values.push_back(std::move(value));
        if (scanner.AtEnd()) break;
        std::string conjunction;
        // OR and parentheses are refused here. After an AND the loop demands another full
        // comparison, so a trailing AND fails as well.
        if (!scanner.Word(conjunction) || conjunction != "AND") return false;
    }
    m_strSQL = sql.c_str();
    m_vValues = std::move(values);
    return true;
}
