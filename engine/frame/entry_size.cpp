/*
 * Works out how many bytes a declaration entry takes from its kind byte and, for some kinds, from
 * a flag, type or count stored inside the entry.
 */
#include "engine/frame/bytes.h"
#include "engine/frame/declaration_kinds.h"

namespace velmora::frame {

std::uint32_t entry_size(const std::uint8_t* p) {
    const std::uint8_t k = p[0];
    switch (k) {
        case 0: case 15: case 20: case 27: return 5;
        case 2: case 14: return 3;
        case 3: case 26: case 28: return 6;
        case 4: case 5: return 7u + 2u * p[3];
        case 8: case 12: case 29: case 43: case 54: return 11;
        case 9: case 50: case 52: case 56: return 19;
        case 10: return (get16(p + 1) & 0x0020) ? 23 : 20;
        case 11: return (get16(p + 1) & 0x0020) ? 13 : 10;
        case 13: return 2;
        case 16: case 17: case 34: case 36: return 9;
        // The count byte covers only what follows the two leading bytes: p[1] = 5 gives 2 + 5 = 7.
        case 18: return 2u + p[1];
        case 19: return (p[2] & 0x07) == 5 ? 25 : 25u + 2u * p[1];
        case 22: case 23: case 24: case 25: return 4;
        case 30: case 31: case 32: case 33: case 47: return 7;
        case 37: case 45: return 12;
        case 39: case 40: return 10u + 2u * p[9];
        case 41: return 18;
        case 44: return 15;
        case 49: return 16;
        case 51: case 53: case 55: return 21;
        case 38: case 46: return 0;
        // A result of 0 means the kind has no size here, so a loop that advances by the result
        // must stop on it.
        default: return k > 56 ? 0 : 8;
    }
}

}  // namespace velmora::frame
