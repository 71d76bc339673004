#include <Platform/Text/FontTraits.h>

#include <cmath>
#include <iterator>

namespace platform {

int fontWeightFromFontconfig(double fcWeight)
{
    // fontconfig's named weights and their places on the font manager's scale.
    static constexpr struct { double fc; int weight; } table[] = {
        {0, 2},     // thin
        {40, 3},    // extra-light
        {50, 3},    // light
        {55, 4},    // demi-light
        {75, 4},    // book
        {80, 5},    // regular
        {100, 6},   // medium
        {180, 8},   // demi-bold
        {200, 9},   // bold
        {205, 10},  // extra-bold
        {210, 11},  // black
        {215, 12},  // extra-black
    };
    int best = NormalFontWeight;
    double bestDistance = INFINITY;
    for (const auto& row : table) {
        const double d = std::fabs(row.fc - fcWeight);
        if (d < bestDistance) {   // ties go to the lighter weight
            bestDistance = d;
            best = row.weight;
        }
    }
    return best;
}

}  // namespace platform
