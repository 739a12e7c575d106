// The reader's text layer: MIB source brought into its normalised form, and a cursor that cuts pieces off the
// front of that text without copying what remains.
#pragma once

#include <QString>
#include <QStringView>

// Comments cut from every line ("--" to the end of the line), each line trimmed and followed by CR LF.
QString StripComments(const QString& text);
// Every line break made CR LF, empty lines dropped, each break written as space, CR, LF, space.
QString NormalizeLineBreaks(const QString& text);
// The whole preparation in one pass: the result of StripComments, NormalizeLineBreaks, tabs made spaces and
// runs of spaces made one space.
QString NormalizeMibText(const QString& raw);
// The normalised text of the lines up to the end of the IMPORTS clause (the line holding its ";").
QString NormalizeMibHead(const QString& raw);

class TTextCursor {
public:
    TTextCursor() = default;
    explicit TTextCursor(const QString& text) : FText(text), FPos(0), FEnd(text.size()) {}

    bool IsEmpty() const { return FPos >= FEnd; }
    QStringView Rest() const { return QStringView(FText).mid(FPos, FEnd - FPos); }
    QString RestString() const { return FText.mid(FPos, FEnd - FPos); }
    bool StartsWith(QChar c) const { return FPos < FEnd && FText[FPos] == c; }
    // First character that is not blank, or a null character when only blanks remain.
    QChar FirstNonBlank() const;

    // Removes characters with a code of 32 or less from both ends.
    void Trim();
    // The text before the first occurrence of delim (all of the text when absent); with remove, that text and
    // the delimiter leave the front (all of it when absent).
    QString CutToken(QStringView delim, bool remove = true, bool caseSensitive = false, bool* found = nullptr);
    // CutToken's head as a view into this cursor's text: valid until the cursor is assigned another text.
    QStringView CutTokenView(QStringView delim, bool remove = true, bool caseSensitive = false);
    // The text before the first word separator; with remove it leaves the front, the separator stays.
    QString CutWord(bool remove = true);
    void Clear() { FPos = FEnd; }

private:
    QString FText;
    qsizetype FPos = 0;
    qsizetype FEnd = 0;
};
