// The Kaiser window, which shapes the filter with which the mixer's limiter finds the peaks
// between a sound's samples.
#pragma once

#include <cmath>

namespace plimbo {

// The window's weight at r, from -1 to 1 across it, for the shape beta (8: 80 dB down
// outside the band): I0(beta sqrt(1 - r^2)) / I0(beta).
inline double KaiserWindow(double r, double beta) {
    const auto bessel = [](double x) {  // I0, to well under a double's precision for x <= 10
        double sum = 1, term = 1;
        for (int k = 1; k < 40; ++k) {
            term *= (x / (2 * k)) * (x / (2 * k));
            sum += term;
        }
        return sum;
    };
    return bessel(beta * std::sqrt(1 - r * r)) / bessel(beta);
}

}  // namespace plimbo
