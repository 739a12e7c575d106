// Text, file and shell helpers used by every layer: token cutting, comma lists, 8-bit text files.
#pragma once

#include "Exceptions.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <functional>

// Characters with a code of 32 or less are blanks for trimming; letter case means the ASCII letters only.
inline bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}
inline char16_t UpCaseAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

QString Trim(const QString& s);
QStringView TrimView(QStringView s);
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
bool SameText(QStringView a, QStringView b);
// Case-insensitive order (ASCII letters folded to upper case); a text sorts before every longer text it starts.
int CompareText(QStringView a, QStringView b);

// Position (1-based) of SubStr in S ignoring ASCII case; 0 when absent or SubStr is empty.
int PosText(const QString& subStr, const QString& s);
// Index (0-based) of the first occurrence of needle in hay at or after from, or -1; empty needle is never found.
qsizetype FindText(QStringView hay, QStringView needle, bool caseSensitive, qsizetype from = 0);

void CutToken(QString& s, const QString& delim, bool remove, QString& head, bool caseSensitive = false);
void CutWord(QString& s, bool remove, QString& head);
// The nine word separators of CutWord: space . , ( [ { ) } ]
bool IsWordSeparator(QChar c);

QString AppendListItem(const QString& list, const QString& item, const QString& separator, const QString& quote);
bool ListContains(const QString& list, const QString& item, QChar sepChar);
QString DropLastListItem(const QString& text, QChar sepChar);

QString AddPathDelimiter(const QString& path);
// The folder of the running program, ready for a file name to be appended.
QString ProgramFolder();

// Whole files as 8-bit text; every byte is one ISO-8859-1 character and back.
QString LoadTextFromFile(const QString& fileName);
void SaveTextToFile(const QString& text, const QString& fileName);

// Hands a web address or document to the desktop; the outcome is ignored.
void ShellOpen(const QString& target);
// The user interface routes ShellOpen to the desktop services; tests capture the target.
using TShellOpenHandler = std::function<void(const QString&)>;
void SetShellOpenHandler(TShellOpenHandler handler);

QString CleanErrorMessage(const QString& msg);

// Decimal conversion as the platform's StrToInt: optional leading blanks, sign, "$" or "0x" hexadecimal.
bool TryStrToInt(QStringView s, qint32& value);
qint32 StrToIntDef(QStringView s, qint32 def);
