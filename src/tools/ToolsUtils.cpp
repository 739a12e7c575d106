// Text, file and shell helpers used by every layer.
#include "ToolsUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstring>

namespace {

// CleanErrorMessage strips these prefixes in this order, and each is matched case-insensitively
// anywhere in the message.
const char* const ErrorPrefixes[] = {"[AnyDAC]", "[Phys]",      "[IB]",       "[Ora]",
                                     "[MySQL]",  "[Microsoft]", "[DBNETLIB]", "[ODBC SQL Server Driver]",
                                     "SockLib"};

TShellOpenHandler& ShellOpenHandler()
{
    // A function-local static created on first call, so SetShellOpenHandler and ShellOpen share
    // one object.
    static TShellOpenHandler handler;
    return handler;
}

} // namespace

QStringView TrimView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString Trim(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    // Returns the argument itself when no blank is found at either end.
    if (b == 0 && e == s.size())
        return s;
    return s.mid(b, e - b);
}

QString UpperCase(const QString& s)
{
    QString r = s;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t c = r.at(i).unicode();
        // Only ASCII a to z change, by the fixed offset 32; every other character, including
        // accented letters, is kept.
        if (c >= u'a' && c <= u'z')
            r[i] = QChar(char16_t(c - 32));
    }
    return r;
}

QString LowerCase(const QString& s)
{
    QString r = s;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t c = r.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            r[i] = QChar(char16_t(c + 32));
    }
    return r;
}

bool SameText(QStringView a, QStringView b)
{
    // Texts of different lengths are never equal, so folding runs only on texts of equal length.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpCaseAscii(a[i].unicode()) != UpCaseAscii(b[i].unicode()))
            return false;
    return true;
}

int CompareText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    qsizetype i = 0;
    // Skip the common start four code units at a time; keys that share long OID prefixes meet here often.
    for (; i + 4 <= n; i += 4) {
        quint64 wa;
        quint64 wb;
        // memcpy lets four UTF-16 units be compared as one 64-bit word. Only equality is tested,
        // so byte order does not matter, and when the words differ the loop below resumes at the
        // same index.
        std::memcpy(&wa, pa + i, sizeof wa);
        std::memcpy(&wb, pb + i, sizeof wb);
        if (wa != wb)
            break;
    }
    for (; i < n; ++i) {
        if (pa[i] == pb[i])
            continue;
        // Texts equal so far stay equal when folded, so only a difference needs folding.
        const char16_t ca = UpCaseAscii(pa[i]);
        const char16_t cb = UpCaseAscii(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When all shared units are equal the shorter text sorts first, so "ab" comes before "ABc".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

qsizetype FindText(QStringView hay, QStringView needle, bool caseSensitive, qsizetype from)
{
    const qsizetype n = needle.size();
    // An empty needle, a negative start, or too little text left from 'from' each give -1.
    if (n == 0 || from < 0 || hay.size() - from < n)
        return -1;
    bool hasLetter = false;
    // A needle with no letter that folding affects matches the same way in either mode, so the
    // faster exact search is used.
    for (const QChar c : needle)
        hasLetter = hasLetter || UpCaseAscii(c.unicode()) != c.unicode() || (c >= u'A' && c <= u'Z');
    if (caseSensitive || !hasLetter)
        return hay.indexOf(needle, from, Qt::CaseSensitive);
    const char16_t first = UpCaseAscii(needle[0].unicode());
    const qsizetype last = hay.size() - n;
    // The folded first unit is compared before the rest. For example, "Sel" is found in "x SELECT"
    // at index 2.
    for (qsizetype i = from; i <= last; ++i) {
        if (UpCaseAscii(hay[i].unicode()) != first)
            continue;
        qsizetype k = 1;
        while (k < n && UpCaseAscii(hay[i + k].unicode()) == UpCaseAscii(needle[k].unicode()))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

int PosText(const QString& subStr, const QString& s)
{
    // Returns a 1-based position, or 0 when the substring is not found. Note that the substring is
    // the first argument.
    return int(FindText(s, subStr, false) + 1);
}

void CutToken(QString& s, const QString& delim, bool remove, QString& head, bool caseSensitive)
{
    // For example, s = "a;b;c" with ";" gives head "a" and leaves s = "b;c". With no match, head
    // is the whole of s.
    const qsizetype p = FindText(s, delim, caseSensitive);
    if (p < 0) {
        head = s;
        if (remove)
            s.clear();
        return;
    }
    head = s.left(p);
    if (remove)
        s.remove(0, p + delim.size());
}

bool IsWordSeparator(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'.':
    case u',':
    case u'(':
    case u'[':
    case u'{':
    case u')':
    case u'}':
    case u']':
        return true;
    default:
        return false;
    }
}

void CutWord(QString& s, bool remove, QString& head)
{
    qsizetype p = 0;
    // Unlike CutToken, the separator stays in s, so "abc(d)" gives head "abc" and s = "(d)". A
    // leading separator gives an empty head and leaves s unchanged.
    while (p < s.size() && !IsWordSeparator(s[p]))
        ++p;
    if (p == s.size()) {
        head = s;
        if (remove)
            s.clear();
        return;
    }
    head = s.left(p);
    if (remove)
        s.remove(0, p);
}

QString AppendListItem(const QString& list, const QString& item, const QString& separator, const QString& quote)
{
    // Only a space triggers quoting, and the quote is added at both ends.
    const QString quoted = item.contains(QLatin1Char(' ')) ? quote + item + quote : item;
    if (list.isEmpty())
        return quoted;
    return list + separator + quoted;
}

bool ListContains(const QString& list, const QString& item, QChar sepChar)
{
    QString rest = list;
    const QString delim(sepChar);
    QString piece;
    // Pieces are compared as they stand, without trimming or quote removal, so "a; b" does not
    // contain "b". A trailing separator adds no empty piece.
    while (!rest.isEmpty()) {
        CutToken(rest, delim, true, piece);
        if (SameText(piece, item))
            return true;
    }
    return false;
}

QString DropLastListItem(const QString& text, QChar sepChar)
{
    QString rest = text;
    const QString delim(sepChar);
    const QString quote(QLatin1Char('"'));
    QString result;
    QString piece;
    // The piece whose cut empties rest is the last one and is dropped. The others are joined again
    // through AppendListItem, so pieces with spaces come back quoted: "a;b c;d" gives a;"b c".
    while (!rest.isEmpty()) {
        CutToken(rest, delim, true, piece);
        if (!rest.isEmpty())
            result = AppendListItem(result, piece, delim, quote);
    }
    return result;
}

QString AddPathDelimiter(const QString& path)
{
    if (path.isEmpty())
        return path;
#ifdef Q_OS_WIN
    // A path ending in a drive colon or a backslash is returned as it is. A lone ASCII letter is
    // taken as a drive, so "C" becomes "C:\".
    const QChar last = path.back();
    if (last == QLatin1Char(':') || last == QLatin1Char('\\'))
        return path;
    if (path.size() == 1 && path[0].unicode() < 128 && path[0].isLetter())
        return path + QStringLiteral(":\\");
    return path + QLatin1Char('\\');
#else
    if (path.back() == QLatin1Char('/'))
        return path;
    return path + QLatin1Char('/');
#endif
}

QString ProgramFolder()
{
    return AddPathDelimiter(QCoreApplication::applicationDirPath());
}

QString LoadTextFromFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A missing file or a directory gets the not-found message before any open is tried.
    if (!info.exists() || info.isDir())
        throw Exception(QStringLiteral("File %1 not found.").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    // Each byte becomes one character in U+0000..U+00FF, matching the Latin-1 conversion in
    // SaveTextToFile.
    return QString::fromLatin1(bytes);
}

void SaveTextToFile(const QString& text, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // Characters above U+00FF have no Latin-1 byte of their own.
    const QByteArray bytes = text.toLatin1();
    // A short write or a failed flush both count as failure.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

void SetShellOpenHandler(TShellOpenHandler handler)
{
    ShellOpenHandler() = std::move(handler);
}

void ShellOpen(const QString& target)
{
    // A handler set through SetShellOpenHandler takes precedence. Without one, the target goes to
    // xdg-open in a detached process whose outcome is not checked.
    if (ShellOpenHandler()) {
        ShellOpenHandler()(target);
        return;
    }
    QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

QString CleanErrorMessage(const QString& msg)
{
    QString text = msg;
    QString dropped;
    // Each prefix that is found cuts the text just after its first occurrence and discards
    // everything before it, and later prefixes search the shortened text. For example, "[IB] [Ora]
    // table missing" ends as "table missing".
    for (const char* prefix : ErrorPrefixes) {
        const QString p = QString::fromLatin1(prefix);
        if (PosText(p, text) > 0)
            CutToken(text, p, true, dropped);
    }
    return Trim(text);
}

bool TryStrToInt(QStringView s, qint32& value)
{
    qsizetype i = 0;
    // Only leading spaces are skipped, so any trailing character makes parsing fail.
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // Hex is selected by "$", a lone "x" or "0x" after the sign, so "$1F", "x1F" and "0x1F" all
    // give 31. A prefix with no digits after it fails.
    int base = 10;
    if (i < s.size() && s[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i < s.size() && (s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == QLatin1Char('0') &&
               (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    qint64 acc = 0;
    // Decimal accepts -2147483648 to 2147483647. Hex accepts up to 0xFFFFFFFF and then wraps, so
    // "$FFFFFFFF" gives -1.
    const qint64 limit = base == 10 ? (negative ? 2147483648LL : 2147483647LL) : 0xFFFFFFFFLL;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        acc = acc * base + digit;
        // Checking after every digit keeps acc far below the qint64 limit.
        if (acc > limit)
            return false;
    }
    if (base == 16)
        value = qint32(quint32(acc)) * (negative ? -1 : 1);
    else
        value = qint32(negative ? -acc : acc);
    return true;
}

qint32 StrToIntDef(QStringView s, qint32 def)
{
    qint32 v;
    // def is returned for every text that TryStrToInt rejects, including an empty one.
    return TryStrToInt(s, v) ? v : def;
}
