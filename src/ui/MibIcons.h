// The program's pictures, drawn in code so that they scale and need no image files: the four tree icons, the
// wrench and screwdriver, the error sign, the application icon and the about banner.
#pragma once

#include <QIcon>
#include <QPixmap>

enum TMibIcon { miFolder = 0, miObject = 1, miTrap = 2, miTable = 3 };

QIcon MibTreeIcon(int index);
QIcon ToolsIcon();
QPixmap ErrorPicture(int size);
QPixmap DatabasePicture(int size);
QIcon ApplicationIcon();
QPixmap AboutBanner(int width, int height);
