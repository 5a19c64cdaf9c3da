#include "LocaleTables.h"

namespace
{
struct TableRef
{
    const LocaleRow16* rows;
    const int* count;
};

// Indexed by locale id; the counts are read at call time, so a table and its
// count always come from the same generated file.
const TableRef kTables[] = {
    {lc_en, &lc_en_count}, {lc_fr, &lc_fr_count}, {lc_de, &lc_de_count}, {lc_it, &lc_it_count},
    {lc_es, &lc_es_count}, {lc_pt, &lc_pt_count}, {lc_el, &lc_el_count}, {lc_sr, &lc_sr_count},
    {lc_bg, &lc_bg_count}, {lc_sq, &lc_sq_count}, {lc_he, &lc_he_count}, {lc_ar, &lc_ar_count},
    {lc_zh, &lc_zh_count}, {lc_ja, &lc_ja_count}, {lc_ko, &lc_ko_count}, {lc_nl, &lc_nl_count},
    {lc_sv, &lc_sv_count}, {lc_pl, &lc_pl_count}, {lc_ro, &lc_ro_count}, {lc_uk, &lc_uk_count},
    {lc_ru, &lc_ru_count}, {lc_tr, &lc_tr_count}, {lc_hi, &lc_hi_count},
};
} // namespace

std::span<const LocaleRow16> GetLocaleTable(int lc)
{
    if (lc < 0 || lc >= static_cast<int>(std::size(kTables)))
        return {};
    return {kTables[lc].rows, static_cast<size_t>(*kTables[lc].count)};
}

std::span<const LocaleRow8> mendrel::GetLocaleTable(int lc)
{
    switch (lc)
    {
    case 0: return {lc_en, static_cast<size_t>(lc_en_count())};
    case 1: return {lc_el, static_cast<size_t>(lc_el_count())};
    case 2: return {lc_de, static_cast<size_t>(lc_de_count())};
    default: return {};
    }
}
