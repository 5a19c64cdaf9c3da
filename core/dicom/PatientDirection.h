// Letters of the patient directions shown at image edges (A/P, L/R, H/F).
#pragma once

// The letter of the opposite direction; any other character is returned as it is.
constexpr char OppositeDirectionLetter(char c)
{
    switch (c)
    {
    case 'A': return 'P';
    case 'P': return 'A';
    case 'L': return 'R';
    case 'R': return 'L';
    case 'H': return 'F';
    case 'F': return 'H';
    }
    return c;
}
