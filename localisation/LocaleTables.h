// The built-in translation tables: per language one array of key/translation rows, with its row count.
#pragma once

#include <span>

// One row: the English key, then its translation. An empty translation shows the key.
struct LocaleRow16
{
    const char16_t* key;
    const char16_t* text;
};

// The same row for the three-language build, whose strings are UTF-8.
struct LocaleRow8
{
    const char* key;
    const char* text;
};

// The interface tables by locale id (0 English .. 22 Hindi), generated from
// resources/localisation at build time. A language without a file has count 0.
#define QM_LOCALE_TABLE(code)                                                  \
    extern const LocaleRow16 lc_##code[];                                      \
    extern const int lc_##code##_count;
QM_LOCALE_TABLE(en)
QM_LOCALE_TABLE(fr)
QM_LOCALE_TABLE(de)
QM_LOCALE_TABLE(it)
QM_LOCALE_TABLE(es)
QM_LOCALE_TABLE(pt)
QM_LOCALE_TABLE(el)
QM_LOCALE_TABLE(sr)
QM_LOCALE_TABLE(bg)
QM_LOCALE_TABLE(sq)
QM_LOCALE_TABLE(he)
QM_LOCALE_TABLE(ar)
QM_LOCALE_TABLE(zh)
QM_LOCALE_TABLE(ja)
QM_LOCALE_TABLE(ko)
QM_LOCALE_TABLE(nl)
QM_LOCALE_TABLE(sv)
QM_LOCALE_TABLE(pl)
QM_LOCALE_TABLE(ro)
QM_LOCALE_TABLE(uk)
QM_LOCALE_TABLE(ru)
QM_LOCALE_TABLE(tr)
QM_LOCALE_TABLE(hi)
#undef QM_LOCALE_TABLE

// The rows of a locale id's table, its count taken from the generated constant;
// empty for an id outside 0..22.
std::span<const LocaleRow16> GetLocaleTable(int lc);

// The three-language build's tables: ids 0 English, 1 Greek, 2 German.
namespace mendrel
{
extern const LocaleRow8 lc_en[];
extern const LocaleRow8 lc_el[];
extern const LocaleRow8 lc_de[];
int lc_en_count();
int lc_el_count();
int lc_de_count();

std::span<const LocaleRow8> GetLocaleTable(int lc);
} // namespace mendrel
