// The reader's text layer.
#include "MibText.h"

#include "ToolsUtils.h"

#include <QStringList>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Calls visit for each line of text: breaks are CR LF, CR or LF; a break at the very end opens no new line.
template <class Visit> void ForEachLine(const QString& text, Visit visit)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype i = start;
        while (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            ++i;
        visit(QStringView(text).mid(start, i - start));
        if (i < n && text[i] == QLatin1Char('\r'))
            ++i;
        if (i < n && text[i] == QLatin1Char('\n'))
            ++i;
        start = i;
    }
}

// The code part of one source line: trimmed, then cut at the first "--".
QStringView CodeOfLine(QStringView line)
{
    QStringView code = TrimView(line);
    const qsizetype dash = code.indexOf(u"--");
    return dash >= 0 ? code.left(dash) : code;
}

} // namespace

QString StripComments(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    ForEachLine(text, [&](QStringView line) {
        out.append(CodeOfLine(line));
        out.append(CrLf);
    });
    return out;
}

QString NormalizeLineBreaks(const QString& text)
{
    QString t = text;
    t.replace(CrLf, QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    t.replace(QStringLiteral("\r"), CrLf);
    const QString doubled = CrLf + CrLf;
    while (t.contains(doubled))
        t.replace(doubled, CrLf);
    t.replace(CrLf, QStringLiteral(" \r\n "));
    return t;
}

namespace {

// Normalises lines of raw until stop(codeOfLine) says so (after that line) or the text ends. One pass per line:
// leading blanks skipped, characters copied with tabs made spaces and runs of spaces made one, the copy cut at
// "--" or, without one, taken back to its last non-blank character.
template <class Stop> QString Normalize(const QString& raw, Stop stop)
{
    // Every source character gives at most one output character, every line break at most four.
    QString out(raw.size() * 4 + 4, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = begin;
    const char16_t* const src = reinterpret_cast<const char16_t*>(raw.constData());
    const qsizetype n = raw.size();
    bool lastBreak = false;
    qsizetype i = 0;
    while (i < n) {
        while (i < n && src[i] <= 32 && src[i] != u'\r' && src[i] != u'\n')
            ++i;
        char16_t* const lineStart = d;
        char16_t* afterNonBlank = d;
        bool comment = false;
        for (; i < n; ++i) {
#ifdef __SSE2__
            // Runs of ordinary characters (above blank, not a dash) are copied eight at a time; the copy may run
            // past the run, but the output position only moves over the run, and the buffer has room.
            while (i + 8 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                const __m128i special = _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x21)),
                                                     _mm_cmpeq_epi16(v, _mm_set1_epi16(u'-')));
                const int mask = _mm_movemask_epi8(special);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
                const int run = mask ? __builtin_ctz(unsigned(mask)) / 2 : 8;
                d += run;
                i += run;
                if (run)
                    afterNonBlank = d;
                if (run < 8)
                    break;
            }
            if (i >= n)
                break;
#endif
            char16_t c = src[i];
            if (c > u' ' && c != u'-') {
                *d++ = c;
                afterNonBlank = d;
                continue;
            }
            if (c == u'\r' || c == u'\n')
                break;
            if (c == u'-' && i + 1 < n && src[i + 1] == u'-') {
                comment = true;
                break;
            }
            if (c == u'\t')
                c = u' ';
            if (c == u' ' && d != begin && d[-1] == u' ')
                continue;
            *d++ = c;
            if (c > 32)
                afterNonBlank = d;
        }
        if (comment) {
            while (i < n && src[i] != u'\r' && src[i] != u'\n')
                ++i;
        } else {
            d = afterNonBlank;
        }
        const bool done = stop(QStringView(lineStart, d - lineStart));
        if (d != lineStart)
            lastBreak = false;
        if (!lastBreak) {
            // Empty lines vanish: runs of breaks count as one.
            if (d == begin || d[-1] != u' ')
                *d++ = u' ';
            *d++ = u'\r';
            *d++ = u'\n';
            *d++ = u' ';
            lastBreak = true;
        }
        if (i < n && src[i] == u'\r')
            ++i;
        if (i < n && src[i] == u'\n')
            ++i;
        if (done)
            break;
    }
    out.truncate(d - begin);
    return out;
}

} // namespace

QString NormalizeMibText(const QString& raw)
{
    return Normalize(raw, [](QStringView) { return false; });
}

QString NormalizeMibHead(const QString& raw)
{
    bool imports = false;
    return Normalize(raw, [&](QStringView code) {
        imports = imports || code.contains(u"IMPORTS");
        return imports && code.contains(QLatin1Char(';'));
    });
}

QChar TTextCursor::FirstNonBlank() const
{
    for (qsizetype i = FPos; i < FEnd; ++i)
        if (!IsBlank(FText[i]))
            return FText[i];
    return QChar();
}

void TTextCursor::Trim()
{
    while (FPos < FEnd && IsBlank(FText[FPos]))
        ++FPos;
    while (FEnd > FPos && IsBlank(FText[FEnd - 1]))
        --FEnd;
}

QString TTextCursor::CutToken(QStringView delim, bool remove, bool caseSensitive, bool* found)
{
    const QStringView rest = Rest();
    const qsizetype p = FindText(rest, delim, caseSensitive);
    if (found)
        *found = p >= 0;
    if (p < 0) {
        QString head = rest.toString();
        if (remove)
            FPos = FEnd;
        return head;
    }
    QString head = rest.left(p).toString();
    if (remove)
        FPos += p + delim.size();
    return head;
}

QStringView TTextCursor::CutTokenView(QStringView delim, bool remove, bool caseSensitive)
{
    const QStringView rest = Rest();
    qsizetype p = FindText(rest, delim, caseSensitive);
    if (p < 0) {
        if (remove)
            FPos = FEnd;
        return rest;
    }
    if (remove)
        FPos += p + delim.size();
    return rest.left(p);
}

QString TTextCursor::CutWord(bool remove)
{
    qsizetype i = FPos;
    while (i < FEnd && !IsWordSeparator(FText[i]))
        ++i;
    QString head = FText.mid(FPos, i - FPos);
    if (remove)
        FPos = i;
    return head;
}
