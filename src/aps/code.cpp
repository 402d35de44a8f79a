/*
 * Turns the four header characters into a Code by taking the base from the other three.
 */
#include "aps/code.hpp"

namespace tb::aps {

bool parse_header(const unsigned char h[4], Code& code, std::string& why) {
    int base = h[0];
    int bits = h[1] - base, positive = h[2] - base, negative = h[3] - base;
    // For " &`a" the differences are 6, 64 and 65; 6 bits give digits 0 to 63, so both terminators
    // pass.
    if (bits < 1 || bits > 7) {
        why = "digits of " + std::to_string(bits) + " bits (1 to 7 are usable)";
        return false;
    }
    int digits = 1 << bits;
    if (positive < digits || negative < digits || positive == negative) {
        why = "terminators " + std::to_string(positive) + " and " + std::to_string(negative) +
              " are not two distinct values above the digits 0 to " + std::to_string(digits - 1);
        return false;
    }
    code = Code{static_cast<unsigned char>(base), bits, positive, negative};
    return true;
}

}  // namespace tb::aps
