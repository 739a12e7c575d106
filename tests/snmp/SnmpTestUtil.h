// Helpers of the SNMP engine tests: hex tables and case names (Qt values print through QtPrinters.h).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>

// Bytes from hex text; blanks between the digits are ignored ("30 26 02" is three bytes).
inline QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Names parameterised cases after the Name field of their row.
struct CaseName {
    template <class TParam> std::string operator()(const testing::TestParamInfo<TParam>& row) const
    {
        return row.param.Name;
    }
};

// A failing case of a table prints as its row name (the unnamed namespace is the including file's own, where the
// rows are declared, so gtest finds this for them).
namespace {
template <class TRow>
auto operator<<(std::ostream& os, const TRow& row) -> decltype((void)row.Name, std::declval<std::ostream&>())
{
    return os << row.Name;
}
} // namespace
