// Vandrel DUD Avezuro: the program's entry.
#include "AvezuroProgram.h"
#include "UiApplication.h"

int main(int argc, char* argv[])
{
    TAvezuroApplication app(argc, argv);
    return RunAvezuro(app);
}
