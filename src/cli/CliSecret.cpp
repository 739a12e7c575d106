// avezuro-cli secret: enciphers or deciphers one value with the program's key text, for writing qor.ini by hand.
#include "CliCommands.h"
#include "ToolsEncrypt.h"

int RunSecretCommand(const QStringList& args)
{
    const bool validMode =
        args.size() == 2 && (args[0] == QLatin1String("encrypt") || args[0] == QLatin1String("decrypt"));
    if (!validMode) {
        PrintErr(QStringLiteral("usage: avezuro-cli secret encrypt|decrypt TEXT\n"));
        return 2;
    }
    try {
        PrintOut(CipherString(args[1], args[0] == QLatin1String("encrypt"), SecretKeyText) + QLatin1Char('\n'));
        return 0;
    } catch (const Exception& e) {
        PrintErr(e.Message() + QLatin1Char('\n'));
        return 2;
    }
}
