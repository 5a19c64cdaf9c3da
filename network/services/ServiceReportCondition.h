// The condition a caller gives the service report, read in a strict grammar and turned into SQL
// whose values are all bound parameters: COLUMN OP VALUE [AND COLUMN OP VALUE]..., where COLUMN
// is a column of the SERVICE table, OP one of = == <> != < <= > >= LIKE, and VALUE a quoted text
// ('' stands for a quote inside it) or a whole number. Anything else is refused.
#pragma once

#include "CStringA.h"

#include <cstdint>
#include <variant>
#include <vector>

class ServiceReportCondition
{
  public:
    using Value = std::variant<CStringA, int64_t>;

    // False, with the condition left empty, when the text does not follow the grammar.
    bool Parse(const CStringA& text);

    // The condition as SQL with one "?" per value, and the values in order.
    const CStringA& GetSQL() const { return m_strSQL; }
    const std::vector<Value>& GetValues() const { return m_vValues; }

  private:
    CStringA m_strSQL;
    std::vector<Value> m_vValues;
};
