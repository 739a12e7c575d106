// Where the tests find the built program's runtime files and the MIB corpus.
#pragma once

#include <QDir>
#include <QString>

inline QString BinDir()
{
    return QString::fromUtf8(AVEZURO_BIN_DIR);
}
inline QString BasicMibsDir()
{
    return BinDir() + QStringLiteral("/mibs");
}
inline QString CorpusDir()
{
    return QString::fromUtf8(AVEZURO_CORPUS_DIR);
}
inline QString SourceDir()
{
    return QString::fromUtf8(AVEZURO_SOURCE_DIR);
}
inline bool CorpusAvailable()
{
    return QDir(CorpusDir() + QStringLiteral("/ietf")).exists();
}
