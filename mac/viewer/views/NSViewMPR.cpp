#include "NSViewMPR.h"
