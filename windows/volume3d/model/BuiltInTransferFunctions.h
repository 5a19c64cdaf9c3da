// The 18 transfer functions every user has, in the order the transfer-function list shows them.
#pragma once

#include "CTransferFunction.h"

#include <vector>

// Appends the built-in functions, each with its table built.
void AddBuiltInTransferFunctions(std::vector<CTransferFunction>& list);
