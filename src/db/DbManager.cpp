// The database manager and the connection-string splitting.
#include "DbManager.h"

namespace {

// Blank means any code from 1 to 32, so tab, newline and space all end an unquoted item. Code 0 is
// left out because the text has already been cut at its first NUL.
bool IsSeparatorBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// The manager lives in a function-local static that starts empty. CreateDatabaseManager fills it
// and FreeDatabaseManager empties it, so DatabaseManager after a free builds a fresh manager.
std::unique_ptr<TQorDatabaseManager>& TheManager()
{
    static std::unique_ptr<TQorDatabaseManager> manager;
    return manager;
}

} // namespace

QStringList SplitDelimitedText(const QString& text, QChar delimiter, QChar quote)
{
    QStringList items;
    // The text ends at a NUL character, as a C string would.
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype n = nul < 0 ? text.size() : nul;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsSeparatorBlank(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        // A quoted item ends at its closing quote even when more text follows. For "a b"c the
        // items are "a b" and "c". A missing closing quote takes the rest of the text.
        if (text[i] == quote) {
            ++i;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !IsSeparatorBlank(text[i]) && text[i] != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        skipBlanks();
        // Example "x;;y": the first ';' is stepped over, and the second then ends a zero-length
        // unquoted item, giving x, "" and y.
        if (i < n && text[i] == delimiter) {
            // Only a delimiter in the very last position adds the trailing empty item, so "a;"
            // gives a and "".
            if (i + 1 == n)
                items << QString();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

TQorDatabaseManager::TQorDatabaseManager()
    : FConnection(std::make_unique<TQorConnection>()), FDBUpgradeConnection(std::make_unique<TQorConnection>())
{
}

TQorDatabaseManager::~TQorDatabaseManager()
{
    FConnection->SetConnected(false);
}

void TQorDatabaseManager::ApplyConnectionString(const QString& connStr, TQorConnection& connection)
{
    // SetConnected(true) returns at once when already connected, so closing first makes the new
    // Params take effect at the next connect.
    if (connection.Connected())
        connection.SetConnected(false);
    connection.Params = SplitDelimitedText(connStr, QLatin1Char(';'));
}

void CreateDatabaseManager()
{
    if (!TheManager())
        TheManager() = std::make_unique<TQorDatabaseManager>();
}

TQorDatabaseManager& DatabaseManager()
{
    CreateDatabaseManager();
    return *TheManager();
}

void FreeDatabaseManager()
{
    TheManager().reset();
}
