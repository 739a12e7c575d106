// Anchors the general error class in the tools library.
#include "Exceptions.h"
